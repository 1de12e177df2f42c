#include "platform/posix/terminfo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { COLOURS_INDEX = 13, REPEAT_INDEX = 121 };

static int little_endian(const unsigned char *p, int bytes)
{
    unsigned value = 0;
    for (int i = bytes - 1; i >= 0; i--)
        value = (value << 8) | p[i];
    // Negative numbers mean "absent" or "cancelled".
    if (bytes == 2)
        return (int)(short)value;
    return (int)value;
}

// Where an entry's sections start, from its header; 0 when the bytes are
// not a compiled terminfo entry.
struct Sections {
    int number_bytes;
    long numbers_at, strings_at, table_at;
    int numbers, strings, table_size;
};

static int read_sections(const unsigned char *entry, long size, Sections *s)
{
    if (size < 12)
        return 0;
    int magic = little_endian(entry, 2);
    s->number_bytes = magic == 0432 ? 2 : magic == 01036 ? 4 : 0;
    if (!s->number_bytes)
        return 0;
    int names = little_endian(entry + 2, 2);
    int booleans = little_endian(entry + 4, 2);
    s->numbers = little_endian(entry + 6, 2);
    s->strings = little_endian(entry + 8, 2);
    s->table_size = little_endian(entry + 10, 2);
    if (names < 0 || booleans < 0 || s->numbers < 0)
        return 0;
    s->numbers_at = 12L + names + booleans;
    if (s->numbers_at % 2)
        s->numbers_at++;
    s->strings_at = s->numbers_at + (long)s->numbers * s->number_bytes;
    s->table_at = s->strings_at + 2L * (s->strings > 0 ? s->strings : 0);
    return 1;
}

int terminfo_colours(const unsigned char *entry, long size)
{
    Sections s;
    if (!read_sections(entry, size, &s))
        return -1;
    if (s.numbers <= COLOURS_INDEX)
        return 0;
    long at = s.numbers_at + (long)COLOURS_INDEX * s.number_bytes;
    if (at + s.number_bytes > size)
        return -1;
    int colours = little_endian(entry + at, s.number_bytes);
    return colours < 0 ? 0 : colours;
}

int terminfo_repeats(const unsigned char *entry, long size)
{
    Sections s;
    if (!read_sections(entry, size, &s))
        return -1;
    if (s.strings <= REPEAT_INDEX || s.table_size <= 0)
        return 0;
    long at = s.strings_at + 2L * REPEAT_INDEX;
    if (at + 2 > size)
        return -1;
    int offset = little_endian(entry + at, 2);
    if (offset < 0)
        return 0;   // absent or cancelled
    // The string, ended by a NUL inside the string table.
    long start = s.table_at + offset, end = start;
    long table_end = s.table_at + s.table_size;
    if (table_end > size)
        table_end = size;
    while (end < table_end && entry[end])
        end++;
    if (end >= table_end)
        return -1;
    // Only the ECMA-48 form is sent: the character, then CSI count b.
    int csi = 0;
    for (long i = start; i + 1 < end; i++)
        csi |= entry[i] == 033 && entry[i + 1] == '[';
    return csi && end > start && entry[end - 1] == 'b';
}

typedef int (*EntryReader)(const unsigned char *entry, long size);

// What `read` finds in the entry for `term` in one directory; -1 when the
// directory has no readable entry for it.
static int read_in(const char *directory, const char *term, EntryReader read)
{
    if (!directory || !*directory)
        return -1;
    char path[4096];
    const char *forms[2] = {"%s/%c/%s", "%s/%02x/%s"};
    for (int form = 0; form < 2; form++) {
        int n = form == 0 ? snprintf(path, sizeof path, forms[0], directory, term[0], term)
                          : snprintf(path, sizeof path, forms[1], directory, (unsigned char)term[0], term);
        if (n <= 0 || n >= (int)sizeof path)
            continue;
        FILE *file = fopen(path, "rb");
        if (!file)
            continue;
        unsigned char entry[8192];
        long size = (long)fread(entry, 1, sizeof entry, file);
        fclose(file);
        int value = read(entry, size);
        if (value >= 0)
            return value;
    }
    return -1;
}

// What `read` finds in the first entry for `term` along the terminfo
// search path; -1 when there is none.
static int look_up(const char *term, EntryReader read)
{
    int value = read_in(getenv("TERMINFO"), term, read);
    if (value >= 0)
        return value;
    const char *home = getenv("HOME");
    if (home) {
        char directory[4096];
        snprintf(directory, sizeof directory, "%s/.terminfo", home);
        value = read_in(directory, term, read);
        if (value >= 0)
            return value;
    }
    const char *list = getenv("TERMINFO_DIRS");
    while (list && *list) {
        const char *end = strchr(list, ':');
        size_t length = end ? (size_t)(end - list) : strlen(list);
        char directory[4096];
        if (length > 0 && length < sizeof directory) {
            memcpy(directory, list, length);
            directory[length] = 0;
            value = read_in(directory, term, read);
            if (value >= 0)
                return value;
        }
        list = end ? end + 1 : 0;
    }
    static const char *const system_directories[] = {"/etc/terminfo", "/lib/terminfo",
                                                     "/usr/share/terminfo", "/usr/lib/terminfo"};
    for (const char *directory : system_directories) {
        value = read_in(directory, term, read);
        if (value >= 0)
            return value;
    }
    return -1;
}

int terminal_colours(const char *term)
{
    if (!term || !*term || strcmp(term, "dumb") == 0 || strchr(term, '/'))
        return 0;
    int colours = look_up(term, terminfo_colours);
    return colours >= 0 ? colours : 8;
}

int terminal_repeats(const char *term)
{
    if (!term || !*term || strcmp(term, "dumb") == 0 || strchr(term, '/'))
        return 0;
    return look_up(term, terminfo_repeats) > 0;
}
