// SPDX-License-Identifier: MIT
// korven in a terminal: the terminal's modes (set up, asserted again, put
// back exactly as found) and the frames drawn on it.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>

#include "platform/pc/machine.h"
#include "platform/posix/linux_calls.h"
#include "platform/posix/terminal.h"

namespace terminal_host {

// The terminal modes found at start (or at the last resume), and ours.
struct termios found_modes;
struct termios raw_modes;
volatile sig_atomic_t set_up = 0;
// A frame is being written: should the program end meanwhile, the
// sequence it cut off is ended first.
volatile sig_atomic_t writing_frame = 0;

TerminalDescription description;
TerminalView view;
char frame[VIEW_FRAME_MAX + 512];
long bells_sent = 0;
int columns = VIDEO_COLUMNS, rows = VIDEO_ROWS;
int erase_first = 1;  // the next frame starts by erasing the terminal
int notice_shown = 0;  // the terminal is too small and says so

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
// as done once it is written.  The alternate screen is entered once a run:
// asserted again, it is left and entered as a pair, so that what entering
// pushes on the terminal (xterm's smcup saves the window title on a stack)
// is popped as often as pushed, and a screen something else switched back
// to the main one comes back.
void write_enter_sequences(void)
{
    if (description.alternate_screen) {
        char text[VIEW_CAPABILITY_MAX * 2];
        size_t n = 0;
        if (set_up & SET_SCREEN)
            n = view_format(description.capability[CAP_RMCUP], 0, 0, text, VIEW_CAPABILITY_MAX);
        n += view_format(description.capability[CAP_SMCUP], 0, 0, text + n, VIEW_CAPABILITY_MAX);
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
    if (view.style.enter_alternate[0])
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
        while (terminal_output_pending(tty_out, &queued) && queued > 0 &&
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
        p += view_bell(&view, p);
        bells_sent++;
    }
    bells_sent = pc.bells;
    for (int i = 0; own_bells > 0 && i < 8; i++, own_bells--)
        p += view_bell(&view, p);
    own_bells = 0;
    if (p != frame) {
        set_up |= SET_DRAWN;
        writing_frame = 1;
        write_all(frame, (size_t)(p - frame));
        writing_frame = 0;
    }
}

// Ctrl+L, and a resume after a stop the program did not ask for: whatever
// else used the terminal meanwhile, every mode the program keeps is set
// again (the terminal modes, the alternate screen as a pair, mouse
// reporting, bracketed paste, the line-drawing set), then everything is
// drawn again.
void assert_again(void)
{
    if (!(set_up & SET_MODES))
        return;
    tcsetattr(tty_in, TCSADRAIN, &raw_modes);
    write_enter_sequences();
    redraw_all();
}

}  // namespace terminal_host
