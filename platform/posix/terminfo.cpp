// SPDX-License-Identifier: MIT
#include "platform/posix/terminfo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <curses.h>
#include <term.h>

#include "platform/posix/tiparm.h"

// The terminfo library's own database directories, as its infocmp says
// (set by the build).
#ifndef KORVEN_TERMINFO_DIRS
#define KORVEN_TERMINFO_DIRS "/etc/terminfo:/lib/terminfo:/usr/share/terminfo"
#endif

// A capability string given in the entry, or 0 when absent or cancelled.
static const char *given_string(const char *name)
{
    // tigetstr searches the entry that setupterm loaded last, and the pointer belongs to that
    // entry. What must outlive the entry has to be copied out, as describe_terminal does. The cast
    // serves curses headers that declare the parameter without const.
    char *value = tigetstr((char *)name);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): tigetstr's mark for a non-string capability
    if (value == 0 || value == (char *)-1)
        return 0;
    return value;
}

// Accepts "rep" only if its raw text ends in 'b' and has ESC [ somewhere before.
// "%p1%c\033[%p2%{1}%-%db" gives 1; a form built on another control character gives 0, as does a
// string that ends in padding, since its last character is '>'.
int repeat_is_csi_form(const char *rep)
{
    if (!rep)
        return 0;
    size_t length = strlen(rep);
    if (length == 0 || rep[length - 1] != 'b')
        return 0;
    for (size_t i = 0; i + 1 < length; i++)
        if (rep[i] == '\033' && rep[i + 1] == '[')
            return 1;
    return 0;
}

// Copies a terminfo string and drops each "$<...>" delay: "\033[J$<50>" becomes the three bytes
// ESC [ J and needs a size of 4 for the NUL. The result is all or nothing: text that does not fit
// leaves out empty and returns 0, so half a control sequence is never kept. An empty text counts
// as success. size must be at least 1.
int copy_without_padding(const char *text, char *out, int size)
{
    int n = 0;
    for (const char *p = text; *p; p++) {
        if (p[0] == '$' && p[1] == '<') {
            // A "$<" that no '>' follows is not padding and is copied as ordinary characters.
            const char *end = strchr(p, '>');
            if (end) {
                // Stops on the '>' itself; the loop's own increment then steps past it.
                p = end;
                continue;
            }
        }
        if (n + 1 >= size) {
            out[0] = 0;
            return 0;
        }
        out[n++] = *p;
    }
    out[n] = 0;
    return 1;
}

// acsc is a list of pairs, the VT100 character and then the terminal's byte for it: "j+q-" stores
// '+' under 'j' and '-' under 'q'. A lone last character is ignored, a later pair for the same
// character replaces an earlier one, and a null acsc leaves the table all zero, meaning no line
// drawing.
void read_line_drawing(const char *acsc, char line_drawing[128])
{
    memset(line_drawing, 0, 128);
    if (!acsc)
        return;
    for (const char *p = acsc; p[0] && p[1]; p += 2) {
        unsigned char vt100 = (unsigned char)p[0], byte = (unsigned char)p[1];
        // Only 7-bit bytes that print are ever sent.
        if (vt100 < 128 && byte > 0x20 && byte < 0x7F)
            line_drawing[vt100] = (char)byte;
    }
}

const char *const capability_names[CAP_COUNT] = {
    "cup",   "home", "hpa",   "vpa",   "cuf",   "cuf1", "cub",  "cub1",  "cud",   "cud1",
    "cuu",   "cuu1", "cr",    "setaf", "setab", "setf", "setb", "sgr0",  "bold",  "rev",
    "blink", "sgr",  "civis", "cnorm", "clear", "ed",   "rep",  "smcup", "rmcup", "rmam",
    "smam",  "ich",  "ich1",  "smir",  "rmir",  "bel",  "flash"};

// For "\033[%i%p1%d;%p2%dH" with a = 4 and b = 9, %i adds one to both, so out gets "\033[5;10H"
// and 7 is returned. tiparm's result lies in storage of the library that a later call may
// overwrite, so it is copied at once.
size_t view_format(const char *capability, long a, long b, char *out, size_t size)
{
    out[0] = 0;
    if (!capability || !*capability || size == 0)
        return 0;
    // Parameters only where the string takes them: a plain string is sent
    // as it is (its % signs included).
    const char *text = capability;
    if (strchr(capability, '%'))
        text = tiparm(capability, a, b);
    // The comma expression empties out and returns 0, so a failed expansion looks to the caller
    // just like a capability the terminal lacks.
    if (!text || !copy_without_padding(text, out, (int)size))
        return out[0] = 0, 0;
    return strlen(out);
}

// sgr takes nine parameters by position. The screen uses four of them, the third, fourth, sixth
// and ninth; the rest are always 0. Bold and reverse together thus set the third and the sixth to
// 1.
size_t view_format_attributes(const char *sgr, int reverse, int blink, int bold, int alternate,
                              char *out, size_t size)
{
    out[0] = 0;
    if (!sgr || !*sgr)
        return 0;
    // Standout, underline, reverse, blink, dim, bold, invisible, protected,
    // alternate character set.
    const char *text =
        tiparm(sgr, 0L, 0L, (long)reverse, (long)blink, 0L, (long)bold, 0L, 0L, (long)alternate);
    if (!text || !copy_without_padding(text, out, (int)size))
        return out[0] = 0, 0;
    return strlen(out);
}

int xterm_family(const char *term)
{
    static const char *const families[] = {
        "xterm",     "tmux",  "screen", "rxvt",  "st-",     "putty",  "konsole", "gnome", "vte",
        "alacritty", "kitty", "foot",   "iterm", "wezterm", "mintty", "contour", "mlterm"};
    if (!term)
        return 0;
    // "st" must match whole: as a prefix it would take in every name that starts with those
    // letters. Its longer names, such as "st-256color", match through "st-" in the list.
    if (strcmp(term, "st") == 0)
        return 1;
    for (const char *family : families)
        if (strncmp(term, family, strlen(family)) == 0)
            return 1;
    return 0;
}

// What a terminal with no entry is taken to do: the common ECMA-48 set.
static void describe_common(TerminalDescription *d)
{
    memset(d, 0, sizeof *d);
    ViewStyle common;
    view_common_style(&common, 0);
    memcpy(d->capability, common.capability, sizeof d->capability);
    d->mouse = 1;
    d->paste = 1;
    d->colours = common.colours;
    d->alternate_screen = 1;
    d->erases_in_colour = common.erases_in_colour;
    d->auto_margins = common.auto_margins;
    d->eats_newline = common.eats_newline;
    d->moves_in_attributes = common.moves_in_attributes;
}

// Whether a database directory (its name, `length` bytes of `directory`)
// holds the entry: as <first character>/<name>, or with the first
// character in hexadecimal, as on file systems that ignore case.
static int in_directory(const char *directory, size_t length, const char *term)
{
    char path[4096];
    if (length == 0 || length + strlen(term) + 8 > sizeof path)
        return 0;
    snprintf(path, sizeof path, "%.*s/%c/%s", (int)length, directory, term[0], term);
    if (access(path, F_OK) == 0)
        return 1;
    snprintf(path, sizeof path, "%.*s/%02x/%s", (int)length, directory, (unsigned char)term[0],
             term);
    return access(path, F_OK) == 0;
}

// The same for each directory of a list separated by colons.
static int in_directories(const char *list, const char *term)
{
    for (const char *p = list;;) {
        const char *end = strchr(p, ':');
        size_t length = end ? (size_t)(end - p) : strlen(p);
        if (in_directory(p, length, term))
            return 1;
        if (!end)
            return 0;
        p = end + 1;
    }
}

int terminfo_entry_exists(const char *term)
{
    // A name that is a path, or none, names no entry.
    if (!term || !*term || strchr(term, '/') || strcmp(term, ".") == 0 || strcmp(term, "..") == 0)
        return 0;
    const char *terminfo = getenv("TERMINFO");
    if (terminfo && in_directory(terminfo, strlen(terminfo), term))
        return 1;
    const char *home = getenv("HOME");
    if (home && *home) {
        char directory[4096];
        int n = snprintf(directory, sizeof directory, "%s/.terminfo", home);
        if (n > 0 && n < (int)sizeof directory && in_directory(directory, (size_t)n, term))
            return 1;
    }
    const char *directories = getenv("TERMINFO_DIRS");
    if (directories && in_directories(directories, term))
        return 1;
    return in_directories(KORVEN_TERMINFO_DIRS, term);
}

// Whether setaf takes a colour as its RGB value: the three channels of
// one appear in order in what it makes of it.
static int setaf_takes_rgb(const char *setaf)
{
    if (!setaf || !strchr(setaf, '%'))
        return 0;
    const char *text = tiparm(setaf, 0x123456L);
    const char *red = text ? strstr(text, "18") : 0;
    const char *green = red ? strstr(red + 2, "52") : 0;
    return green && strstr(green + 2, "86");
}

// The bits of red, green and blue (each a byte of the value) of a
// direct-colour terminal, from "RGB" (a flag: 8 each; a number: so many
// each; a string: red/green/blue), or 8 each for 2^24 colours that setaf
// takes as RGB values; 0 for an indexed one.
static int direct_colour_bits(int colours, const char *setaf)
{
    if (tigetflag((char *)"RGB") > 0)
        return 0x080808;
    int bits = tigetnum((char *)"RGB");
    if (bits > 0 && bits <= 8)
        return bits << 16 | bits << 8 | bits;
    const char *text = given_string("RGB");
    if (text) {
        // red/green/blue, each from 1 to 8
        int channels = 0;
        char *end = 0;
        for (const char *p = text; channels < 3; p = end + 1) {
            long value = strtol(p, &end, 10);
            if (end == p || value < 1 || value > 8 || (channels < 2 ? *end != '/' : *end != 0))
                break;
            bits = (channels ? bits << 8 : 0) | (int)value;
            channels++;
        }
        if (channels == 3)
            return bits;
    }
    if (colours >= 0x1000000 && setaf_takes_rgb(setaf))
        return 0x080808;
    return 0;
}

// True when a string uses the static variables (%P and %g with a capital
// letter), whose values carry over from one instantiation to the next.
static int has_static_variables(const char *text)
{
    for (const char *p = text; p[0]; p++) {
        if (p[0] != '%' || !p[1])
            continue;
        if ((p[1] == 'P' || p[1] == 'g') && p[2] >= 'A' && p[2] <= 'Z')
            return 1;
        p++;  // %% and the other operators
    }
    return 0;
}

// True when what a string makes begins with a printable character.
static int looks_like_text(const char *text)
{
    const char *made = strchr(text, '%') ? tiparm(text, 0L, 0L) : text;
    return made && made[0] >= 0x20 && made[0] < 0x7F;
}

// True when cursor addressing takes the cursor to each of 80 columns and
// 25 rows by strings of their own.
static int reaches_the_screen(const char *cup)
{
    static char made[VIDEO_COLUMNS + VIDEO_ROWS][VIEW_CAPABILITY_MAX];
    for (int i = 0; i < VIDEO_COLUMNS + VIDEO_ROWS; i++) {
        long row = i < VIDEO_COLUMNS ? 0 : i - VIDEO_COLUMNS, column = i < VIDEO_COLUMNS ? i : 0;
        if (view_format(cup, row, column, made[i], VIEW_CAPABILITY_MAX) == 0)
            return 0;
        for (int k = 0; k < i; k++)
            if (strcmp(made[k], made[i]) == 0 && (k != 0 || i != VIDEO_COLUMNS))
                return 0;
    }
    return 1;
}

// The strings that undo each other.
static const int PAIRS[][2] = {
    {CAP_SMIR, CAP_RMIR}, {CAP_RMAM, CAP_SMAM}, {CAP_SMCUP, CAP_RMCUP}, {CAP_CIVIS, CAP_CNORM}};

// True when the 16 foregrounds and 8 backgrounds the writer sends are 24
// different strings, as the writer will send them.
static int colours_distinct(const TerminalDescription *d)
{
    ViewStyle style;
    style_of_terminal(d, 1, &style);
    TerminalView view;
    view.monochrome = 0;
    view.style = style;
    enum { COLOURS = 24 };
    char strings[COLOURS][VIEW_CAPABILITY_MAX];
    for (int i = 0; i < COLOURS; i++) {
        size_t n = view_colour(&view, i >= 16, i & 15, strings[i]);
        if (n == 0)
            return 0;
        strings[i][n] = 0;
        for (int k = 0; k < i; k++)
            if (strcmp(strings[k], strings[i]) == 0)
                return 0;
    }
    return 1;
}

// The attributes (VIDEO_BOLD, VIDEO_REVERSE, VIDEO_BLINK) an sgr string can
// set: each changes what it makes, and every mix of them makes a string of
// its own.
static int sgr_attributes(const char *sgr)
{
    if (!sgr || !*sgr)
        return 0;
    static const int bits[3] = {VIDEO_BOLD, VIDEO_REVERSE, VIDEO_BLINK};
    char made[8][VIEW_CAPABILITY_MAX];
    for (int mix = 0; mix < 8; mix++)
        view_format_attributes(sgr, mix >> 1 & 1, mix >> 2 & 1, mix & 1, 0, made[mix],
                               VIEW_CAPABILITY_MAX);
    int shown = 0;
    for (int a = 0; a < 3; a++)
        if (strcmp(made[0], made[1 << a]) != 0)
            shown |= bits[a];
    for (int mix = 0; mix < 8; mix++)
        for (int other = 0; other < mix; other++) {
            int wanted = (mix & 1 ? VIDEO_BOLD : 0) | (mix & 2 ? VIDEO_REVERSE : 0) |
                         (mix & 4 ? VIDEO_BLINK : 0);
            int others = (other & 1 ? VIDEO_BOLD : 0) | (other & 2 ? VIDEO_REVERSE : 0) |
                         (other & 4 ? VIDEO_BLINK : 0);
            if ((wanted & ~shown) == 0 && (others & ~shown) == 0 &&
                strcmp(made[mix], made[other]) == 0)
                return 0;
        }
    return shown;
}

int describe_terminal(const char *term, TerminalDescription *d)
{
    describe_common(d);
    if (!term)
        return d->kind = TERMINAL_NOT_SET;
    if (!*term)
        return d->kind = TERMINAL_EMPTY;
    if (strcmp(term, "dumb") == 0)
        return d->kind = TERMINAL_DUMB;
    // With a place for the error, the library reports an unknown name
    // instead of printing and ending the process; the descriptor is used
    // only to read the window's size, never written.
    int error = 0;
    if (cur_term)
        del_curterm(cur_term);
    if (setupterm((char *)term, -1, &error) != OK || !cur_term) {
        // Found but not loaded (1): a printer or a generic kind.  Not
        // found (0) may be a generic entry too, which the library reports
        // so: then the database has it.
        if (error == 1 || terminfo_entry_exists(term))
            return d->kind = TERMINAL_NOT_A_SCREEN;
        return d->kind = TERMINAL_UNKNOWN;
    }
    if (tigetflag((char *)"gn") > 0 || tigetflag((char *)"hc") > 0)
        return d->kind = TERMINAL_NOT_A_SCREEN;
    const char *cup = given_string("cup");
    if (!cup)
        return d->kind = TERMINAL_CANNOT_ADDRESS;
    d->kind = TERMINAL_DESCRIBED;
    int no_tilde = tigetflag((char *)"hz") > 0;
    // A string too long for the program is taken as absent; cursor
    // addressing cannot be.  So is one whose bytes depend on what was
    // instantiated before (static variables): the writer instantiates
    // strings it then does not send; and one that begins as text would
    // (a space for a move), which the terminal may take for text, except
    // on a Hazeltine terminal, whose strings begin with a ~ it never shows.
    for (int i = 0; i < CAP_COUNT; i++) {
        const char *text = given_string(capability_names[i]);
        if (!text || !copy_without_padding(text, d->capability[i], VIEW_CAPABILITY_MAX) ||
            has_static_variables(text) || (looks_like_text(text) && !no_tilde))
            d->capability[i][0] = 0;
    }
    // An attribute whose string is the reset's is none; one whose string
    // is another's shows as that one: reverse is kept before bold, bold
    // before blink.
    for (int attribute = CAP_BOLD; attribute <= CAP_BLINK; attribute++)
        if (strcmp(d->capability[attribute], d->capability[CAP_SGR0]) == 0)
            d->capability[attribute][0] = 0;
    if (strcmp(d->capability[CAP_BOLD], d->capability[CAP_REV]) == 0)
        d->capability[CAP_BOLD][0] = 0;
    if (strcmp(d->capability[CAP_BLINK], d->capability[CAP_REV]) == 0 ||
        strcmp(d->capability[CAP_BLINK], d->capability[CAP_BOLD]) == 0)
        d->capability[CAP_BLINK][0] = 0;
    if (!d->capability[CAP_CUP][0])
        return d->kind = strlen(cup) >= VIEW_CAPABILITY_MAX ? TERMINAL_ADDRESS_TOO_LONG
                                                            : TERMINAL_ADDRESS_UNUSABLE;
    if (!reaches_the_screen(d->capability[CAP_CUP]))
        return d->kind = TERMINAL_ADDRESS_TOO_SMALL;
    // Two strings that say opposite things in the same bytes (a toggle)
    // cannot be used.
    for (const int *pair : PAIRS)
        if (strcmp(d->capability[pair[0]], d->capability[pair[1]]) == 0)
            d->capability[pair[0]][0] = d->capability[pair[1]][0] = 0;
    int colours = tigetnum((char *)"colors");
    d->colours = colours > 0 ? colours : 0;
    // Colours only where the description says how to set both.
    if (!((d->capability[CAP_SETAF][0] && d->capability[CAP_SETAB][0]) ||
          (d->capability[CAP_SETF][0] && d->capability[CAP_SETB][0])))
        d->colours = 0;
    d->direct_colour = d->colours ? direct_colour_bits(d->colours, d->capability[CAP_SETAF]) : 0;
    if (d->colours && !colours_distinct(d))
        d->colours = 0;
    d->sgr_attributes = sgr_attributes(d->capability[CAP_SGR]);
    int ncv = tigetnum((char *)"ncv");
    d->no_colour_video = ncv > 0 ? ncv : 0;
    // Attributes that take a cell of their own would shift the text: a
    // terminal with such cookies shows the text alone.
    int cookies = tigetnum((char *)"xmc");
    d->magic_cookies = cookies > 0;
    if (d->magic_cookies)
        d->colours = 0;
    // The private modes: where the description names them (its
    // extensions for SGR mouse reports and bracketed paste), else for the
    // xterm-compatible family only.
    const char *mouse_key = given_string("kmous");
    d->mouse = given_string("XM") != 0 || (mouse_key && strcmp(mouse_key, "\033[<") == 0) ||
               xterm_family(term);
    d->paste = given_string("BE") != 0 || given_string("PS") != 0 || xterm_family(term);
    d->bright_as_bold = d->colours < 16 && !d->direct_colour;
    d->repeats = repeat_is_csi_form(given_string("rep"));
    d->alternate_screen = d->capability[CAP_SMCUP][0] != 0;
    d->erases_in_colour = tigetflag((char *)"bce") > 0;
    d->auto_margins = tigetflag((char *)"am") > 0;
    d->eats_newline = tigetflag((char *)"xenl") > 0;
    d->moves_in_attributes = tigetflag((char *)"msgr") > 0;
    d->no_tilde = no_tilde;
    d->unicode_line_drawing = tigetnum((char *)"U8") == 1;
    int entry_lines = tigetnum((char *)"lines"), entry_columns = tigetnum((char *)"cols");
    d->default_lines = entry_lines > 0 ? entry_lines : 0;
    d->default_columns = entry_columns > 0 ? entry_columns : 0;
    // The strings of the line-drawing set as they are sent (a %% is one %).
    const char *enter = given_string("smacs"), *leave = given_string("rmacs");
    const char *enable = given_string("enacs");
    if (enter && leave && view_format(enter, 0, 0, d->enter_alternate, TERMINFO_STRING_MAX) &&
        view_format(leave, 0, 0, d->leave_alternate, TERMINFO_STRING_MAX) &&
        strcmp(d->enter_alternate, d->leave_alternate) != 0 &&
        (!enable || view_format(enable, 0, 0, d->enable_alternate, TERMINFO_STRING_MAX) ||
         !*enable))
        read_line_drawing(given_string("acsc"), d->line_drawing);
    else
        d->enter_alternate[0] = d->leave_alternate[0] = d->enable_alternate[0] = 0;
    // The entry stays loaded: the strings are instantiated with it.
    return d->kind;
}

void style_of_terminal(const TerminalDescription *d, int utf8, ViewStyle *style)
{
    memset(style, 0, sizeof *style);
    style->glyphs = utf8 ? GLYPHS_UTF8 : GLYPHS_7BIT;
    style->colours = d->colours;
    style->bright_as_bold = d->bright_as_bold;
    style->direct_colour = d->direct_colour;
    style->no_colour_video = d->no_colour_video;
    style->sgr_attributes = d->sgr_attributes;
    style->erases_in_colour = d->erases_in_colour;
    style->auto_margins = d->auto_margins;
    style->eats_newline = d->eats_newline;
    style->moves_in_attributes = d->moves_in_attributes;
    style->no_tilde = d->no_tilde;
    memcpy(style->capability, d->capability, sizeof style->capability);
    if (d->magic_cookies)
        for (int capability = CAP_SGR0; capability <= CAP_SGR; capability++)
            style->capability[capability][0] = 0;
    // The line-drawing set: in 7-bit, and in UTF-8 unless the terminal
    // draws nothing with it there.
    if (d->enter_alternate[0] && (!utf8 || !d->unicode_line_drawing)) {
        memcpy(style->line_drawing, d->line_drawing, sizeof style->line_drawing);
        strcpy(style->enter_alternate, d->enter_alternate);
        strcpy(style->leave_alternate, d->leave_alternate);
        if (d->no_tilde)
            for (char &byte : style->line_drawing)
                if (byte == '~')
                    byte = 0;
        // In UTF-8 the set draws a glyph only where its byte is that
        // glyph's alone: one byte for several is a likeness, not the glyph.
        if (utf8) {
            int uses[128] = {0};
            for (char byte : style->line_drawing)
                uses[(unsigned char)byte & 0x7F]++;
            for (char &byte : style->line_drawing)
                if (byte && uses[(unsigned char)byte & 0x7F] > 1)
                    byte = 0;
        }
    }
}

const char *terminal_refusal(int kind)
{
    switch (kind) {
    case TERMINAL_NOT_SET:
        return "TERM is not set, so the kind of terminal is not known";
    case TERMINAL_EMPTY:
        return "TERM is empty, so the kind of terminal is not known";
    case TERMINAL_DUMB:
        return "the terminal is \"dumb\": it cannot place the cursor";
    case TERMINAL_CANNOT_ADDRESS:
        return "the terminal's description has no cursor addressing (cup)";
    case TERMINAL_NOT_A_SCREEN:
        return "the terminal's description is of a printer or of no terminal in particular "
               "(hc or gn), not of a screen";
    case TERMINAL_ADDRESS_TOO_LONG:
        return "the terminal's cursor addressing (cup) is longer than korven takes";
    case TERMINAL_ADDRESS_TOO_SMALL:
        return "the terminal's cursor addressing (cup) does not reach every place of an "
               "80 x 25 screen";
    case TERMINAL_ADDRESS_UNUSABLE:
        return "the terminal's cursor addressing (cup) begins as text would, or depends on "
               "the strings sent before it";
    default:
        return 0;
    }
}
