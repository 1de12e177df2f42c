// SPDX-License-Identifier: MIT
// korven's own command-line options, read before anything touches the
// terminal, and the choice of the directory the program runs in.  The
// program's own argument (the adapter letter) comes after the options and is
// handed on as it is.
#include "platform/posix/options.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/posix/diskette.h"

#ifndef KORVEN_VERSION
#define KORVEN_VERSION "unknown"
#endif

namespace {

const char USAGE[] =
    "Usage: korven [--diskette DIR] [ADAPTER]\n"
    "       korven --help | --version\n"
    "\n"
    "The front program of the KORVEN III demonstration diskette, in a terminal\n"
    "of at least 80 x 24: read the documents, browse the sample post-processor\n"
    "outputs, pick a graphics adapter and a speed, and start the demonstration.\n"
    "\n"
    "  ADAPTER           the graphics adapter as its letter (A to Z, [ \\ ] ^, as\n"
    "                    in the adapter list): skips the intro and the adapter\n"
    "                    list and opens the main menu at once\n"
    "  --diskette DIR    run in DIR: the documents, KORVEN.MGR and the\n"
    "                    demonstration programs are taken from there\n"
    "  -h, --help        show this help and exit\n"
    "  -V, --version     show the version and exit\n"
    "\n"
    "Without --diskette, korven runs in the current directory when it holds\n"
    "KORVEN.MGR or one of the documents, else in the diskette installed with\n"
    "the program (../share/korven/diskette from the program's directory).\n"
    "\n"
    "Environment: VELDRIX (directory of KORVEN.MGR when the diskette has none),\n"
    "NO_COLOR (monochrome when set), TERM.  Keys and mouse: see korven(1).\n"
    "\n"
    "On the installed diskette, the colours come from the first of\n"
    "$XDG_CONFIG_HOME/korven/KORVEN.MGR (default "
    "~/.config/korven/KORVEN.MGR),\n" KORVEN_SYSTEM_COLOURS
    " and the installed diskette's own KORVEN.MGR.\n";

const char VERSION[] = "korven " KORVEN_VERSION "\n"
                       "Copyright (C) 2026 The KORVEN III Demo developers\n"
                       "License MIT: <https://opensource.org/licenses/MIT>.\n"
                       "This is free software: you are free to change and redistribute it.\n"
                       "There is NO WARRANTY, to the extent permitted by law.\n";

const char HINT[] = "Try 'korven --help' for more information.\n";

// Ends the process after a bad option: the reason in one line, the hint.
void bad_option(const char *format, const char *option)
{
    fputs("korven: ", stderr);
    fprintf(stderr, format, option);
    fputs("\n", stderr);
    fputs(HINT, stderr);
    exit(OPTIONS_BAD_USE);
}

// Ends the process: the diskette directory named cannot be entered.
void bad_directory(const char *directory, int error)
{
    fprintf(stderr, "korven: cannot use the diskette directory '%s': %s\n", directory,
            strerror(error));
    exit(OPTIONS_BAD_USE);
}

// Prints a text on standard output and ends the process with status 0, or 1
// when the text could not be written (a closed or full output).
void print_and_exit(const char *text)
{
    int failed = fputs(text, stdout) == EOF;
    failed |= fflush(stdout) != 0;
    exit(failed ? 1 : 0);
}

// The value of an option that takes one: after '=' in the same argument, or
// the next argument.  Advances *index past what it takes.
const char *option_value(int argc, char **argv, int *index, const char *name)
{
    const char *argument = argv[*index];
    const char *equals = strchr(argument, '=');
    if (equals)
        return equals + 1;
    if (*index + 1 >= argc)
        bad_option("option '%s' needs a directory", name);
    *index += 1;
    return argv[*index];
}

}  // namespace

int take_options(int argc, char **argv)
{
    const char *diskette = 0;
    char installed[4096];
    int index = 1;
    while (index < argc) {
        const char *argument = argv[index];
        if (strcmp(argument, "--") == 0) {
            index++;
            break;
        }
        if (strcmp(argument, "-h") == 0 || strcmp(argument, "--help") == 0)
            print_and_exit(USAGE);
        if (strcmp(argument, "-V") == 0 || strcmp(argument, "--version") == 0)
            print_and_exit(VERSION);
        if (strcmp(argument, "--diskette") == 0 || strncmp(argument, "--diskette=", 11) == 0) {
            diskette = option_value(argc, argv, &index, "--diskette");
            index++;
            continue;
        }
        if (strncmp(argument, "--", 2) == 0)
            bad_option("unknown option '%s'", argument);
        // Anything else is the program's own argument: the options end here.
        break;
    }

    if (diskette) {
        if (!*diskette)
            bad_directory(diskette, ENOENT);
        if (chdir(diskette) != 0)
            bad_directory(diskette, errno);
    } else if (default_diskette(argv[0], installed, sizeof installed) && chdir(installed) == 0) {
        // The installed diskette is the same for every user: each may put
        // colours of their own in its place, as may the system.
        use_user_colours();
    }

    // The program's arguments follow its name, as if no option had been given.
    int count = 1;
    for (; index < argc; index++)
        argv[count++] = argv[index];
    argv[count] = 0;
    return count;
}
