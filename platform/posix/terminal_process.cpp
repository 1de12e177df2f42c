// SPDX-License-Identifier: MIT
// korven in a terminal: its process's services to the program: the
// environment, the end, and the hand-over of the process to a
// demonstration program (execve), checked before the terminal is touched.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/pc/disk.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "platform/posix/linux_calls.h"
#include "platform/posix/terminal.h"

using namespace terminal_host;

namespace {

// Whether execve would take the file, tried in a child stopped at its
// exec: 0 when it would, the error number when it would not, -1 when this
// cannot be told (tracing not allowed here, no process or descriptor to
// spare).
int traced_exec(const char *path, const char *const *argv)
{
    int report[2];
    if (open_pipe_closed_on_exec(report) != 0)
        return -1;
    pid_t parent = getpid();
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (child == 0) {
        set_up = 0;  // the terminal is not the child's to put back
        // Should korven end meanwhile, the child ends too, never running on.
        int error = -1;
        if (stop_child_at_exec() == 0 && getppid() == parent) {
            execve(path, (char *const *)argv, environ);
            error = errno;
        }
        (void)!write(report[1], &error, sizeof error);
        end_process(127);
    }
    close(report[1]);
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (n == (ssize_t)sizeof error)
        return error;
    // The pipe closed with the exec: the child stopped in the new program.
    if (!WIFSTOPPED(status))
        return -1;  // ended some other way: already gone
    kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}

// Where the file is a script ("#!" and the interpreter's path on its first
// line), whether execve would find its interpreter: 0 when it would, or is
// no such script, the error number (ENOENT, EACCES) when it would not.
int interpreter_refusal(const char *path)
{
    int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return 0;  // execve says what it has to say
    char line[256];
    ssize_t n;
    while ((n = read(fd, line, sizeof line - 1)) < 0 && errno == EINTR) {
    }
    close(fd);
    if (n < 2 || line[0] != '#' || line[1] != '!')
        return 0;
    line[n] = 0;
    char *interpreter = line + 2;
    while (*interpreter == ' ' || *interpreter == '\t')
        interpreter++;
    char *end = interpreter;
    while (*end && *end != ' ' && *end != '\t' && *end != '\n')
        end++;
    if (end == interpreter || !*end)
        return 0;  // no path, or a line longer than read: left to execve
    *end = 0;
    struct stat file;
    if (stat(interpreter, &file) != 0)
        return errno;
    if (!S_ISREG(file.st_mode) || access(interpreter, X_OK) != 0)
        return EACCES;
    return 0;
}

// Whether execve would take the file: a child of ours runs it with itself
// stopped at the exec, before any of the new program runs, and is then
// killed.  Returns 0 when it would, the error number when it would not, -1
// when this cannot be told (no such stop on this system, or not allowed
// here, or no process or descriptor to spare); then at least a script's
// interpreter is looked for, as execve would.
int try_exec(const char *path, const char *const *argv)
{
    int tried = exec_can_be_tried() ? traced_exec(path, argv) : -1;
    if (tried >= 0)
        return tried;
    int refused = interpreter_refusal(path);
    return refused ? refused : -1;
}

}  // namespace

const char *environment_lookup(const char *name)
{
    return getenv(name);
}

void process_exit(int status)
{
    // The last screen is not sent: the terminal's main screen replaces it.
    leave_terminal(0);
    end_process(status);
}

int replace_process(const char *path, const char *const *argv)
{
    char resolved[4096];
    if (!resolve_dos_name(path, resolved, sizeof resolved))
        return ENOENT;
    // The terminal's main screen is touched only for a file that can be
    // run: a regular file with leave to execute it, that execve takes.  The
    // error numbers are those execve gives.
    struct stat file;
    if (stat(resolved, &file) != 0)
        return errno;
    if (!S_ISREG(file.st_mode))
        return EACCES;
    if (access(resolved, X_OK) != 0)
        return errno;
    int refused = try_exec(resolved, argv);
    if (refused > 0)
        return refused;
    flush_frame();
    // The next program gets the terminal as it was found, on its main
    // screen, with the last screen copied there, so that it stays in view.
    leave_terminal(0);
    char *p = frame;
    p += view_print(&view, pc.video, p);
    write_all(frame, (size_t)(p - frame));
    execve(resolved, (char *const *)argv, environ);
    int error = errno;
    // Refused after all (the file changed meanwhile, or tracing was not
    // allowed): take the copy off the main screen again, as far as it is
    // on it, and go back to the alternate screen.
    char take_back[VIEW_CAPABILITY_MAX * 3];
    size_t n =
        view_format(description.capability[CAP_CUU], VIDEO_ROWS, 0, take_back, VIEW_CAPABILITY_MAX);
    if (n > 0) {
        n += view_format(description.capability[CAP_CR], 0, 0, take_back + n, VIEW_CAPABILITY_MAX);
        n += view_format(description.capability[CAP_ED], 0, 0, take_back + n, VIEW_CAPABILITY_MAX);
        write_all(take_back, n);
    }
    enter_terminal();
    return error;
}
