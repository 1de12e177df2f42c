// SPDX-License-Identifier: MIT
#include "platform/posix/terminfo.h"

#include <stdarg.h>
#include <string.h>

#include <curses.h>
#include <term.h>

#include "platform/posix/tiparm.h"

// A capability string given in the entry, or 0 when absent or cancelled.
static const char *given_string(const char *name)
{
    char *value = tigetstr((char *)name);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): tigetstr's mark for a non-string capability
    if (value == 0 || value == (char *)-1)
        return 0;
    return value;
}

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

int copy_without_padding(const char *text, char *out, int size)
{
    int n = 0;
    for (const char *p = text; *p; p++) {
        if (p[0] == '$' && p[1] == '<') {
            const char *end = strchr(p, '>');
            if (end) {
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
    "cup",   "home", "hpa",   "vpa",   "cuf",   "cuf1", "cub",  "cub1",  "cud",  "cud1",
    "cuu",   "cuu1", "cr",    "setaf", "setab", "setf", "setb", "sgr0",  "bold", "rev",
    "blink", "sgr",  "civis", "cnorm", "clear", "ed",   "rep",  "smcup", "rmcup"};

// The same strings in their common ECMA-48 forms, for a terminal with no
// entry.
static const char *const common_capabilities[CAP_COUNT] = {"\033[%i%p1%d;%p2%dH",
                                                           "\033[H",
                                                           "\033[%i%p1%dG",
                                                           "\033[%i%p1%dd",
                                                           "\033[%p1%dC",
                                                           "\033[C",
                                                           "\033[%p1%dD",
                                                           "\b",
                                                           "\033[%p1%dB",
                                                           "\n",
                                                           "\033[%p1%dA",
                                                           "\033[A",
                                                           "\r",
                                                           "\033[3%p1%dm",
                                                           "\033[4%p1%dm",
                                                           "",
                                                           "",
                                                           "\033[m",
                                                           "\033[1m",
                                                           "\033[7m",
                                                           "\033[5m",
                                                           "",
                                                           "\033[?25l",
                                                           "\033[?25h",
                                                           "\033[H\033[2J",
                                                           "\033[J",
                                                           "",
                                                           "\033[?1049h",
                                                           "\033[?1049l"};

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
    if (!text || !copy_without_padding(text, out, (int)size))
        return out[0] = 0, 0;
    return strlen(out);
}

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
    for (int i = 0; i < CAP_COUNT; i++)
        strcpy(d->capability[i], common_capabilities[i]);
    d->mouse = 1;
    d->paste = 1;
    d->colours = 8;
    d->bright_as_bold = 0;
    d->repeats = 0;
    d->alternate_screen = 1;
    d->erases_in_colour = 1;
    memset(d->line_drawing, 0, sizeof d->line_drawing);
    d->enter_alternate[0] = 0;
    d->leave_alternate[0] = 0;
    d->enable_alternate[0] = 0;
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
    if (setupterm((char *)term, -1, &error) != OK || !cur_term)
        return d->kind = TERMINAL_UNKNOWN;
    if (!given_string("cup")) {
        d->kind = TERMINAL_CANNOT_ADDRESS;
    } else {
        d->kind = TERMINAL_DESCRIBED;
        for (int i = 0; i < CAP_COUNT; i++) {
            const char *text = given_string(capability_names[i]);
            if (!text || !copy_without_padding(text, d->capability[i], VIEW_CAPABILITY_MAX))
                d->capability[i][0] = 0;
        }
        int colours = tigetnum((char *)"colors");
        d->colours = colours > 0 ? colours : 0;
        // Colours only where the description says how to set both.
        if (!((d->capability[CAP_SETAF][0] && d->capability[CAP_SETAB][0]) ||
              (d->capability[CAP_SETF][0] && d->capability[CAP_SETB][0])))
            d->colours = 0;
        // The private modes: where the description names them (its
        // extensions for SGR mouse reports and bracketed paste), else for
        // the xterm-compatible family only.
        const char *mouse_key = given_string("kmous");
        d->mouse = given_string("XM") != 0 || (mouse_key && strcmp(mouse_key, "\033[<") == 0) ||
                   xterm_family(term);
        d->paste = given_string("BE") != 0 || given_string("PS") != 0 || xterm_family(term);
        d->bright_as_bold = d->colours < 16;
        d->repeats = repeat_is_csi_form(given_string("rep"));
        d->alternate_screen = given_string("smcup") != 0;
        d->erases_in_colour = tigetflag((char *)"bce") > 0;
        const char *enter = given_string("smacs"), *leave = given_string("rmacs");
        const char *enable = given_string("enacs");
        if (enter && leave &&
            copy_without_padding(enter, d->enter_alternate, TERMINFO_STRING_MAX) &&
            copy_without_padding(leave, d->leave_alternate, TERMINFO_STRING_MAX) &&
            (!enable || copy_without_padding(enable, d->enable_alternate, TERMINFO_STRING_MAX)))
            read_line_drawing(given_string("acsc"), d->line_drawing);
        else
            d->enter_alternate[0] = d->leave_alternate[0] = d->enable_alternate[0] = 0;
    }
    // The entry stays loaded: the strings are instantiated with it.
    return d->kind;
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
    default:
        return 0;
    }
}
