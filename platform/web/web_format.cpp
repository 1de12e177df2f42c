// SPDX-License-Identifier: MIT
// The formatters of the page's module: the MS-DOS runtime's small one,
// which writes the program's few conversions (%s, %c, %d with a width and
// a precision), in place of the C library's, whose floating point and wide
// characters the program never formats.
#include <stdarg.h>
#include <stddef.h>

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

}  // extern "C"
