// SPDX-License-Identifier: MIT
/* The part of <stdio.h> that the program uses on MS-DOS: formatting into a
   buffer. */
#ifndef KORVEN_DOS_STDIO_H
#define KORVEN_DOS_STDIO_H

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

int snprintf(char *out, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
int vsnprintf(char *out, size_t size, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));

#ifdef __cplusplus
}
#endif

#endif
