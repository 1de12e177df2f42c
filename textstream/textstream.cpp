// SPDX-License-Identifier: MIT
#include "textstream/textstream.h"
#include "platform/platform.h"

// Serves text from a fixed pool of two streams, each reading its file through its own buffer.
// Reading goes through peek_char, which refills the buffer, drops carriage returns and detects the
// end; take_char steps past what it found, and text_gets and text_scan_integers are built on these
// two. text_close returns a slot to the pool, after which the old pointer must not be used, since
// a later text_open may hand out the same slot.
enum { STREAM_COUNT = 2, STREAM_BUFFER = 512, TEXT_END = 26 };

struct TextStream {
    int open;  // 1 while the slot reads a file, 0 when it is free
    int handle;
    int32_t buffer_start;  // file offset of buffer[0]
    int length;  // bytes held in the buffer
    int next;  // index of the next byte in the buffer
    int ended;  // character 26 or the end of the file was reached
    int failed;  // a read error
    unsigned char buffer[STREAM_BUFFER];
};

// Every slot starts free and zeroed, so the buffers take no room in the
// program file.
static TextStream streams[STREAM_COUNT];

// The next byte of the text with carriage returns dropped, or -1 at its end.
static int peek_char(TextStream *s)
{
    for (;;) {
        if (s->ended || s->failed)
            return -1;
        if (s->next >= s->length) {
            // Moved on before next is reset, so the position is unchanged even if the read fails:
            // 0 + 512 becomes 512 + 0.
            s->buffer_start += s->length;
            s->next = 0;
            int got = file_read(s->handle, s->buffer, STREAM_BUFFER);
            if (got < 0) {
                s->length = 0;
                s->failed = 1;
                return -1;
            }
            s->length = got;
            if (got == 0) {
                s->ended = 1;
                return -1;
            }
        }
        int c = s->buffer[s->next];
        // next stays on the character 26, so text_tell reports its offset and not the one after
        // it.
        if (c == TEXT_END) {
            s->ended = 1;
            return -1;
        }
        if (c != '\r')
            return c;
        s->next++;
    }
}

static int take_char(TextStream *s)
{
    int c = peek_char(s);
    if (c >= 0)
        s->next++;
    return c;
}

TextStream *text_open(const char *name)
{
    for (int i = 0; i < STREAM_COUNT; i++) {
        if (!streams[i].open) {
            int handle = file_open_read(name);
            if (handle < 0)
                return 0;
            TextStream *s = &streams[i];
            s->open = 1;
            s->handle = handle;
            s->buffer_start = 0;
            s->length = 0;
            s->next = 0;
            s->ended = 0;
            s->failed = 0;
            return s;
        }
    }
    return 0;
}

char *text_gets(char *buffer, int size, TextStream *stream)
{
    if (size <= 0)
        return 0;
    int n = 0;
    while (n < size - 1) {
        int c = take_char(stream);
        if (c < 0)
            break;
        buffer[n++] = (char)c;
        if (c == '\n')
            break;
    }
    buffer[n] = 0;
    return n > 0 ? buffer : 0;
}

int32_t text_tell(TextStream *stream)
{
    return stream->buffer_start + stream->next;
}

int text_seek(TextStream *stream, int32_t position)
{
    if (position < 0)
        return -1;
    // The end of the buffer counts as inside, as the next read refills from exactly there. After a
    // read error the file is repositioned instead.
    if (position >= stream->buffer_start && position <= stream->buffer_start + stream->length &&
        !stream->failed) {
        // Inside the bytes held: no file access.  A character 26 further on
        // ends the text again when the reading reaches it.
        stream->next = (int)(position - stream->buffer_start);
        stream->ended = 0;
        return 0;
    }
    if (file_seek(stream->handle, position) != position)
        return -1;
    stream->buffer_start = position;
    stream->length = 0;
    stream->next = 0;
    stream->ended = 0;
    stream->failed = 0;
    return 0;
}

static int is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static void skip_space(TextStream *s)
{
    while (is_space(peek_char(s)))
        take_char(s);
}

int text_scan_integers(TextStream *stream, int16_t *values, int count)
{
    int converted = 0;
    for (int i = 0; i < count; i++) {
        skip_space(stream);
        int c = peek_char(stream);
        if (c < 0)
            return converted == 0 ? -1 : converted;
        int negative = 0;
        if (c == '-' || c == '+') {
            negative = (c == '-');
            take_char(stream);
            c = peek_char(stream);
        }
        if (c < '0' || c > '9')
            return converted;
        uint16_t value = 0;
        while (c >= '0' && c <= '9') {
            // Wraps modulo 65536 without stopping: 40000 is stored as -25536, while -32768 comes
            // out exact.
            value = (uint16_t)(value * 10u + (unsigned)(c - '0'));
            take_char(stream);
            c = peek_char(stream);
        }
        values[i] = (int16_t)(negative ? (uint16_t)(0u - value) : value);
        converted++;
        if (i + 1 < count) {
            // A character other than a comma stays unread: "12 ,5" converts one number and leaves
            // the space next.
            if (c != ',')
                return converted;
            take_char(stream);
        }
    }
    skip_space(stream);
    return converted;
}

void text_close(TextStream *stream)
{
    if (stream && stream->open) {
        file_close(stream->handle);
        stream->open = 0;
    }
}

void text_close_all(void)
{
    for (int i = 0; i < STREAM_COUNT; i++)
        text_close(&streams[i]);
}
