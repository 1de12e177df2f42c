// SPDX-License-Identifier: MIT
// The C library's two formatters under their standard names, written by
// the runtime's small formatter (rtlib.cpp: the program's few conversions,
// as c_library_subset.txt lists them).  The MS-DOS program and the page's
// module both take them from here.
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

#include "platform/dos/rtlib.h"

extern "C" {

int vsnprintf(char *out, size_t size, const char *format, va_list args)
{
    return rt_vsnprintf(out, size, format, args);
}

int snprintf(char *out, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = rt_vsnprintf(out, size, format, args);
    va_end(args);
    return n;
}
}
