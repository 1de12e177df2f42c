// SPDX-License-Identifier: MIT
// The standard names of the C library subset's string and memory
// functions, for the MS-DOS build (its formatters: format.cpp).
#include <stdio.h>
#include <string.h>

#include "platform/dos/rtlib.h"

extern "C" {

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
