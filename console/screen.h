// SPDX-License-Identifier: MIT
// The fixed screen: frame, title line, body, status line and prompt line,
// the colour scheme, the text cursor and the acknowledgement prompt.
#ifndef CONSOLE_SCREEN_H
#define CONSOLE_SCREEN_H

#include <stdint.h>

#include "config/config.h"

// The attributes of a menu row and of the highlighted bar on a monochrome
// display, where the scheme's colours are not used for them.
enum { MONOCHROME_ROW_ATTRIBUTE = 7, MONOCHROME_BAR_ATTRIBUTE = 112 };

// The colours of a menu row that is not highlighted, and of the bar.
void set_row_colours(void);
void set_bar_colours(void);

// Reads the configuration, takes the monochrome colours on a monochrome
// display, hides the cursor, draws the frame and starts the mouse.
void start_console(void);
// Resets the mouse driver, clears the screen in attribute 7 and shows the
// cursor again.
void finish_console(void);
// The writers of the fixed lines: title (row 2), status (row 23), prompt
// (row 25) and heading (row 5, from the column given).
void show_title(const char *text);
void show_status(const char *text);
void show_prompt(const char *text);
void show_heading(const char *text, int column);
// Blanks the body, rows 4 to 21.
void clear_body(void);
// Writes the lines (up to a null entry) from row 7, column 8.
void show_lines(const char *const *lines);
// Flushes the keyboard, asks for a key and waits for a key or a click:
// returns the key's code, 27 for the right button, 13 for another.
int wait_for_acknowledgement(void);
// Hides the text cursor (a start line of 15 past its end line); for tests.
void hide_cursor(void);
// Takes the colour display's cursor again as the one to show at the end, as
// at the program's start.
void screen_reset(void);

#endif
