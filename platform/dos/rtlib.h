// SPDX-License-Identifier: MIT
// The small C library of the MS-DOS build: formatting, strings, the
// environment block and the command tail.  These routines use nothing of a
// host library, so the same source is built for DOS and, for its unit tests,
// for the host; the standard names (snprintf, strlen, ...) are thin wrappers
// defined in libc.cpp for the DOS build only.
#ifndef PLATFORM_DOS_RTLIB_H
#define PLATFORM_DOS_RTLIB_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

// vsnprintf: the conversions the program and its tools use: s with the flag
// -, a width and a precision; d and u (with the length l for long) and c
// with the flag - and a width; %.  A width or precision is digits or *.  Any
// other conversion, a number or character with a precision too, is shown as
// written.
// Writes at most size - 1 characters and a NUL (nothing when size is 0);
// returns the length the whole text would have.
int rt_vsnprintf(char *out, size_t size, const char *format, va_list args);
int rt_snprintf(char *out, size_t size, const char *format, ...);

size_t rt_strlen(const char *s);
char *rt_strcpy(char *to, const char *from);
char *rt_strncpy(char *to, const char *from, size_t n);
char *rt_strcat(char *to, const char *from);
int rt_strcmp(const char *a, const char *b);
int rt_strncmp(const char *a, const char *b, size_t n);
char *rt_strchr(const char *s, int c);
void *rt_memcpy(void *to, const void *from, size_t n);
void *rt_memmove(void *to, const void *from, size_t n);
void *rt_memset(void *to, int c, size_t n);
int rt_memcmp(const void *a, const void *b, size_t n);

// An MS-DOS environment block: strings "NAME=VALUE", each ended by a NUL,
// the last followed by an empty string.  `size` bounds the block; a string
// cut by the bound is not taken.
// The value of `name` (matched exactly, case included), or null.
const char *rt_env_lookup(const char *block, size_t size, const char *name);
// The bytes of the strings and of the empty string that ends them.
size_t rt_env_length(const char *block, size_t size);

// The command tail of a program started with `argv` (argv[0] is its name
// and not part of the tail): tail[0] the length, then each argument after
// one blank, then a carriage return.  The tail ends at a null or empty
// argument.  Returns the length, or -1 when the text would not fit in the
// 126 characters a tail holds.
enum { RT_TAIL_SIZE = 128, RT_TAIL_TEXT = 126 };
int rt_build_tail(const char *const *argv, char *tail);

// Splits text at blanks and tabs, in place, into at most `max` words stored
// from words[0]; returns how many.
int rt_split_words(char *text, char **words, int max);

// The error numbers the launcher shows for DOS errors: when the program
// file cannot be opened or its header read, and when the load fails.
int rt_open_error(int dos_error);
int rt_exec_error(int dos_error);

#endif
