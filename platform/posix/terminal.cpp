// SPDX-License-Identifier: MIT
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
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "platform/pc/input_ring.h"
#include "platform/pc/machine.h"
#include "platform/pc/pointer_reports.h"
#include "platform/platform.h"
#include "platform/posix/linux_calls.h"
#include "platform/posix/options.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminal_input.h"

using namespace terminal_host;

namespace {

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
InputRing<InputEvent, QUEUE_SIZE> queue;

double seconds_since(const struct timespec &then)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - then.tv_sec) + (double)(now.tv_nsec - then.tv_nsec) / 1e9;
}

// Queues what the terminal sent; while the terminal is too small for the
// screen, nothing reaches the program (Ctrl+C still raises its signal).
void enqueue(const InputEvent *events, int n)
{
    if (terminal_small())
        return;
    for (int i = 0; i < n; i++)
        queue.put(events[i]);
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
    queue.take();
}

// The head of the queue as input for the program; the terminal's own items
// (a redraw, a paste) are dealt with and dropped on the way.
int next_input(PcInput *item)
{
    while (const InputEvent *head = queue.first()) {
        const InputEvent &e = *head;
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
    int ready = poll(fds, queue.room() > READ_SIZE * DECODER_MAX_EVENTS ? 2 : 1, timeout);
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

}  // namespace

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
    int utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    ViewStyle style;
    style_of_terminal(&description, utf8, &style);
    pc_power_on(mode, 1);
    pc_attach_input({next_input, take_input, flush_frame, read_terminal});
    decoder_start(&decoder);
    // Outside UTF-8, typed characters are those of the locale's set.
    if (style.glyphs != GLYPHS_UTF8)
        decoder_use_locale(&decoder);
    escape_delay_ms = read_escape_delay();
    if (open_pipe_closed_on_exec(signal_pipe) != 0) {
        perror("korven");
        return 1;
    }
    for (int fd : signal_pipe)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    install_signals();
    // The description's size counts only where the terminal tells none.
    if (description.default_columns > 0 && description.default_lines > 0) {
        columns = description.default_columns;
        rows = description.default_lines;
    }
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
