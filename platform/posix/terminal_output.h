// Drawing the PC's text screen on a terminal: each frame sends only the cells
// whose look changed since the previous one, with the shortest cursor moves
// and colour changes between them, as ECMA-48 / xterm sequences and UTF-8.
#ifndef PLATFORM_POSIX_TERMINAL_OUTPUT_H
#define PLATFORM_POSIX_TERMINAL_OUTPUT_H

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

enum {
    VIEW_UNKNOWN = -1,
    // The most one frame can take: every cell with a cursor move, a full
    // colour change and a three-byte glyph, and the cursor at the end.
    VIEW_FRAME_MAX = VIDEO_CELLS * 32 + 64
};

// What the terminal shows, as far as the program has told it.  Cells hold
// the character and the attribute in which it was written (as the terminal
// sees the attribute: in monochrome only the bits it can show).
struct TerminalView {
    int32_t shown[VIDEO_CELLS];  // VIEW_UNKNOWN when not known
    int row, column;             // terminal cursor, from 0, or VIEW_UNKNOWN
    int attribute;               // attribute of the next write, or VIEW_UNKNOWN
    int cursor_shown;            // 0, 1, or VIEW_UNKNOWN
    int monochrome;              // no colours: bold, reverse and blink only
    int width;                   // terminal columns (80 or more)
    int repeat;                  // the terminal repeats the preceding character (CSI count b)
};

// Starts a view of a terminal whose contents are unknown.  With `repeat`,
// a run of like cells on a row may be sent as its first glyph and a repeat
// of it, where that is shorter.
void view_start(TerminalView *view, int monochrome, int width, int repeat);

// Forgets what the terminal shows (after it was resized or used by another
// program): the next frame draws every cell.
void view_forget(TerminalView *view);

// Erases the whole terminal to blanks on black, so that a full frame need
// not send blank cells.  Returns the bytes written into out.
size_t view_erase(TerminalView *view, char *out);

// Writes into out (at least VIEW_FRAME_MAX bytes) what brings the terminal
// from what it shows to `cells` (80 x 25, character | attribute << 8, drawn at
// the terminal's top-left corner), with the text cursor shown at
// (cursor_row, cursor_column), from 0, when cursor_on is set, else hidden.
size_t view_render(TerminalView *view, const uint16_t *cells, int cursor_on, int cursor_row,
                   int cursor_column, char *out);

// Writes the screen as 25 lines of text at the terminal's cursor, each
// ended by a reset of the attributes and a new line: the screen handed over
// to the normal scrolling text of the terminal.
size_t view_print(const uint16_t *cells, int monochrome, char *out);

// The attribute as the terminal shows it: in monochrome, white or bright
// white on black, or reverse, with blink.
int view_effective_attribute(int attribute, int monochrome);

// The shortest SGR sequence that changes the terminal's attribute from
// `from` (VIEW_UNKNOWN: the terminal's state is not known) to `to`, both as
// view_effective_attribute gives them.  Writes nothing when they are equal.
size_t view_sgr(int from, int to, int monochrome, char *out);

// The shortest sequence that moves the cursor from (row, column) to
// (to_row, to_column), all from 0; row or column VIEW_UNKNOWN when not known.
// May rewrite cells of the view that lie between, when that is shorter.
size_t view_move(const TerminalView *view, int to_row, int to_column, char *out);

#endif
