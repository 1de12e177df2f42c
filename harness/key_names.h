// SPDX-License-Identifier: MIT
// The key names of the scripts that the two harnesses read: korven-sim on
// the emulated PC and FEED.COM in DOSBox.  Each names a BIOS key word (scan
// code in the high byte, character in the low byte).  A plain header, so
// that the freestanding MS-DOS build compiles it as the host build does.
#ifndef HARNESS_KEY_NAMES_H
#define HARNESS_KEY_NAMES_H

#include <stdint.h>
#include <string.h>

// One key name and the key word it types.
struct KeyName {
    const char *name;
    uint16_t word;
};

// Every named key of the scripts.
static const KeyName KEY_NAMES[] = {
    {"Enter", 0x1c0d},    {"Esc", 0x011b},   {"LF", 0x1c0a},    {"Tab", 0x0f09},
    {"BS", 0x0e08},       {"Space", 0x3920}, {"Up", 0x4800},    {"Down", 0x5000},
    {"Left", 0x4b00},     {"Right", 0x4d00}, {"PgUp", 0x4900},  {"PgDn", 0x5100},
    {"Home", 0x4700},     {"End", 0x4f00},   {"Ins", 0x5200},   {"Del", 0x5300},
    {"F1", 0x3b00},       {"F2", 0x3c00},    {"F3", 0x3d00},    {"F4", 0x3e00},
    {"F5", 0x3f00},       {"F6", 0x4000},    {"F7", 0x4100},    {"F8", 0x4200},
    {"F9", 0x4300},       {"F10", 0x4400},   {"AltF1", 0x6800}, {"CtrlC", 0x2e03},
    {"AltEnter", 0x1c00},
};

// How many names the table holds.
enum { KEY_NAME_COUNT = sizeof KEY_NAMES / sizeof KEY_NAMES[0] };

// The key word a name types, in `word`; 0 when the name is no key's.
static inline int key_name_word(const char *name, uint16_t *word)
{
    for (int i = 0; i < KEY_NAME_COUNT; i++) {
        if (strcmp(name, KEY_NAMES[i].name) == 0) {
            *word = KEY_NAMES[i].word;
            return 1;
        }
    }
    return 0;
}

#endif
