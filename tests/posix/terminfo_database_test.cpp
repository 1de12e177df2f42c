// SPDX-License-Identifier: MIT
// Every entry of the machine's terminfo database (as `toe -a` lists them)
// against the screen writer: the typical run's screens, from the emulated
// PC, drawn for each entry korven takes (in UTF-8 at 80 x 25 and 80 x 24,
// and in the C locale), without a terminal in between.  What is written is
// read by a lexer made of that entry's own strings, instantiated by the
// terminfo library, and played on a model of what terminfo(5) says each of
// those strings and flags does: a byte that is none of the entry's, a move
// from a place the flags leave uncertain, a write that scrolls, fails the
// entry, and so does a cell that differs from the emulated PC's where the
// entry can show it.  The entries korven refuses are listed, with the
// reason, in docs/terminal.md; the test checks that list.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness/sim.h"
#include "platform/pc/cp437.h"
#include "platform/posix/terminal_output.h"
#include "platform/posix/terminfo.h"

#include <curses.h>
#include <term.h>
// The library's macros for its capabilities are not wanted here.
#undef columns
#undef lines

namespace {

std::string without_padding(const char *text)
{
    std::string out;
    for (const char *p = text; p && *p; p++) {
        if (p[0] == '$' && p[1] == '<' && strchr(p, '>')) {
            p = strchr(p, '>');
            continue;
        }
        out += *p;
    }
    return out;
}

// A string of the loaded entry; empty when absent, and where what it
// makes depends on the strings made before it (its static variables).
std::string raw(const char *name)
{
    char *text = tigetstr((char *)name);
    if (!text || text == (char *)-1)
        return "";
    for (const char *p = text; *p; p++)
        if (p[0] == '%' && (p[1] == 'P' || p[1] == 'g') && p[2] >= 'A' && p[2] <= 'Z')
            return "";
    return text;
}

// A capability of the loaded entry, instantiated; empty when absent.
std::string capability(const char *name, long a = 0, long b = 0)
{
    std::string text = raw(name);
    if (text.empty() || text.find('%') == std::string::npos)
        return without_padding(text.c_str());
    return without_padding(tiparm(text.c_str(), a, b));
}

std::string attributes_string(int reverse, int blink, int bold, int alternate)
{
    std::string text = raw("sgr");
    if (text.empty())
        return "";
    return without_padding(tiparm(text.c_str(), 0L, 0L, (long)reverse, (long)blink, 0L, (long)bold,
                                  0L, 0L, (long)alternate));
}

bool flag(const char *name)
{
    return tigetflag((char *)name) > 0;
}

int number(const char *name)
{
    return tigetnum((char *)name);
}

enum Kind {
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
    NOTHING,  // the bell, enacs, the alternate screen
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

// The VT100 line-drawing characters as Unicode.
int vt100_unicode(int c)
{
    static const std::map<int, int> glyphs = {
        {'`', 0x25C6}, {'a', 0x2592}, {'f', 0x00B0}, {'g', 0x00B1}, {'j', 0x2518}, {'k', 0x2510},
        {'l', 0x250C}, {'m', 0x2514}, {'n', 0x253C}, {'q', 0x2500}, {'t', 0x251C}, {'u', 0x2524},
        {'v', 0x2534}, {'w', 0x252C}, {'x', 0x2502}, {'y', 0x2264}, {'z', 0x2265}, {'{', 0x03C0},
        {'|', 0x2260}, {'}', 0x00A3}, {'~', 0x00B7}, {'0', 0x2588}, {'h', 0x2591}, {'o', 0x23BA},
        {'p', 0x23BB}, {'r', 0x23BC}, {'s', 0x23BD}, {',', 0x2190}, {'+', 0x2192}, {'.', 0x2193},
        {'-', 0x2191}, {'i', 0x2603}};
    auto found = glyphs.find(c);
    return found == glyphs.end() ? -1 : found->second;
}

// A byte-wise tree of the entry's strings, for the longest match.
struct Lexicon {
    struct Node {
        int token = -1;
        std::vector<std::pair<unsigned char, int>> next;
    };
    std::vector<Node> nodes = std::vector<Node>(1);
    std::vector<Token> tokens;

    void add(const std::string &text, Token token)
    {
        if (text.empty())
            return;
        int at = 0;
        for (char c : text) {
            unsigned char byte = (unsigned char)c;
            int found = -1;
            for (const auto &edge : nodes[(size_t)at].next)
                if (edge.first == byte)
                    found = edge.second;
            if (found < 0) {
                found = (int)nodes.size();
                nodes[(size_t)at].next.push_back({byte, found});
                nodes.emplace_back();
            }
            at = found;
        }
        if (nodes[(size_t)at].token < 0) {  // the first meaning given stands
            nodes[(size_t)at].token = (int)tokens.size();
            tokens.push_back(token);
        }
    }

    // The longest string of the entry at bytes[i]: its length, 0 for none.
    size_t match(const std::string &bytes, size_t i, Token *token) const
    {
        size_t best = 0;
        int at = 0;
        for (size_t n = i; n < bytes.size(); n++) {
            int found = -1;
            for (const auto &edge : nodes[(size_t)at].next)
                if (edge.first == (unsigned char)bytes[n])
                    found = edge.second;
            if (found < 0)
                break;
            at = found;
            if (nodes[(size_t)at].token >= 0) {
                best = n - i + 1;
                *token = tokens[(size_t)nodes[(size_t)at].token];
            }
        }
        return best;
    }
};

const int PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};
const long PC_RGB[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                         0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                         0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// What sgr can say (bold, reverse, blink): an attribute it shows
// differently from none, where no two mixes of those look the same.
void what_sgr_shows(bool sgr[3])
{
    std::string made[8];
    for (int mix = 0; mix < 8; mix++)
        made[mix] = attributes_string(mix & 2 ? 1 : 0, mix & 4 ? 1 : 0, mix & 1, 0);
    for (int a = 0; a < 3; a++)
        sgr[a] = !made[0].empty() && made[1 << a] != made[0];
    for (int mix = 0; mix < 8; mix++)
        for (int other = 0; other < mix; other++) {
            bool usable = true;
            for (int a = 0; a < 3; a++)
                if (((mix | other) >> a & 1) && !sgr[a])
                    usable = false;
            if (usable && made[mix] == made[other])
                sgr[0] = sgr[1] = sgr[2] = false;
        }
}

// The terminal as the loaded entry's strings and flags describe it.
struct Model {
    Lexicon lexicon;
    int width = 80, height = 25;
    bool utf8 = true, bce = false, am = false, xenl = false, msgr = false, hz = false;
    std::string reset, leave_alternate;
    int line_drawing[256] = {};
    std::vector<std::vector<Cell>> cells;
    // The cursor; -1 where the flags leave it uncertain.  `pending`: the
    // last column was written on a terminal with xenl.
    int row = -1, column = -1;
    bool pending = false;
    Cell pen;
    bool alternate = false, insert_mode = false, cursor_hidden = false, margins = true;
    int last_glyph = -1;  // the glyph just written, which a repeat repeats
    std::string error;

    // The entry's strings for every parameter the screen uses.
    void build(int w, int h, bool in_utf8, bool direct)
    {
        width = w;
        height = h;
        utf8 = in_utf8;
        cells.assign((size_t)height, std::vector<Cell>((size_t)width));
        for (int r = 0; r < height; r++)
            for (int c = 0; c < width; c++)
                lexicon.add(capability("cup", r, c), {MOVE_TO, r, c});
        lexicon.add(capability("home"), {MOVE_TO, 0, 0});
        for (int n = 0; n < width; n++) {
            lexicon.add(capability("hpa", n), {MOVE_TO, -1, n});
            if (n < height)
                lexicon.add(capability("vpa", n), {MOVE_TO, n, -1});
            if (n > 0) {
                lexicon.add(capability("cuf", n), {MOVE_BY, 0, n});
                lexicon.add(capability("cub", n), {MOVE_BY, 0, -n});
                lexicon.add(capability("cud", n), {MOVE_BY, n, 0});
                lexicon.add(capability("cuu", n), {MOVE_BY, -n, 0});
            }
        }
        lexicon.add(capability("cuf1"), {MOVE_BY, 0, 1});
        lexicon.add(capability("cub1"), {MOVE_BY, 0, -1});
        lexicon.add(capability("cud1"), {LINE_FEED, 0, 0});
        lexicon.add(capability("cuu1"), {MOVE_BY, -1, 0});
        lexicon.add(capability("cr"), {CARRIAGE_RETURN, 0, 0});
        for (int pc = 0; pc < 16; pc++) {
            long value = direct ? PC_RGB[pc] : (pc & 8) | PC_TO_ANSI[pc & 7];
            // setf and setb where the entry has not setaf and setab.
            bool ansi = !raw("setaf").empty() && !raw("setab").empty();
            lexicon.add(capability(ansi ? "setaf" : "setf", ansi ? value : pc),
                        {FOREGROUND, pc, 0});
            if (pc < 8)
                lexicon.add(capability(ansi ? "setab" : "setb", ansi ? value : pc),
                            {BACKGROUND, pc, 0});
        }
        reset = capability("sgr0");
        lexicon.add(reset, {RESET, 0, 0});
        bool sgr_shows[3];
        what_sgr_shows(sgr_shows);
        // sgr for each mix of what it can show.
        for (int a = 0; a < 16; a++)
            if ((!(a & 1) || sgr_shows[1]) && (!(a & 2) || sgr_shows[2]) &&
                (!(a & 4) || sgr_shows[0]))
                lexicon.add(attributes_string(a & 1, (a >> 1) & 1, (a >> 2) & 1, (a >> 3) & 1),
                            {ATTRIBUTES, a, 0});
        lexicon.add(capability("rev"), {REVERSE, 0, 0});
        lexicon.add(capability("bold"), {BOLD, 0, 0});
        lexicon.add(capability("blink"), {BLINK, 0, 0});
        leave_alternate = capability("rmacs");
        lexicon.add(capability("smacs"), {ALTERNATE_ON, 0, 0});
        lexicon.add(leave_alternate, {ALTERNATE_OFF, 0, 0});
        lexicon.add(capability("clear"), {CLEAR, 0, 0});
        lexicon.add(capability("ed"), {ERASE_BELOW, 0, 0});
        lexicon.add(capability("civis"), {CURSOR_HIDE, 0, 0});
        lexicon.add(capability("cnorm"), {CURSOR_SHOW, 0, 0});
        lexicon.add(capability("ich", 1), {INSERT, 1, 0});
        lexicon.add(capability("ich1"), {INSERT, 0, 0});
        lexicon.add(capability("smir"), {INSERT_MODE_ON, 0, 0});
        lexicon.add(capability("rmir"), {INSERT_MODE_OFF, 0, 0});
        lexicon.add(capability("rmam"), {MARGINS_OFF, 0, 0});
        lexicon.add(capability("smam"), {MARGINS_ON, 0, 0});
        lexicon.add(capability("bel"), {NOTHING, 0, 0});
        lexicon.add(capability("flash"), {NOTHING, 0, 0});
        for (int n = 2; n <= width; n++) {
            std::string whole = capability("rep", 'x', n);
            if (!whole.empty() && whole[0] == 'x')
                lexicon.add(whole.substr(1), {REPEAT, n - 1, 0});
        }
        bce = flag("bce");
        am = flag("am");
        xenl = flag("xenl");
        msgr = flag("msgr");
        hz = flag("hz");
        std::string acsc = raw("acsc");
        for (size_t i = 0; i + 1 < acsc.size(); i += 2)
            line_drawing[(unsigned char)acsc[i + 1]] = (unsigned char)acsc[i];
    }

    void fail(const std::string &what)
    {
        if (error.empty())
            error = what + " (cursor " + std::to_string(row) + "," + std::to_string(column) + ")";
    }

    void erase(int from_row, int from_column)
    {
        Cell blank;
        if (bce)
            blank.bg = pen.bg;
        for (int r = from_row; r < height; r++)
            for (int c = (r == from_row ? from_column : 0); c < width; c++)
                cells[(size_t)r][(size_t)c] = blank;
    }

    bool attributes_on() const { return pen.bold || pen.reverse || pen.blink; }

    // A glyph at the cursor, and where the cursor then is.
    void put(int glyph)
    {
        if (pending || row < 0 || column < 0) {
            fail("a glyph written where the cursor is not known");
            return;
        }
        std::vector<Cell> &line = cells[(size_t)row];
        if (insert_mode) {
            line.pop_back();
            line.insert(line.begin() + column, Cell());
        }
        Cell cell = pen;
        cell.glyph = glyph;
        line[(size_t)column] = cell;
        last_glyph = glyph;
        if (column + 1 < width) {
            column++;
        } else if (!am || !margins) {
            column = -1;  // at the margin, or not: not to be relied on
        } else if (xenl) {
            pending = true;
        } else if (row + 1 < height) {
            row++;
            column = 0;
        } else {
            fail("the last cell written with automatic margins: the screen scrolled");
        }
    }

    void move_to(int r, int c)
    {
        if (r >= 0)
            row = r;
        if (c >= 0)
            column = c;
        if (pending) {
            // Waiting at the margin, or wrapped already: the other axis is
            // not known.
            if (r < 0)
                row = -1;
            if (c < 0)
                column = -1;
            pending = false;
        }
    }

    void act(const Token &t)
    {
        bool move = t.kind == MOVE_TO || t.kind == MOVE_BY || t.kind == LINE_FEED ||
                    t.kind == CARRIAGE_RETURN;
        if (move && !msgr && attributes_on())
            fail("a move with an attribute on, which the entry says is not safe (no msgr)");
        if (t.kind != REPEAT)
            last_glyph = -1;
        switch (t.kind) {
        case MOVE_TO:
            move_to(t.a, t.b);
            break;
        case MOVE_BY:
            if (pending || row < 0 || column < 0)
                fail("a relative move from where the cursor is not known");
            row += t.a;
            column += t.b;
            break;
        case LINE_FEED:
            // After the last column on a terminal with xenl, a line feed
            // takes the cursor to the next row whichever way the terminal
            // wraps; the column is not known.
            if (pending && capability("cud1") == "\n") {
                pending = false;
                row++;
                column = -1;
            } else if (pending || row < 0) {
                fail("a line feed from where the cursor is not known");
            } else if (row + 1 >= height) {
                fail("a line feed on the last row: the screen scrolled");
            } else {
                row++;
            }
            break;
        case CARRIAGE_RETURN:
            if (pending)
                row = -1;
            pending = false;
            column = 0;
            break;
        case FOREGROUND:
            pen.fg = t.a;
            break;
        case BACKGROUND:
            pen.bg = t.a;
            break;
        case RESET:
            pen = Cell();
            if (!leave_alternate.empty() && reset.find(leave_alternate) != std::string::npos)
                alternate = false;
            break;
        case ATTRIBUTES:
            pen = Cell();
            pen.reverse = t.a & 1;
            pen.blink = t.a & 2;
            pen.bold = t.a & 4;
            alternate = t.a & 8;
            break;
        case BOLD:
            pen.bold = true;
            break;
        case REVERSE:
            pen.reverse = true;
            break;
        case BLINK:
            pen.blink = true;
            break;
        case ALTERNATE_ON:
            alternate = true;
            break;
        case ALTERNATE_OFF:
            alternate = false;
            break;
        case CURSOR_HIDE:
            cursor_hidden = true;
            break;
        case CURSOR_SHOW:
            cursor_hidden = false;
            break;
        case CLEAR:
            row = column = 0;
            pending = false;
            erase(0, 0);
            break;
        case ERASE_BELOW:
            if (pending || row < 0 || column < 0)
                fail("an erase from where the cursor is not known");
            else
                erase(row, column);
            break;
        case REPEAT:
            if (last_glyph < 0)
                fail("a repeat without a glyph just before it");
            for (int i = 0, glyph = last_glyph; i < t.a && error.empty(); i++)
                put(glyph);
            break;
        case INSERT:
            if (pending || row < 0 || column < 0) {
                fail("an insert where the cursor is not known");
            } else if (t.a > 0 || !insert_mode) {
                // ich1 in insert mode only precedes the glyph inserted.
                std::vector<Cell> &line = cells[(size_t)row];
                for (int i = 0; i < std::max(t.a, 1); i++) {
                    line.pop_back();
                    line.insert(line.begin() + column, Cell());
                }
            }
            break;
        case INSERT_MODE_ON:
            insert_mode = true;
            break;
        case INSERT_MODE_OFF:
            insert_mode = false;
            break;
        case MARGINS_OFF:
            margins = false;
            break;
        case MARGINS_ON:
            margins = true;
            break;
        default:
            break;
        }
        if (!pending && ((row != -1 && (row < 0 || row >= height)) ||
                         (column != -1 && (column < 0 || column >= width))))
            fail("the cursor left the screen");
    }

    // Reads the bytes; false at the first that are none of the entry's.
    bool read(const std::string &bytes)
    {
        size_t i = 0;
        while (i < bytes.size() && error.empty()) {
            unsigned char byte = (unsigned char)bytes[i];
            Token token = {NOTHING, 0, 0};
            size_t length = lexicon.match(bytes, i, &token);
            // In UTF-8 a byte that starts no character may start a string
            // (an 8-bit CSI).
            bool control = byte < 0x20 || byte == 0x7F ||
                           (byte >= 0x80 && (!utf8 || (byte < 0xC2 && length > 0)));
            // A glyph, unless it starts one of the entry's strings that
            // begin with a printable byte (which the writer never writes as
            // a glyph on such a terminal: a Hazeltine's ~).
            if (!control && (length == 0 || byte != '~')) {
                int glyph = byte;
                size_t n = 1;
                if (byte >= 0x80) {
                    n = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
                    glyph = byte & (0x3F >> (n - 1));
                    for (size_t k = 1; k < n && i + k < bytes.size(); k++)
                        glyph = glyph << 6 | (bytes[i + k] & 0x3F);
                }
                if (byte == '~' && hz)
                    fail("a ~ sent to a Hazeltine terminal");
                if (alternate && byte < 0x80 && line_drawing[byte])
                    glyph = 0x10000 | line_drawing[byte];
                put(glyph);
                i += n;
                continue;
            }
            if (length == 0) {
                std::string shown;
                for (size_t k = i; k < bytes.size() && k < i + 16; k++) {
                    char hex[8];
                    snprintf(hex, sizeof hex, "%02X ", (unsigned char)bytes[k]);
                    shown += hex;
                }
                fail("not one of the entry's strings at byte " + std::to_string(i) + ": " + shown);
                return false;
            }
            act(token);
            i += length;
        }
        return error.empty();
    }
};

// What the entry can show, as its strings say.
struct Shows {
    int colours = 0;  // 0 (monochrome), 8 (bright as bold) or 16
    bool bold = false, reverse = false, blink = false;  // attributes it can show
    bool bold_in_colour = false, blink_in_colour = false;  // with the colours ("ncv")
    bool cookies = false;  // attributes take a cell ("xmc")
    bool last_cell = true;  // the bottom-right cell can be written without scrolling
};

Shows what_the_entry_shows(int colours)
{
    Shows s;
    s.cookies = number("xmc") > 0;
    s.colours = s.cookies ? 0 : colours >= 16 ? 16 : colours >= 8 ? 8 : 0;
    bool off = !raw("sgr0").empty() || !raw("sgr").empty();
    bool sgr[3];
    what_sgr_shows(sgr);
    // A string that is another attribute's shows that one: reverse before
    // bold, bold before blink.
    std::string bold = raw("bold"), rev = raw("rev"), blink = raw("blink");
    std::string reset = raw("sgr0");
    s.bold = !s.cookies && off && (sgr[0] || (!bold.empty() && bold != rev && bold != reset));
    s.reverse = !s.cookies && off && (sgr[1] || (!rev.empty() && rev != reset));
    s.blink = !s.cookies && off &&
              (sgr[2] || (!blink.empty() && blink != bold && blink != rev && blink != reset));
    int ncv = number("ncv") > 0 ? number("ncv") : 0;
    s.bold_in_colour = s.bold && !(ncv & 32);
    s.blink_in_colour = s.blink && !(ncv & 8);
    s.last_cell = !flag("am") || flag("xenl") || (!raw("rmam").empty() && !raw("smam").empty()) ||
                  !raw("ich").empty() || !raw("ich1").empty() ||
                  (!raw("smir").empty() && !raw("rmir").empty());
    return s;
}

// The screens of the typical run on the emulated PC: the intro, the three
// pages of the adapter list, the main menu, a document's pages, the speed
// list, the sample outputs and one of them, and QUIT; then a screen with
// every character of the PC.
const char *const TYPICAL_RUN[] = {"Enter", "PgDn",  "PgDn",  "PgUp", "PgUp",  "Down",
                                   "Enter", "Enter", "PgDn",  "PgDn", "Up",    "End",
                                   "Esc",   "Enter", "Esc",   "Down", "Enter", "Enter",
                                   "Esc",   "Esc",   "Enter", "Esc",  "Enter"};

struct Screen {
    uint16_t cells[VIDEO_CELLS];
    int cursor_on, cursor_row, cursor_column;
};

std::vector<Screen> typical_screens(int mode)
{
    std::vector<Screen> screens;
    std::string keys;
    for (size_t n = 0; n <= sizeof TYPICAL_RUN / sizeof *TYPICAL_RUN; n++) {
        if (n > 0)
            keys += (n > 1 ? " " : "") + std::string(TYPICAL_RUN[n - 1]);
        SimOptions options;
        options.dir = KORVEN_SOURCE_DIR "/diskette";
        options.mode = mode;
        options.keys = keys;
        SimResult result = sim_run(options);
        Screen screen;
        memcpy(screen.cells, result.video, sizeof screen.cells);
        screen.cursor_on =
            result.cursor_start <= result.cursor_end && !(result.cursor_start & 0x20);
        screen.cursor_row = result.cursor_row;
        screen.cursor_column = result.cursor_column;
        screens.push_back(screen);
    }
    // Then every character of the PC in the body of the last screen drawn
    // with the frame, in the body's colours, which no screen of the run
    // shows all of.
    Screen every = screens[screens.size() - 2];
    for (int code = 0; code < 256; code++) {
        int index = (4 + code / 64) * VIDEO_COLUMNS + 8 + code % 64;
        every.cells[index] = (uint16_t)(code | (every.cells[index] & 0xFF00));
    }
    screens.push_back(every);
    return screens;
}

// Where the model's screen differs from the emulated PC's, as far as the
// entry can show it; empty when it does not.
std::string difference(const Model &model, const Shows &shows, const TerminalView &view,
                       const Screen &screen, bool monochrome)
{
    for (int r = view.first_row; r < VIDEO_ROWS; r++)
        for (int c = 0; c < VIDEO_COLUMNS; c++) {
            int term_row = r - view.first_row + view.top, term_column = c + view.left;
            const Cell &cell = model.cells[(size_t)term_row][(size_t)term_column];
            uint16_t pc = screen.cells[r * VIDEO_COLUMNS + c];
            int code = pc & 0xFF, attribute = pc >> 8;
            int unicode = cp437_unicode[code];
            bool blank = unicode == 0x20;
            // Where, and what the model shows there (made only for a failure).
            auto at = [&]() {
                return "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) + " (" +
                       std::to_string(cell.glyph) + " " + std::to_string(cell.fg) + "/" +
                       std::to_string(cell.bg) + (cell.bold ? " bold" : "") +
                       (cell.reverse ? " reverse" : "") + (cell.blink ? " blink" : "") + "): ";
            };
            if (!shows.last_cell && term_row == model.height - 1 && term_column == model.width - 1)
                continue;  // left as it is
            int glyph = cell.glyph;
            if (glyph & 0x10000)
                glyph = vt100_unicode(glyph & 0xFF);
            if (model.hz && unicode == '~' && glyph == '-')
                glyph = '~';
            bool ascii = unicode >= 0x20 && unicode < 0x7F;
            if ((model.utf8 || ascii) && glyph != unicode)
                return at() + "glyph " + std::to_string(glyph) + " for " + std::to_string(unicode);
            if (!model.utf8 && !ascii && (glyph < 0x20 || glyph == 0x7F))
                return at() + "no glyph for " + std::to_string(unicode);
            bool bright = attribute & 8, blinking = attribute & 0x80;
            if (shows.cookies) {
                if (cell.bold || cell.reverse || cell.blink || cell.fg >= 0 || cell.bg >= 0)
                    return at() + "an attribute on a terminal whose attributes take a cell";
            } else if (monochrome) {
                if (shows.reverse && cell.reverse != ((attribute & 0x70) != 0))
                    return at() + "reverse";
                if (shows.bold && !blank && cell.bold != bright)
                    return at() + "bold";
                if (shows.blink && !blank && cell.blink != blinking)
                    return at() + "blink";
            } else {
                if (cell.bg != ((attribute >> 4) & 7))
                    return at() + "background " + std::to_string(cell.bg);
                if (blank)
                    continue;
                if (shows.colours >= 16 && cell.fg != (attribute & 15))
                    return at() + "foreground " + std::to_string(cell.fg);
                if (shows.colours < 16 && cell.fg != (attribute & 7))
                    return at() + "foreground " + std::to_string(cell.fg);
                if (shows.colours < 16 && cell.bold != (bright && shows.bold_in_colour))
                    return at() + "bold " + std::to_string(cell.bold);
                if (cell.blink != (blinking && shows.blink_in_colour))
                    return at() + "blink";
            }
        }
    return "";
}

// The names `toe -a` lists, each once.
std::vector<std::string> database_entries()
{
    std::set<std::string> names;
    FILE *toe = popen("toe -a 2>/dev/null", "r");
    if (!toe)
        return {};
    char line[1024];
    while (fgets(line, sizeof line, toe)) {
        char name[512];
        if (sscanf(line, "%511s", name) == 1)
            names.insert(name);
    }
    pclose(toe);
    return std::vector<std::string>(names.begin(), names.end());
}

// The flag of a refused entry that says why the library does not load it.
std::string refused_flag(const std::string &term)
{
    std::string command = "infocmp -1 '" + term + "' 2>/dev/null";
    FILE *in = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    size_t n;
    while (in && (n = fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, n);
    if (in)
        pclose(in);
    if (text.find("\thc,") != std::string::npos)
        return "a printer or hard-copy terminal (`hc`)";
    if (text.find("\tgn,") != std::string::npos)
        return "no terminal in particular (`gn`)";
    return "not loaded by the terminfo library";
}

std::string reason_of(int kind, const std::string &term)
{
    switch (kind) {
    case TERMINAL_DUMB:
        return "the dumb terminal";
    case TERMINAL_CANNOT_ADDRESS:
        return "no cursor addressing (`cup`)";
    case TERMINAL_NOT_A_SCREEN:
        return refused_flag(term);
    case TERMINAL_ADDRESS_TOO_LONG:
        return "cursor addressing (`cup`) longer than korven takes";
    case TERMINAL_ADDRESS_TOO_SMALL:
        return "cursor addressing (`cup`) that does not reach 80 columns and 25 rows";
    case TERMINAL_ADDRESS_UNUSABLE:
        return "cursor addressing (`cup`) that begins as text would, on a terminal without `hz`";
    default:
        return "refused";
    }
}

// The list of refused entries as docs/terminal.md has it.
std::string refused_text(const std::map<std::string, std::vector<std::string>> &refused)
{
    std::string text;
    for (const auto &reason : refused) {
        text += "- " + reason.first + " (" + std::to_string(reason.second.size()) + "):";
        for (size_t i = 0; i < reason.second.size(); i++)
            text += std::string(i ? "," : "") + " `" + reason.second[i] + "`";
        text += "\n";
    }
    return text;
}

const char REFUSED_START[] = "<!-- refused entries: made by korven_terminfo_tests -->\n";
const char REFUSED_END[] = "<!-- end of the refused entries -->\n";

struct Case {
    int width, height;
    bool utf8;
};

// What one entry came to: refused (with the reason), or drawn, with the
// cases that differ.
struct Outcome {
    std::string term, refused;
    std::vector<std::string> problems;
};

// Draws the typical run for one entry in each case and reads it back.
// `only`: the bytes of the frame that fails go with the problem.
Outcome check_entry(const std::string &term, const std::vector<Screen> &colour,
                    const std::vector<Screen> &mono, bool only)
{
    static const Case cases[] = {{80, 25, true}, {80, 24, true}, {80, 25, false}};
    static TerminalView view;
    static char out[VIEW_FRAME_MAX];
    Outcome outcome;
    outcome.term = term;
    TerminalDescription description;
    int kind = describe_terminal(term.c_str(), &description);
    if (kind == TERMINAL_UNKNOWN) {
        outcome.problems.push_back("listed by toe, but not found");
        return outcome;
    }
    if (terminal_refusal(kind)) {
        outcome.refused = reason_of(kind, term);
        return outcome;
    }
    Shows shows = what_the_entry_shows(description.colours);
    bool monochrome = description.colours < 8;
    const std::vector<Screen> &screens = monochrome ? mono : colour;
    for (const Case &c : cases) {
        ViewStyle style;
        style_of_terminal(&description, c.utf8, &style);
        view_start(&view, monochrome, c.width, description.repeats);
        view_set_style(&view, &style);
        view_place(&view, c.width, c.height);
        Model model;
        model.build(c.width, c.height, c.utf8, description.direct_colour != 0);
        std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) +
                           (c.utf8 ? " in UTF-8" : " in 7-bit");
        std::string problem;
        std::string erased(out, view_erase(&view, out));
        if (!model.read(erased))
            problem = "the erase: " + model.error + "\n" + testing::PrintToString(erased);
        for (size_t n = 0; n < screens.size() && problem.empty(); n++) {
            const Screen &s = screens[n];
            std::string frame(
                out, view_render(&view, s.cells, s.cursor_on, s.cursor_row, s.cursor_column, out));
            if (!model.read(frame))
                problem = model.error;
            else if (model.alternate)
                problem = "the frame ends in the line-drawing set";
            else
                problem = difference(model, shows, view, s, monochrome);
            if (!problem.empty()) {
                problem = "screen " + std::to_string(n) + ": " + problem;
                if (only)
                    problem += "\n" + testing::PrintToString(frame);
            }
        }
        if (!problem.empty())
            outcome.problems.push_back(what + ": " + problem);
    }
    return outcome;
}

// The outcomes of every `share`-th entry from `first` on, written as lines
// (refused: R name reason; a problem: P name text; drawn: D name).
void check_share(const std::vector<std::string> &entries, size_t first, size_t share,
                 const std::vector<Screen> &colour, const std::vector<Screen> &mono, FILE *out)
{
    for (size_t i = first; i < entries.size(); i += share) {
        Outcome o = check_entry(entries[i], colour, mono, false);
        if (!o.refused.empty())
            fprintf(out, "R\t%s\t%s\n", o.term.c_str(), o.refused.c_str());
        else if (o.problems.empty())
            fprintf(out, "D\t%s\n", o.term.c_str());
        for (std::string problem : o.problems) {
            std::replace(problem.begin(), problem.end(), '\n', ' ');
            fprintf(out, "P\t%s\t%s\n", o.term.c_str(), problem.c_str());
        }
    }
}

TEST(TerminfoDatabase, EveryEntryShowsTheTypicalRunByItsOwnStringsOrIsRefused)
{
    std::vector<std::string> entries = database_entries();
    ASSERT_GT(entries.size(), 1000u) << "toe -a lists too few entries (is ncurses-term there?)";
    const std::vector<Screen> colour = typical_screens(3), mono = typical_screens(2);
    // KORVEN_TERMINFO_ENTRY=name: that entry alone, with the bytes of the
    // frame that fails.
    if (const char *only = getenv("KORVEN_TERMINFO_ENTRY")) {
        Outcome o = check_entry(only, colour, mono, true);
        EXPECT_EQ(o.refused, "");
        for (const std::string &problem : o.problems)
            ADD_FAILURE() << only << " at " << problem;
        return;
    }
    // The entries shared among processes of their own (the terminfo
    // library holds one entry at a time), each reporting through a pipe.
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    size_t share = processors > 8 ? 8 : processors < 1 ? 1 : (size_t)processors;
    std::vector<FILE *> reports;
    std::vector<pid_t> children;
    for (size_t k = 0; k < share; k++) {
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipe_ends[0]);
            FILE *out = fdopen(pipe_ends[1], "w");
            check_share(entries, k, share, colour, mono, out);
            fclose(out);
            _exit(0);
        }
        close(pipe_ends[1]);
        children.push_back(child);
        reports.push_back(fdopen(pipe_ends[0], "r"));
    }
    std::map<std::string, std::vector<std::string>> refused;
    size_t accepted = 0, failed = 0, reported = 0;
    std::set<std::string> seen;
    for (FILE *report : reports) {
        static char line[1 << 20];
        while (fgets(line, sizeof line, report)) {
            line[strcspn(line, "\n")] = 0;
            char *name = strchr(line, '\t');
            if (!name)
                continue;
            *name++ = 0;
            char *rest = strchr(name, '\t');
            if (rest)
                *rest++ = 0;
            seen.insert(name);
            if (line[0] == 'R' && rest) {
                refused[rest].push_back(name);
            } else if (line[0] == 'D') {
                accepted++;
            } else if (line[0] == 'P' && rest) {
                if (++failed <= 40)
                    ADD_FAILURE() << name << " at " << rest;
            }
        }
        fclose(report);
        reported++;
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a share ended " << status;
    }
    EXPECT_EQ(seen.size(), entries.size()) << "entries no share reported";
    EXPECT_EQ(failed, 0u) << "cases that differ";
    for (auto &reason : refused)
        std::sort(reason.second.begin(), reason.second.end());
    EXPECT_GT(accepted, 1000u);
    // The refused entries, as docs/terminal.md lists them.
    std::string listed = refused_text(refused);
    std::string path = KORVEN_SOURCE_DIR "/docs/terminal.md";
    std::string doc;
    if (FILE *f = fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
            doc.append(buffer, n);
        fclose(f);
    }
    size_t start = doc.find(REFUSED_START), end = doc.find(REFUSED_END);
    ASSERT_NE(start, std::string::npos) << "docs/terminal.md has no list of refused entries";
    ASSERT_NE(end, std::string::npos);
    start += strlen(REFUSED_START);
    if (getenv("KORVEN_WRITE_REFUSED")) {
        doc.replace(start, end - start, listed);
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(doc.data(), 1, doc.size(), f);
        fclose(f);
        return;
    }
    EXPECT_EQ(doc.substr(start, end - start), listed)
        << "the refused entries have changed: KORVEN_WRITE_REFUSED=1 "
           "build/korven_terminfo_tests writes them into docs/terminal.md";
}

}  // namespace
