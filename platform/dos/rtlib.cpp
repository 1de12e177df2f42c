// SPDX-License-Identifier: MIT
#include "platform/dos/rtlib.h"

// ---- formatting -----------------------------------------------------------
//
// The conversions the program and its tools use: %s with the flag '-', a
// width and a precision; %d, %u (with l for long) and %c with the flag '-'
// and a width; %%.  A width or precision may also be '*'.  Anything else is
// shown as written.  Every conversion is one field: its characters and the
// blanks that pad them to the width, before them or, with '-', after them.

namespace {

// The largest width or precision taken; a larger one is cut to it.
const int MAX_FIELD = 100000;

// Reads a width or precision at *p: digits, or '*' taking the next argument.
int read_field(const char **p, va_list *args)
{
    if (**p == '*') {
        ++*p;
        return va_arg(*args, int);
    }
    int v = 0;
    for (; **p >= '0' && **p <= '9'; ++*p) {
        if (v < MAX_FIELD)
            v = v * 10 + (**p - '0');
    }
    return v;
}

}  // namespace

int rt_vsnprintf(char *out, size_t size, const char *format, va_list args)
{
    size_t length = 0;  // characters produced so far, written or not
    va_list rest;
    va_copy(rest, args);
    const char *p = format;
    while (*p) {
        // A character of the text is a field of its own.
        const char *start = p;
        const char *body = p++;
        int count = 1;
        int width = 0;
        int left = 0;
        char digits[24];
        if (*start == '%') {
            while (*p == '-') {
                left = 1;
                p++;
            }
            width = read_field(&p, &rest);
            if (width < 0) {
                // A negative width from an argument is the '-' flag and its size.
                left = 1;
                width = 0u - (unsigned)width > (unsigned)MAX_FIELD ? MAX_FIELD : -width;
            }
            int precision = -1;
            if (*p == '.') {
                p++;
                precision = read_field(&p, &rest);  // a negative one is none
            }
            int is_long = *p == 'l';
            p += is_long;
            char kind = *p;
            if (kind)
                p++;
            if (kind == 's') {
                body = va_arg(rest, const char *);
                if (!body)
                    body = "(null)";
                count = 0;
                while (body[count] && (precision < 0 || count < precision))
                    count++;
            } else if (kind == 'd' || kind == 'u' || kind == 'c') {
                unsigned long magnitude;
                int negative = 0;
                if (kind == 'd') {
                    long v = is_long ? va_arg(rest, long) : va_arg(rest, int);
                    negative = v < 0;
                    magnitude = negative ? 0ul - (unsigned long)v : (unsigned long)v;
                } else {
                    magnitude = is_long ? va_arg(rest, unsigned long) : va_arg(rest, unsigned);
                }
                char *d = digits + sizeof digits;
                if (kind == 'c') {
                    *--d = (char)magnitude;
                } else {
                    do {
                        *--d = (char)('0' + magnitude % 10);
                        magnitude /= 10;
                    } while (magnitude != 0);
                    if (negative)
                        *--d = '-';
                }
                body = d;
                count = (int)(digits + sizeof digits - d);
                if (precision >= 0) {
                    // With a precision it is none of the conversions above:
                    // shown as written, its argument taken, so that the
                    // conversions after it get theirs.
                    body = start;
                    count = (int)(p - start);
                    width = 0;
                }
            } else {
                // "%%" is one '%'; anything else is shown as written.
                body = kind == '%' ? p - 1 : start;
                count = kind == '%' ? 1 : (int)(p - start);
                width = 0;
            }
        }
        // The field, one character at a time.
        int padding = width > count ? width - count : 0;
        for (int i = 0; i < count + padding; i++) {
            int at = left ? i : i - padding;
            if (length + 1 < size)
                out[length] = at >= 0 && at < count ? body[at] : ' ';
            length++;
        }
    }
    va_end(rest);
    if (size > 0)
        out[length < size ? length : size - 1] = 0;
    return (int)length;
}

int rt_snprintf(char *out, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = rt_vsnprintf(out, size, format, args);
    va_end(args);
    return n;
}

// ---- strings and memory ---------------------------------------------------

size_t rt_strlen(const char *s)
{
    const char *p = s;
    while (*p)
        p++;
    return (size_t)(p - s);
}

char *rt_strcpy(char *to, const char *from)
{
    char *d = to;
    while ((*d++ = *from++) != 0) {
    }
    return to;
}

char *rt_strncpy(char *to, const char *from, size_t n)
{
    size_t i = 0;
    for (; i < n && from[i]; i++)
        to[i] = from[i];
    for (; i < n; i++)
        to[i] = 0;
    return to;
}

char *rt_strcat(char *to, const char *from)
{
    rt_strcpy(to + rt_strlen(to), from);
    return to;
}

int rt_strcmp(const char *a, const char *b)
{
    const unsigned char *x = (const unsigned char *)a;
    const unsigned char *y = (const unsigned char *)b;
    while (*x && *x == *y) {
        x++;
        y++;
    }
    return (int)*x - (int)*y;
}

int rt_strncmp(const char *a, const char *b, size_t n)
{
    const unsigned char *x = (const unsigned char *)a;
    const unsigned char *y = (const unsigned char *)b;
    for (size_t i = 0; i < n; i++) {
        if (x[i] != y[i] || !x[i])
            return (int)x[i] - (int)y[i];
    }
    return 0;
}

char *rt_strchr(const char *s, int c)
{
    for (;; s++) {
        if (*s == (char)c)
            return (char *)s;
        if (!*s)
            return 0;
    }
}

void *rt_memcpy(void *to, const void *from, size_t n)
{
    unsigned char *d = (unsigned char *)to;
    const unsigned char *s = (const unsigned char *)from;
    for (size_t i = 0; i < n; i++)
        d[i] = s[i];
    return to;
}

void *rt_memmove(void *to, const void *from, size_t n)
{
    unsigned char *d = (unsigned char *)to;
    const unsigned char *s = (const unsigned char *)from;
    if (d < s) {
        for (size_t i = 0; i < n; i++)
            d[i] = s[i];
    } else if (d > s) {
        for (size_t i = n; i > 0; i--)
            d[i - 1] = s[i - 1];
    }
    return to;
}

void *rt_memset(void *to, int c, size_t n)
{
    unsigned char *d = (unsigned char *)to;
    for (size_t i = 0; i < n; i++)
        d[i] = (unsigned char)c;
    return to;
}

int rt_memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *x = (const unsigned char *)a;
    const unsigned char *y = (const unsigned char *)b;
    for (size_t i = 0; i < n; i++) {
        if (x[i] != y[i])
            return (int)x[i] - (int)y[i];
    }
    return 0;
}

// ---- environment ----------------------------------------------------------

// Length of the string at `at`, or -1 when no NUL ends it before `end`.
static long bounded_length(const char *at, const char *end)
{
    const char *p = at;
    while (p < end && *p)
        p++;
    return p < end ? (long)(p - at) : -1;
}

const char *rt_env_lookup(const char *block, size_t size, const char *name)
{
    size_t name_length = rt_strlen(name);
    if (!block || name_length == 0)
        return 0;
    const char *end = block + size;
    const char *p = block;
    for (;;) {
        long length = bounded_length(p, end);
        if (length <= 0)
            return 0;
        if ((size_t)length > name_length && p[name_length] == '=' &&
            rt_strncmp(p, name, name_length) == 0)
            return p + name_length + 1;
        p += length + 1;
    }
}

size_t rt_env_length(const char *block, size_t size)
{
    if (!block)
        return 0;
    const char *end = block + size;
    const char *p = block;
    for (;;) {
        long length = bounded_length(p, end);
        if (length < 0)
            return (size_t)(p - block);
        p += length + 1;
        if (length == 0)
            return (size_t)(p - block);
    }
}

// ---- command line ---------------------------------------------------------

int rt_build_tail(const char *const *argv, char *tail)
{
    int length = 0;
    if (argv && argv[0]) {
        for (int i = 1; argv[i] && argv[i][0]; i++) {
            size_t n = rt_strlen(argv[i]);
            if ((size_t)length + 1 + n > RT_TAIL_TEXT)
                return -1;
            tail[1 + length++] = ' ';
            rt_memcpy(tail + 1 + length, argv[i], n);
            length += (int)n;
        }
    }
    tail[0] = (char)length;
    tail[1 + length] = '\r';
    return length;
}

int rt_split_words(char *text, char **words, int max)
{
    int count = 0;
    char *p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            *p++ = 0;
        if (!*p || count >= max)
            return count;
        words[count++] = p;
        while (*p && *p != ' ' && *p != '\t')
            p++;
    }
}

// ---- error numbers ----------------------------------------------------------

int rt_open_error(int dos_error)
{
    switch (dos_error) {
    case 2:
    case 3:
        return 2;
    case 5:
    case 12:
        return 5;
    default:
        return dos_error;  // 4 too many open files, 6 invalid handle
    }
}

int rt_exec_error(int dos_error)
{
    switch (dos_error) {
    case 7:
    case 8:
    case 9:
    case 10:  // the environment could not be copied
        return 8;
    case 11:  // not a program DOS can load
        return 21;
    default:
        return rt_open_error(dos_error);
    }
}
