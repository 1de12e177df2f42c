// SPDX-License-Identifier: MIT
// Terminal input to PC input: the bytes a terminal sends for keys (ECMA-48
// CSI and SS3 sequences in the xterm, VTE, tmux, rxvt and Linux console
// forms, with modifier parameters; Esc before a key for Alt; UTF-8 text)
// and SGR mouse reports become BIOS key words (scan code << 8 | character)
// and pointer positions and buttons.  Strings the terminal sends as replies
// (OSC, DCS, APC, PM, SOS) and bracketed pastes are read to their end and
// dropped.  Bytes may arrive in any pieces; a lone Esc is told from the
// start of a sequence only by time (decoder_waiting, decoder_timeout).
#ifndef PLATFORM_POSIX_TERMINAL_INPUT_H
#define PLATFORM_POSIX_TERMINAL_INPUT_H

#include <stdint.h>
#include <wchar.h>

enum InputKind {
    INPUT_KEY,  // a key: `key`
    INPUT_MOUSE,  // a mouse report: `column`, `row`, `buttons`
    INPUT_WHEEL,  // a wheel notch at `column`, `row`: the arrow key `key`
    INPUT_REDRAW,  // Ctrl+L: draw the whole screen again
    INPUT_PASTE,  // a pasted block began; it is dropped
    INPUT_REFUSED  // a character the PC has not, typed in a locale not UTF-8: dropped with a bell
};

struct InputEvent {
    int kind;
    uint16_t key;  // INPUT_KEY, INPUT_WHEEL: the BIOS key word
    int column, row;  // INPUT_MOUSE, INPUT_WHEEL: the terminal cell, from 1
    int buttons;  // INPUT_MOUSE: held now; bit 0 left, 1 right, 2 middle
};

enum {
    DECODER_MAX_EVENTS = 4,  // the most one byte can complete
    DECODER_SEQUENCE_MAX = 32,  // longer sequences are read to their end and dropped
    // A string from the terminal longer than this is given up: the bytes
    // after it are read as input again.
    DECODER_STRING_MAX = 4096
};

// What the decoder waits for when no byte comes (decoder_waiting).
enum DecoderWait {
    DECODER_WAIT_NONE,
    // A lone Esc, or a sequence or string cut short: the time a terminal
    // may take between the bytes of one key (ESCDELAY).
    DECODER_WAIT_KEY,
    // A lone Esc was just delivered: the rest of a sequence arriving within
    // that time again is dropped rather than typed.
    DECODER_WAIT_LATE_REST,
    // A bracketed paste without its end: a long pause ends it.
    DECODER_WAIT_PASTE
};

struct InputDecoder {
    int state;
    int escapes;  // Esc bytes seen before this sequence (1 or 2)
    char sequence[DECODER_SEQUENCE_MAX];
    int length;  // bytes in sequence; more than fit: dropped
    uint32_t code_point;  // UTF-8 being read
    int continuation_left;
    int drop_character;  // the UTF-8 character being read follows Esc: dropped
    int buttons;  // mouse buttons held, as the reports told
    int late;  // the sequence being read came after a lone Esc was delivered
    uint8_t introducer;  // the byte after Esc that began the string being read
    int string_length;  // bytes of that string so far
    int paste_matched;  // bytes of the paste's end marker seen so far
    // Set: the locale's character set is not UTF-8: bytes from 0x80 are
    // characters of that set (read with mbrtowc), and 0x80 to 0x9F the
    // 8-bit forms of the introducers (0x9B CSI, 0x8F SS3, 0x9D OSC...).
    int locale_bytes;
    mbstate_t locale_state;
};

void decoder_start(InputDecoder *decoder);

// Reads bytes from 0x80 in the locale's character set from now on.
void decoder_use_locale(InputDecoder *decoder);

// Takes one byte; returns how many events it completed (written to out).
int decoder_byte(InputDecoder *decoder, uint8_t byte, InputEvent out[DECODER_MAX_EVENTS]);

// What the decoder waits for (DecoderWait): when it is not
// DECODER_WAIT_NONE and no byte follows within that wait's time, call
// decoder_timeout.
int decoder_waiting(const InputDecoder *decoder);

// Ends what is pending: a lone Esc is the Esc key, Esc and a byte that
// begins a sequence is Alt with that key, a sequence or string cut short is
// dropped, a paste without its end is over.
int decoder_timeout(InputDecoder *decoder, InputEvent out[DECODER_MAX_EVENTS]);

#endif
