// SPDX-License-Identifier: MIT
// A terminal as the loaded terminfo entry describes it, for the tests that
// read what korven writes: a lexer made of the entry's own strings,
// instantiated by the terminfo library for every parameter the screen uses,
// and a screen that plays each string and flag as terminfo(5) says it
// acts (am and xenl at the last column, msgr, hz, bce, the line-drawing
// set, insert mode and the margins).  A byte that is none of the entry's,
// a move from where the flags leave the cursor uncertain, or a write that
// scrolls, fails the reading; difference() compares the screen with the
// emulated PC's as far as the entry can show it.  The entry is the one the
// terminfo library has loaded (setupterm), read when the model is built.
#ifndef TESTS_POSIX_TERMINFO_MODEL_H
#define TESTS_POSIX_TERMINFO_MODEL_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

// A string of the loaded entry, as the entry holds it; empty when absent,
// and where what it makes depends on the strings made before it (its
// static variables).
std::string entry_string(const char *name);

// A string of the loaded entry instantiated with up to two parameters,
// without its padding; empty when absent.
std::string capability(const char *name, long a = 0, long b = 0);

// The loaded entry's sgr for a mix of attributes, without its padding;
// empty when the entry has no sgr.
std::string attributes_string(int reverse, int blink, int bold, int alternate);

// A flag of the loaded entry: true when it is set.
bool entry_flag(const char *name);

// A number of the loaded entry; -1 when absent.
int entry_number(const char *name);

// Whether the loaded entry takes colours as RGB values: the RGB capability,
// or 2^24 colours whose setaf takes an RGB value.
bool entry_is_direct_colour(void);

// Loads the installed entry for `term` in the terminfo library; false when
// there is none it takes.
bool load_entry(const char *term);

// What a string of the entry does.
enum TokenKind {
    MOVE_TO,  // a = row or -1, b = column or -1
    MOVE_BY,  // a = rows, b = columns (by a count, or one step: cud1 is LINE_FEED)
    LINE_FEED,  // cud1
    CARRIAGE_RETURN,
    FOREGROUND,  // a = PC colour
    BACKGROUND,
    RESET,  // sgr0
    ATTRIBUTES,  // sgr: a = reverse | blink << 1 | bold << 2 | alternate << 3
    BOLD,
    REVERSE,
    BLINK,
    ALTERNATE_ON,
    ALTERNATE_OFF,
    NOTHING,  // the bell, enacs, the modes a terminal is set up in
    CURSOR_HIDE,
    CURSOR_SHOW,
    CLEAR,
    ERASE_BELOW,
    REPEAT,  // a = more copies of the last glyph
    INSERT,  // a = blanks inserted (ich); a = 0: ich1
    INSERT_MODE_ON,
    INSERT_MODE_OFF,
    MARGINS_OFF,
    MARGINS_ON,
    SCREEN_ON,  // smcup
    SCREEN_OFF,  // rmcup
};

struct Token {
    int kind, a, b;
};

// One terminal cell as the entry's strings leave it.
struct Cell {
    int glyph = ' ';  // Unicode, or 0x10000 | the VT100 line-drawing character
    int fg = -1, bg = -1;  // PC colours, -1 the terminal's default
    bool bold = false, reverse = false, blink = false;
};

// The VT100 line-drawing character as Unicode; -1 for a byte that is none.
int vt100_unicode(int c);

// A byte-wise tree of the entry's strings, for the longest match.
struct Lexicon {
    struct Node {
        int token = -1;
        std::vector<std::pair<unsigned char, int>> next;
    };
    std::vector<Node> nodes = std::vector<Node>(1);
    std::vector<Token> tokens;

    // A string and what it does; an empty string is not added, and the
    // first meaning given to a string stands.
    void add(const std::string &text, Token token);
    // The longest string of the entry at bytes[i]: its length, 0 for none.
    size_t match(const std::string &bytes, size_t i, Token *token) const;
};

// The terminal as the loaded entry's strings and flags describe it.
struct Model {
    Lexicon lexicon;
    int width = 80, height = 25;
    bool utf8 = true, bce = false, am = false, xenl = false, msgr = false, hz = false;
    std::string reset, leave_alternate, line_feed;
    int line_drawing[256] = {};
    std::vector<std::vector<Cell>> cells;
    // The cursor; -1 where the flags leave it uncertain.  `pending`: the
    // last column was written on a terminal with xenl.
    int row = -1, column = -1;
    bool pending = false;
    Cell pen;
    bool alternate = false, insert_mode = false, cursor_hidden = false, margins = true;
    bool screen_on = false;  // in the screen smcup enters
    int last_glyph = -1;  // the glyph just written, which a repeat repeats
    std::string error;  // what the first failure was; empty while none

    // The entry's strings for every parameter a screen of width x height
    // uses; `direct`: colours are set by their RGB values.
    void build(int w, int h, bool in_utf8, bool direct);
    // The strings that set a terminal up and put it back (smcup, rmcup,
    // enacs) besides those build() gives a frame.
    void add_session_strings();

    // Reads the bytes; false at the first failure (error says which).
    bool read(const std::string &bytes);

    // Records the first failure, with where the cursor was.
    void fail(const std::string &what);
    // Blanks from the cell on to the end of the screen (in the current
    // background where the entry has bce).
    void erase(int from_row, int from_column);
    // Whether an attribute is on, in which a move is safe only with msgr.
    bool attributes_on() const { return pen.bold || pen.reverse || pen.blink; }
    // A glyph at the cursor, and where the cursor then is.
    void put(int glyph);
    // An absolute move: a row or a column, or both (-1 for the one kept).
    void move_to(int r, int c);
    // What one of the entry's strings does.
    void act(const Token &t);
};

// What the entry can show, as its strings say.
struct Shows {
    int colours = 0;  // 0 (monochrome), 8 (bright as bold) or 16
    bool bold = false, reverse = false, blink = false;  // attributes it can show
    bool bold_in_colour = false, blink_in_colour = false;  // with the colours ("ncv")
    bool cookies = false;  // attributes take a cell ("xmc")
    bool last_cell = true;  // the bottom-right cell can be written without scrolling
};

// What the loaded entry shows, when korven drives it in `colours` colours
// (0, 8 or 16).
Shows what_the_entry_shows(int colours);

// Where the emulated PC's screen stands on the terminal: its rows from
// first_row on, from the terminal's row `top` and column `left`.
struct Placement {
    int first_row = 0, top = 0, left = 0;
};

// Where the model's screen differs from the emulated PC's video memory
// (VIDEO_CELLS cells) as far as the entry can show it; empty when it does
// not.  `monochrome`: the PC's attributes are shown as bold, reverse and
// blink, not as colours.
std::string difference(const Model &model, const Shows &shows, const Placement &placement,
                       const uint16_t *video, bool monochrome);

#endif
