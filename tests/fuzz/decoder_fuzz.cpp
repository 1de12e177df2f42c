// SPDX-License-Identifier: MIT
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
// - after a pause the decoder is never left waiting: once its timeouts (a
//   lone Esc, then the time for the rest of its sequence) have been
//   handled it waits for no further byte, and when it was not waiting at
//   any pause, the pauses change nothing;
// - at the end of the stream nothing stays pending, and every event is
//   well formed;
// - the stream inside a bracketed paste gives the paste and nothing else,
//   and inside a string from the terminal (OSC) nothing at all: a key
//   after either is that key;
// - Esc and the stream's first byte, with no pause, never give the Esc key.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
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
    if (a.kind == INPUT_WHEEL)
        return a.key == b.key && a.column == b.column && a.row == b.row;
    if (a.kind == INPUT_MOUSE)
        return a.column == b.column && a.row == b.row && a.buttons == b.buttons;
    return true;
}

void check_event(const InputEvent &e)
{
    if (e.kind != INPUT_KEY && e.kind != INPUT_MOUSE && e.kind != INPUT_WHEEL &&
        e.kind != INPUT_REDRAW && e.kind != INPUT_PASTE)
        fuzz_finding("an event of no known kind");
    if (e.kind == INPUT_MOUSE && (e.buttons < 0 || e.buttons > 7))
        fuzz_finding("a mouse report with buttons that do not exist");
    if ((e.kind == INPUT_MOUSE || e.kind == INPUT_WHEEL) && (e.column < 0 || e.row < 0))
        fuzz_finding("a mouse report at a negative cell");
    if (e.kind == INPUT_WHEEL && e.key != 0x4800 && e.key != 0x5000)
        fuzz_finding("a wheel notch that is no arrow key");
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
    // A lone Esc, then the time for the rest of its sequence: two at most.
    for (int i = 0; i < 2 && decoder_waiting(&d); i++)
        collect(events, out, decoder_timeout(&d, out));
    if (decoder_waiting(&d))
        fuzz_finding("the decoder still waits for more input after its timeouts");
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

// The events of bytes read in one go, with the timeouts at the end.
std::vector<InputEvent> decode_whole(const std::string &bytes)
{
    std::vector<Piece> whole;
    bool unused = false;
    return decode((const uint8_t *)bytes.data(), bytes.size(), whole, false, &unused);
}

bool is_key(const InputEvent &e, uint16_t key)
{
    return e.kind == INPUT_KEY && e.key == key;
}

// What the stream gives inside a paste, inside a string, and after Esc.
void check_forms(const uint8_t *data, size_t size)
{
    std::string stream((const char *)data, size);
    if (stream.find("\033[201~") == std::string::npos) {
        std::vector<InputEvent> e = decode_whole("\033[200~" + stream + "\033[201~a");
        if (e.size() != 2 || e[0].kind != INPUT_PASTE || !is_key(e[1], 0x0061))
            fuzz_finding("a paste gave more than the paste, or swallowed the key after it");
    }
    std::string text;
    for (char c : stream)
        if (c != 0x07 && c != 0x18 && c != 0x1A && c != 0x1B && text.size() < DECODER_STRING_MAX)
            text += c;
    std::vector<InputEvent> e = decode_whole("\033]" + text + "\007a");
    if (e.size() != 1 || !is_key(e[0], 0x0061))
        fuzz_finding("a string from the terminal gave events, or swallowed the key after it");
    if (size > 0) {
        std::vector<InputEvent> alt = decode_whole(std::string("\033") + stream.substr(0, 1));
        for (const InputEvent &a : alt)
            if (is_key(a, 0x011B) && data[0] != 0x1B)
                fuzz_finding("Esc and a byte at once gave the Esc key");
    }
}

void expect_same(const std::vector<InputEvent> &a, const std::vector<InputEvent> &b,
                 const char *what)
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
    check_forms(data, size);
    return 0;
}
