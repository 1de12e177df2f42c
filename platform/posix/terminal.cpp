// korven: the program in a real terminal.  The terminal is attached to the
// emulated PC: the video memory is drawn on the terminal whenever the program
// waits for input, and the terminal's keys and mouse reports become the BIOS
// keyboard and the INT 33h driver.  While the program waits, the process
// sleeps in poll() on the terminal and a signal pipe, with no timer, except
// for the short wait that tells a lone Esc from the start of a sequence.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/pc/cp437.h"
#include "platform/pc/disk.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "platform/posix/options.h"
#include "platform/posix/terminal_input.h"
#include "platform/posix/terminal_output.h"
#include "platform/posix/terminfo.h"

extern char **environ;

namespace {

const int tty_in = STDIN_FILENO;
const int tty_out = STDOUT_FILENO;

// The terminal modes found at start (or at the last resume), and ours.
struct termios found_modes;
struct termios raw_modes;
volatile sig_atomic_t set_up = 0;

int signal_pipe[2] = {-1, -1};

TerminalView view;
char frame[VIEW_FRAME_MAX + 512];
long bells_sent = 0;
int columns = VIDEO_COLUMNS, rows = VIDEO_ROWS;
int erase_first = 1;       // the next frame starts by erasing the terminal
int notice_shown = 0;      // the terminal is too small and says so

InputDecoder decoder;
struct timespec last_byte_time;
enum { QUEUE_SIZE = 1024, READ_SIZE = 128 };
InputEvent queue[QUEUE_SIZE];
int queue_head = 0, queue_count = 0;
// The program has read the buttons since they last changed.
int buttons_seen = 1;

const char enter_sequence[] = "\033[?1049h\033[?1003h\033[?1006h";
// CAN first: it ends any sequence a write cut off.
const char leave_modes_sequence[] =
    "\030\033[0m\033[?1006l\033[?1003l\033[?1002l\033[?1000l\033[?25h";
const char leave_screen_sequence[] = "\033[?1049l";

void write_all(const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(tty_out, data, size);
        if (n > 0) {
            data += n;
            size -= (size_t)n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            struct pollfd out = {tty_out, POLLOUT, 0};
            poll(&out, 1, -1);
        } else {
            return;   // the terminal is gone; the hang-up ends the program
        }
    }
}

double seconds_since(const struct timespec &then)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - then.tv_sec) + (double)(now.tv_nsec - then.tv_nsec) / 1e9;
}

void read_size(void)
{
    struct winsize size;
    if (ioctl(tty_out, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns = size.ws_col;
        rows = size.ws_row;
    }
}

int terminal_small(void)
{
    return columns < VIDEO_COLUMNS || rows < VIDEO_ROWS;
}

// Everything the terminal shows must be drawn again.
void redraw_all(void)
{
    view_start(&view, view.monochrome, columns, view.repeat);
    erase_first = 1;
    notice_shown = 0;
}

void enter_terminal(void)
{
    if (set_up)
        return;
    if (tcgetattr(tty_in, &found_modes) != 0)
        return;
    raw_modes = found_modes;
    // Bytes as typed: no line editing, no echo, Enter as 13 and Ctrl+J as
    // 10, no flow control.  Ctrl+C, Ctrl+\ and Ctrl+Z still raise their
    // signals, and a break still interrupts.
    raw_modes.c_iflag &= (tcflag_t)~(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | INPCK | PARMRK);
    raw_modes.c_oflag &= (tcflag_t)~OPOST;
    raw_modes.c_lflag &= (tcflag_t)~(ICANON | ECHO | ECHONL | IEXTEN);
    raw_modes.c_lflag |= ISIG;
    raw_modes.c_cflag |= CS8;
    raw_modes.c_cc[VMIN] = 1;
    raw_modes.c_cc[VTIME] = 0;
    set_up = 1;
    tcsetattr(tty_in, TCSADRAIN, &raw_modes);
    write_all(enter_sequence, sizeof enter_sequence - 1);
    redraw_all();
}

// Puts back what was found: attributes, mouse reporting, the cursor, the
// main screen (unless keep_screen) and the terminal modes.  Safe in a
// signal handler (write, poll and tcsetattr only).  The terminal counts as
// set up until all of it is done: a signal that ends the program while a
// restore waits for a slow terminal does the whole restore itself.
void leave_terminal(int keep_screen)
{
    if (!set_up)
        return;
    int saved_errno = errno;
    write_all(leave_modes_sequence, sizeof leave_modes_sequence - 1);
    if (!keep_screen)
        write_all(leave_screen_sequence, sizeof leave_screen_sequence - 1);
    tcsetattr(tty_in, TCSADRAIN, &found_modes);
    set_up = 0;
    errno = saved_errno;
}

// Sends what changed since the last frame, as one write.
void flush_frame(void)
{
    if (!set_up)
        return;
    char *p = frame;
    if (terminal_small()) {
        if (!notice_shown) {
            char notice[160];
            int n = snprintf(notice, sizeof notice,
                             "This screen needs %d x %d; the terminal is %d x %d.",
                             VIDEO_COLUMNS, VIDEO_ROWS, columns, rows);
            if (n > columns)
                n = columns;
            p += snprintf(p, 32, "\033[0m\033[2J\033[H");
            memcpy(p, notice, (size_t)n);
            p += n;
            notice_shown = 1;
            view_start(&view, view.monochrome, VIDEO_COLUMNS, view.repeat);
            erase_first = 1;
        }
    } else {
        if (erase_first) {
            p += view_erase(&view, p);
            erase_first = 0;
        }
        uint16_t cells[VIDEO_CELLS];
        for (int i = 0; i < VIDEO_CELLS; i++)
            cells[i] = pc_visible_cell(i);
        int cursor_on = pc.cursor_start <= pc.cursor_end && !(pc.cursor_start & 0x20);
        p += view_render(&view, cells, cursor_on, pc.cursor_row, pc.cursor_column, p);
    }
    for (int i = 0; pc.bells != bells_sent && i < 8; i++) {
        *p++ = '\a';
        bells_sent++;
    }
    bells_sent = pc.bells;
    if (p != frame)
        write_all(frame, (size_t)(p - frame));
}

void on_fatal_signal(int number)
{
    leave_terminal(0);
    signal(number, SIG_DFL);
    raise(number);
}

void on_deferred_signal(int number)
{
    int saved_errno = errno;
    unsigned char byte = (unsigned char)number;
    (void)!write(signal_pipe[1], &byte, 1);
    errno = saved_errno;
}

void install_signals(void)
{
    // Every signal whose default action ends the process puts the terminal
    // back first.  One that the parent left ignored stays ignored, as a
    // background job expects.
    static const int ending[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGSEGV, SIGBUS,
                                 SIGFPE,  SIGILL,  SIGABRT,   SIGPIPE, SIGUSR1, SIGUSR2,
                                 SIGALRM, SIGXCPU, SIGXFSZ,   SIGSYS,  SIGTRAP, SIGPROF,
                                 SIGVTALRM, SIGPWR};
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
    action.sa_flags = SA_NODEFER | SA_RESETHAND | SA_ONSTACK;
    for (int number : ending) {
        struct sigaction before;
        if (sigaction(number, 0, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(number, &action, 0);
    }
    action.sa_handler = on_deferred_signal;
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, 0);
    sigaction(SIGCONT, &action, 0);
    sigaction(SIGWINCH, &action, 0);
}

void suspend(void)
{
    leave_terminal(0);
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    // Here again after SIGCONT.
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
                if (set_up) {
                    tcsetattr(tty_in, TCSADRAIN, &raw_modes);
                    write_all(enter_sequence, sizeof enter_sequence - 1);
                }
                read_size();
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
    signal(SIGHUP, SIG_DFL);
    raise(SIGHUP);
    _exit(129);
}

void enqueue(const InputEvent *events, int n)
{
    for (int i = 0; i < n && queue_count < QUEUE_SIZE; i++) {
        queue[(queue_head + queue_count) % QUEUE_SIZE] = events[i];
        queue_count++;
    }
}

int clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// Hands the queued input to the emulated PC, one step at a time: keys and
// motion as they come, and a change of the buttons only as the first thing
// of a step, and then alone, so that the program sees every press and every
// release.  Returns 0 when nothing was handed over, 2 for a change of the
// buttons, else 1.
int apply_events(void)
{
    int applied = 0;
    while (queue_count > 0) {
        const InputEvent &e = queue[queue_head];
        if (e.kind == INPUT_KEY) {
            if (!pc_push_key(e.key))
                break;
        } else {
            int x = clamp(e.column - 1, 0, VIDEO_COLUMNS - 1) * 8;
            int y = clamp(e.row - 1, 0, VIDEO_ROWS - 1) * 8;
            if (e.buttons != pc.mouse.buttons) {
                if (applied)
                    break;
                pc_mouse_move(x, y);
                pc_mouse_set_buttons(e.buttons);
                queue_head = (queue_head + 1) % QUEUE_SIZE;
                queue_count--;
                return 2;
            }
            pc_mouse_move(x, y);
        }
        queue_head = (queue_head + 1) % QUEUE_SIZE;
        queue_count--;
        applied = 1;
    }
    return applied;
}

// Draws the screen and sleeps until the user does something; returns what
// apply_events returned.
int wait_until_input(void)
{
    for (;;) {
        int applied = apply_events();
        if (applied)
            return applied;
        flush_frame();
        struct pollfd fds[2] = {{tty_in, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
        int timeout = -1;
        if (decoder_waiting(&decoder)) {
            double left = DECODER_ESC_TIMEOUT_MS / 1000.0 - seconds_since(last_byte_time);
            timeout = left > 0 ? (int)(left * 1000.0) + 1 : 0;
        }
        int ready = poll(fds, queue_count < QUEUE_SIZE - READ_SIZE * DECODER_MAX_EVENTS ? 2 : 1,
                         timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            hang_up();
        InputEvent events[DECODER_MAX_EVENTS];
        if (ready == 0) {
            enqueue(events, decoder_timeout(&decoder, events));
            continue;
        }
        if (fds[1].revents & POLLIN)
            handle_signals();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            unsigned char bytes[READ_SIZE];
            ssize_t n = read(tty_in, bytes, sizeof bytes);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                hang_up();
            for (ssize_t i = 0; i < n; i++)
                enqueue(events, decoder_byte(&decoder, bytes[i], events));
            clock_gettime(CLOCK_MONOTONIC, &last_byte_time);
        }
    }
}

// The program waits for input from the keyboard.
void on_wait_for_input(void)
{
    if (wait_until_input() == 2)
        buttons_seen = 0;
}

// The driver is asked for the buttons.  A change the program has not read
// yet is left to this read; after it, queued input goes on.  While the
// program only waits for a button's release, sleep until the user does
// something.
void on_mouse_polled(int function)
{
    if (function != 3)
        return;
    if (!buttons_seen) {
        buttons_seen = 1;
        return;
    }
    if (queue_count > 0) {
        apply_events();
        return;
    }
    if (pc_program_awaits_release())
        wait_until_input();
}

// Video mode 2, the monochrome colours, when NO_COLOR asks for it or the
// terminal cannot show eight colours.
int choose_video_mode(void)
{
    const char *no_color = getenv("NO_COLOR");
    if (no_color && *no_color)
        return 2;
    return terminal_colours(getenv("TERM")) < 8 ? 2 : 3;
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
    exit(status);
}

int replace_process(const char *path, const char *const *argv)
{
    char resolved[4096];
    if (!resolve_dos_name(path, resolved, sizeof resolved))
        return ENOENT;
    if (access(resolved, X_OK) != 0)
        return errno;
    flush_frame();
    // The next program gets the terminal as it was found, on its main
    // screen, with the last screen copied there, so that it stays in view.
    leave_terminal(0);
    char *p = frame;
    p += view_print(pc.video, view.monochrome, p);
    write_all(frame, (size_t)(p - frame));
    execve(resolved, (char *const *)argv, environ);
    int error = errno;
    enter_terminal();
    return error;
}

int main(int argc, char **argv)
{
    // The options and the diskette's directory come first: --help,
    // --version and a bad option never touch the terminal.
    argc = take_options(argc, argv);

    if (!isatty(tty_in) || !isatty(tty_out)) {
        fputs("korven: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    int mode = choose_video_mode();
    pc_power_on(mode, 1);
    pc.wait_for_input = on_wait_for_input;
    pc.mouse_polled = on_mouse_polled;
    decoder_start(&decoder);
    if (pipe(signal_pipe) != 0) {
        perror("korven");
        return 1;
    }
    for (int fd : signal_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    install_signals();
    read_size();
    view_start(&view, mode == 2, columns, terminal_repeats(getenv("TERM")));
    enter_terminal();
    if (!set_up) {
        fputs("korven: the terminal's modes cannot be read\n", stderr);
        return 1;
    }
    korven_main(argc, argv);
}
