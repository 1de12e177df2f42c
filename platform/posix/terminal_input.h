// Terminal input to PC input: the bytes a terminal sends for keys (ECMA-48
// CSI and SS3 sequences in the xterm, VTE, tmux, rxvt and Linux console
// forms, with modifier parameters; UTF-8 text) and SGR mouse reports become
// BIOS key words (scan code << 8 | character) and pointer positions and
// buttons.  Bytes may arrive in any pieces; a lone Esc is told from the start
// of a sequence only by time (decoder_timeout).
#ifndef PLATFORM_POSIX_TERMINAL_INPUT_H
#define PLATFORM_POSIX_TERMINAL_INPUT_H

#include <stdint.h>

enum InputKind { INPUT_KEY, INPUT_MOUSE };

struct InputEvent {
    int kind;
    uint16_t key;      // INPUT_KEY: the BIOS key word
    int column, row;   // INPUT_MOUSE: the terminal cell, from 1
    int buttons;       // INPUT_MOUSE: held now; bit 0 left, 1 right, 2 middle
};

enum {
    DECODER_MAX_EVENTS = 4,    // the most one byte can complete
    DECODER_ESC_TIMEOUT_MS = 30,
    DECODER_SEQUENCE_MAX = 32  // longer sequences are read to their end and dropped
};

struct InputDecoder {
    int state;
    int escapes;               // Esc bytes seen before this sequence (1 or 2)
    char sequence[DECODER_SEQUENCE_MAX];
    int length;                // bytes in sequence; more than fit: dropped
    uint32_t code_point;       // UTF-8 being read
    int continuation_left;
    int buttons;               // mouse buttons held, as the reports told
};

void decoder_start(InputDecoder *decoder);

// Takes one byte; returns how many events it completed (written to out).
int decoder_byte(InputDecoder *decoder, uint8_t byte, InputEvent out[DECODER_MAX_EVENTS]);

// True while the bytes read so far may be the start of a sequence: if no
// byte follows within DECODER_ESC_TIMEOUT_MS, call decoder_timeout.
int decoder_waiting(const InputDecoder *decoder);

// Ends what is pending as typed keys (a lone Esc is the Esc key).
int decoder_timeout(InputDecoder *decoder, InputEvent out[DECODER_MAX_EVENTS]);

#endif
