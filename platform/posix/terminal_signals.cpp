// SPDX-License-Identifier: MIT
// korven in a terminal: the signals (each that ends the process puts the
// terminal back first; a stop, a resume and a resize come through a pipe
// to the main loop) and the two ways the process ends.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/coverage.h"
#include "platform/posix/linux_calls.h"
#include "platform/posix/terminal.h"

namespace terminal_host {

int signal_pipe[2] = {-1, -1};
// Set while the program stops itself for Ctrl+Z: the SIGCONT that resumes
// it is then its own, and the resume sets the terminal up once.
volatile sig_atomic_t suspending = 0;

void on_fatal_signal(int number)
{
    leave_terminal(0);
    end_by_signal(number);
}

void on_deferred_signal(int number)
{
    if (number == SIGCONT && suspending)
        return;
    int saved_errno = errno;
    unsigned char byte = (unsigned char)number;
    (void)!write(signal_pipe[1], &byte, 1);
    errno = saved_errno;
}

// The signal gets the action, unless the parent left it ignored: then it
// stays ignored, as a background job expects.
void take_unless_ignored(int number, const struct sigaction *action)
{
    struct sigaction before;
    if (sigaction(number, 0, &before) == 0 && before.sa_handler == SIG_IGN)
        return;
    sigaction(number, action, 0);
}

void install_signals(void)
{
    // Every signal whose default action ends the process puts the terminal
    // back first.
    static const int ending[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,  SIGBUS,  SIGFPE,
                                 SIGILL,  SIGABRT, SIGPIPE, SIGUSR1, SIGUSR2,  SIGALRM, SIGXCPU,
                                 SIGXFSZ, SIGSYS,  SIGTRAP, SIGPROF, SIGVTALRM};
    int more[4];
    int more_count = more_ending_signals(more, (int)(sizeof more / sizeof more[0]));
    // A stack of its own for the handler, so that running out of stack
    // still puts the terminal back.
    static char handler_stack[64 * 1024];
    stack_t alternate;
    memset(&alternate, 0, sizeof alternate);
    alternate.ss_sp = handler_stack;
    alternate.ss_size = sizeof handler_stack;
    sigaltstack(&alternate, 0);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_fatal_signal;
    action.sa_flags = (int)(SA_NODEFER | SA_RESETHAND | SA_ONSTACK);
    for (int number : ending)
        take_unless_ignored(number, &action);
    for (int i = 0; i < more_count; i++)
        take_unless_ignored(more[i], &action);
    action.sa_handler = on_deferred_signal;
    action.sa_flags = SA_RESTART;
    take_unless_ignored(SIGTSTP, &action);
    sigaction(SIGCONT, &action, 0);
    sigaction(SIGWINCH, &action, 0);
}

void suspend(void)
{
    leave_terminal(0);
    signal(SIGTSTP, SIG_DFL);
    suspending = 1;
    raise(SIGTSTP);
    // Here again after SIGCONT, whose handler has run.
    suspending = 0;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = on_deferred_signal;
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, 0);
    read_size();
    enter_terminal();
}

void handle_signals(void)
{
    unsigned char numbers[16];
    ssize_t n;
    while ((n = read(signal_pipe[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < n; i++) {
            if (numbers[i] == SIGTSTP) {
                suspend();
            } else if (numbers[i] == SIGCONT) {
                // Stopped by other means and resumed: the terminal may have
                // been used meanwhile.
                read_size();
                assert_again();
                redraw_all();
            } else if (numbers[i] == SIGWINCH) {
                int old_columns = columns, old_rows = rows;
                read_size();
                if (columns != old_columns || rows != old_rows)
                    redraw_all();
            }
        }
    }
}

void hang_up(void)
{
    leave_terminal(0);
    end_by_signal(SIGHUP);
}

void end_process(int status)
{
    fflush(0);
    coverage_flush();
    _exit(status);
}

void end_by_signal(int number)
{
    // As the signal itself would have ended it, with its default action;
    // should that not end it, the status a shell gives for the signal.
    signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    sigprocmask(SIG_UNBLOCK, &only, 0);
    coverage_flush();
    raise(number);
    _exit(128 + number);
}

}  // namespace terminal_host
