// SPDX-License-Identifier: MIT
#include "tests/posix/terminfo_model.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/pc/cp437.h"
#include "platform/platform.h"

#include <curses.h>
#include <term.h>

#include "platform/posix/tiparm.h"
// The library's macros for its capabilities are not wanted here.
#undef columns
#undef lines

namespace {

// Drops each "$<...>" delay, so "\E[H$<5>" becomes "\E[H", and the lexicon holds only bytes that
// are really sent. Null text gives an empty string, as the loop tests the pointer first.
std::string without_padding(const char *text)
{
    std::string out;
    for (const char *p = text; p && *p; p++) {
        // A "$<" with no ">" after it is no delay and is kept as text.
        if (p[0] == '$' && p[1] == '<' && strchr(p, '>')) {
            p = strchr(p, '>');
            continue;
        }
        out += *p;
    }
    return out;
}

// The PC counts blue as 1 and red as 4, ANSI the other way round, so bits 0 and 2 change places:
// PC 1 (blue) is ANSI 4, PC 6 is ANSI 3.
const int PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};
const long PC_RGB[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                         0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                         0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// What sgr can say (bold, reverse, blink): an attribute it shows
// differently from none, where no two mixes of those look the same.
void what_sgr_shows(bool sgr[3])
{
    // In the index of made, bit 0 is bold, bit 1 reverse and bit 2 blink, the order of sgr[0] to
    // sgr[2]. The ATTRIBUTES token has another order of bits.
    std::string made[8];
    for (int mix = 0; mix < 8; mix++)
        made[mix] = attributes_string(mix & 2 ? 1 : 0, mix & 4 ? 1 : 0, mix & 1, 0);
    // Without sgr every string made is empty, so none of the three counts as shown.
    for (int a = 0; a < 3; a++)
        sgr[a] = !made[0].empty() && made[1 << a] != made[0];
    // Two mixes are compared only when each attribute in either of them is shown. One clash drops
    // all three attributes, after which no pair is usable and the rest of the loop changes
    // nothing.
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

}  // namespace

// Gives "" for a capability that is absent or is not a string, so callers need only test for
// emptiness. It asks the library about the entry loaded last.
std::string entry_string(const char *name)
{
    char *text = tigetstr((char *)name);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): tigetstr's mark for a non-string capability
    if (!text || text == (char *)-1)
        return "";
    // %PA to %PZ and %gA to %gZ set and read static variables, whose values outlast one expansion.
    // What such a string gives may depend on earlier calls, so it counts as absent.
    for (const char *p = text; *p; p++)
        if (p[0] == '%' && (p[1] == 'P' || p[1] == 'g') && p[2] >= 'A' && p[2] <= 'Z')
            return "";
    return text;
}

// Expands the string with up to two parameters, in terminfo's order: cup takes the row as a, then
// the column as b. Delays are removed after the expansion. A string without "%" does not go
// through tiparm.
std::string capability(const char *name, long a, long b)
{
    std::string text = entry_string(name);
    if (text.empty() || text.find('%') == std::string::npos)
        return without_padding(text.c_str());
    return without_padding(tiparm(text.c_str(), a, b));
}

std::string attributes_string(int reverse, int blink, int bold, int alternate)
{
    std::string text = entry_string("sgr");
    if (text.empty())
        return "";
    // The nine parameters of sgr are standout, underline, reverse, blink, dim, bold, invisible,
    // protected and alternate character set; those with no argument here stay 0.
    return without_padding(tiparm(text.c_str(), 0L, 0L, (long)reverse, (long)blink, 0L, (long)bold,
                                  0L, 0L, (long)alternate));
}

bool entry_flag(const char *name)
{
    // tigetflag gives -1 for a name that is not a flag and 0 for an absent one; both are false
    // here.
    return tigetflag((char *)name) > 0;
}

int entry_number(const char *name)
{
    // Absent (-1) and not a number (-2) both become -1, so callers can test the sign or compare
    // with a minimum.
    int value = tigetnum((char *)name);
    return value < 0 ? -1 : value;
}

bool entry_is_direct_colour(void)
{
    // RGB may be a flag, a number of bits or a string of them.
    if (entry_flag("RGB") || entry_number("RGB") > 0 || !entry_string("RGB").empty())
        return true;
    if (entry_number("colors") < 0x1000000)
        return false;
    // setaf takes an RGB value when the three channels of one (0x12, 0x34,
    // 0x56: 18, 52, 86) come out in order.
    std::string made = capability("setaf", 0x123456L);
    // "\E[38;2;18;52;86m" has the three in order and passes. A setaf that writes its parameter as
    // one decimal number gives 1193046, which has no "18", and fails.
    size_t red = made.find("18");
    size_t green = red == std::string::npos ? red : made.find("52", red + 2);
    return green != std::string::npos && made.find("86", green + 2) != std::string::npos;
}

// Makes term the library's current entry, which the query functions above then read, so it must
// succeed before a model is built. The entry held before is freed first.
bool load_entry(const char *term)
{
    int error = 0;
    if (cur_term)
        del_curterm(cur_term);
    // With a place for the error, setupterm returns a failure instead of printing a message and
    // ending the process.
    return setupterm((char *)term, STDOUT_FILENO, &error) == OK && cur_term;
}

// Turns a letter of the VT100 line-drawing set, as acsc names them, into its Unicode character, or
// -1 for a letter not in the table. No PC character has the code -1, so difference reports such a
// cell.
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

// Adds one string to a tree with an edge for each byte; node 0 is the root and must exist already.
// The first token given to a string stays: where sgr0 is the same as sgr with nothing set, build's
// RESET is kept and the later ATTRIBUTES ignored. An empty string, from an absent capability, adds
// nothing.
void Lexicon::add(const std::string &text, Token token)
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
            // The index is taken before the node is appended. Nodes are named by index because
            // emplace_back may move them.
            found = (int)nodes.size();
            nodes[(size_t)at].next.push_back({byte, found});
            nodes.emplace_back();
        }
        at = found;
    }
    if (nodes[(size_t)at].token < 0) {
        nodes[(size_t)at].token = (int)tokens.size();
        tokens.push_back(token);
    }
}

// Finds the longest string that starts at byte i and returns its length, or 0 with *token left
// alone. With both "\E[m" and "\E[m\017" in the tree, the bytes "\E[m\017" give 4, not 3, so the
// search goes on past a node that has a token.
size_t Lexicon::match(const std::string &bytes, size_t i, Token *token) const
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

// Fills the lexicon and flags from the entry now loaded. The order of the calls matters, since a
// string that two capabilities share keeps the token added first.
void Model::build(int w, int h, bool in_utf8, bool direct)
{
    width = w;
    height = h;
    utf8 = in_utf8;
    cells.assign((size_t)height, std::vector<Cell>((size_t)width));
    for (int r = 0; r < height; r++)
        for (int c = 0; c < width; c++)
            lexicon.add(capability("cup", r, c), {MOVE_TO, r, c});
    lexicon.add(capability("home"), {MOVE_TO, 0, 0});
    // A row or column of -1 in MOVE_TO leaves that axis as it is. The counts of cud and cuu run up
    // to the width too; act fails a move that ends below the screen.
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
    // Kept for act, which treats a cud1 that is a plain "\n" differently after the last column.
    line_feed = capability("cud1");
    lexicon.add(line_feed, {LINE_FEED, 0, 0});
    lexicon.add(capability("cuu1"), {MOVE_BY, -1, 0});
    lexicon.add(capability("cr"), {CARRIAGE_RETURN, 0, 0});
    // The colours the entry has (all 16 by their RGB values); setf and
    // setb where the entry has not setaf and setab.
    int colours = direct ? 16 : entry_number("colors");
    bool ansi = !entry_string("setaf").empty() && !entry_string("setab").empty();
    for (int pc = 0; pc < 16 && pc < colours; pc++) {
        // PC 9 is 8 | 4 = 12 as an index and 0x5555FF as a direct colour. setf and setb number
        // their colours as the PC does, so they get pc itself. The token holds the PC number
        // either way, which difference can compare with the attribute byte.
        long value = direct ? PC_RGB[pc] : (pc & 8) | PC_TO_ANSI[pc & 7];
        lexicon.add(capability(ansi ? "setaf" : "setf", ansi ? value : pc), {FOREGROUND, pc, 0});
        // Bit 7 of a PC attribute is blink, which leaves three bits for the background.
        if (pc < 8)
            lexicon.add(capability(ansi ? "setab" : "setb", ansi ? value : pc),
                        {BACKGROUND, pc, 0});
    }
    // Kept so that act can see whether sgr0 also leaves the line-drawing set.
    reset = capability("sgr0");
    lexicon.add(reset, {RESET, 0, 0});
    bool sgr_shows[3];
    what_sgr_shows(sgr_shows);
    // sgr for each mix of what it can show.
    for (int a = 0; a < 16; a++)
        if ((!(a & 1) || sgr_shows[1]) && (!(a & 2) || sgr_shows[2]) && (!(a & 4) || sgr_shows[0]))
            lexicon.add(attributes_string(a & 1, (a >> 1) & 1, (a >> 2) & 1, (a >> 3) & 1),
                        {ATTRIBUTES, a, 0});
    // Where two of these are one string the first is kept: reverse before bold, bold before blink,
    // as in what_the_entry_shows.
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
    // ich carries 1 and ich1 carries 0, so that act can tell them apart in insert mode.
    lexicon.add(capability("ich", 1), {INSERT, 1, 0});
    lexicon.add(capability("ich1"), {INSERT, 0, 0});
    lexicon.add(capability("smir"), {INSERT_MODE_ON, 0, 0});
    lexicon.add(capability("rmir"), {INSERT_MODE_OFF, 0, 0});
    lexicon.add(capability("rmam"), {MARGINS_OFF, 0, 0});
    lexicon.add(capability("smam"), {MARGINS_ON, 0, 0});
    lexicon.add(capability("bel"), {NOTHING, 0, 0});
    lexicon.add(capability("flash"), {NOTHING, 0, 0});
    // The character itself is read as a glyph, so only what follows it becomes the token. If rep
    // for 5 gives "x\E[4b", then "\E[4b" means 4 more. A rep that does not begin with the
    // character is not added.
    for (int n = 2; n <= width; n++) {
        std::string whole = capability("rep", 'x', n);
        if (!whole.empty() && whole[0] == 'x')
            lexicon.add(whole.substr(1), {REPEAT, n - 1, 0});
    }
    bce = entry_flag("bce");
    am = entry_flag("am");
    xenl = entry_flag("xenl");
    msgr = entry_flag("msgr");
    hz = entry_flag("hz");
    std::string acsc = entry_string("acsc");
    // acsc is pairs of a VT100 letter and the byte this terminal wants for it; the table goes from
    // the byte back to the letter. An odd byte at the end is ignored.
    for (size_t i = 0; i + 1 < acsc.size(); i += 2)
        line_drawing[(unsigned char)acsc[i + 1]] = (unsigned char)acsc[i];
}

// Adds the strings that begin and end a session, which build leaves out. Call it after build, so
// that a string they share keeps the token build gave it.
void Model::add_session_strings()
{
    lexicon.add(capability("smcup"), {SCREEN_ON, 0, 0});
    lexicon.add(capability("rmcup"), {SCREEN_OFF, 0, 0});
    lexicon.add(capability("enacs"), {NOTHING, 0, 0});
}

// Only the first failure is kept, with the cursor at that moment (-1 for an unknown row or
// column). Callers may go on after it; read stops before the next token.
void Model::fail(const std::string &what)
{
    if (error.empty())
        error = what + " (cursor " + std::to_string(row) + "," + std::to_string(column) + ")";
}

// Blanks from the given cell to the end of the screen: the first row from from_column, the rows
// below from column 0. With bce the blanks take the pen's background.
void Model::erase(int from_row, int from_column)
{
    Cell blank;
    if (bce)
        blank.bg = pen.bg;
    for (int r = from_row; r < height; r++)
        for (int c = (r == from_row ? from_column : 0); c < width; c++)
            cells[(size_t)r][(size_t)c] = blank;
}

// Writes one glyph with the pen's attributes and moves the cursor as am, xenl and the margin mode
// say. While pending is set, the cursor stands after the last column and the next glyph could land
// on either of two rows, so writing then is a failure.
void Model::put(int glyph)
{
    if (pending || row < 0 || column < 0) {
        fail("a glyph written where the cursor is not known");
        return;
    }
    std::vector<Cell> &line = cells[(size_t)row];
    if (insert_mode) {
        // The last cell goes first, so the row keeps its width; in the last column the insertion
        // is then at the end of the vector.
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

// Moves one axis or both; a negative value leaves that axis alone. After the last column of row 3
// the cursor may be on row 3 or 4, so a move of the column alone makes the row -1, and a move of
// the row alone makes the column -1.
void Model::move_to(int r, int c)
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

// Plays one string of the entry on the screen. Its checks record a failure but mostly do not
// return, since the first error is the one that stays.
void Model::act(const Token &t)
{
    bool move =
        t.kind == MOVE_TO || t.kind == MOVE_BY || t.kind == LINE_FEED || t.kind == CARRIAGE_RETURN;
    if (move && !msgr && attributes_on())
        fail("a move with an attribute on, which the entry says is not safe (no msgr)");
    // A repeat counts only straight after a glyph or another repeat; any other string in between
    // forgets the glyph.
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
        if (pending && line_feed == "\n") {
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
        // The cursor may have wrapped, so the row is not known, though the column surely is 0.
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
        // sgr0 takes the colours with it. It ends the line-drawing set only if the rmacs string is
        // part of it.
        pen = Cell();
        if (!leave_alternate.empty() && reset.find(leave_alternate) != std::string::npos)
            alternate = false;
        break;
    case ATTRIBUTES:
        // sgr sets all its attributes at once, so what was on before goes, colours included. Bit 0
        // is reverse, 1 blink, 2 bold and 3 the line-drawing set.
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
        // The cursor is known after a clear, wherever it was before.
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
        // With no glyph to repeat, the failure just recorded ends the loop before its first put.
        for (int i = 0, glyph = last_glyph; i < t.a && error.empty(); i++)
            put(glyph);
        break;
    case INSERT:
        if (pending || row < 0 || column < 0) {
            fail("an insert where the cursor is not known");
        } else if (t.a > 0 || !insert_mode) {
            // ich1 in insert mode only precedes the glyph inserted.
            std::vector<Cell> &line = cells[(size_t)row];
            // Cells from the cursor on move right and the last is lost; the cursor stays where it
            // is.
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
    case SCREEN_ON:
    case SCREEN_OFF:
        // terminfo says nothing of where either screen leaves the cursor.
        screen_on = t.kind == SCREEN_ON;
        row = column = -1;
        pending = false;
        break;
    default:
        break;
    }
    if (!pending && ((row != -1 && (row < 0 || row >= height)) ||
                     (column != -1 && (column < 0 || column >= width))))
        fail("the cursor left the screen");
}

// Splits the bytes into glyphs and the entry's strings, plays each in order and stops at the first
// failure. The state of the screen stays for the next call, so frames must be read in the order
// they were written.
bool Model::read(const std::string &bytes)
{
    size_t i = 0;
    while (i < bytes.size() && error.empty()) {
        unsigned char byte = (unsigned char)bytes[i];
        Token token = {NOTHING, 0, 0};
        size_t length = lexicon.match(bytes, i, &token);
        // In UTF-8 a byte that starts no character may start a string
        // (an 8-bit CSI).
        bool control =
            byte < 0x20 || byte == 0x7F || (byte >= 0x80 && (!utf8 || (byte < 0xC2 && length > 0)));
        // A glyph, unless it starts one of the entry's strings that
        // begin with a printable byte (which the writer never writes as
        // a glyph on such a terminal: a Hazeltine's ~).
        if (!control && (length == 0 || byte != '~')) {
            int glyph = byte;
            size_t n = 1;
            if (byte >= 0x80) {
                // The mask keeps 5, 4 or 3 bits of the first byte for 2, 3 or 4 bytes. E2 94 80
                // gives 2, then 0x94, then 0x2500.
                n = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
                glyph = byte & (0x3F >> (n - 1));
                for (size_t k = 1; k < n && i + k < bytes.size(); k++)
                    glyph = glyph << 6 | (bytes[i + k] & 0x3F);
            }
            if (byte == '~' && hz)
                fail("a ~ sent to a Hazeltine terminal");
            // Bit 16 marks a VT100 letter rather than a character: a byte that acsc gives for q is
            // stored as 0x10071, and difference turns it into 0x2500. A byte that acsc does not
            // name stays itself.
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

// Works out from the loaded entry what difference may demand of a cell, so that an entry is not
// failed for what it cannot show.
Shows what_the_entry_shows(int colours)
{
    Shows s;
    // With xmc each change of attribute takes up a cell, so colours and attributes are all ruled
    // out.
    s.cookies = entry_number("xmc") > 0;
    // Only the steps the comparison knows remain: 256 and 88 colours become 16, and 4 become 0.
    s.colours = s.cookies ? 0 : colours >= 16 ? 16 : colours >= 8 ? 8 : 0;
    // An attribute that cannot be turned off again does not count as shown.
    bool off = !entry_string("sgr0").empty() || !entry_string("sgr").empty();
    bool sgr[3];
    what_sgr_shows(sgr);
    // A string that is another attribute's shows that one: reverse before
    // bold, bold before blink.
    std::string bold = entry_string("bold"), rev = entry_string("rev"),
                blink = entry_string("blink");
    std::string reset = entry_string("sgr0");
    s.bold = !s.cookies && off && (sgr[0] || (!bold.empty() && bold != rev && bold != reset));
    s.reverse = !s.cookies && off && (sgr[1] || (!rev.empty() && rev != reset));
    s.blink = !s.cookies && off &&
              (sgr[2] || (!blink.empty() && blink != bold && blink != rev && blink != reset));
    // ncv is a mask of the attributes that do not go with colours: 8 is blink and 32 is bold. An
    // ncv of 3 leaves both usable, 40 neither.
    int ncv = entry_number("ncv") > 0 ? entry_number("ncv") : 0;
    s.bold_in_colour = s.bold && !(ncv & 32);
    s.blink_in_colour = s.blink && !(ncv & 8);
    // The last cell can be filled without scrolling if the cursor does not wrap there at once, if
    // the margins can be turned off and on again, or if an insertion can push a glyph into it from
    // the column before.
    s.last_cell = !entry_flag("am") || entry_flag("xenl") ||
                  (!entry_string("rmam").empty() && !entry_string("smam").empty()) ||
                  !entry_string("ich").empty() || !entry_string("ich1").empty() ||
                  (!entry_string("smir").empty() && !entry_string("rmir").empty());
    return s;
}

// Compares the PC's screen with the model cell by cell and returns the first difference as text,
// or "" if there is none. The placement must put each row from first_row on inside the model, as
// cells are indexed unchecked.
std::string difference(const Model &model, const Shows &shows, const Placement &placement,
                       const uint16_t *video, bool monochrome)
{
    for (int r = placement.first_row; r < VIDEO_ROWS; r++)
        for (int c = 0; c < VIDEO_COLUMNS; c++) {
            // With first_row 1 and top 0, PC row 24 is on terminal row 23.
            int term_row = r - placement.first_row + placement.top;
            int term_column = c + placement.left;
            const Cell &cell = model.cells[(size_t)term_row][(size_t)term_column];
            uint16_t pc = video[r * VIDEO_COLUMNS + c];
            // The low byte is the character. In the high byte bits 0 to 3 are the foreground, 4 to
            // 6 the background and 7 blink.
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
            // A Hazeltine cannot be sent a ~, so a - in its place is accepted.
            if (model.hz && unicode == '~' && glyph == '-')
                glyph = '~';
            bool ascii = unicode >= 0x20 && unicode < 0x7F;
            if ((model.utf8 || ascii) && glyph != unicode)
                return at() + "glyph " + std::to_string(glyph) + " for " + std::to_string(unicode);
            // In 7 bits a character outside ASCII may be drawn as anything printable; only its
            // absence is a difference.
            if (!model.utf8 && !ascii && (glyph < 0x20 || glyph == 0x7F))
                return at() + "no glyph for " + std::to_string(unicode);
            bool bright = attribute & 8, blinking = attribute & 0x80;
            if (shows.cookies) {
                if (cell.bold || cell.reverse || cell.blink || cell.fg >= 0 || cell.bg >= 0)
                    return at() + "an attribute on a terminal whose attributes take a cell";
            } else if (monochrome) {
                // Any background but black must come out as reverse, on blanks too. Bold and blink
                // cannot be seen on a blank, so they are not compared there.
                if (shows.reverse && cell.reverse != ((attribute & 0x70) != 0))
                    return at() + "reverse";
                if (shows.bold && !blank && cell.bold != bright)
                    return at() + "bold";
                if (shows.blink && !blank && cell.blink != blinking)
                    return at() + "blink";
            } else {
                if (cell.bg != ((attribute >> 4) & 7))
                    return at() + "background " + std::to_string(cell.bg);
                // Only the background of a blank can be seen, and it has been compared already.
                if (blank)
                    continue;
                // Attribute 0x1E needs foreground 14 on 16 colours. On 8 it needs foreground 6,
                // with bold for the brightness if the entry allows bold with colours, and without
                // bold if it does not.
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
