// What the terminal's description in the terminfo database says.
#ifndef PLATFORM_POSIX_TERMINFO_H
#define PLATFORM_POSIX_TERMINFO_H

// The number of colours the terminal named `term` shows: its "colors" entry
// in the compiled terminfo database; 0 for no or a dumb terminal; 8 when
// the database has no entry for it.
int terminal_colours(const char *term);

// The same, read from one compiled terminfo entry (its bytes); -1 when the
// bytes are not a terminfo entry.
int terminfo_colours(const unsigned char *entry, long size);

// True when the terminal named `term` repeats the preceding character on
// CSI count b: its terminfo entry lists "rep" in that form.  False for no,
// a dumb or an unknown terminal.
int terminal_repeats(const char *term);

// The same, read from one compiled terminfo entry: 1 or 0; -1 when the
// bytes are not a terminfo entry.
int terminfo_repeats(const unsigned char *entry, long size);

#endif
