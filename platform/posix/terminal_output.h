// SPDX-License-Identifier: MIT
// Drawing the PC's text screen on a terminal: each frame sends only the cells
// whose look changed since the previous one, with the shortest cursor moves
// and colour changes between them, each one of the terminal's own control
// strings and following what its description says bytes do, and the glyphs
// in UTF-8 (the shade and the lines through the line-drawing set, where
// shorter) or, in a 7-bit locale, through the terminal's line-drawing set
// and plain ASCII stand-ins.  The 80 x 25 screen is centred in a larger
// terminal; a terminal of 24 rows shows it without its first row.
#ifndef PLATFORM_POSIX_TERMINAL_OUTPUT_H
#define PLATFORM_POSIX_TERMINAL_OUTPUT_H

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

enum { VIEW_STRING_MAX = 32, VIEW_CAPABILITY_MAX = 512 };

enum {
    VIEW_UNKNOWN = -1,
    // The most one cell can take, with the longest strings a description
    // may have: a reset and a move, every attribute and both colours, the
    // glyph with the switches of the character set, and the same again for
    // the cell before the last one.
    VIEW_CELL_MAX = 16 * VIEW_CAPABILITY_MAX,
    // The most one frame takes: every cell with a cursor move, a full
    // colour change and a three-byte glyph as terminals have them; with
    // longer strings a frame stops short of this and draws the rest next
    // time.  Room for the cursor and the bells after it.
    VIEW_FRAME_MAX = VIDEO_CELLS * 64 + 8 * VIEW_CELL_MAX
};

// What the terminal shows, as far as the program has told it.  Cells hold
// the character and the attribute in which it was written (as the terminal
// sees the attribute: in monochrome only the bits it can show).
// How the glyphs reach the terminal.
enum ViewGlyphs {
    GLYPHS_UTF8,  // every glyph as its Unicode character in UTF-8
    GLYPHS_7BIT  // line drawing through the terminal's alternate set, else ASCII stand-ins
};

// The control strings of a terminal's description that the screen writer
// sends, in the description's own (terminfo) form, padding left out; an
// empty string where the description has none, which is then never sent.
// A terminal without a description gets the common ECMA-48 set in the
// same form (view_common_style).
enum ViewCapability {
    CAP_CUP,  // cursor to row, column
    CAP_HOME,
    CAP_HPA,  // to a column
    CAP_VPA,  // to a row
    CAP_CUF,
    CAP_CUF1,
    CAP_CUB,
    CAP_CUB1,
    CAP_CUD,
    CAP_CUD1,
    CAP_CUU,
    CAP_CUU1,
    CAP_CR,
    CAP_SETAF,  // ANSI colour numbers, or RGB values on a direct-colour terminal
    CAP_SETAB,
    CAP_SETF,  // the PC's colour numbers
    CAP_SETB,
    CAP_SGR0,
    CAP_BOLD,
    CAP_REV,
    CAP_BLINK,
    CAP_SGR,  // every attribute at once
    CAP_CIVIS,
    CAP_CNORM,
    CAP_CLEAR,
    CAP_ED,
    CAP_REP,
    CAP_SMCUP,
    CAP_RMCUP,
    // Ways to write the bottom-right cell of a terminal that wraps at once
    // without scrolling it: automatic margins off and on, or inserting.
    CAP_RMAM,
    CAP_SMAM,
    CAP_ICH,  // insert count blanks
    CAP_ICH1,  // insert one blank (or, with smir, what precedes each inserted glyph)
    CAP_SMIR,  // insert mode
    CAP_RMIR,
    CAP_BEL,  // the audible bell
    CAP_FLASH,  // the visible one
    CAP_COUNT
};

// Formats a capability with its numeric parameters, as the terminfo
// library instantiates it (tiparm), into out (size bytes with its NUL),
// padding left out; returns its length, 0 where it does not fit.
size_t view_format(const char *capability, long a, long b, char *out, size_t size);
// The same for "sgr", with the attributes the screen uses and whether the
// alternate character set is in use.
size_t view_format_attributes(const char *sgr, int reverse, int blink, int bold, int alternate,
                              char *out, size_t size);

// The attribute bits of curses (and of the "ncv" number): those the writer
// uses.
enum { VIDEO_REVERSE = 4, VIDEO_BLINK = 8, VIDEO_BOLD = 32 };

// What the terminal does with the bytes it is sent, as its description
// says (its flags and numbers), and its control strings.
struct ViewStyle {
    int glyphs;  // a ViewGlyphs
    // For each VT100 line-drawing character, the byte the terminal takes for
    // it in its alternate set (0: none), and the strings into and out of it.
    // Empty where the set is not used: in UTF-8 it draws only the glyphs it
    // has exactly (the shade and the single lines), where that is shorter.
    char line_drawing[128];
    char enter_alternate[VIEW_STRING_MAX];
    char leave_alternate[VIEW_STRING_MAX];
    int colours;  // 0 (none), else how many: 8 shows the bright ones as bold
    int bright_as_bold;  // bright foregrounds as bold (fewer than 16 colours)
    // Where setaf and setab take a colour's RGB value: the bits of red,
    // green and blue, a byte each (0x080808: 0xRRGGBB); 0 for colour numbers.
    int direct_colour;
    int no_colour_video;  // "ncv": VIDEO_* attributes that do not go with colours
    int sgr_attributes;  // the VIDEO_* attributes "sgr" can set
    int erases_in_colour;  // "bce": an erase paints the current background
    int auto_margins;  // "am": writing the last column wraps
    int eats_newline;  // "xenl": ...not at once, but at the next glyph (or at once,
                       // ignoring a line feed just after): where it stands is not sure
    int moves_in_attributes;  // "msgr": moving is safe while an attribute is on
    int no_tilde;  // "hz": a ~ is no glyph to the terminal
    char capability[CAP_COUNT][VIEW_CAPABILITY_MAX];
};

// The common ECMA-48 set, for a terminal that has no description: 16
// colours (bright ones as 90-97), automatic margins that wait to wrap, an
// erase in the current background, no line-drawing set; with `repeat`, the
// repeat (CSI count b).
void view_common_style(ViewStyle *style, int repeat);

struct TerminalView {
    int32_t shown[VIDEO_CELLS];  // per PC cell; VIEW_UNKNOWN when not known
    int row, column;  // terminal cursor, from 0, or VIEW_UNKNOWN
    // The last column was just written on a terminal that waits to wrap
    // (xenl): the cursor is on that row or at the start of the next.
    int wrap_pending;
    int attribute;  // attribute of the next write, or VIEW_UNKNOWN
    int cursor_shown;  // 0, 1, or VIEW_UNKNOWN
    int monochrome;  // no colours: bold, reverse and blink only
    int width, height;  // terminal columns and rows
    int repeat;  // the terminal repeats the preceding character (CSI count b)
    int alternate_on;  // the terminal's alternate character set is in use
    ViewStyle style;
    // Where the screen lies on the terminal: the first PC row shown, and
    // the terminal row and column (from 0) of that row's first cell.
    int first_row, top, left;
};

// Starts a view of a terminal of `width` x 25 whose contents are unknown,
// with the common ECMA-48 style in UTF-8 (view_common_style).  With
// `repeat`, a run of like ASCII cells on a row may be sent as its first
// glyph and a repeat of it, where that is shorter.
void view_start(TerminalView *view, int monochrome, int width, int repeat);

// Takes the terminal's style; the view's contents are forgotten.
void view_set_style(TerminalView *view, const ViewStyle *style);

// Places the screen on a terminal of width x height (at least 80 x 24):
// centred, or at exactly 24 rows without the PC's first row.  The view's
// contents are forgotten.
void view_place(TerminalView *view, int width, int height);

// The PC cell (from 0) shown at a terminal position (from 1, as mouse
// reports give it); 0 when the position is outside the screen shown.
int view_to_screen(const TerminalView *view, int term_column, int term_row, int *pc_column,
                   int *pc_row);

// Forgets what the terminal shows (after it was resized or used by another
// program): the next frame draws every cell.
void view_forget(TerminalView *view);

// Erases the whole terminal.  Where the screen fills it and an erase
// paints the background, to blanks on black, so that a full frame need not
// send blank cells; else in the terminal's default colours (the margins),
// and the next frame writes every cell.  Returns the bytes written into out.
size_t view_erase(TerminalView *view, char *out);

// What clears the terminal (its clear, or home and erase to the end) and
// what moves the cursor to the top-left.
size_t view_clear(const TerminalView *view, char *out);
size_t view_move_home(const TerminalView *view, char *out);

// Writes into out (at least VIEW_FRAME_MAX bytes) what brings the terminal
// from what it shows to `cells` (80 x 25, character | attribute << 8, drawn
// where view_place put the screen), with the text cursor shown at the PC's
// (cursor_row, cursor_column), from 0, when cursor_on is set and that row is
// shown, else hidden.  The terminal is left in its usual character set.
size_t view_render(TerminalView *view, const uint16_t *cells, int cursor_on, int cursor_row,
                   int cursor_column, char *out);

// Writes the screen's rows as the view shows them as lines of text at the
// terminal's cursor, each ended by a reset of the attributes and a new
// line: the screen handed over to the normal scrolling text of the terminal.
size_t view_print(const TerminalView *view, const uint16_t *cells, char *out);

// The bytes a PC character is written as in a 7-bit locale: its VT100
// line-drawing character (0 when it has none) and its ASCII stand-in.
char view_line_drawing_of(int code);
char view_ascii_of(int code);

// The attribute as the terminal shows it: in monochrome, white or bright
// white on black, or reverse, with blink.
int view_effective_attribute(int attribute, int monochrome);

// The string that sets a PC colour (0-15) as the foreground, or (0-7) as
// the background: setaf/setab (ANSI numbers, or RGB values), else
// setf/setb (the PC's); 0 bytes where the description has neither.
size_t view_colour(const TerminalView *view, int background, int pc_colour, char *out);

// The bell: the description's "bel", else its "flash", else nothing.
size_t view_bell(const TerminalView *view, char *out);

// The shortest sequence that moves the cursor from (row, column) to
// (to_row, to_column), all from 0; row or column VIEW_UNKNOWN when not known.
// May rewrite cells of the view that lie between, when that is shorter.
size_t view_move(const TerminalView *view, int to_row, int to_column, char *out);

#endif
