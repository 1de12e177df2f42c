// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_output.h"

#include <string.h>

#include "platform/pc/cp437.h"

enum {
    BACKGROUND_BITS = 0x70,
    BLINK_BIT = 0x80,
    BRIGHT_BIT = 0x08,
    // The attribute just after a reset: none on, in the terminal's default
    // colours, which are no PC colours.
    VIEW_RESET = -2
};

// The PC numbers its colours IRGB (blue is bit 0), ANSI RGB (red is bit 0).
static int ansi_colour(int pc_colour)
{
    return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

// The RGB value of each of the PC's 16 text colours, for a terminal that
// takes colours as RGB values.
static const long PC_RGB[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

static char *put_text(char *p, const char *text)
{
    while (*text)
        *p++ = *text++;
    return p;
}

// The common ECMA-48 strings, in the terminfo form of a description's:
// cursor addressing leaves out a row or column of 1, as ECMA-48 allows.
static const char *const COMMON_CAPABILITIES[CAP_COUNT] = {
    "\033[%?%p1%t%p1%{1}%+%d%;%?%p2%t;%p2%{1}%+%d%;H",  // cup
    "\033[H",  // home
    "\033[%?%p1%t%p1%{1}%+%d%;G",  // hpa
    "\033[%?%p1%t%p1%{1}%+%d%;d",  // vpa
    "\033[%p1%dC",  // cuf
    "\033[C",  // cuf1
    "\033[%p1%dD",  // cub
    "\b",  // cub1
    "\033[%p1%dB",  // cud
    "\n",  // cud1
    "\033[%p1%dA",  // cuu
    "\033[A",  // cuu1
    "\r",  // cr
    "\033[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m",  // setaf: bright as 90-97
    "\033[4%p1%dm",  // setab
    "",  // setf
    "",  // setb
    "\033[m",  // sgr0
    "\033[1m",  // bold
    "\033[7m",  // rev
    "\033[5m",  // blink
    "",  // sgr
    "\033[?25l",  // civis
    "\033[?25h",  // cnorm
    "\033[H\033[2J",  // clear
    "\033[J",  // ed
    "",  // rep: only where asked for
    "\033[?1049h",  // smcup
    "\033[?1049l",  // rmcup
    "",  // rmam: not needed, the margins wait to wrap
    "",  // smam
    "",  // ich
    "",  // ich1
    "",  // smir
    "",  // rmir
    "\a",  // bel
    "",  // flash
};

void view_common_style(ViewStyle *style, int repeat)
{
    memset(style, 0, sizeof *style);
    style->glyphs = GLYPHS_UTF8;
    style->colours = 16;
    style->erases_in_colour = 1;
    style->auto_margins = 1;
    style->eats_newline = 1;
    style->moves_in_attributes = 1;
    for (int i = 0; i < CAP_COUNT; i++)
        strcpy(style->capability[i], COMMON_CAPABILITIES[i]);
    if (repeat)
        strcpy(style->capability[CAP_REP], "%p1%c\033[%p2%{1}%-%db");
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

// The PC characters the VT100 line-drawing set shows exactly as the PC
// does: the shade of the frame and the single lines.  In UTF-8 only these
// go through the set.
static int exact_line_drawing(int code)
{
    switch (code) {
    case 177:  // the shade
    case 179:
    case 180:
    case 191:
    case 192:
    case 193:
    case 194:
    case 195:
    case 196:
    case 197:
    case 217:
    case 218:
        return 1;
    default:
        return 0;
    }
}

// The byte a PC character is sent as in the terminal's alternate set; 0
// where it is not sent there.
static char alternate_byte(const ViewStyle *style, int code)
{
    if (!style->enter_alternate[0])
        return 0;
    if (style->glyphs == GLYPHS_UTF8 && !exact_line_drawing(code))
        return 0;
    char vt100 = view_line_drawing_of(code);
    return vt100 ? style->line_drawing[(unsigned char)vt100] : (char)0;
}

// Writes a PC character's glyph as the terminal takes it, switching its
// character set where needed (*alternate_on tracks it).  In 7-bit the
// line drawing always goes through the alternate set; in UTF-8 a glyph
// enters it only with `enter` (where that is shorter), and stays in it
// while it is on.
static char *put_glyph(const ViewStyle *style, int *alternate_on, int code, int enter, char *p)
{
    code &= 0xFF;
    char byte = alternate_byte(style, code);
    int alternate = byte && (style->glyphs == GLYPHS_7BIT || *alternate_on || enter);
    if (alternate != *alternate_on) {
        p = put_text(p, alternate ? style->enter_alternate : style->leave_alternate);
        *alternate_on = alternate;
    }
    if (alternate) {
        *p++ = byte;
        return p;
    }
    if (style->glyphs == GLYPHS_UTF8 && cp437_unicode[code] >= 0x80)
        return p + cp437_to_utf8((uint8_t)code, p);
    char plain = style->glyphs == GLYPHS_UTF8 ? (char)cp437_unicode[code] : view_ascii_of(code);
    // A Hazeltine terminal takes a ~ for the start of a command.
    if (plain == '~' && style->no_tilde)
        plain = '-';
    *p++ = plain;
    return p;
}

// True when the glyph is one 7-bit ASCII character in the terminal's usual
// set: the only ones a repeat is sent for, as some terminals repeat no
// other.
static int plain_ascii(const ViewStyle *style, int code)
{
    if (style->glyphs == GLYPHS_UTF8)
        return cp437_unicode[code & 0xFF] < 0x80;
    return !alternate_byte(style, code & 0xFF);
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

// Whether the terminal can show an attribute: with its own string or with
// sgr, and only where something turns it off again (sgr0 or sgr).
static int can_show(const TerminalView *view, int capability)
{
    if (!has(view, CAP_SGR0) && !has(view, CAP_SGR))
        return 0;
    int bit = capability == CAP_BOLD  ? VIDEO_BOLD
              : capability == CAP_REV ? VIDEO_REVERSE
                                      : VIDEO_BLINK;
    return has(view, capability) || (has(view, CAP_SGR) && (view->style.sgr_attributes & bit));
}

// The colours are shown: a terminal with colours, not in monochrome.
static int in_colour(const TerminalView *view)
{
    return !view->monochrome && view->style.colours > 0;
}

// The attributes the terminal shows for an effective attribute, as far as
// it can: bold (for bright, where colours cannot say it), reverse (the
// monochrome background), blink; none that its "ncv" says do not go with
// colours.
struct Look {
    int bold, reverse, blink;
};

static Look look_of(const TerminalView *view, int attribute)
{
    int ncv = in_colour(view) ? view->style.no_colour_video : 0;
    Look look;
    look.bold = (view->monochrome || view->style.bright_as_bold) && (attribute & BRIGHT_BIT) &&
                can_show(view, CAP_BOLD) && !(ncv & VIDEO_BOLD);
    look.reverse = view->monochrome && (attribute & BACKGROUND_BITS) && can_show(view, CAP_REV);
    look.blink = (attribute & BLINK_BIT) && can_show(view, CAP_BLINK) && !(ncv & VIDEO_BLINK);
    return look;
}

// After a reset of the attributes (sgr0, sgr): some terminals' resets also
// leave the alternate character set.
static void after_reset(TerminalView *view, const char *reset)
{
    const char *leave = view->style.leave_alternate;
    if (leave[0] && strstr(reset, leave))
        view->alternate_on = 0;
}

// Every attribute off, in the terminal's default colours: sgr0, else sgr
// with nothing on.
static size_t put_reset(TerminalView *view, char *out)
{
    size_t n = has(view, CAP_SGR0)
                   ? put_capability(view, CAP_SGR0, 0, 0, out)
                   : view_format_attributes(view->style.capability[CAP_SGR], 0, 0, 0,
                                            view->alternate_on, out, VIEW_CAPABILITY_MAX);
    out[n] = 0;
    after_reset(view, out);
    return n;
}

// A colour as the description sets it: setaf/setab in ANSI numbers (the
// bright ones from 8 where the terminal has 16) or as RGB values, else
// setf/setb in the PC's.
size_t view_colour(const TerminalView *view, int background, int pc_colour, char *out)
{
    int capability = background ? CAP_SETAB : CAP_SETAF;
    if (has(view, capability)) {
        long value = (pc_colour & 8) | ansi_colour(pc_colour & 7);
        if (int bits = view->style.direct_colour) {
            // Each channel's byte cut to the bits the terminal takes.
            long rgb = PC_RGB[pc_colour & 15];
            int red = bits >> 16 & 0xFF, green = bits >> 8 & 0xFF, blue = bits & 0xFF;
            value = ((rgb >> 16 & 0xFF) >> (8 - red)) << (green + blue) |
                    ((rgb >> 8 & 0xFF) >> (8 - green)) << blue | (rgb & 0xFF) >> (8 - blue);
        }
        return put_capability(view, capability, value, 0, out);
    }
    return put_capability(view, background ? CAP_SETB : CAP_SETF, pc_colour, 0, out);
}

// The change of attribute `from` (VIEW_UNKNOWN: not known) to `to` with the
// description's own strings: where an attribute must go off, a reset (sgr0,
// or sgr where single attributes are missing) and then what is to be on;
// else only what changes.
static size_t attribute_change(TerminalView *view, int from, int to, char *out)
{
    if (from == to)
        return 0;
    char *p = out;
    Look want = look_of(view, to);
    Look was = {0, 0, 0};
    if (from >= 0)
        was = look_of(view, from);
    int singles = (!want.bold || has(view, CAP_BOLD)) && (!want.reverse || has(view, CAP_REV)) &&
                  (!want.blink || has(view, CAP_BLINK));
    int by_sgr = view->style.sgr_attributes;
    int off = from == VIEW_UNKNOWN || (was.bold && !want.bold) || (was.reverse && !want.reverse) ||
              (was.blink && !want.blink);
    int colours_known = from >= 0;
    if (has(view, CAP_SGR) && (!singles || (off && !has(view, CAP_SGR0)))) {
        // Everything at once, as far as sgr can; the rest with its own
        // string after it, and the colours set again.
        was.bold = want.bold && (by_sgr & VIDEO_BOLD);
        was.reverse = want.reverse && (by_sgr & VIDEO_REVERSE);
        was.blink = want.blink && (by_sgr & VIDEO_BLINK);
        size_t n = view_format_attributes(view->style.capability[CAP_SGR], was.reverse, was.blink,
                                          was.bold, view->alternate_on, p, VIEW_CAPABILITY_MAX);
        p += n;
        colours_known = 0;
    } else if (off) {
        p += put_reset(view, p);
        was.bold = was.reverse = was.blink = 0;
        colours_known = 0;
    }
    if (want.bold && !was.bold)
        p += put_capability(view, CAP_BOLD, 0, 0, p);
    if (want.reverse && !was.reverse)
        p += put_capability(view, CAP_REV, 0, 0, p);
    if (want.blink && !was.blink)
        p += put_capability(view, CAP_BLINK, 0, 0, p);
    if (in_colour(view)) {
        int mask = view->style.bright_as_bold ? 7 : 15;
        if (!colours_known || (from & mask) != (to & mask))
            p += view_colour(view, 0, to & mask, p);
        if (!colours_known || (from & BACKGROUND_BITS) != (to & BACKGROUND_BITS))
            p += view_colour(view, 1, (to >> 4) & 7, p);
    }
    return (size_t)(p - out);
}

// True while the terminal shows an attribute that makes a move unsafe on a
// terminal without "msgr".
static int unsafe_to_move(const TerminalView *view)
{
    if (view->style.moves_in_attributes || view->attribute < 0)
        return 0;
    Look look = look_of(view, view->attribute);
    return look.bold || look.reverse || look.blink;
}

// The bytes of a glyph written in the character set the terminal is in;
// more than any move when it would need a switch of the set.
static size_t glyph_length(const TerminalView *view, int cell)
{
    char glyph[VIEW_STRING_MAX * 2 + 4];
    int alternate_on = view->alternate_on;
    size_t length = (size_t)(put_glyph(&view->style, &alternate_on, cell & 0xFF, 0, glyph) - glyph);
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

// Where the cursor stands after a glyph written at (row, column), as the
// description's flags say: on the next column; after the last one, on the
// next row where the terminal wraps at once (am without xenl), else not to
// be relied on (no am: it may stay; xenl: it waits to wrap, or wrapped and
// ignores a line feed just after).
static void after_glyph(TerminalView *view, int row, int column)
{
    view->wrap_pending = 0;
    view->row = row;
    if (column + 1 < view->width) {
        view->column = column + 1;
    } else if (!view->style.auto_margins) {
        view->column = VIEW_UNKNOWN;
    } else if (view->style.eats_newline) {
        view->column = VIEW_UNKNOWN;
        view->wrap_pending = 1;
    } else {
        view->row = row + 1;
        view->column = 0;
    }
}

// The terminal's last cell, on a terminal that wraps at once: written
// there, the glyph would scroll the whole screen.
static int scrolls_at(const TerminalView *view, int row, int column)
{
    return view->style.auto_margins && !view->style.eats_newline && row == view->height - 1 &&
           column == view->width - 1;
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

// The description's strings for moves along one direction: to a place, by
// a count forward and back, and one step forward and back.
struct Axis {
    int to, forward, back, forward_one, back_one;
};
static const Axis ACROSS = {CAP_HPA, CAP_CUF, CAP_CUB, CAP_CUF1, CAP_CUB1};
static const Axis DOWN = {CAP_VPA, CAP_CUD, CAP_CUU, CAP_CUD1, CAP_CUU1};

// The cheapest move along one direction from `from` to `to` (both known)
// with what the description has: to the place, by a count, or step by step
// (at most 16 bytes of steps); NO_MOVE where it has none.  A line feed
// (cud1) never scrolls: the screen never reaches the terminal's last row
// from above.
static size_t axis_move(const TerminalView *view, const Axis *axis, int from, int to, char *out)
{
    if (to == from)
        return 0;
    enum { LIMIT = 16 };
    char best[VIEW_CAPABILITY_MAX];
    size_t best_length = NO_MOVE;
    char candidate[VIEW_CAPABILITY_MAX];
    if (has(view, axis->to))
        keep_shorter(best, &best_length, candidate,
                     put_capability(view, axis->to, to, 0, candidate));
    int forward = to > from;
    int count = forward ? to - from : from - to;
    int by_count = forward ? axis->forward : axis->back;
    if (has(view, by_count))
        keep_shorter(best, &best_length, candidate,
                     put_capability(view, by_count, count, 0, candidate));
    keep_shorter(
        best, &best_length, candidate,
        put_times(view, forward ? axis->forward_one : axis->back_one, count, LIMIT, candidate));
    if (best_length != NO_MOVE)
        memcpy(out, best, best_length);
    return best_length;
}

// The cheapest way along one row from column `from` to column `to` (both
// known): a carriage return, the moves along the row (from where the cursor
// is or from the first column), or the cells between written again where
// they show the same in the current attribute.  Writes it into out and
// returns its length.
static size_t horizontal_move(const TerminalView *view, int row, int from, int to, char *out)
{
    if (to == from)
        return 0;
    char best[VIEW_CAPABILITY_MAX * 2];
    size_t best_length = NO_MOVE;
    char candidate[VIEW_CAPABILITY_MAX * 2];
    keep_shorter(best, &best_length, candidate, axis_move(view, &ACROSS, from, to, candidate));
    if (has(view, CAP_CR)) {
        size_t cr = put_capability(view, CAP_CR, 0, 0, candidate);
        size_t rest = axis_move(view, &ACROSS, 0, to, candidate + cr);
        if (rest != NO_MOVE)
            keep_shorter(best, &best_length, candidate, cr + rest);
    }
    // Writing the cells in between again, when they show the same in the
    // current attribute.
    if (to > from && view->attribute >= 0 && to - from < 8) {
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
                              view->shown[cell_at(view, row, c)] & 0xFF, 0, q);
            return (size_t)(q - out);
        }
    }
    if (best_length == NO_MOVE)
        return NO_MOVE;
    memcpy(out, best, best_length);
    return best_length;
}

size_t view_move(const TerminalView *view, int to_row, int to_column, char *out)
{
    // The description's cup, or its home where that is shorter.
    char absolute[VIEW_CAPABILITY_MAX];
    size_t absolute_length = put_capability(view, CAP_CUP, to_row, to_column, absolute);
    if (to_row == 0 && to_column == 0 && has(view, CAP_HOME)) {
        char home[VIEW_CAPABILITY_MAX];
        size_t n = put_capability(view, CAP_HOME, 0, 0, home);
        if (n > 0 && (n < absolute_length || absolute_length == 0)) {
            memcpy(absolute, home, n);
            absolute_length = n;
        }
    }
    if (view->row == VIEW_UNKNOWN) {
        memcpy(out, absolute, absolute_length);
        return absolute_length;
    }
    if (!view->wrap_pending && view->row == to_row && view->column == to_column)
        return 0;
    // Relative: up or down first, then along the row.
    char relative[VIDEO_COLUMNS * 3 + VIEW_CAPABILITY_MAX * 4];
    size_t length = 0;
    int row = view->row, column = view->column;
    if (view->wrap_pending) {
        // Waiting to wrap, or wrapped already and ignoring a line feed:
        // after a line feed the cursor is on the next row either way.
        if (to_row <= row || strcmp(view->style.capability[CAP_CUD1], "\n") != 0) {
            memcpy(out, absolute, absolute_length);
            return absolute_length;
        }
        relative[length++] = '\n';
        row++;
        column = VIEW_UNKNOWN;
    }
    // An unknown column (after the last column was written) is made known
    // by a carriage return.
    if (column == VIEW_UNKNOWN) {
        if (!has(view, CAP_CR)) {
            memcpy(out, absolute, absolute_length);
            return absolute_length;
        }
        length += put_capability(view, CAP_CR, 0, 0, relative + length);
        column = 0;
    }
    size_t vertical = axis_move(view, &DOWN, row, to_row, relative + length);
    size_t horizontal = vertical == NO_MOVE ? NO_MOVE
                                            : horizontal_move(view, to_row, column, to_column,
                                                              relative + length + vertical);
    if (horizontal == NO_MOVE)
        length = NO_MOVE;
    else
        length += vertical + horizontal;
    if (length < absolute_length || absolute_length == 0) {
        if (length == NO_MOVE)
            return 0;
        memcpy(out, relative, length);
        return length;
    }
    memcpy(out, absolute, absolute_length);
    return absolute_length;
}

// Moves the cursor to a terminal position, first turning the attributes
// off where moving in them is unsafe.  Returns the end of what it wrote.
static char *move_to(TerminalView *view, int row, int column, char *p)
{
    if (view->wrap_pending || view->row != row || view->column != column) {
        if (unsafe_to_move(view)) {
            p += put_reset(view, p);
            view->attribute = VIEW_RESET;
        }
        p += view_move(view, row, column, p);
    }
    view->row = row;
    view->column = column;
    view->wrap_pending = 0;
    return p;
}

void view_forget(TerminalView *view)
{
    for (int i = 0; i < VIDEO_CELLS; i++)
        view->shown[i] = VIEW_UNKNOWN;
    view->row = VIEW_UNKNOWN;
    view->column = VIEW_UNKNOWN;
    view->wrap_pending = 0;
    view->attribute = VIEW_UNKNOWN;
    view->cursor_shown = VIEW_UNKNOWN;
}

void view_start(TerminalView *view, int monochrome, int width, int repeat)
{
    view->monochrome = monochrome;
    view->repeat = repeat;
    view_common_style(&view->style, repeat);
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

size_t view_bell(const TerminalView *view, char *out)
{
    if (has(view, CAP_BEL))
        return put_capability(view, CAP_BEL, 0, 0, out);
    return put_capability(view, CAP_FLASH, 0, 0, out);
}

size_t view_erase(TerminalView *view, char *out)
{
    char *p = out;
    // The description's clear (or home and erase), which leaves the
    // cursor at the top-left: in black where the screen fills the terminal
    // and an erase paints the background, else in the terminal's default
    // colours, which the margins keep.
    int fills = view->width == VIDEO_COLUMNS && view->height <= VIDEO_ROWS;
    int blank = view_effective_attribute(0x07, view->monochrome);
    int painted = fills && view->style.erases_in_colour;
    if (painted)
        p += attribute_change(view, view->attribute, blank, p);
    else
        p += put_reset(view, p);
    p += view_clear(view, p);
    view->attribute = painted ? blank : VIEW_UNKNOWN;
    view->column = 0;
    view->row = 0;
    view->wrap_pending = 0;
    for (int i = 0; i < VIDEO_CELLS; i++)
        view->shown[i] = painted ? ' ' | (blank << 8) : VIEW_UNKNOWN;
    return (size_t)(p - out);
}

// A cell of the screen as the terminal is to show it: the character and
// the effective attribute.
static int wanted_cell(uint16_t cell, int monochrome)
{
    return (cell & 0xFF) | (view_effective_attribute(cell >> 8, monochrome) << 8);
}

// The attribute a cell is written in: a blank shows only its background,
// so it keeps the foreground and blink the terminal has, when it has a
// known one.
static int written_attribute(const TerminalView *view, int wanted)
{
    int attribute = wanted >> 8;
    if (is_blank(wanted) && view->attribute >= 0)
        attribute = (view->attribute & ~BACKGROUND_BITS) | (attribute & BACKGROUND_BITS);
    return attribute;
}

// In UTF-8: whether the line drawing from cell `first` on is shorter
// through the alternate set (into it, a byte a glyph, and out of it) than
// in UTF-8, counting the cells to be drawn in a row that the set can show.
static int enter_pays(const TerminalView *view, const uint16_t *cells, int first)
{
    const ViewStyle *style = &view->style;
    if (style->glyphs != GLYPHS_UTF8 || view->alternate_on ||
        !alternate_byte(style, cells[first] & 0xFF))
        return 0;
    size_t switches = strlen(style->enter_alternate) + strlen(style->leave_alternate);
    size_t utf8 = 0, alternate = 0;
    for (int i = first; i < VIDEO_CELLS && alternate + switches >= utf8; i++) {
        int wanted = wanted_cell(cells[i], view->monochrome);
        if (same_look(view->shown[i], wanted))
            continue;
        if (!alternate_byte(style, wanted & 0xFF))
            break;
        char glyph[4];
        utf8 += (size_t)cp437_to_utf8((uint8_t)(wanted & 0xFF), glyph);
        alternate++;
    }
    return alternate + switches < utf8;
}

// Just after the glyph of cell `first` was written: when the cells after it
// on its row are to show that same glyph in the same colours, and the
// terminal repeats characters, they may be drawn by one repeat (the
// description's rep) of it, which the terminal writes as so many more of
// the glyph from the cursor.  Only a plain ASCII glyph is repeated:
// terminals that claim the repeat may honour it for no other.  Unchanged
// cells between are covered too.  The repeat is sent only where it is
// shorter than drawing the changed ones the usual way, with moves over the
// unchanged ones.  It never goes past the row's last column, nor onto a
// last cell that would scroll.  Returns the last cell drawn.
static int repeat_run(TerminalView *view, const uint16_t *cells, int first, char **out)
{
    int row = first / VIDEO_COLUMNS;
    int row_end = (row + 1) * VIDEO_COLUMNS;
    int term_row = terminal_row(view, first);
    int32_t written = view->shown[first];
    if (!plain_ascii(&view->style, written & 0xFF))
        return first;
    int last = first;
    for (int k = first + 1; k < row_end; k++) {
        int wanted = wanted_cell(cells[k], view->monochrome);
        if (!same_look(written, wanted) || scrolls_at(view, term_row, terminal_column(view, k)))
            break;
        if (!same_look(view->shown[k], wanted))
            last = k;
    }
    if (last == first)
        return first;
    // The description's rep for the glyph just written and the ones to
    // come, without that first glyph.
    char glyph[8];
    int alternate_on = view->alternate_on;
    size_t glyph_size =
        (size_t)(put_glyph(&view->style, &alternate_on, written & 0xFF, 0, glyph) - glyph);
    char whole[VIEW_CAPABILITY_MAX];
    size_t n = glyph_size == 1
                   ? put_capability(view, CAP_REP, (unsigned char)glyph[0], last - first + 1, whole)
                   : 0;
    if (n < 2 || whole[0] != glyph[0])
        return first;
    size_t repeat_length = n - 1;
    // What the usual way costs, from the cursor just after `first`.
    char scratch[VIDEO_COLUMNS * 3 + 32];
    size_t usual = 0;
    int row_before = view->row, column_before = view->column, pending_before = view->wrap_pending;
    for (int k = first + 1; k <= last && usual <= repeat_length; k++) {
        int wanted = wanted_cell(cells[k], view->monochrome);
        if (same_look(view->shown[k], wanted))
            continue;
        usual += view_move(view, term_row, terminal_column(view, k), scratch) +
                 glyph_length(view, wanted);
        after_glyph(view, term_row, terminal_column(view, k));
    }
    view->row = row_before;
    view->column = column_before;
    view->wrap_pending = pending_before;
    if (repeat_length >= usual)
        return first;
    memcpy(*out, whole + 1, repeat_length);
    *out += repeat_length;
    for (int k = first + 1; k <= last; k++)
        view->shown[k] = written;
    after_glyph(view, term_row, terminal_column(view, last));
    return last;
}

// Writes one cell at the cursor's new place, in its attribute (a blank,
// with `keep`, in the foreground the terminal has).
static char *put_cell(TerminalView *view, int index, int wanted, int enter, char *p, int keep = 1)
{
    int attribute = keep ? written_attribute(view, wanted) : wanted >> 8;
    p += attribute_change(view, view->attribute, attribute, p);
    view->attribute = attribute;
    p = put_glyph(&view->style, &view->alternate_on, wanted & 0xFF, enter, p);
    view->shown[index] = (wanted & 0xFF) | (attribute << 8);
    return p;
}

// The terminal's last cell on a terminal that wraps at once, written so
// that nothing scrolls: with the automatic margins off for it, or written
// one cell to the left and the cell before it inserted in front of it (an
// insert, or insert mode).  Where the description has neither, the cell is
// left as it is.
static char *put_last_cell(TerminalView *view, const uint16_t *cells, int index, char *p)
{
    int row = terminal_row(view, index), column = terminal_column(view, index);
    int wanted = wanted_cell(cells[index], view->monochrome);
    if (has(view, CAP_RMAM) && has(view, CAP_SMAM)) {
        p = move_to(view, row, column, p);
        p += put_capability(view, CAP_RMAM, 0, 0, p);
        p = put_cell(view, index, wanted, 0, p);
        p += put_capability(view, CAP_SMAM, 0, 0, p);
        view->column = VIEW_UNKNOWN;
        return p;
    }
    int insert_mode = has(view, CAP_SMIR) && has(view, CAP_RMIR);  // toggles are dropped
    if (index % VIDEO_COLUMNS == 0 || !(has(view, CAP_ICH) || has(view, CAP_ICH1) || insert_mode))
        return p;
    p = move_to(view, row, column - 1, p);
    p = put_cell(view, index, wanted, 0, p);
    view->column = column;
    int before = wanted_cell(cells[index - 1], view->monochrome);
    p = move_to(view, row, column - 1, p);
    int attribute = written_attribute(view, before);
    p += attribute_change(view, view->attribute, attribute, p);
    view->attribute = attribute;
    if (has(view, CAP_ICH)) {
        p += put_capability(view, CAP_ICH, 1, 0, p);
    } else if (insert_mode) {
        p += put_capability(view, CAP_SMIR, 0, 0, p);
        p += put_capability(view, CAP_ICH1, 0, 0, p);
    } else {
        p += put_capability(view, CAP_ICH1, 0, 0, p);
    }
    p = put_glyph(&view->style, &view->alternate_on, before & 0xFF, 0, p);
    if (!has(view, CAP_ICH) && insert_mode)
        p += put_capability(view, CAP_RMIR, 0, 0, p);
    view->shown[index - 1] = (before & 0xFF) | (attribute << 8);
    view->column = VIEW_UNKNOWN;
    return p;
}

size_t view_render(TerminalView *view, const uint16_t *cells, int cursor_on, int cursor_row,
                   int cursor_column, char *out)
{
    char *p = out;
    if (cursor_row < view->first_row)
        cursor_on = 0;
    // A terminal whose description cannot hide the cursor keeps it, and is
    // never sent cnorm (which on some is also the clear).
    int hides = has(view, CAP_CIVIS);
    if (!cursor_on && view->cursor_shown != 0 && hides) {
        p += put_capability(view, CAP_CIVIS, 0, 0, p);
        view->cursor_shown = 0;
    }
    for (int i = view->first_row * VIDEO_COLUMNS; i < VIDEO_CELLS; i++) {
        int wanted = wanted_cell(cells[i], view->monochrome);
        if (same_look(view->shown[i], wanted))
            continue;
        // Strings far longer than terminals have: the rest next time.
        if ((size_t)(p - out) > VIEW_FRAME_MAX - 4 * VIEW_CELL_MAX)
            break;
        int row = terminal_row(view, i), column = terminal_column(view, i);
        if (scrolls_at(view, row, column)) {
            p = put_last_cell(view, cells, i, p);
            continue;
        }
        int enter = enter_pays(view, cells, i);
        p = move_to(view, row, column, p);
        // A blank just before a cell of the same background to be written
        // takes that cell's attribute: the change is made once.
        int keep = 1;
        if (is_blank(wanted) && i + 1 < VIDEO_CELLS && (i + 1) % VIDEO_COLUMNS != 0) {
            int next = wanted_cell(cells[i + 1], view->monochrome);
            if (!same_look(view->shown[i + 1], next) && !is_blank(next) &&
                ((next >> 8) & BACKGROUND_BITS) == ((wanted >> 8) & BACKGROUND_BITS)) {
                wanted = (wanted & 0xFF) | (next & ~0xFF);
                keep = 0;
            }
        }
        p = put_cell(view, i, wanted, enter, p, keep);
        after_glyph(view, row, column);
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
        p = move_to(view, row, column, p);
        if (view->cursor_shown != 1 && hides) {
            p += put_capability(view, CAP_CNORM, 0, 0, p);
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
    // A row as wide as a terminal that wraps at once has wrapped already.
    int wrapped =
        view->style.auto_margins && !view->style.eats_newline && view->width <= VIDEO_COLUMNS;
    int full = 0;
    for (int row = view->first_row; row < VIDEO_ROWS && !full; row++) {
        view->attribute = VIEW_UNKNOWN;
        for (int column = 0; column < VIDEO_COLUMNS && !full; column++) {
            int wanted = wanted_cell(cells[row * VIDEO_COLUMNS + column], view->monochrome);
            int attribute = written_attribute(view, wanted);
            p += attribute_change(view, view->attribute, attribute, p);
            view->attribute = attribute;
            p = put_glyph(&view->style, &view->alternate_on, wanted & 0xFF, 0, p);
            // Strings far longer than terminals have: what fits.
            full = (size_t)(p - out) > VIEW_FRAME_MAX - 4 * VIEW_CELL_MAX;
        }
        if (view->alternate_on) {
            p = put_text(p, view->style.leave_alternate);
            view->alternate_on = 0;
        }
        p += put_reset(view, p);
        if (!wrapped || full)
            p = put_text(p, "\r\n");
    }
    return (size_t)(p - out);
}
