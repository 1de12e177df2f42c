// SPDX-License-Identifier: MIT
// What the terminal's description in the terminfo database says, as far as
// the screen writer needs it.  The lookup goes through the terminfo
// library, so every entry format and search path the system knows works.
#ifndef PLATFORM_POSIX_TERMINFO_H
#define PLATFORM_POSIX_TERMINFO_H

#include <stddef.h>

#include "platform/posix/terminal_output.h"

enum TerminalKind {
    // The entry was found and can place the cursor.
    TERMINAL_DESCRIBED,
    // No entry for this name: the common ECMA-48 set is taken.
    TERMINAL_UNKNOWN,
    // TERM unset, empty or "dumb": not a screen the program can draw on.
    TERMINAL_NOT_SET,
    TERMINAL_EMPTY,
    TERMINAL_DUMB,
    // The entry has no cursor addressing ("cup").
    TERMINAL_CANNOT_ADDRESS,
    // The entry is of a printer or of a generic kind ("hc", "gn"), which
    // the terminfo library does not load: no screen.
    TERMINAL_NOT_A_SCREEN,
    // The entry's cursor addressing is longer than the program takes, or
    // cannot be sent: it begins as text would (a terminal without "hz"),
    // or its bytes depend on what was sent before (static variables).
    TERMINAL_ADDRESS_TOO_LONG,
    TERMINAL_ADDRESS_UNUSABLE,
    // The entry's cursor addressing does not reach 80 columns and 25 rows.
    TERMINAL_ADDRESS_TOO_SMALL
};

enum { TERMINFO_STRING_MAX = VIEW_STRING_MAX };

// The capabilities the screen writer uses.
struct TerminalDescription {
    int kind;  // a TerminalKind
    int colours;  // "colors"; 0 for none (or none the program can set)
    int bright_as_bold;  // fewer than 16 colours: bold shows the bright ones
    int direct_colour;  // colours are RGB values ("RGB", or 2^24 of them taken so)
    int no_colour_video;  // "ncv"
    int sgr_attributes;  // the VIDEO_* attributes "sgr" can set
    int repeats;  // "rep" in the form character, CSI count b
    int alternate_screen;  // "smcup" given
    int erases_in_colour;  // "bce": an erase paints the current background
    int auto_margins;  // "am"
    int eats_newline;  // "xenl"
    int moves_in_attributes;  // "msgr"
    int magic_cookies;  // "xmc" above 0: attributes take a cell of the screen
    int no_tilde;  // "hz"
    int unicode_line_drawing;  // "U8" 1: in UTF-8 the alternate set draws nothing
    int default_lines, default_columns;  // "lines", "cols": the size when the terminal does not say
    // "acsc": for each line-drawing character of the VT100 set (the index),
    // the byte the terminal takes for it in its alternate set; 0 for none.
    char line_drawing[128];
    char enter_alternate[TERMINFO_STRING_MAX];  // "smacs", without padding
    char leave_alternate[TERMINFO_STRING_MAX];  // "rmacs", without padding
    char enable_alternate[TERMINFO_STRING_MAX];  // "enacs": makes the set the line-drawing one
    // The private modes no description can say: any-motion mouse reports
    // in SGR form (1003, 1006) and bracketed paste (2004), sent only to a
    // terminal known to speak them.
    int mouse;
    int paste;
    // The control strings sent (see ViewCapability); for a terminal with no
    // entry, the common ECMA-48 ones.
    char capability[CAP_COUNT][VIEW_CAPABILITY_MAX];
};

// The capability names, in the order of ViewCapability.
extern const char *const capability_names[CAP_COUNT];

// True for a terminal name of the xterm-compatible family (xterm, tmux,
// GNU screen, rxvt, st, PuTTY, Konsole, VTE...), which speaks SGR mouse
// reports and bracketed paste.
int xterm_family(const char *term);

// Fills the description of the terminal named `term` (TERM's value, or 0
// when unset) and returns its kind.  Writes nothing to the terminal.
int describe_terminal(const char *term, TerminalDescription *description);

// The writer's style for a described terminal in the locale's glyphs
// (UTF-8 or 7-bit): its strings and flags, and the line-drawing set where
// it is used (in 7-bit, and in UTF-8 where "U8" does not rule it out).  A
// terminal whose attributes take a cell ("xmc") gets none.
void style_of_terminal(const TerminalDescription *description, int utf8, ViewStyle *style);

// True when an entry of this name is in the terminfo database, looked for
// where the library looks (TERMINFO, ~/.terminfo, TERMINFO_DIRS and the
// system's directories), whether or not the library loads it.
int terminfo_entry_exists(const char *term);

// True when a "rep" string sends the character and then CSI count b: the
// only form the screen writer sends.
int repeat_is_csi_form(const char *rep);

// Copies a capability's text into out (size bytes with its NUL), leaving
// out the padding ($<...>); returns 0 when it does not fit.
int copy_without_padding(const char *text, char *out, int size);

// The line-drawing table from an "acsc" string: pairs of the VT100
// character and the terminal's byte.
void read_line_drawing(const char *acsc, char line_drawing[128]);

// The reason a terminal of this kind cannot be used, for the one line on
// standard error; 0 for a usable kind.
const char *terminal_refusal(int kind);

#endif
