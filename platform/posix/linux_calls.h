// SPDX-License-Identifier: MIT
// Every call korven and korven-sim make that only Linux has, each behind an
// operation of its own with a POSIX.1-2008 fallback.  The fallbacks are
// built on any other system, and on Linux too with -DKORVEN_POSIX_2008=ON
// (the preset portable), so that they are tested here.
#ifndef PLATFORM_POSIX_LINUX_CALLS_H
#define PLATFORM_POSIX_LINUX_CALLS_H

#include <stddef.h>

// Opens a pipe whose two ends are closed on exec (Linux: pipe2, one call;
// else pipe, then each end marked).  0 when done, else -1 with errno set.
int open_pipe_closed_on_exec(int ends[2]);

// Nonzero where a child can have itself stopped at the start of a program it
// runs with execve, before any of it runs (Linux: ptrace), so that whether
// execve takes a file can be tried without running it.
int exec_can_be_tried(void);

// In such a child, before its execve: ends the child should its parent end
// first (Linux: prctl PR_SET_PDEATHSIG), and asks to be stopped once the
// exec has taken the file (Linux: PTRACE_TRACEME).  0 when asked; -1 when
// the system does not allow it here (a child already traced, a sandbox) or
// has no such call.
int stop_child_at_exec(void);

// The signals beyond POSIX.1-2008 whose default action ends the process
// (Linux: SIGPWR), at most `room` of them written into out; returns how
// many.
int more_ending_signals(int *out, int room);

// The running program's file as an absolute path without symbolic links,
// written into out (size bytes with its NUL): from the system where it
// tells (Linux: /proc/self/exe), else from argv0 as program_file_from finds
// it with the PATH of the environment.  0 when it cannot be told or does not
// fit.
int program_file(const char *argv0, char *out, size_t size);

// The program's file as POSIX.1-2008 lets a program find it: argv0 with a
// slash is a path (relative to the current directory, which must still be
// the one the program started in); without one it is the first executable
// regular file of that name in the directories of `path` (colon-separated,
// an empty entry the current directory), as a shell looks it up.  The
// result is made absolute without symbolic links (realpath).  0 when it
// cannot be found or does not fit.
int program_file_from(const char *argv0, const char *path, char *out, size_t size);

// The bytes written to the terminal on fd and not yet taken by it (Linux
// and the BSDs: TIOCOUTQ) into *bytes; returns 0 where the system cannot
// tell.
int terminal_output_pending(int fd, int *bytes);

#endif
