// SPDX-License-Identifier: MIT
// MS-DOS text-file streams over the raw file bytes of the platform: every
// carriage return is dropped and character 26 ends the text.  A stream
// position is the byte offset in the file of the next byte to be read.
#ifndef TEXTSTREAM_TEXTSTREAM_H
#define TEXTSTREAM_TEXTSTREAM_H

#include <stdint.h>

struct TextStream;

// Opens a file for reading as text (mode "r"); null when it cannot be read.
TextStream *text_open(const char *name);

// Reads at most size - 1 characters, stopping after a line feed, and ends
// them with a NUL.  Returns buffer, or null when nothing was read (end of the
// text or a read error).
char *text_gets(char *buffer, int size, TextStream *stream);

// The position of the next character, for text_seek.
int32_t text_tell(TextStream *stream);

// Goes back (or on) to a position that text_tell reported.  0 on success.
int text_seek(TextStream *stream, int32_t position);

// Reads decimal integers separated by commas, as the pattern
// "%d,%d,...,%d\n" with `count` conversions does: white space may stand in
// front of each number, each number but the last is followed directly by a
// comma, and white space after the last is consumed.  Returns how many
// numbers were converted, or -1 when the text ended before the first.
int text_scan_integers(TextStream *stream, int16_t *values, int count);

void text_close(TextStream *stream);

// Closes every stream still open.  For tests, which leave the program
// mid-way with a document open.
void text_close_all(void);

#endif
