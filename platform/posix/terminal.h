// SPDX-License-Identifier: MIT
// The parts of korven in a terminal, shared between its files: the
// terminal's modes and drawing (terminal_modes.cpp), the signals
// (terminal_signals.cpp), the process and the hand-over
// (terminal_process.cpp), and the main loop (terminal.cpp).
#ifndef PLATFORM_POSIX_TERMINAL_H
#define PLATFORM_POSIX_TERMINAL_H

#include <signal.h>
#include <stddef.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/terminal_output.h"
#include "platform/posix/terminfo.h"

namespace terminal_host {

const int tty_in = STDIN_FILENO;
const int tty_out = STDOUT_FILENO;

// ---- the terminal's modes and drawing (terminal_modes.cpp)

// The terminal modes found at start (or at the last resume), and ours.
extern struct termios found_modes;
extern struct termios raw_modes;
// What has been done to the terminal, each bit set once its step is done,
// so that every way out undoes exactly that, in reverse order.
enum {
    SET_MODES = 1,  // the terminal modes (raw input)
    SET_SCREEN = 2,  // the alternate screen
    SET_MOUSE = 4,  // mouse reports
    SET_PASTE = 8,  // bracketed paste
    SET_DRAWN = 16  // a frame was sent: attributes, cursor, character set
};
extern volatile sig_atomic_t set_up;

extern TerminalDescription description;
extern TerminalView view;
extern char frame[VIEW_FRAME_MAX + 512];
extern int columns, rows;
// Bells of our own (one for each paste dropped), not yet sent.
extern int own_bells;

void write_all(const char *data, size_t size);
void read_size(void);
// The terminal cannot show the screen: narrower than 80 columns or shorter
// than 24 rows (at 24 the screen's first row, a row of frame, is left out).
int terminal_small(void);
// Everything the terminal shows must be drawn again, for its present size.
void redraw_all(void);
// Sets up (or asserts again) what the program keeps on the terminal.
void write_enter_sequences(void);
// The PC cell (from 0) under a terminal position (from 1); 0 outside the
// screen, and while the terminal is too small to show it.
int terminal_to_screen(int term_column, int term_row, int *pc_column, int *pc_row);
void enter_terminal(void);
// Puts back exactly what was set up; safe in a signal handler.
void leave_terminal(int keep_screen);
// Sends what changed since the last frame, as one write.
void flush_frame(void);
// Ctrl+L: every kept mode set again, then everything drawn again.
void assert_again(void);

// ---- signals and the ways out (terminal_signals.cpp)

extern int signal_pipe[2];
void install_signals(void);
// The signals that came through the pipe: stop, resume, resize.
void handle_signals(void);
// The terminal is gone: put back what can be, and end as SIGHUP.
[[noreturn]] void hang_up(void);
// The two ways the process ends: with a status, or as a signal.
[[noreturn]] void end_process(int status);
[[noreturn]] void end_by_signal(int number);

}  // namespace terminal_host

#endif
