#include "platform/posix/terminfo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { COLOURS_INDEX = 13 };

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

int terminfo_colours(const unsigned char *entry, long size)
{
    if (size < 12)
        return -1;
    int magic = little_endian(entry, 2);
    int number_bytes = magic == 0432 ? 2 : magic == 01036 ? 4 : 0;
    if (!number_bytes)
        return -1;
    int names = little_endian(entry + 2, 2);
    int booleans = little_endian(entry + 4, 2);
    int numbers = little_endian(entry + 6, 2);
    if (names < 0 || booleans < 0 || numbers < 0)
        return -1;
    long at = 12L + names + booleans;
    if (at % 2)
        at++;
    if (numbers <= COLOURS_INDEX)
        return 0;
    at += (long)COLOURS_INDEX * number_bytes;
    if (at + number_bytes > size)
        return -1;
    int colours = little_endian(entry + at, number_bytes);
    return colours < 0 ? 0 : colours;
}

static int colours_in(const char *directory, const char *term)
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
        int colours = terminfo_colours(entry, size);
        if (colours >= 0)
            return colours;
    }
    return -1;
}

int terminal_colours(const char *term)
{
    if (!term || !*term || strcmp(term, "dumb") == 0 || strchr(term, '/'))
        return 0;
    int colours = colours_in(getenv("TERMINFO"), term);
    if (colours >= 0)
        return colours;
    const char *home = getenv("HOME");
    if (home) {
        char directory[4096];
        snprintf(directory, sizeof directory, "%s/.terminfo", home);
        colours = colours_in(directory, term);
        if (colours >= 0)
            return colours;
    }
    const char *list = getenv("TERMINFO_DIRS");
    while (list && *list) {
        const char *end = strchr(list, ':');
        size_t length = end ? (size_t)(end - list) : strlen(list);
        char directory[4096];
        if (length > 0 && length < sizeof directory) {
            memcpy(directory, list, length);
            directory[length] = 0;
            colours = colours_in(directory, term);
            if (colours >= 0)
                return colours;
        }
        list = end ? end + 1 : 0;
    }
    static const char *const system_directories[] = {"/etc/terminfo", "/lib/terminfo",
                                                     "/usr/share/terminfo", "/usr/lib/terminfo"};
    for (const char *directory : system_directories) {
        colours = colours_in(directory, term);
        if (colours >= 0)
            return colours;
    }
    return 8;
}
