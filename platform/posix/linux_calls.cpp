// SPDX-License-Identifier: MIT
// The calls only Linux has (pipe2, prctl, ptrace's PTRACE_TRACEME, SIGPWR,
// /proc/self/exe) and TIOCOUTQ, each with its POSIX.1-2008 fallback.  The
// fallbacks are compiled where the system lacks the call, and everywhere
// with KORVEN_POSIX_2008 set (the CMake option of that name).
#include "platform/posix/linux_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KORVEN_POSIX_2008
#define KORVEN_POSIX_2008 0
#endif

#if defined(__linux__) && !KORVEN_POSIX_2008
#define LINUX_CALLS 1
#include <sys/prctl.h>
#include <sys/ptrace.h>
#else
#define LINUX_CALLS 0
#endif

namespace {

// Copies text into out when it fits with its NUL; 0 when it does not.
int copy_fitting(const char *text, char *out, size_t size)
{
    size_t length = strlen(text);
    if (length >= size)
        return 0;
    memcpy(out, text, length + 1);
    return 1;
}

// The path made absolute without symbolic links, into out.
int resolved_into(const char *path, char *out, size_t size)
{
    char *resolved = realpath(path, 0);
    if (!resolved)
        return 0;
    int fits = copy_fitting(resolved, out, size);
    free(resolved);
    return fits;
}

// A regular file that may be executed.
int executable_file(const char *path)
{
    struct stat file;
    return stat(path, &file) == 0 && S_ISREG(file.st_mode) && access(path, X_OK) == 0;
}

}  // namespace

int open_pipe_closed_on_exec(int ends[2])
{
#if LINUX_CALLS
    return pipe2(ends, O_CLOEXEC);
#else
    if (pipe(ends) != 0)
        return -1;
    for (int i = 0; i < 2; i++) {
        int flags = fcntl(ends[i], F_GETFD);
        if (flags < 0 || fcntl(ends[i], F_SETFD, flags | FD_CLOEXEC) != 0) {
            int error = errno;
            close(ends[0]);
            close(ends[1]);
            errno = error;
            return -1;
        }
    }
    return 0;
#endif
}

int exec_can_be_tried(void)
{
    return LINUX_CALLS;
}

int stop_child_at_exec(void)
{
#if LINUX_CALLS
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    return ptrace(PTRACE_TRACEME, 0, 0, 0) == 0 ? 0 : -1;
#else
    errno = ENOSYS;
    return -1;
#endif
}

int more_ending_signals(int *out, int room)
{
    int count = 0;
#if defined(SIGPWR) && !KORVEN_POSIX_2008
    if (count < room)
        out[count++] = SIGPWR;
#else
    (void)out;
    (void)room;
#endif
    return count;
}

int program_file(const char *argv0, char *out, size_t size)
{
#if LINUX_CALLS
    (void)argv0;
    char link[4096];
    ssize_t length = readlink("/proc/self/exe", link, sizeof link - 1);
    if (length <= 0)
        return 0;
    link[length] = 0;
    return copy_fitting(link, out, size);
#else
    return program_file_from(argv0, getenv("PATH"), out, size);
#endif
}

int program_file_from(const char *argv0, const char *path, char *out, size_t size)
{
    if (!argv0 || !*argv0)
        return 0;
    if (strchr(argv0, '/'))
        return resolved_into(argv0, out, size);
    // As a shell looks the name up: each directory of PATH in turn (when
    // PATH is unset, none: the name was not found through it).
    const char *entry = path ? path : "";
    while (path) {
        const char *end = strchr(entry, ':');
        size_t length = end ? (size_t)(end - entry) : strlen(entry);
        // An empty entry is the current directory.
        const char *directory = length > 0 ? entry : ".";
        int directory_length = length > 0 ? (int)length : 1;
        char candidate[4096];
        int written =
            snprintf(candidate, sizeof candidate, "%.*s/%s", directory_length, directory, argv0);
        if (written > 0 && (size_t)written < sizeof candidate && executable_file(candidate))
            return resolved_into(candidate, out, size);
        if (!end)
            break;
        entry = end + 1;
    }
    return 0;
}

int terminal_output_pending(int fd, int *bytes)
{
#if defined(TIOCOUTQ) && !KORVEN_POSIX_2008
    return ioctl(fd, TIOCOUTQ, bytes) == 0;
#else
    (void)fd;
    (void)bytes;
    return 0;
#endif
}
