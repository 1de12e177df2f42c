// korven: the program in a real terminal.  The terminal is attached to the
// emulated PC: the video memory is drawn on the terminal whenever the program
// waits for input, and the terminal's keys and mouse reports become the BIOS
// keyboard and the INT 33h driver.  While the program waits, the process
// sleeps in poll() on the terminal and a signal pipe, with no timer, except
// for the short wait that tells a lone Esc from the start of a sequence
// (ESCDELAY).
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/pc/cp437.h"
#include "platform/pc/disk.h"
#include "platform/pc/machine.h"
#include "platform/pc/pointer_reports.h"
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
// What has been done to the terminal, each bit set once its step is done,
// so that every way out undoes exactly that, in reverse order.
enum {
    SET_MODES = 1,  // the terminal modes (raw input)
    SET_SCREEN = 2,  // the alternate screen
    SET_MOUSE = 4,  // mouse reports
    SET_PASTE = 8,  // bracketed paste
    SET_DRAWN = 16  // a frame was sent: attributes, cursor, character set
};
volatile sig_atomic_t set_up = 0;
// A frame is being written: should the program end meanwhile, the
// sequence it cut off is ended first.
volatile sig_atomic_t writing_frame = 0;

int signal_pipe[2] = {-1, -1};

TerminalDescription description;
TerminalView view;
char frame[VIEW_FRAME_MAX + 512];
long bells_sent = 0;
int columns = VIDEO_COLUMNS, rows = VIDEO_ROWS;
int erase_first = 1;  // the next frame starts by erasing the terminal
int notice_shown = 0;  // the terminal is too small and says so

InputDecoder decoder;
struct timespec last_byte_time;
enum {
    QUEUE_SIZE = 1024,
    READ_SIZE = 128,
    // The wait for the rest of a key's sequence after an Esc when ESCDELAY
    // does not say, and the most it may say.
    ESCAPE_DELAY_MS = 100,
    ESCAPE_DELAY_MAX_MS = 10000,
    // A bracketed paste whose end mark does not come is over after this.
    PASTE_PAUSE_MS = 1000
};
int escape_delay_ms = ESCAPE_DELAY_MS;
InputEvent queue[QUEUE_SIZE];
int queue_head = 0, queue_count = 0;
// Bells of our own (one for each paste dropped), not yet sent.
int own_bells = 0;

// The private modes no description names, sent only to terminals known to
// speak them: any-motion mouse reports in SGR form, bracketed paste.
const char enter_mouse_sequence[] = "\033[?1003h\033[?1006h";
const char leave_mouse_sequence[] = "\033[?1006l\033[?1003l";
const char enter_paste_sequence[] = "\033[?2004h";
const char leave_paste_sequence[] = "\033[?2004l";

// How long the restore may wait for a terminal that reads nothing before
// what is left of it is dropped.
enum { RESTORE_DEADLINE_MS = 500 };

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
            return;  // the terminal is gone; the hang-up ends the program
        }
    }
}

long milliseconds_now(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Writes without blocking until the deadline (milliseconds_now's clock);
// what the terminal has not taken by then is dropped.  Safe in a signal
// handler.
void write_until(const char *data, size_t size, long deadline)
{
    while (size > 0) {
        ssize_t n = write(tty_out, data, size);
        if (n > 0) {
            data += n;
            size -= (size_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        long left = deadline - milliseconds_now();
        if (n < 0 && errno == EAGAIN && left > 0) {
            struct pollfd out = {tty_out, POLLOUT, 0};
            poll(&out, 1, (int)left);
            continue;
        }
        return;
    }
}

void write_capability(int capability, long a, long b, long deadline)
{
    char text[VIEW_CAPABILITY_MAX];
    size_t n = view_format(description.capability[capability], a, b, text, sizeof text);
    write_until(text, n, deadline);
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

// The terminal cannot show the screen: narrower than 80 columns or shorter
// than 24 rows (at 24 the screen's first row, a row of frame, is left out).
int terminal_small(void)
{
    return columns < VIDEO_COLUMNS || rows < VIDEO_ROWS - 1;
}

// Everything the terminal shows must be drawn again, for its present size.
void redraw_all(void)
{
    view_place(&view, columns, rows);
    erase_first = 1;
    notice_shown = 0;
}

// Sets up (or asserts again) what the program keeps on the terminal: its
// alternate screen where it has one, mouse reporting and bracketed paste
// where it speaks them, the line-drawing set made ready.  Each step counts
// as done once it is written.
void write_enter_sequences(void)
{
    if (description.alternate_screen) {
        char text[VIEW_CAPABILITY_MAX];
        size_t n = view_format(description.capability[CAP_SMCUP], 0, 0, text, sizeof text);
        write_all(text, n);
        set_up |= SET_SCREEN;
    }
    if (description.mouse) {
        write_all(enter_mouse_sequence, sizeof enter_mouse_sequence - 1);
        set_up |= SET_MOUSE;
    }
    if (description.paste) {
        write_all(enter_paste_sequence, sizeof enter_paste_sequence - 1);
        set_up |= SET_PASTE;
    }
    // The line-drawing set made ready, where it is used and needs it.
    if (view.style.glyphs == GLYPHS_7BIT && view.style.enter_alternate[0])
        write_all(description.enable_alternate, strlen(description.enable_alternate));
}

// The PC cell (from 0) under a terminal position (from 1, as mouse reports
// give it): the screen is centred in a larger terminal and loses its first
// row at 24 rows.  Returns 0 for a position outside the screen, and while
// the terminal is too small to show it.
int terminal_to_screen(int term_column, int term_row, int *pc_column, int *pc_row)
{
    if (terminal_small())
        return 0;
    return view_to_screen(&view, term_column, term_row, pc_column, pc_row);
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
    raw_modes.c_iflag &=
        (tcflag_t) ~(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | INPCK | PARMRK);
    raw_modes.c_oflag &= (tcflag_t)~OPOST;
    raw_modes.c_lflag &= (tcflag_t) ~(ICANON | ECHO | ECHONL | IEXTEN);
    raw_modes.c_lflag |= ISIG;
    raw_modes.c_cflag |= CS8;
    raw_modes.c_cc[VMIN] = 1;
    raw_modes.c_cc[VTIME] = 0;
    // Counts as set only once done: a process stopped here (a background
    // job) and ended meanwhile has nothing to put back.
    if (tcsetattr(tty_in, TCSADRAIN, &raw_modes) != 0)
        return;
    set_up = SET_MODES;
    write_enter_sequences();
    redraw_all();
}

// Puts back what was set up, and only that, in reverse order: the usual
// character set, attributes and the cursor where a frame was sent, paste
// and mouse reporting off, the main screen (or, without an alternate
// screen, a cleared one with the cursor at the bottom-left), then the
// terminal modes.  Nothing blocks: what the terminal has not taken within
// the deadline is dropped.  Safe in a signal handler (write, poll, fcntl,
// ioctl and tcsetattr only).  A signal that comes during a restore does the
// rest of it itself.
void leave_terminal(int keep_screen)
{
    if (!set_up)
        return;
    int saved_errno = errno;
    int drawn = (set_up & SET_DRAWN) != 0;
    long deadline = milliseconds_now() + RESTORE_DEADLINE_MS;
    int flags = fcntl(tty_out, F_GETFL);
    if (flags >= 0)
        fcntl(tty_out, F_SETFL, flags | O_NONBLOCK);
    if (set_up & SET_DRAWN) {
        int cut = writing_frame;
        if (cut)
            write_until("\030", 1, deadline);  // CAN: ends the sequence cut off
        const char *usual_set = view.style.leave_alternate;
        if (cut || view.alternate_on)
            write_until(usual_set, strlen(usual_set), deadline);
        write_capability(CAP_SGR0, 0, 0, deadline);
        if (cut || view.cursor_shown != 1)
            write_capability(CAP_CNORM, 0, 0, deadline);
        set_up &= ~SET_DRAWN;
    }
    if (set_up & SET_PASTE) {
        write_until(leave_paste_sequence, sizeof leave_paste_sequence - 1, deadline);
        set_up &= ~SET_PASTE;
    }
    if (set_up & SET_MOUSE) {
        write_until(leave_mouse_sequence, sizeof leave_mouse_sequence - 1, deadline);
        set_up &= ~SET_MOUSE;
    }
    if ((set_up & SET_SCREEN) && !keep_screen) {
        write_capability(CAP_RMCUP, 0, 0, deadline);
    } else if (!keep_screen && !description.alternate_screen && drawn) {
        // Without an alternate screen: the screen cleared and the cursor
        // at the bottom-left, as the program's own finish leaves the PC's
        // screen.
        char text[VIEW_CAPABILITY_MAX * 2];
        size_t n = view_clear(&view, text);
        write_until(text, n, deadline);
        write_capability(CAP_CUP, rows - 1, 0, deadline);
    }
    set_up &= ~SET_SCREEN;
    if (set_up & SET_MODES) {
        // What was written reaches the terminal before its modes change,
        // as far as it takes it within the deadline.
        int queued = 0;
        while (ioctl(tty_out, TIOCOUTQ, &queued) == 0 && queued > 0 &&
               milliseconds_now() < deadline) {
            struct timespec pause = {0, 5000000};
            nanosleep(&pause, 0);
        }
        tcsetattr(tty_in, TCSANOW, &found_modes);
    }
    if (flags >= 0)
        fcntl(tty_out, F_SETFL, flags);
    set_up = 0;
    errno = saved_errno;
}

// Writes the notice that the terminal is too small, wrapped at its width
// (at word ends where it can) and cut at its height, on a cleared screen
// with the cursor hidden.  Returns the end of what was written.
char *write_notice(char *p)
{
    char notice[200];
    int length = snprintf(notice, sizeof notice,
                          "This screen needs %d x %d; the terminal is %d x %d. "
                          "Enlarge the window, or press Ctrl+C to quit.",
                          VIDEO_COLUMNS, VIDEO_ROWS - 1, columns, rows);
    if (length < 0)
        length = 0;
    if (length >= (int)sizeof notice)
        length = (int)sizeof notice - 1;
    p += view_format(description.capability[CAP_SGR0], 0, 0, p, VIEW_CAPABILITY_MAX);
    p += view_format(description.capability[CAP_CIVIS], 0, 0, p, VIEW_CAPABILITY_MAX);
    p += view_clear(&view, p);
    int width = columns > 0 ? columns : 1;
    int start = 0;
    for (int line = 0; start < length && line < rows; line++) {
        while (start < length && notice[start] == ' ')
            start++;
        int end = start + width < length ? start + width : length;
        if (end < length) {
            // Back to the last blank inside the line, unless the word is
            // longer than the line.
            int blank = end;
            while (blank > start && notice[blank] != ' ')
                blank--;
            if (blank > start)
                end = blank;
        }
        if (line > 0) {
            *p++ = '\r';
            *p++ = '\n';
        }
        memcpy(p, notice + start, (size_t)(end - start));
        p += end - start;
        start = end;
    }
    return p;
}

// Sends what changed since the last frame, as one write.
void flush_frame(void)
{
    if (!set_up)
        return;
    char *p = frame;
    if (terminal_small()) {
        if (!notice_shown) {
            p = write_notice(p);
            notice_shown = 1;
            view_forget(&view);
            erase_first = 1;
        }
    } else {
        if (erase_first) {
            p += view_erase(&view, p);
            erase_first = 0;
        }
        uint16_t cells[VIDEO_CELLS];
        for (int i = 0; i < VIDEO_CELLS; i++)
            cells[i] = pc.video[i];  // a terminal shows its own pointer
        int cursor_on = pc.cursor_start <= pc.cursor_end && !(pc.cursor_start & 0x20);
        p += view_render(&view, cells, cursor_on, pc.cursor_row, pc.cursor_column, p);
    }
    for (int i = 0; pc.bells != bells_sent && i < 8; i++) {
        *p++ = '\a';
        bells_sent++;
    }
    bells_sent = pc.bells;
    for (int i = 0; own_bells > 0 && i < 8; i++, own_bells--)
        *p++ = '\a';
    own_bells = 0;
    if (p != frame) {
        set_up |= SET_DRAWN;
        writing_frame = 1;
        write_all(frame, (size_t)(p - frame));
        writing_frame = 0;
    }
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
    static const int ending[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,   SIGBUS,  SIGFPE,
                                 SIGILL,  SIGABRT, SIGPIPE, SIGUSR1, SIGUSR2,   SIGALRM, SIGXCPU,
                                 SIGXFSZ, SIGSYS,  SIGTRAP, SIGPROF, SIGVTALRM, SIGPWR};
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
                    write_enter_sequences();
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

// Ctrl+L: whatever else used the terminal meanwhile, every mode the
// program keeps is set again (the terminal modes, the alternate screen,
// mouse reporting, bracketed paste, the line-drawing set), then
// everything is drawn again.
void assert_again(void)
{
    if (set_up & SET_MODES)
        tcsetattr(tty_in, TCSADRAIN, &raw_modes);
    write_enter_sequences();
    redraw_all();
}

// Queues what the terminal sent; while the terminal is too small for the
// screen, nothing reaches the program (Ctrl+C still raises its signal).
void enqueue(const InputEvent *events, int n)
{
    if (terminal_small())
        return;
    for (int i = 0; i < n && queue_count < QUEUE_SIZE; i++) {
        queue[(queue_head + queue_count) % QUEUE_SIZE] = events[i];
        queue_count++;
    }
}

// The cell of the PC's screen shown at a terminal cell: column and row from
// 1 in the terminal, from 0 on the PC.  0 when the terminal cell shows none
// (a margin, or while the terminal is too small).
int pc_cell_at(int terminal_column, int terminal_row, int *column, int *row)
{
    return terminal_to_screen(terminal_column, terminal_row, column, row);
}

// Drops the item at the head of the queue.
void take_input(void)
{
    queue_head = (queue_head + 1) % QUEUE_SIZE;
    queue_count--;
}

// The head of the queue as input for the program; the terminal's own items
// (a redraw, a paste) are dealt with and dropped on the way.
int next_input(PcInput *item)
{
    while (queue_count > 0) {
        const InputEvent &e = queue[queue_head];
        if (e.kind == INPUT_REDRAW || e.kind == INPUT_PASTE || e.kind == INPUT_REFUSED) {
            // The terminal's own business: the program never sees it.
            if (e.kind == INPUT_REDRAW)
                assert_again();
            else
                own_bells++;
            take_input();
            continue;
        }
        item->is_key = e.kind == INPUT_KEY;
        item->key = e.key;
        item->report = {0, 0, 0, e.buttons, e.kind == INPUT_WHEEL, e.key};
        item->report.on_screen =
            pc_cell_at(e.column, e.row, &item->report.column, &item->report.row);
        return 1;
    }
    return 0;
}

// Waits until the terminal sends something, the wait for the rest of a
// key's bytes ends or a signal comes, and queues what that gives.
void read_terminal(void)
{
    struct pollfd fds[2] = {{tty_in, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
    int timeout = -1;
    int wait = decoder_waiting(&decoder);
    if (wait != DECODER_WAIT_NONE) {
        int ms = wait == DECODER_WAIT_PASTE       ? PASTE_PAUSE_MS
                 : wait == DECODER_WAIT_LATE_REST ? 2 * escape_delay_ms
                                                  : escape_delay_ms;
        double left = ms / 1000.0 - seconds_since(last_byte_time);
        timeout = left > 0 ? (int)(left * 1000.0) + 1 : 0;
    }
    int ready =
        poll(fds, queue_count < QUEUE_SIZE - READ_SIZE * DECODER_MAX_EVENTS ? 2 : 1, timeout);
    if (ready < 0 && errno == EINTR)
        return;
    if (ready < 0)
        hang_up();
    InputEvent events[DECODER_MAX_EVENTS];
    if (ready == 0) {
        enqueue(events, decoder_timeout(&decoder, events));
        return;
    }
    if (fds[1].revents & POLLIN)
        handle_signals();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        unsigned char bytes[READ_SIZE];
        ssize_t n = read(tty_in, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0)
            hang_up();
        for (ssize_t i = 0; i < n; i++)
            enqueue(events, decoder_byte(&decoder, bytes[i], events));
        clock_gettime(CLOCK_MONOTONIC, &last_byte_time);
    }
}

// Video mode 2, the monochrome colours, when NO_COLOR asks for it or the
// terminal cannot show eight colours.
int choose_video_mode(const TerminalDescription &terminal)
{
    const char *no_color = getenv("NO_COLOR");
    if (no_color && *no_color)
        return 2;
    return terminal.colours < 8 ? 2 : 3;
}

// The wait for the rest of a key after an Esc: ESCDELAY in milliseconds,
// as terminal programs read it, when it is a number; else the default.
int read_escape_delay(void)
{
    const char *text = getenv("ESCDELAY");
    if (!text || *text < '0' || *text > '9')
        return ESCAPE_DELAY_MS;
    char *end;
    long value = strtol(text, &end, 10);
    if (*end)
        return ESCAPE_DELAY_MS;
    return value > ESCAPE_DELAY_MAX_MS ? ESCAPE_DELAY_MAX_MS : (int)value;
}

// Whether execve would take the file: a child of ours runs it traced, so
// that the kernel stops the child as soon as the new program is loaded,
// before any of it runs, and the child is then killed.  Returns 0 when it
// would, the error number when it would not, -1 when this cannot be told
// (tracing not allowed here).
int try_exec(const char *path, const char *const *argv)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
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
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int error = -1;
        if (getppid() != parent) {
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        if (ptrace(PTRACE_TRACEME, 0, 0, 0) == 0) {
            execve(path, (char *const *)argv, environ);
            error = errno;
        }
        (void)!write(report[1], &error, sizeof error);
        _exit(127);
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

int main(int argc, char **argv)
{
    // The options and the diskette's directory come first: --help,
    // --version and a bad option never touch the terminal.
    argc = take_options(argc, argv);

    if (!isatty(tty_in) || !isatty(tty_out)) {
        fputs("korven: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    const char *term = getenv("TERM");
    describe_terminal(term, &description);
    if (const char *reason = terminal_refusal(description.kind)) {
        if (term && *term)
            fprintf(stderr, "korven: %s (TERM=%s)\n", reason, term);
        else
            fprintf(stderr, "korven: %s\n", reason);
        return 1;
    }
    int mode = choose_video_mode(description);
    // The glyphs follow the locale's character set: UTF-8, or 7-bit only.
    setlocale(LC_CTYPE, "");
    ViewStyle style;
    memset(&style, 0, sizeof style);
    style.bright_as_bold = description.bright_as_bold;
    style.erases_in_colour = description.erases_in_colour;
    style.glyphs = strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? GLYPHS_UTF8 : GLYPHS_7BIT;
    style.described = description.kind == TERMINAL_DESCRIBED;
    style.colours = description.colours;
    memcpy(style.capability, description.capability, sizeof style.capability);
    if (style.glyphs == GLYPHS_7BIT) {
        memcpy(style.line_drawing, description.line_drawing, sizeof style.line_drawing);
        memcpy(style.enter_alternate, description.enter_alternate, sizeof style.enter_alternate);
        memcpy(style.leave_alternate, description.leave_alternate, sizeof style.leave_alternate);
    }
    pc_power_on(mode, 1);
    pc_attach_input({next_input, take_input, flush_frame, read_terminal});
    decoder_start(&decoder);
    // Outside UTF-8, typed characters are those of the locale's set.
    if (style.glyphs != GLYPHS_UTF8)
        decoder_use_locale(&decoder);
    escape_delay_ms = read_escape_delay();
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
    view_start(&view, mode == 2, columns, description.repeats);
    view_set_style(&view, &style);
    enter_terminal();
    if (!set_up) {
        fputs("korven: the terminal's modes cannot be read\n", stderr);
        return 1;
    }
    korven_main(argc, argv);
}
