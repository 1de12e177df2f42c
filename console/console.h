// SPDX-License-Identifier: MIT
// The text screen and the keyboard: an 80 x 25 screen of cells, one current
// attribute, a write position, and the BIOS keyboard.
#ifndef CONSOLE_CONSOLE_H
#define CONSOLE_CONSOLE_H

// The keys the program acts on (KEY_ENTER, KEY_UP, ...), from the one key
// table.
#include "platform/keys.h"

// The control characters the console acts on when they are written.
enum { CHAR_BELL = 7, CHAR_BACKSPACE = 8, CHAR_LINE_FEED = 10, CHAR_RETURN = 13 };

// Moves the write position to a cell (from 1); outside the screen: ignored.
void console_move(int column, int row);
void console_set_foreground(int colour);
void console_set_background(int colour);
void console_set_attribute(int attribute);
int console_attribute(void);
int console_column(void);
int console_row(void);
// Every cell a space in the current attribute; write position at 1, 1.
void console_clear(void);
void console_write(const char *text);
void console_printf(const char *format, ...);
void console_put_char(int code);
// Writes every byte of the text as its glyph, control codes included: the
// way to show text that comes from outside the program.
void console_write_glyphs(const char *text);
// True when a key waits to be read.
int console_key_available(void);
// Puts the console as it starts: write position 1, 1, attribute 7, no
// extended code waiting.  For tests, which leave the program mid-way.
void console_reset(void);
// Waits for a key and returns its character code, or 0 followed on the next
// read by the extended code of a key without a character.
int console_read_key(void);

#endif
