// SPDX-License-Identifier: MIT
// The built program in a real terminal emulator: a tmux server of its own
// (private socket, no configuration file) with one pane of 80 x 25.
#ifndef TESTS_SUPPORT_TMUX_PANE_H
#define TESTS_SUPPORT_TMUX_PANE_H

#include <functional>
#include <string>
#include <vector>

#include "tests/support/file_contents.h"

// What a program wrote on its two outputs, and how it ended: the exit
// status, or 128 plus the signal; -1 when it could not be started.
struct ProgramRun {
    std::string out, err;
    int status = -1;
};

// Runs a program (argv[0] looked up in PATH) in `directory` (the current one
// when empty) with standard input on /dev/null and `variables` (NAME=VALUE)
// added to its environment.  The outputs go through files: a tmux server
// started by the program keeps its descriptors, so a pipe would never end.
ProgramRun run_command(const std::vector<std::string> &argv, const std::string &directory = "",
                       const std::vector<std::string> &variables = {});

// The standard output of run_command(argv) and, when asked, its status.
std::string program_output(const std::vector<std::string> &argv, int *status = 0);

// The text as one word of the shell, quoted.
std::string shell_quote(const std::string &text);

// Seconds on the monotonic clock.
double monotonic_seconds();

// Polls the condition every 20 ms until it holds; once more at the deadline.
bool wait_until(const std::function<bool()> &condition, double seconds);

// One tmux server with one pane of 80 x 25; the server is killed with the
// object, which hangs up the pane's programs, and its socket removed.  socket_prefix names the
// socket; the process id and a count are added, so that tests running at once never share a server.
class TmuxPane {
  public:
    explicit TmuxPane(const std::string &socket_prefix);
    ~TmuxPane();
    TmuxPane(const TmuxPane &) = delete;
    TmuxPane &operator=(const TmuxPane &) = delete;

    // Runs a tmux command on this server; returns its standard output.
    std::string tmux(const std::vector<std::string> &args, int *status = 0);

    // Starts the command (given to the shell) in the directory, with no
    // delay after Esc and the pane kept when its program ends.
    bool start(const std::string &directory, const std::string &command);
    // As start, and records every byte the command writes to the terminal
    // into the file `record`: the command is held back until the recorder
    // is attached.
    bool start_recorded(const std::string &directory, const std::string &command,
                        const std::string &record);
    // Ends the recording and returns what it holds, once the recorder has
    // written all of it.
    std::string recorded();

    // The pane as text, with its colours and attributes as SGR sequences
    // (capture-pane -e -N) or without them.
    std::string capture(bool colours = true);
    // A tmux format such as "#{pane_pid}", expanded, with its newline.
    std::string format(const std::string &what);
    void keys(const std::vector<std::string> &names);  // send-keys by name
    void literal(const std::string &bytes);  // send-keys -l

    bool wait_for(const std::function<bool()> &condition, double seconds = 20);
    // Waits until the pane's text holds the needle.
    bool wait_text(const std::string &needle, double seconds = 20);

    void kill_server();

  private:
    std::string socket_;
    std::string record_;
};

#endif
