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

static int is_blank(int cell)
{
    return cp437_unicode[cell & 0xFF] == 0x20;
}

int view_effective_attribute(int attribute, int monochrome)
{
    if (!monochrome)
        return attribute & 0xFF;
    return 0x07 | (attribute & (BLINK_BIT | BRIGHT_BIT)) | ((attribute & BACKGROUND_BITS) ? 0x70 : 0);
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

static size_t sgr_parameters(int from, int to, int monochrome, char *out)
{
    char *p = out;
    // Separates the parameters written so far from the next one.
#define NEXT() do { if (p != out) *p++ = ';'; } while (0)
    if (monochrome) {
        if ((from & BRIGHT_BIT) != (to & BRIGHT_BIT)) {
            NEXT();
            p = put_text(p, (to & BRIGHT_BIT) ? "1" : "22");
        }
        if ((from & BACKGROUND_BITS) != (to & BACKGROUND_BITS)) {
            NEXT();
            p = put_text(p, (to & BACKGROUND_BITS) ? "7" : "27");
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

size_t view_sgr(int from, int to, int monochrome, char *out)
{
    if (from == to)
        return 0;
    // From a reset: everything that differs from the terminal's defaults.
    // In colour the defaults are not PC colours, so both are always set.
    char reset[32];
    int reset_from = monochrome ? 0x07 : (~to & 0x7F);
    size_t reset_length = sgr_parameters(reset_from, to, monochrome, reset);
    char step[32];
    size_t step_length = 0;
    int use_step = 0;
    if (from != VIEW_UNKNOWN) {
        step_length = sgr_parameters(from, to, monochrome, step);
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

static size_t glyph_length(int cell)
{
    char glyph[4];
    return (size_t)cp437_to_utf8((uint8_t)(cell & 0xFF), glyph);
}

// Takes the candidate move when it is shorter than the best one so far.
static void keep_shorter(char *best, size_t *best_length, const char *candidate, size_t length)
{
    if (length < *best_length) {
        memcpy(best, candidate, length);
        *best_length = length;
    }
}

// The cheapest way along one row from column `from` to column `to` (both
// known); writes it into out and returns its length.
static size_t horizontal_move(const TerminalView *view, int row, int from, int to, char *out)
{
    char best[16];
    size_t best_length;
    char candidate[16];
    if (to == from)
        return 0;
    // Absolute: carriage return for the first column, else CHA.
    if (to == 0) {
        best[0] = '\r';
        best_length = 1;
    } else {
        best_length = (size_t)(put_csi_count(best, to + 1, 'G') - best);
    }
    // Relative, from where the cursor stands.
    if (to > from) {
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
    if (to > 0) {
        candidate[0] = '\r';
        keep_shorter(best, &best_length, candidate,
                     (size_t)(put_csi_count(candidate + 1, to, 'C') - candidate));
    }
    // Writing the cells in between again, when they show the same in the
    // current attribute.
    if (to > from && view->attribute != VIEW_UNKNOWN) {
        size_t rewrite = 0;
        for (int c = from; c < to && rewrite < best_length; c++) {
            int32_t cell = view->shown[row * VIDEO_COLUMNS + c];
            int wanted = (cell & 0xFF) | (view->attribute << 8);
            if (!same_look(cell, wanted) || !same_look(wanted, (int)cell)) {
                rewrite = best_length;
                break;
            }
            rewrite += glyph_length((int)cell);
        }
        if (rewrite < best_length) {
            char *q = out;
            for (int c = from; c < to; c++)
                q += cp437_to_utf8((uint8_t)(view->shown[row * VIDEO_COLUMNS + c] & 0xFF), q);
            return (size_t)(q - out);
        }
    }
    memcpy(out, best, best_length);
    return best_length;
}

// The cheapest way from one row to another, keeping the column.
static size_t vertical_move(int from, int to, char *out)
{
    if (to == from)
        return 0;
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
    // CUP, with its parameters left out where they are 1.
    char absolute[16];
    char *p = absolute;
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
    size_t absolute_length = (size_t)(p - absolute);
    if (view->row == VIEW_UNKNOWN) {
        memcpy(out, absolute, absolute_length);
        return absolute_length;
    }
    if (view->row == to_row && view->column == to_column)
        return 0;
    // Relative: up or down first, then along the row.  An unknown column
    // (after the last column was written) is made known by a carriage return.
    char relative[VIDEO_COLUMNS * 3 + 32];
    size_t length = 0;
    int column = view->column;
    if (column == VIEW_UNKNOWN) {
        relative[length++] = '\r';
        column = 0;
    }
    length += vertical_move(view->row, to_row, relative + length);
    length += horizontal_move(view, to_row, column, to_column, relative + length);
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
    view->width = width < VIDEO_COLUMNS ? VIDEO_COLUMNS : width;
    view_forget(view);
}

size_t view_erase(TerminalView *view, char *out)
{
    int blank = view_effective_attribute(0x07, view->monochrome);
    char *p = out + view_sgr(view->attribute, blank, view->monochrome, out);
    p = put_text(p, "\033[2J");
    view->attribute = blank;
    for (int i = 0; i < VIDEO_CELLS; i++)
        view->shown[i] = ' ' | (blank << 8);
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
// cursor.  Unchanged cells between are covered too.  The repeat is sent
// only where it is shorter than drawing the changed ones the usual way,
// with moves over the unchanged ones.  It never goes past the row's last
// column, so it never wraps; ending there leaves the terminal waiting to
// wrap, as a glyph written there does.  Returns the last cell drawn.
static int repeat_run(TerminalView *view, const uint16_t *cells, int first, char **out)
{
    int row = first / VIDEO_COLUMNS;
    int row_end = (row + 1) * VIDEO_COLUMNS;
    int32_t written = view->shown[first];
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
    char repeat[16];
    size_t repeat_length = (size_t)(put_csi_count(repeat, last - first, 'b') - repeat);
    // What the usual way costs, from the cursor just after `first`.
    char scratch[VIDEO_COLUMNS * 3 + 32];
    size_t usual = 0;
    int column_after = view->column;
    for (int k = first + 1; k <= last && usual <= repeat_length; k++) {
        int wanted = wanted_cell(cells[k], view->monochrome);
        if (same_look(view->shown[k], wanted))
            continue;
        usual += view_move(view, row, k % VIDEO_COLUMNS, scratch) + glyph_length(wanted);
        view->column = k % VIDEO_COLUMNS + 1;
    }
    view->column = column_after;
    if (repeat_length >= usual)
        return first;
    memcpy(*out, repeat, repeat_length);
    *out += repeat_length;
    for (int k = first + 1; k <= last; k++)
        view->shown[k] = written;
    int column = last % VIDEO_COLUMNS;
    view->column = column + 1 < view->width ? column + 1 : VIEW_UNKNOWN;
    return last;
}

size_t view_render(TerminalView *view, const uint16_t *cells, int cursor_on, int cursor_row,
                   int cursor_column, char *out)
{
    char *p = out;
    if (!cursor_on && view->cursor_shown != 0) {
        p = put_text(p, "\033[?25l");
        view->cursor_shown = 0;
    }
    for (int i = 0; i < VIDEO_CELLS; i++) {
        int wanted = wanted_cell(cells[i], view->monochrome);
        int attribute = wanted >> 8;
        if (same_look(view->shown[i], wanted))
            continue;
        int row = i / VIDEO_COLUMNS, column = i % VIDEO_COLUMNS;
        p += view_move(view, row, column, p);
        // A blank shows only its background: keep the foreground and blink
        // the terminal has, when it has a known one.
        if (is_blank(wanted) && view->attribute != VIEW_UNKNOWN)
            attribute = (view->attribute & ~BACKGROUND_BITS) | (attribute & BACKGROUND_BITS);
        p += view_sgr(view->attribute, attribute, view->monochrome, p);
        view->attribute = attribute;
        p += cp437_to_utf8((uint8_t)(wanted & 0xFF), p);
        view->shown[i] = (wanted & 0xFF) | (attribute << 8);
        view->row = row;
        view->column = column + 1 < view->width ? column + 1 : VIEW_UNKNOWN;
        if (view->repeat)
            i = repeat_run(view, cells, i, &p);
    }
    if (cursor_on) {
        p += view_move(view, cursor_row, cursor_column, p);
        view->row = cursor_row;
        view->column = cursor_column;
        if (view->cursor_shown != 1) {
            p = put_text(p, "\033[?25h");
            view->cursor_shown = 1;
        }
    }
    return (size_t)(p - out);
}

size_t view_print(const uint16_t *cells, int monochrome, char *out)
{
    char *p = out;
    for (int row = 0; row < VIDEO_ROWS; row++) {
        int attribute = VIEW_UNKNOWN;
        for (int column = 0; column < VIDEO_COLUMNS; column++) {
            uint16_t cell = cells[row * VIDEO_COLUMNS + column];
            int wanted = view_effective_attribute(cell >> 8, monochrome);
            if (is_blank(cell) && attribute != VIEW_UNKNOWN)
                wanted = (attribute & ~BACKGROUND_BITS) | (wanted & BACKGROUND_BITS);
            p += view_sgr(attribute, wanted, monochrome, p);
            attribute = wanted;
            p += cp437_to_utf8((uint8_t)(cell & 0xFF), p);
        }
        p = put_text(p, "\033[m\r\n");
    }
    return (size_t)(p - out);
}
