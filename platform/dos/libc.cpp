// SPDX-License-Identifier: MIT
// The standard names of the C library subset, for the MS-DOS build.
#include <stdio.h>
#include <string.h>

#include "platform/dos/rtlib.h"

extern "C" {

// Forwards each standard call to its rt_ counterpart, where the limits and edge cases are decided;
// C linkage keeps the names unmangled for the linker.
int vsnprintf(char *out, size_t size, const char *format, va_list args)
{
    return rt_vsnprintf(out, size, format, args);
}

int snprintf(char *out, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // The result counts the whole text, not what was stored: "abcdef" with size 4 stores "abc" and
    // a NUL, and gives 6.
    int n = rt_vsnprintf(out, size, format, args);
    va_end(args);
    return n;
}

size_t strlen(const char *s)
{
    return rt_strlen(s);
}
char *strcpy(char *to, const char *from)
{
    return rt_strcpy(to, from);
}
// Adds no NUL when from has n or more characters; a shorter one is filled with NULs up to n.
char *strncpy(char *to, const char *from, size_t n)
{
    return rt_strncpy(to, from, n);
}
char *strcat(char *to, const char *from)
{
    return rt_strcat(to, from);
}
int strcmp(const char *a, const char *b)
{
    return rt_strcmp(a, b);
}
int strncmp(const char *a, const char *b, size_t n)
{
    return rt_strncmp(a, b, n);
}
char *strchr(const char *s, int c)
{
    return rt_strchr(s, c);
}
void *memcpy(void *to, const void *from, size_t n)
{
    return rt_memcpy(to, from, n);
}
// Overlapping ranges are allowed: the copy runs backwards when to lies above from, while memcpy
// always runs forwards.
void *memmove(void *to, const void *from, size_t n)
{
    return rt_memmove(to, from, n);
}
void *memset(void *to, int c, size_t n)
{
    return rt_memset(to, c, n);
}
int memcmp(const void *a, const void *b, size_t n)
{
    return rt_memcmp(a, b, n);
}
}
