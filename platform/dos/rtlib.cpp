#include "platform/dos/rtlib.h"

// ---- formatting -----------------------------------------------------------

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

enum {
    FLAG_LEFT = 1,
    FLAG_ZERO = 2,
    FLAG_PLUS = 4,
    FLAG_BLANK = 8,
    FLAG_ALTERNATE = 16
};

struct Conversion {
    int flags;
    int width;      // 0 when none
    int precision;  // -1 when none
};

// Pads `body` (of `length` characters, after a sign or prefix of
// `prefix_length`) to the width.
void emit_padded(Output &o, const Conversion &c, const char *prefix, int prefix_length,
                 int zeros, const char *body, int length)
{
    int total = prefix_length + zeros + length;
    int padding = c.width > total ? c.width - total : 0;
    if (!(c.flags & FLAG_LEFT) && !(c.flags & FLAG_ZERO))
        put_repeated(o, ' ', padding);
    for (int i = 0; i < prefix_length; i++)
        put(o, prefix[i]);
    if (!(c.flags & FLAG_LEFT) && (c.flags & FLAG_ZERO))
        put_repeated(o, '0', padding);
    put_repeated(o, '0', zeros);
    for (int i = 0; i < length; i++)
        put(o, body[i]);
    if (c.flags & FLAG_LEFT)
        put_repeated(o, ' ', padding);
}

void emit_number(Output &o, Conversion c, unsigned long magnitude, int negative, int is_signed,
                 unsigned base, int upper, int is_pointer)
{
    char digits[24];
    int length = 0;
    const char *symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    if (!(magnitude == 0 && c.precision == 0)) {
        do {
            digits[sizeof digits - 1 - length] = symbols[magnitude % base];
            magnitude /= base;
            length++;
        } while (magnitude != 0);
    }
    const char *body = digits + sizeof digits - length;
    char prefix[2];
    int prefix_length = 0;
    if (is_signed) {
        if (negative)
            prefix[prefix_length++] = '-';
        else if (c.flags & FLAG_PLUS)
            prefix[prefix_length++] = '+';
        else if (c.flags & FLAG_BLANK)
            prefix[prefix_length++] = ' ';
    }
    int zeros = c.precision > length ? c.precision - length : 0;
    if ((c.flags & FLAG_ALTERNATE) || is_pointer) {
        if (base == 8 && zeros == 0 && (length == 0 || body[0] != '0'))
            zeros = 1;
        if (base == 16 && (length > 0 && !(length == 1 && body[0] == '0' && !is_pointer))) {
            prefix[prefix_length++] = '0';
            prefix[prefix_length++] = upper ? 'X' : 'x';
        }
    }
    if (c.precision >= 0)
        c.flags &= ~FLAG_ZERO;
    emit_padded(o, c, prefix, prefix_length, zeros, body, length);
}

}  // namespace

int rt_vsnprintf(char *out, size_t size, const char *format, va_list args)
{
    Output o = {out, size, 0};
    const char *p = format;
    while (*p) {
        if (*p != '%') {
            put(o, *p++);
            continue;
        }
        const char *start = p++;
        Conversion c = {0, 0, -1};
        for (;;) {
            if (*p == '-')
                c.flags |= FLAG_LEFT;
            else if (*p == '0')
                c.flags |= FLAG_ZERO;
            else if (*p == '+')
                c.flags |= FLAG_PLUS;
            else if (*p == ' ')
                c.flags |= FLAG_BLANK;
            else if (*p == '#')
                c.flags |= FLAG_ALTERNATE;
            else
                break;
            p++;
        }
        if (*p == '*') {
            int w = va_arg(args, int);
            if (w < 0) {
                c.flags |= FLAG_LEFT;
                unsigned u = 0u - (unsigned)w;
                w = u > 100000u ? 100000 : (int)u;
            }
            c.width = w;
            p++;
        } else {
            while (*p >= '0' && *p <= '9') {
                if (c.width < 100000)
                    c.width = c.width * 10 + (*p - '0');
                p++;
            }
        }
        if (*p == '.') {
            p++;
            c.precision = 0;
            if (*p == '*') {
                int q = va_arg(args, int);
                c.precision = q < 0 ? -1 : q;
                p++;
            } else {
                while (*p >= '0' && *p <= '9') {
                    if (c.precision < 100000)
                        c.precision = c.precision * 10 + (*p - '0');
                    p++;
                }
            }
        }
        int size_modifier = 0;  // -2 hh, -1 h, 1 l
        if (*p == 'h') {
            size_modifier = -1;
            p++;
            if (*p == 'h') {
                size_modifier = -2;
                p++;
            }
        } else if (*p == 'l') {
            size_modifier = 1;
            p++;
        }
        if (c.flags & FLAG_LEFT)
            c.flags &= ~FLAG_ZERO;
        if (c.flags & FLAG_PLUS)
            c.flags &= ~FLAG_BLANK;
        switch (*p) {
        case 'd':
        case 'i': {
            long v = size_modifier == 1 ? va_arg(args, long) : (long)va_arg(args, int);
            if (size_modifier == -1)
                v = (short)v;
            else if (size_modifier == -2)
                v = (signed char)v;
            unsigned long m = v < 0 ? 0ul - (unsigned long)v : (unsigned long)v;
            emit_number(o, c, m, v < 0, 1, 10, 0, 0);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            unsigned long v = size_modifier == 1 ? va_arg(args, unsigned long)
                                                 : (unsigned long)va_arg(args, unsigned);
            if (size_modifier == -1)
                v = (unsigned short)v;
            else if (size_modifier == -2)
                v = (unsigned char)v;
            unsigned base = *p == 'o' ? 8 : *p == 'u' ? 10 : 16;
            emit_number(o, c, v, 0, 0, base, *p == 'X', 0);
            break;
        }
        case 'p': {
            void *v = va_arg(args, void *);
            c.flags &= ~(FLAG_PLUS | FLAG_BLANK);
            emit_number(o, c, (unsigned long)(uintptr_t)v, 0, 0, 16, 0, 1);
            break;
        }
        case 'c': {
            char ch = (char)va_arg(args, int);
            c.flags &= ~FLAG_ZERO;
            emit_padded(o, c, 0, 0, 0, &ch, 1);
            break;
        }
        case 's': {
            const char *s = va_arg(args, const char *);
            if (!s)
                s = "(null)";
            int length = 0;
            while (s[length] && (c.precision < 0 || length < c.precision))
                length++;
            c.flags &= ~FLAG_ZERO;
            emit_padded(o, c, 0, 0, 0, s, length);
            break;
        }
        case '%':
            put(o, '%');
            break;
        default:
            // Not a conversion: shown as written.
            for (const char *q = start; q < p; q++)
                put(o, *q);
            if (!*p)
                continue;
            put(o, *p);
            break;
        }
        p++;
    }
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
