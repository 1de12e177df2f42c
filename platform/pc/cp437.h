// SPDX-License-Identifier: MIT
// Code page 437: the glyph of every byte of the PC's character set.
#ifndef PLATFORM_PC_CP437_H
#define PLATFORM_PC_CP437_H

#include <stdint.h>

// Unicode code point of each byte's glyph; 0 shows as a blank.
extern const uint16_t cp437_unicode[256];

// Writes the UTF-8 form of a byte's glyph into out (at most 3 bytes) and
// returns its length.
int cp437_to_utf8(uint8_t code, char *out);

// The byte whose glyph is the code point, or -1 when code page 437 has none.
int cp437_from_unicode(uint32_t code_point);

#endif
