// SPDX-License-Identifier: MIT
// The key names of the scripts that the two harnesses read: korven-sim on
// the emulated PC and FEED.COM in DOSBox.  Each names a BIOS key word of the
// one key table, platform/keys.h.  A plain header, so that the freestanding
// MS-DOS build compiles it as the host build does.
#ifndef HARNESS_KEY_NAMES_H
#define HARNESS_KEY_NAMES_H

#include <stdint.h>
#include <string.h>

#include "platform/keys.h"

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
