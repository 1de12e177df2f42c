// SPDX-License-Identifier: MIT
// korven's own command-line options and the directory it runs in.
#ifndef PLATFORM_POSIX_OPTIONS_H
#define PLATFORM_POSIX_OPTIONS_H

// The exit status of a bad option or a diskette directory that cannot be
// entered.
const int OPTIONS_BAD_USE = 2;

// Reads the options that come before the program's own argument (--diskette
// DIR, --help, --version) and changes into the directory the program runs
// in: DIR; else the current directory when it holds one of the program's
// files; else the diskette installed beside the executable; else the current
// directory.  Removes the options from argv and returns the new argument
// count.  --help and --version print on standard output and end the process
// with status 0; a bad option or directory is told in one line on standard
// error and ends it with OPTIONS_BAD_USE.  Nothing here touches the terminal.
int take_options(int argc, char **argv);

#endif
