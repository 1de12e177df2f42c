// SPDX-License-Identifier: MIT
#include "platform/dos/rtlib.h"

// ---- formatting -----------------------------------------------------------
//
// The conversions the program and its tools use: %s, %c, %d and %u (with l
// for long), %%, with the flag '-', a width and a precision, each of them
// also as '*'.  Anything else is shown as written.

namespace {

struct Output {
    char *out;
    size_t size;
    size_t length;  // characters produced so far, written or not
};

void put(Output &o, char c)
{
    if (o.size > 0 && o.length < o.size - 1)
        o.out[o.length] = c;
    o.length++;
}

void put_repeated(Output &o, char c, int count)
{
    for (int i = 0; i < count; i++)
        put(o, c);
}

// The largest width or precision taken; a larger one is cut to it.
const int MAX_FIELD = 100000;

// One conversion as the format gives it.
struct Conversion {
    int left;  // the '-' flag: padded on the right
    int width;  // 0 when none
    int precision;  // -1 when none
    int is_long;  // the 'l' length
    char kind;  // the conversion character; 0 when the format ended
};

// Reads a width or precision: digits, or '*' taking the next argument.
const char *parse_field(const char *p, va_list *args, int *value, int *from_argument)
{
    *from_argument = 0;
    if (*p == '*') {
        *value = va_arg(*args, int);
        *from_argument = 1;
        return p + 1;
    }
    int v = 0;
    while (*p >= '0' && *p <= '9') {
        if (v < MAX_FIELD)
            v = v * 10 + (*p - '0');
        p++;
    }
    *value = v;
    return p;
}

// Reads one conversion after its '%'; returns where the format goes on,
// just past the conversion character.
const char *parse_conversion(const char *p, va_list *args, Conversion *c)
{
    *c = {0, 0, -1, 0, 0};
    while (*p == '-') {
        c->left = 1;
        p++;
    }
    int value = 0, from_argument = 0;
    p = parse_field(p, args, &value, &from_argument);
    if (value < 0) {
        // A negative width from an argument is the '-' flag and its size.
        c->left = 1;
        unsigned u = 0u - (unsigned)value;
        value = u > (unsigned)MAX_FIELD ? MAX_FIELD : (int)u;
    }
    c->width = value;
    if (*p == '.') {
        p = parse_field(p + 1, args, &value, &from_argument);
        c->precision = value < 0 ? -1 : value;
    }
    if (*p == 'l') {
        c->is_long = 1;
        p++;
    }
    c->kind = *p;
    return *p ? p + 1 : p;
}

// Writes `body` (of `length` characters, after a sign when not 0 and
// `zeros` zeros) padded with blanks to the width.
void emit_padded(Output &o, const Conversion &c, char sign, int zeros, const char *body, int length)
{
    int total = (sign ? 1 : 0) + zeros + length;
    int padding = c.width > total ? c.width - total : 0;
    if (!c.left)
        put_repeated(o, ' ', padding);
    if (sign)
        put(o, sign);
    put_repeated(o, '0', zeros);
    for (int i = 0; i < length; i++)
        put(o, body[i]);
    if (c.left)
        put_repeated(o, ' ', padding);
}

// Writes a number in decimal, with its minus sign when negative.
void emit_number(Output &o, const Conversion &c, unsigned long magnitude, int negative)
{
    char digits[24];
    int length = 0;
    if (!(magnitude == 0 && c.precision == 0)) {
        do {
            digits[sizeof digits - 1 - (size_t)length] = (char)('0' + magnitude % 10);
            magnitude /= 10;
            length++;
        } while (magnitude != 0);
    }
    int zeros = c.precision > length ? c.precision - length : 0;
    emit_padded(o, c, negative ? '-' : 0, zeros, digits + sizeof digits - length, length);
}

// Writes one conversion with its argument; false when it is none of the
// conversions above.
bool emit_conversion(Output &o, const Conversion &c, va_list *args)
{
    switch (c.kind) {
    case 'd': {
        long v = c.is_long ? va_arg(*args, long) : (long)va_arg(*args, int);
        emit_number(o, c, v < 0 ? 0ul - (unsigned long)v : (unsigned long)v, v < 0);
        return true;
    }
    case 'u': {
        unsigned long v =
            c.is_long ? va_arg(*args, unsigned long) : (unsigned long)va_arg(*args, unsigned);
        emit_number(o, c, v, 0);
        return true;
    }
    case 'c': {
        char ch = (char)va_arg(*args, int);
        emit_padded(o, c, 0, 0, &ch, 1);
        return true;
    }
    case 's': {
        const char *s = va_arg(*args, const char *);
        if (!s)
            s = "(null)";
        int length = 0;
        while (s[length] && (c.precision < 0 || length < c.precision))
            length++;
        emit_padded(o, c, 0, 0, s, length);
        return true;
    }
    case '%':
        put(o, '%');
        return true;
    default:
        return false;
    }
}

}  // namespace

int rt_vsnprintf(char *out, size_t size, const char *format, va_list args)
{
    Output o = {out, size, 0};
    va_list rest;
    va_copy(rest, args);
    const char *p = format;
    while (*p) {
        if (*p != '%') {
            put(o, *p++);
            continue;
        }
        const char *start = p;
        Conversion c;
        p = parse_conversion(p + 1, &rest, &c);
        if (!emit_conversion(o, c, &rest)) {
            // Not a conversion: shown as written.
            for (const char *q = start; q < p; q++)
                put(o, *q);
        }
    }
    va_end(rest);
    if (size > 0)
        out[o.length < size ? o.length : size - 1] = 0;
    return (int)o.length;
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
