// Fuzz target: the terminal input decoder, on any bytes a terminal may send,
// arriving in any pieces.
//
// Input: a byte k, then k bytes that cut the stream into pieces (each the
// length of a piece less one, low seven bits; the high bit: the terminal
// then sends nothing for longer than the decoder's timeout), then the
// stream.
//
// Checked:
// - pieces that follow one another at once decode to exactly the events of
//   the whole stream read in one go, however the stream is cut;
// - after a pause the decoder is never left waiting: once its timeout has
//   been handled it waits for no further byte, and when it was not waiting
//   at any pause, the pauses change nothing;
// - at the end of the stream nothing stays pending, and every event is
//   well formed.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "platform/posix/terminal_input.h"
#include "tests/fuzz/fuzz_host.h"

namespace {

struct Piece {
    size_t length;
    bool pause_after;
};

bool same_event(const InputEvent &a, const InputEvent &b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == INPUT_KEY)
        return a.key == b.key;
    return a.column == b.column && a.row == b.row && a.buttons == b.buttons;
}

void check_event(const InputEvent &e)
{
    if (e.kind != INPUT_KEY && e.kind != INPUT_MOUSE)
        fuzz_finding("an event of no known kind");
    if (e.kind == INPUT_MOUSE && (e.buttons < 0 || e.buttons > 7))
        fuzz_finding("a mouse report with buttons that do not exist");
    if (e.kind == INPUT_MOUSE && (e.column < 0 || e.row < 0))
        fuzz_finding("a mouse report at a negative cell");
}

void collect(std::vector<InputEvent> &events, const InputEvent *out, int n)
{
    if (n < 0 || n > DECODER_MAX_EVENTS)
        fuzz_finding("a byte completed more events than the decoder promises");
    for (int i = 0; i < n; i++) {
        check_event(out[i]);
        events.push_back(out[i]);
    }
}

// The end of the input, or a pause: the timeout passes if the decoder is
// waiting.  Returns whether it was waiting.
bool pause(InputDecoder &d, std::vector<InputEvent> &events)
{
    if (!decoder_waiting(&d))
        return false;
    InputEvent out[DECODER_MAX_EVENTS];
    collect(events, out, decoder_timeout(&d, out));
    if (decoder_waiting(&d))
        fuzz_finding("the decoder still waits for more input after its timeout");
    return true;
}

std::vector<InputEvent> decode(const uint8_t *data, size_t size, const std::vector<Piece> &pieces,
                               bool with_pauses, bool *paused_while_waiting)
{
    InputDecoder d;
    decoder_start(&d);
    std::vector<InputEvent> events;
    InputEvent out[DECODER_MAX_EVENTS];
    size_t at = 0;
    for (size_t p = 0; at < size; p++) {
        size_t length = p < pieces.size() ? pieces[p].length : size - at;
        if (length > size - at)
            length = size - at;
        // One read() of the terminal.
        uint8_t piece[128];
        memcpy(piece, data + at, length < sizeof piece ? length : sizeof piece);
        for (size_t i = 0; i < length; i++) {
            uint8_t b = i < sizeof piece ? piece[i] : data[at + i];
            collect(events, out, decoder_byte(&d, b, out));
        }
        at += length;
        if (with_pauses && p < pieces.size() && pieces[p].pause_after && pause(d, events))
            *paused_while_waiting = true;
    }
    pause(d, events);
    if (decoder_waiting(&d))
        fuzz_finding("input is left pending at the end");
    return events;
}

void expect_same(const std::vector<InputEvent> &a, const std::vector<InputEvent> &b, const char *what)
{
    bool same = a.size() == b.size();
    for (size_t i = 0; same && i < a.size(); i++)
        same = same_event(a[i], b[i]);
    if (!same) {
        fprintf(stderr, "%zu events against %zu\n", a.size(), b.size());
        fuzz_finding(what);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    size_t k = data[0];
    data++;
    size--;
    if (k > size)
        k = size;
    std::vector<Piece> pieces;
    for (size_t i = 0; i < k; i++)
        pieces.push_back({(size_t)(data[i] & 0x7F) + 1, (data[i] & 0x80) != 0});
    data += k;
    size -= k;

    bool unused = false;
    std::vector<Piece> whole;
    std::vector<InputEvent> reference = decode(data, size, whole, false, &unused);
    std::vector<InputEvent> cut = decode(data, size, pieces, false, &unused);
    expect_same(reference, cut, "the events depend on how the bytes were cut into pieces");
    bool waited = false;
    std::vector<InputEvent> paused = decode(data, size, pieces, true, &waited);
    if (!waited)
        expect_same(reference, paused, "a pause between complete keys changed the events");
    return 0;
}
