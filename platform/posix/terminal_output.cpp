// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_output.h"

#include <string.h>

#include "platform/pc/cp437.h"

enum { BACKGROUND_BITS = 0x70, BLINK_BIT = 0x80, BRIGHT_BIT = 0x08 };

// The PC numbers its colours IRGB (blue is bit 0), ANSI RGB (red is bit 0).
static int ansi_colour(int pc_colour)
{
    return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

static char *put_number(char *p, int n)
{
    char digits[12];
    int count = 0;
    do {
        digits[count++] = (char)('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0)
        *p++ = digits[--count];
    return p;
}

static char *put_text(char *p, const char *text)
{
    while (*text)
        *p++ = *text++;
    return p;
}

// CSI, an optional count (left out when it is 1), and the final byte.
static char *put_csi_count(char *p, int count, char final)
{
    *p++ = '\033';
    *p++ = '[';
    if (count != 1)
        p = put_number(p, count);
    *p++ = final;
    return p;
}

// A capability of the terminal's description, instantiated; 0 bytes where
// the description has none.
static int has(const TerminalView *view, int capability)
{
    return view->style.capability[capability][0] != 0;
}

static size_t put_capability(const TerminalView *view, int capability, long a, long b, char *out)
{
    return view_format(view->style.capability[capability], a, b, out, VIEW_CAPABILITY_MAX);
}

// A move that cannot be made with what the description has.
const size_t NO_MOVE = 100000;

// `count` times a string without parameters, where that is no longer than
// `limit`; NO_MOVE otherwise.
static size_t put_times(const TerminalView *view, int capability, int count, size_t limit,
                        char *out)
{
    if (!has(view, capability))
        return NO_MOVE;
    const char *text = view->style.capability[capability];
    size_t length = strlen(text);
    if (length * (size_t)count > limit)
        return NO_MOVE;
    for (int i = 0; i < count; i++)
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): bytes for the terminal, not a string
        memcpy(out + length * (size_t)i, text, length);
    return length * (size_t)count;
}

static int is_blank(int cell)
{
    return cp437_unicode[cell & 0xFF] == 0x20;
}

// In a 7-bit locale: for each PC character, the VT100 line-drawing
// character that stands for it in the terminal's alternate set (a blank:
// none).  Double lines are drawn as single ones, every shade as the
// checkerboard.
static const char LINE_DRAWING[257] = "       ~        "  // 00
                                      "                "  // 10
                                      "                "  // 20
                                      "                "  // 30
                                      "                "  // 40
                                      "                "  // 50
                                      "                "  // 60
                                      "                "  // 70
                                      "                "  // 80
                                      "            }   "  // 90
                                      "                "  // A0
                                      "aaaxuuukkuxkjjjk"  // B0
                                      "mvwtqnttmlvwtqnv"  // C0
                                      "vwwmmllnnjl0    "  // D0
                                      "   {            "  // E0
                                      " gzy    f~~     ";  // F0

// In a 7-bit locale: the plain ASCII character that stands for each PC
// character the terminal cannot draw; the ASCII ones stand for themselves.
static const char ASCII_STAND_IN[257] = " oo****.#o#++***"  // 00
                                        "><|!PS_|^v><L-^v"  // 10
                                        " !\"#$%&'()*+,-./"  // 20
                                        "0123456789:;<=>?"  // 30
                                        "@ABCDEFGHIJKLMNO"  // 40
                                        "PQRSTUVWXYZ[\\]^_"  // 50
                                        "`abcdefghijklmno"  // 60
                                        "pqrstuvwxyz{|}~^"  // 70
                                        "CueaaaaceeeiiiAA"  // 80
                                        "EaAooouuyOUcLYPf"  // 90
                                        "aiounNao?--//!<>"  // A0
                                        "###|++++++|+++++"  // B0
                                        "++++-++++++++=++"  // C0
                                        "+++++++++++#####"  // D0
                                        "aBGpSsutFOOd8fen"  // E0
                                        "=+><()/~o..vn2# ";  // F0

char view_line_drawing_of(int code)
{
    char c = LINE_DRAWING[code & 0xFF];
    return c == ' ' ? '\0' : c;
}

char view_ascii_of(int code)
{
    return ASCII_STAND_IN[code & 0xFF];
}

// The byte a PC character is sent as in a 7-bit locale, and whether it is
// sent in the terminal's alternate set.
static char seven_bit_glyph(const ViewStyle *style, int code, int *alternate)
{
    char vt100 = view_line_drawing_of(code);
    if (vt100 && style->enter_alternate[0] && style->line_drawing[(unsigned char)vt100]) {
        *alternate = 1;
        return style->line_drawing[(unsigned char)vt100];
    }
    *alternate = 0;
    return view_ascii_of(code);
}

// Writes a PC character's glyph as the terminal takes it, switching its
// character set where needed (*alternate_on tracks it).
static char *put_glyph(const ViewStyle *style, int *alternate_on, int code, char *p)
{
    if (style->glyphs == GLYPHS_UTF8)
        return p + cp437_to_utf8((uint8_t)code, p);
    int alternate;
    char byte = seven_bit_glyph(style, code & 0xFF, &alternate);
    if (alternate != *alternate_on) {
        p = put_text(p, alternate ? style->enter_alternate : style->leave_alternate);
        *alternate_on = alternate;
    }
    *p++ = byte;
    return p;
}

// True when the glyph is one 7-bit ASCII character in the terminal's usual
// set: the only ones a repeat is sent for, as some terminals repeat no
// other.
static int plain_ascii(const ViewStyle *style, int code)
{
    if (style->glyphs == GLYPHS_UTF8)
        return cp437_unicode[code & 0xFF] < 0x80;
    int alternate;
    seven_bit_glyph(style, code & 0xFF, &alternate);
    return !alternate;
}

int view_effective_attribute(int attribute, int monochrome)
{
    if (!monochrome)
        return attribute & 0xFF;
    return 0x07 | (attribute & (BLINK_BIT | BRIGHT_BIT)) |
           ((attribute & BACKGROUND_BITS) ? 0x70 : 0);
}

// True when a cell written as `shown` looks like `wanted` (both character |
// effective attribute << 8): the same glyph and colours, where a blank shows
// only its background.
static int same_look(int32_t shown, int wanted)
{
    if (shown == VIEW_UNKNOWN)
        return 0;
    if (cp437_unicode[shown & 0xFF] != cp437_unicode[wanted & 0xFF])
        return 0;
    int a = shown >> 8, b = wanted >> 8;
    if (is_blank(wanted))
        return (a & BACKGROUND_BITS) == (b & BACKGROUND_BITS);
    return a == b;
}

static size_t sgr_parameters(int from, int to, int monochrome, int bright_as_bold, char *out)
{
    char *p = out;
    // Separates the parameters written so far from the next one.
#define NEXT()                                                                                     \
    do {                                                                                           \
        if (p != out)                                                                              \
            *p++ = ';';                                                                            \
    } while (0)
    if (monochrome) {
        if ((from & BRIGHT_BIT) != (to & BRIGHT_BIT)) {
            NEXT();
            p = put_text(p, (to & BRIGHT_BIT) ? "1" : "22");
        }
        if ((from & BACKGROUND_BITS) != (to & BACKGROUND_BITS)) {
            NEXT();
            p = put_text(p, (to & BACKGROUND_BITS) ? "7" : "27");
        }
    } else if (bright_as_bold) {
        if ((from & 7) != (to & 7)) {
            NEXT();
            p = put_number(p, 30 + ansi_colour(to & 7));
        }
        if ((from & BRIGHT_BIT) != (to & BRIGHT_BIT)) {
            NEXT();
            p = put_text(p, (to & BRIGHT_BIT) ? "1" : "22");
        }
        if ((from & BACKGROUND_BITS) != (to & BACKGROUND_BITS)) {
            NEXT();
            p = put_number(p, 40 + ansi_colour((to >> 4) & 7));
        }
    } else {
        if ((from & 0x0F) != (to & 0x0F)) {
            NEXT();
            p = put_number(p, ((to & BRIGHT_BIT) ? 90 : 30) + ansi_colour(to & 7));
        }
        if ((from & BACKGROUND_BITS) != (to & BACKGROUND_BITS)) {
            NEXT();
            p = put_number(p, 40 + ansi_colour((to >> 4) & 7));
        }
    }
    if ((from & BLINK_BIT) != (to & BLINK_BIT)) {
        NEXT();
        p = put_text(p, (to & BLINK_BIT) ? "5" : "25");
    }
#undef NEXT
    return (size_t)(p - out);
}

// The shortest SGR sequence from one attribute to another, with bright
// foregrounds as bold where the terminal has only eight colours.
static size_t sgr_sequence(int from, int to, int monochrome, int bright_as_bold, char *out)
{
    if (from == to)
        return 0;
    // From a reset: everything that differs from the terminal's defaults.
    // In colour the defaults are not PC colours, so both are always set;
    // a reset turns bold and blink off.
    char reset[32];
    int reset_from = monochrome ? 0x07 : (~to & 0x77);
    size_t reset_length = sgr_parameters(reset_from, to, monochrome, bright_as_bold, reset);
    char step[32];
    size_t step_length = 0;
    int use_step = 0;
    if (from != VIEW_UNKNOWN) {
        step_length = sgr_parameters(from, to, monochrome, bright_as_bold, step);
        // "0;" costs two more bytes, or one when nothing follows it.
        use_step = step_length <= reset_length + (reset_length ? 2 : 1);
    }
    char *p = out;
    *p++ = '\033';
    *p++ = '[';
    if (use_step) {
        memcpy(p, step, step_length);
        p += step_length;
    } else if (reset_length) {
        *p++ = '0';
        *p++ = ';';
        memcpy(p, reset, reset_length);
        p += reset_length;
    }
    *p++ = 'm';
    return (size_t)(p - out);
}

// The attributes a terminal with a description shows for an effective
// attribute: bold, reverse, blink.
static void attributes_of(const TerminalView *view, int attribute, int *bold, int *reverse,
                          int *blink)
{
    *bold = (view->monochrome || view->style.bright_as_bold) && (attribute & BRIGHT_BIT);
    *reverse = view->monochrome && (attribute & BACKGROUND_BITS);
    *blink = (attribute & BLINK_BIT) != 0;
}

// After a reset of the attributes (sgr0, sgr): some terminals' resets also
// leave the alternate character set.
static void after_reset(TerminalView *view, const char *reset)
{
    const char *leave = view->style.leave_alternate;
    if (leave[0] && strstr(reset, leave))
        view->alternate_on = 0;
}

// A colour as the description sets it: setaf/setab in ANSI numbers (the
// bright ones from 8 where the terminal has 16), else setf/setb in the
// PC's.
static size_t put_colour(const TerminalView *view, int background, int pc_colour, char *out)
{
    int ansi = (pc_colour & 8) | ansi_colour(pc_colour & 7);
    int capability = background ? CAP_SETAB : CAP_SETAF;
    if (has(view, capability))
        return put_capability(view, capability, ansi, 0, out);
    return put_capability(view, background ? CAP_SETB : CAP_SETF, pc_colour, 0, out);
}

// The change of attribute `from` (VIEW_UNKNOWN: not known) to `to` with the
// description's own strings: where an attribute must go off, a reset (sgr0,
// or sgr where single attributes are missing) and then what is to be on;
// else only what changes.
static size_t described_sgr(TerminalView *view, int from, int to, char *out)
{
    if (from == to)
        return 0;
    char *p = out;
    int bold, reverse, blink;
    attributes_of(view, to, &bold, &reverse, &blink);
    int was_bold = 0, was_reverse = 0, was_blink = 0;
    if (from != VIEW_UNKNOWN)
        attributes_of(view, from, &was_bold, &was_reverse, &was_blink);
    int singles = (!bold || has(view, CAP_BOLD)) && (!reverse || has(view, CAP_REV)) &&
                  (!blink || has(view, CAP_BLINK));
    int off = from == VIEW_UNKNOWN || (was_bold && !bold) || (was_reverse && !reverse) ||
              (was_blink && !blink);
    int colours_known = from != VIEW_UNKNOWN;
    if (has(view, CAP_SGR) && (!singles || (off && !has(view, CAP_SGR0)))) {
        // Everything at once; the colours are set again after it.
        size_t n = view_format_attributes(view->style.capability[CAP_SGR], reverse, blink, bold,
                                          view->alternate_on, p, VIEW_CAPABILITY_MAX);
        p[n] = 0;
        p += n;
        was_bold = bold;
        was_reverse = reverse;
        was_blink = blink;
        colours_known = 0;
    } else if (off) {
        size_t n = put_capability(view, CAP_SGR0, 0, 0, p);
        after_reset(view, p);
        p += n;
        was_bold = was_reverse = was_blink = 0;
        colours_known = 0;
    }
    if (bold && !was_bold)
        p += put_capability(view, CAP_BOLD, 0, 0, p);
    if (reverse && !was_reverse)
        p += put_capability(view, CAP_REV, 0, 0, p);
    if (blink && !was_blink)
        p += put_capability(view, CAP_BLINK, 0, 0, p);
    if (!view->monochrome) {
        int mask = view->style.bright_as_bold ? 7 : 15;
        if (!colours_known || (from & mask) != (to & mask))
            p += put_colour(view, 0, to & mask, p);
        if (!colours_known || (from & BACKGROUND_BITS) != (to & BACKGROUND_BITS))
            p += put_colour(view, 1, (to >> 4) & 7, p);
    }
    return (size_t)(p - out);
}

size_t view_sgr(int from, int to, int monochrome, char *out)
{
    return sgr_sequence(from, to, monochrome, 0, out);
}

static size_t view_sgr_styled(TerminalView *view, int from, int to, char *out)
{
    if (view->style.described)
        return described_sgr(view, from, to, out);
    return sgr_sequence(from, to, view->monochrome, view->style.bright_as_bold, out);
}

// The bytes of a glyph written in the character set the terminal is in;
// more than any move when it would need a switch of the set.
static size_t glyph_length(const TerminalView *view, int cell)
{
    char glyph[VIEW_STRING_MAX * 2 + 4];
    int alternate_on = view->alternate_on;
    size_t length = (size_t)(put_glyph(&view->style, &alternate_on, cell & 0xFF, glyph) - glyph);
    return alternate_on == view->alternate_on ? length : 1000;
}

// The PC cell shown at a terminal position (from 0); -1 outside the screen.
static int cell_at(const TerminalView *view, int row, int column)
{
    int pc_row = row - view->top + view->first_row, pc_column = column - view->left;
    if (pc_row < view->first_row || pc_row >= VIDEO_ROWS || pc_column < 0 ||
        pc_column >= VIDEO_COLUMNS)
        return -1;
    return pc_row * VIDEO_COLUMNS + pc_column;
}

// The terminal row and column (from 0) of a PC cell.
static int terminal_row(const TerminalView *view, int index)
{
    return index / VIDEO_COLUMNS - view->first_row + view->top;
}

static int terminal_column(const TerminalView *view, int index)
{
    return index % VIDEO_COLUMNS + view->left;
}

// Where the cursor stands after a glyph at terminal column `column`: after
// the last column it waits to wrap, and its column is not to be relied on.
static int column_after(const TerminalView *view, int column)
{
    return column + 1 < view->width ? column + 1 : VIEW_UNKNOWN;
}

int view_to_screen(const TerminalView *view, int term_column, int term_row, int *pc_column,
                   int *pc_row)
{
    int index = cell_at(view, term_row - 1, term_column - 1);
    if (index < 0)
        return 0;
    *pc_column = index % VIDEO_COLUMNS;
    *pc_row = index / VIDEO_COLUMNS;
    return 1;
}

// Takes the candidate move when it is shorter than the best one so far.
static void keep_shorter(char *best, size_t *best_length, const char *candidate, size_t length)
{
    if (length > 0 && length < *best_length) {
        memcpy(best, candidate, length);
        *best_length = length;
    }
}

// The cheapest way along one row from column `from` to column `to` (both
// known); writes it into out and returns its length.
static size_t horizontal_move(const TerminalView *view, int row, int from, int to, char *out)
{
    char best[VIEW_CAPABILITY_MAX * 2];
    size_t best_length;
    char candidate[VIEW_CAPABILITY_MAX * 2];
    if (to == from)
        return 0;
    if (view->style.described) {
        // The description's own: carriage return, to a column, forward,
        // back, each only where it has them.
        best_length = NO_MOVE;
        enum { LIMIT = 16 };
        if (to == 0 && has(view, CAP_CR))
            keep_shorter(best, &best_length, candidate,
                         put_capability(view, CAP_CR, 0, 0, candidate));
        if (has(view, CAP_HPA))
            keep_shorter(best, &best_length, candidate,
                         put_capability(view, CAP_HPA, to, 0, candidate));
        int forward = to > from;
        int count = forward ? to - from : from - to;
        if (has(view, forward ? CAP_CUF : CAP_CUB))
            keep_shorter(best, &best_length, candidate,
                         put_capability(view, forward ? CAP_CUF : CAP_CUB, count, 0, candidate));
        keep_shorter(best, &best_length, candidate,
                     put_times(view, forward ? CAP_CUF1 : CAP_CUB1, count, LIMIT, candidate));
        if (to > 0 && has(view, CAP_CR)) {
            size_t cr = put_capability(view, CAP_CR, 0, 0, candidate);
            size_t rest =
                has(view, CAP_CUF) ? put_capability(view, CAP_CUF, to, 0, candidate + cr) : NO_MOVE;
            char times[LIMIT + 1];
            size_t by_one = put_times(view, CAP_CUF1, to, LIMIT, times);
            if (by_one < rest) {
                memcpy(candidate + cr, times, by_one);
                rest = by_one;
            }
            if (rest != NO_MOVE)
                keep_shorter(best, &best_length, candidate, cr + rest);
        }
    } else if (to == 0) {
        best[0] = '\r';
        best_length = 1;
    } else {
        best_length = (size_t)(put_csi_count(best, to + 1, 'G') - best);
    }
    // Relative, from where the cursor stands.
    if (view->style.described) {
    } else if (to > from) {
        keep_shorter(best, &best_length, candidate,
                     (size_t)(put_csi_count(candidate, to - from, 'C') - candidate));
    } else if (from - to < 4) {
        memset(candidate, '\b', (size_t)(from - to));
        keep_shorter(best, &best_length, candidate, (size_t)(from - to));
    } else {
        keep_shorter(best, &best_length, candidate,
                     (size_t)(put_csi_count(candidate, from - to, 'D') - candidate));
    }
    // Relative, from the first column.
    if (to > 0 && !view->style.described) {
        candidate[0] = '\r';
        keep_shorter(best, &best_length, candidate,
                     (size_t)(put_csi_count(candidate + 1, to, 'C') - candidate));
    }
    // Writing the cells in between again, when they show the same in the
    // current attribute.
    if (to > from && view->attribute != VIEW_UNKNOWN && to - from < 8) {
        size_t rewrite = 0;
        for (int c = from; c < to && rewrite < best_length; c++) {
            int index = cell_at(view, row, c);
            int32_t cell = index < 0 ? VIEW_UNKNOWN : view->shown[index];
            int wanted = (cell & 0xFF) | (view->attribute << 8);
            if (index < 0 || !same_look(cell, wanted) || !same_look(wanted, (int)cell)) {
                rewrite = best_length;
                break;
            }
            rewrite += glyph_length(view, (int)cell);
        }
        if (rewrite < best_length) {
            char *q = out;
            int alternate_on = view->alternate_on;
            for (int c = from; c < to; c++)
                q = put_glyph(&view->style, &alternate_on,
                              view->shown[cell_at(view, row, c)] & 0xFF, q);
            return (size_t)(q - out);
        }
    }
    if (best_length == NO_MOVE)
        return NO_MOVE;
    memcpy(out, best, best_length);
    return best_length;
}

// The same with the description's own strings.
static size_t described_vertical_move(const TerminalView *view, int from, int to, char *out)
{
    char best[VIEW_CAPABILITY_MAX];
    size_t best_length = NO_MOVE;
    char candidate[VIEW_CAPABILITY_MAX];
    enum { LIMIT = 16 };
    if (has(view, CAP_VPA))
        keep_shorter(best, &best_length, candidate,
                     put_capability(view, CAP_VPA, to, 0, candidate));
    int down = to > from;
    int count = down ? to - from : from - to;
    if (has(view, down ? CAP_CUD : CAP_CUU))
        keep_shorter(best, &best_length, candidate,
                     put_capability(view, down ? CAP_CUD : CAP_CUU, count, 0, candidate));
    // Line feeds (cud1) never scroll: the screen never reaches the
    // terminal's last row from above.
    keep_shorter(best, &best_length, candidate,
                 put_times(view, down ? CAP_CUD1 : CAP_CUU1, count, LIMIT, candidate));
    if (best_length != NO_MOVE)
        memcpy(out, best, best_length);
    return best_length;
}

// The cheapest way from one row to another, keeping the column.
static size_t vertical_move(const TerminalView *view, int from, int to, char *out)
{
    if (to == from)
        return 0;
    if (view->style.described)
        return described_vertical_move(view, from, to, out);
    char *p;
    char best[16];
    size_t best_length;
    p = put_csi_count(best, to + 1, 'd');
    best_length = (size_t)(p - best);
    char candidate[16];
    size_t length;
    if (to > from) {
        p = put_csi_count(candidate, to - from, 'B');
        length = (size_t)(p - candidate);
        // Line feeds: the screen never reaches the terminal's last row
        // from above, so they never scroll.
        if ((size_t)(to - from) < length) {
            memset(candidate, '\n', (size_t)(to - from));
            length = (size_t)(to - from);
        }
    } else {
        p = put_csi_count(candidate, from - to, 'A');
        length = (size_t)(p - candidate);
    }
    if (length < best_length) {
        memcpy(best, candidate, length);
        best_length = length;
    }
    memcpy(out, best, best_length);
    return best_length;
}

size_t view_move(const TerminalView *view, int to_row, int to_column, char *out)
{
    // CUP, with its parameters left out where they are 1; with a
    // description, its cup (or home).
    char absolute[VIEW_CAPABILITY_MAX];
    char *p = absolute;
    if (view->style.described) {
        if (to_row == 0 && to_column == 0 && has(view, CAP_HOME))
            p += put_capability(view, CAP_HOME, 0, 0, p);
        else
            p += put_capability(view, CAP_CUP, to_row, to_column, p);
    } else {
        *p++ = '\033';
        *p++ = '[';
        if (to_row > 0 || to_column > 0) {
            if (to_row > 0)
                p = put_number(p, to_row + 1);
            if (to_column > 0) {
                *p++ = ';';
                p = put_number(p, to_column + 1);
            }
        }
        *p++ = 'H';
    }
    size_t absolute_length = (size_t)(p - absolute);
    if (view->row == VIEW_UNKNOWN) {
        memcpy(out, absolute, absolute_length);
        return absolute_length;
    }
    if (view->row == to_row && view->column == to_column)
        return 0;
    // Relative: up or down first, then along the row.  An unknown column
    // (after the last column was written) is made known by a carriage return.
    char relative[VIDEO_COLUMNS * 3 + VIEW_CAPABILITY_MAX * 4];
    size_t length = 0;
    int column = view->column;
    if (column == VIEW_UNKNOWN) {
        if (view->style.described && !has(view, CAP_CR)) {
            memcpy(out, absolute, absolute_length);
            return absolute_length;
        }
        if (view->style.described)
            length += put_capability(view, CAP_CR, 0, 0, relative);
        else
            relative[length++] = '\r';
        column = 0;
    }
    size_t vertical = vertical_move(view, view->row, to_row, relative + length);
    size_t horizontal = vertical == NO_MOVE ? NO_MOVE
                                            : horizontal_move(view, to_row, column, to_column,
                                                              relative + length + vertical);
    if (horizontal == NO_MOVE)
        length = NO_MOVE;
    else
        length += vertical + horizontal;
    if (length < absolute_length) {
        memcpy(out, relative, length);
        return length;
    }
    memcpy(out, absolute, absolute_length);
    return absolute_length;
}

void view_forget(TerminalView *view)
{
    for (int i = 0; i < VIDEO_CELLS; i++)
        view->shown[i] = VIEW_UNKNOWN;
    view->row = VIEW_UNKNOWN;
    view->column = VIEW_UNKNOWN;
    view->attribute = VIEW_UNKNOWN;
    view->cursor_shown = VIEW_UNKNOWN;
}

void view_start(TerminalView *view, int monochrome, int width, int repeat)
{
    view->monochrome = monochrome;
    view->repeat = repeat;
    memset(&view->style, 0, sizeof view->style);
    view->style.erases_in_colour = 1;
    view->style.glyphs = GLYPHS_UTF8;
    view->alternate_on = 0;
    view_place(view, width, VIDEO_ROWS);
}

void view_set_style(TerminalView *view, const ViewStyle *style)
{
    view->style = *style;
    view_forget(view);
}

void view_place(TerminalView *view, int width, int height)
{
    view->width = width < VIDEO_COLUMNS ? VIDEO_COLUMNS : width;
    view->height = height < VIDEO_ROWS - 1 ? VIDEO_ROWS - 1 : height;
    view->first_row = view->height == VIDEO_ROWS - 1 ? 1 : 0;
    view->top = view->height > VIDEO_ROWS ? (view->height - VIDEO_ROWS) / 2 : 0;
    view->left = (view->width - VIDEO_COLUMNS) / 2;
    view_forget(view);
}

size_t view_clear(const TerminalView *view, char *out)
{
    if (has(view, CAP_CLEAR))
        return put_capability(view, CAP_CLEAR, 0, 0, out);
    size_t n = view_move_home(view, out);
    return n + put_capability(view, CAP_ED, 0, 0, out + n);
}

size_t view_move_home(const TerminalView *view, char *out)
{
    if (has(view, CAP_HOME))
        return put_capability(view, CAP_HOME, 0, 0, out);
    return put_capability(view, CAP_CUP, 0, 0, out);
}

size_t view_erase(TerminalView *view, char *out)
{
    char *p = out;
    int fills = view->width == VIDEO_COLUMNS && view->height <= VIDEO_ROWS;
    if (view->style.described) {
        // The description's clear (or home and erase), which leaves the
        // cursor at the top-left.
        int blank = view_effective_attribute(0x07, view->monochrome);
        int in_colour = fills && view->style.erases_in_colour;
        if (in_colour) {
            p += view_sgr_styled(view, view->attribute, blank, p);
        } else {
            size_t n = put_capability(view, CAP_SGR0, 0, 0, p);
            after_reset(view, p);
            p += n;
        }
        p += view_clear(view, p);
        view->attribute = in_colour ? blank : VIEW_UNKNOWN;
        view->column = 0;
        view->row = 0;
        for (int i = 0; i < VIDEO_CELLS; i++)
            view->shown[i] = in_colour ? ' ' | (blank << 8) : VIEW_UNKNOWN;
    } else if (fills && view->style.erases_in_colour) {
        int blank = view_effective_attribute(0x07, view->monochrome);
        p += view_sgr_styled(view, view->attribute, blank, p);
        p = put_text(p, "\033[2J");
        view->attribute = blank;
        for (int i = 0; i < VIDEO_CELLS; i++)
            view->shown[i] = ' ' | (blank << 8);
    } else {
        // The terminal's default colours, which no PC attribute names.
        p = put_text(p, "\033[m\033[2J");
        view->attribute = VIEW_UNKNOWN;
        for (int i = 0; i < VIDEO_CELLS; i++)
            view->shown[i] = VIEW_UNKNOWN;
    }
    return (size_t)(p - out);
}

// A cell of the screen as the terminal is to show it: the character and
// the effective attribute.
static int wanted_cell(uint16_t cell, int monochrome)
{
    return (cell & 0xFF) | (view_effective_attribute(cell >> 8, monochrome) << 8);
}

// Just after the glyph of cell `first` was written: when the cells after it
// on its row are to show that same glyph in the same colours, and the
// terminal repeats characters, they may be drawn by one repeat (CSI count
// b) of it, which the terminal writes as so many more of the glyph from the
// cursor.  Only a plain ASCII glyph is repeated: terminals that claim the
// repeat may honour it for no other.  Unchanged cells between are covered
// too.  The repeat is sent only where it is shorter than drawing the
// changed ones the usual way, with moves over the unchanged ones.  It never
// goes past the row's last column, so it never wraps.  Returns the last
// cell drawn.
static int repeat_run(TerminalView *view, const uint16_t *cells, int first, char **out)
{
    int row = first / VIDEO_COLUMNS;
    int row_end = (row + 1) * VIDEO_COLUMNS;
    int32_t written = view->shown[first];
    if (!plain_ascii(&view->style, written & 0xFF))
        return first;
    int last = first;
    for (int k = first + 1; k < row_end; k++) {
        int wanted = wanted_cell(cells[k], view->monochrome);
        if (!same_look(written, wanted))
            break;
        if (!same_look(view->shown[k], wanted))
            last = k;
    }
    if (last == first)
        return first;
    char repeat[VIEW_CAPABILITY_MAX];
    size_t repeat_length;
    if (view->style.described) {
        // The description's rep for the glyph just written and the ones to
        // come, without that first glyph.
        char glyph[8];
        int alternate_on = view->alternate_on;
        size_t glyph_size =
            (size_t)(put_glyph(&view->style, &alternate_on, written & 0xFF, glyph) - glyph);
        char whole[VIEW_CAPABILITY_MAX];
        size_t n = glyph_size == 1 ? put_capability(view, CAP_REP, (unsigned char)glyph[0],
                                                    last - first + 1, whole)
                                   : 0;
        if (n < 2 || whole[0] != glyph[0])
            return first;
        repeat_length = n - 1;
        memcpy(repeat, whole + 1, repeat_length);
    } else {
        repeat_length = (size_t)(put_csi_count(repeat, last - first, 'b') - repeat);
    }
    // What the usual way costs, from the cursor just after `first`.
    char scratch[VIDEO_COLUMNS * 3 + 32];
    size_t usual = 0;
    int column_before = view->column;
    int term_row = terminal_row(view, first);
    for (int k = first + 1; k <= last && usual <= repeat_length; k++) {
        int wanted = wanted_cell(cells[k], view->monochrome);
        if (same_look(view->shown[k], wanted))
            continue;
        usual += view_move(view, term_row, terminal_column(view, k), scratch) +
                 glyph_length(view, wanted);
        view->column = terminal_column(view, k) + 1;
    }
    view->column = column_before;
    if (repeat_length >= usual)
        return first;
    memcpy(*out, repeat, repeat_length);
    *out += repeat_length;
    for (int k = first + 1; k <= last; k++)
        view->shown[k] = written;
    view->column = column_after(view, terminal_column(view, last));
    return last;
}

size_t view_render(TerminalView *view, const uint16_t *cells, int cursor_on, int cursor_row,
                   int cursor_column, char *out)
{
    char *p = out;
    if (cursor_row < view->first_row)
        cursor_on = 0;
    if (!cursor_on && view->cursor_shown != 0) {
        // A terminal whose description cannot hide the cursor keeps it.
        if (view->style.described)
            p += put_capability(view, CAP_CIVIS, 0, 0, p);
        else
            p = put_text(p, "\033[?25l");
        view->cursor_shown = 0;
    }
    for (int i = view->first_row * VIDEO_COLUMNS; i < VIDEO_CELLS; i++) {
        int wanted = wanted_cell(cells[i], view->monochrome);
        int attribute = wanted >> 8;
        if (same_look(view->shown[i], wanted))
            continue;
        int row = terminal_row(view, i), column = terminal_column(view, i);
        p += view_move(view, row, column, p);
        // A blank shows only its background: keep the foreground and blink
        // the terminal has, when it has a known one.
        if (is_blank(wanted) && view->attribute != VIEW_UNKNOWN)
            attribute = (view->attribute & ~BACKGROUND_BITS) | (attribute & BACKGROUND_BITS);
        p += view_sgr_styled(view, view->attribute, attribute, p);
        view->attribute = attribute;
        p = put_glyph(&view->style, &view->alternate_on, wanted & 0xFF, p);
        view->shown[i] = (wanted & 0xFF) | (attribute << 8);
        view->row = row;
        view->column = column_after(view, column);
        if (view->repeat)
            i = repeat_run(view, cells, i, &p);
    }
    // Back to the usual set, so that anything written later shows as text.
    if (view->alternate_on) {
        p = put_text(p, view->style.leave_alternate);
        view->alternate_on = 0;
    }
    if (cursor_on) {
        int row = cursor_row - view->first_row + view->top, column = cursor_column + view->left;
        p += view_move(view, row, column, p);
        view->row = row;
        view->column = column;
        if (view->cursor_shown != 1) {
            if (view->style.described)
                p += put_capability(view, CAP_CNORM, 0, 0, p);
            else
                p = put_text(p, "\033[?25h");
            view->cursor_shown = 1;
        }
    }
    return (size_t)(p - out);
}

size_t view_print(const TerminalView *shown_view, const uint16_t *cells, char *out)
{
    static TerminalView copy;  // what the attributes are written with
    copy = *shown_view;
    TerminalView *view = &copy;
    view->alternate_on = 0;
    char *p = out;
    int alternate_on = 0;
    for (int row = view->first_row; row < VIDEO_ROWS; row++) {
        int attribute = VIEW_UNKNOWN;
        for (int column = 0; column < VIDEO_COLUMNS; column++) {
            uint16_t cell = cells[row * VIDEO_COLUMNS + column];
            int wanted = view_effective_attribute(cell >> 8, view->monochrome);
            if (is_blank(cell) && attribute != VIEW_UNKNOWN)
                wanted = (attribute & ~BACKGROUND_BITS) | (wanted & BACKGROUND_BITS);
            view->alternate_on = alternate_on;
            p += view_sgr_styled(view, attribute, wanted, p);
            alternate_on = view->alternate_on;
            attribute = wanted;
            p = put_glyph(&view->style, &alternate_on, cell & 0xFF, p);
        }
        if (alternate_on) {
            p = put_text(p, view->style.leave_alternate);
            alternate_on = 0;
        }
        if (view->style.described) {
            p += put_capability(view, CAP_SGR0, 0, 0, p);
            p = put_text(p, "\r\n");
        } else {
            p = put_text(p, "\033[m\r\n");
        }
    }
    return (size_t)(p - out);
}
