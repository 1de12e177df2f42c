// SPDX-License-Identifier: MIT
#include "tests/support/tmux_pane.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "tests/support/temporary.h"

// The status stays -1 when a temporary file cannot be made or when the fork or the wait fails. In
// the child, a failed chdir exits with 126 and a failed execvp with 127, so a caller sees those
// two as ordinary exit statuses.
ProgramRun run_command(const std::vector<std::string> &argv, const std::string &directory,
                       const std::vector<std::string> &variables)
{
    ProgramRun outcome;
    std::string out_path, err_path;
    int out = make_temporary_file("korven-run-out", &out_path);
    int err = make_temporary_file("korven-run-err", &err_path);
    const char *out_name = out_path.c_str(), *err_name = err_path.c_str();
    // One file may exist without the other, so each is closed and removed on its own.
    if (out < 0 || err < 0) {
        if (out >= 0) {
            close(out);
            unlink(out_name);
        }
        if (err >= 0) {
            close(err);
            unlink(err_name);
        }
        return outcome;
    }
    pid_t child = fork();
    if (child == 0) {
        if (!directory.empty() && chdir(directory.c_str()) != 0)
            _exit(126);
        // putenv keeps the pointer it is given, so each string is copied to the heap and left
        // there for the program that execvp starts.
        for (const std::string &v : variables)
            putenv(strdup(v.c_str()));
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(0);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent reads the files by name once the child has ended, so it has no use for its
    // descriptors.
    close(out);
    close(err);
    int s = 0;
    // A program that exits with 3 gives 3; one killed by SIGKILL, signal 9, gives 128 + 9 = 137.
    if (child > 0 && waitpid(child, &s, 0) == child)
        outcome.status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    outcome.out = file_contents(out_name);
    outcome.err = file_contents(err_name);
    unlink(out_name);
    unlink(err_name);
    return outcome;
}

std::string program_output(const std::vector<std::string> &argv, int *status)
{
    ProgramRun run = run_command(argv);
    if (status)
        *status = run.status;
    return run.out;
}

std::string shell_quote(const std::string &text)
{
    // Within single quotes the shell takes everything literally except the quote itself. A quote
    // therefore closes the quoted part, adds an escaped quote and opens a new part: it's becomes
    // 'it'\''s'. Empty text becomes '', still one word.
    std::string q = "'";
    for (char c : text) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

double monotonic_seconds()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

bool wait_until(const std::function<bool()> &condition, double seconds)
{
    double deadline = monotonic_seconds() + seconds;
    while (monotonic_seconds() < deadline) {
        if (condition())
            return true;
        usleep(20000);
    }
    // Catches a condition that came true during the last sleep, and gives it one check even when
    // seconds is 0.
    return condition();
}

TmuxPane::TmuxPane(const std::string &socket_prefix)
{
    static int count = 0;
    // With the prefix "view" in process 4321, the first object gets view-4321-1 and the second
    // view-4321-2. No server runs until start.
    socket_ = socket_prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

TmuxPane::~TmuxPane()
{
    kill_server();
}

std::string TmuxPane::tmux(const std::vector<std::string> &args, int *status)
{
    // The arguments reach tmux without a shell, so they need no shell quoting; an argument that is
    // just ";" separates two tmux commands.
    std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return program_output(argv, status);
}

bool TmuxPane::start(const std::string &directory, const std::string &command)
{
    int status = 0;
    // new-session comes first because it starts the server whose options the two set commands
    // change.
    tmux({"new-session", "-d", "-x", "80", "-y", "25", "-c", directory, command, ";", "set", "-g",
          "escape-time", "0", ";", "set", "-g", "remain-on-exit", "on"},
         &status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool TmuxPane::start_recorded(const std::string &directory, const std::string &command,
                              const std::string &record)
{
    // The pane's shell waits for a gate that is opened only once tmux has
    // attached the recorder (pipe-pane returns when its pipe is in place),
    // so the first byte the command writes is recorded too.  The recorder
    // marks when it has written everything (recorded() waits for that).
    record_ = record;
    const std::string gate = record + ".gate", done = record + ".done";
    // A gate left from an earlier run would release the command before the recorder is attached,
    // and a leftover done mark would end the wait in recorded() too early.
    unlink(gate.c_str());
    unlink(done.c_str());
    // The held shell removes the gate itself before it runs the command.
    std::string held = "until [ -e " + shell_quote(gate) + " ]; do sleep 0.01; done; rm -f " +
                       shell_quote(gate) + "; " + command;
    if (!start(directory, held))
        return false;
    int status = 0;
    tmux({"pipe-pane", "-o", "cat > " + shell_quote(record) + "; : > " + shell_quote(done)},
         &status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    // Only the existence of the gate matters, so an empty file is enough.
    FILE *f = fopen(gate.c_str(), "w");
    if (!f)
        return false;
    fclose(f);
    return true;
}

std::string TmuxPane::recorded()
{
    // pipe-pane without a command closes the pipe: the recorder reads to
    // its end, writes the rest and marks that it is done.
    tmux({"pipe-pane"});
    const std::string done = record_ + ".done";
    // If the mark does not appear within 20 seconds, the result is whatever the file holds by
    // then.
    wait_until([&] { return access(done.c_str(), F_OK) == 0; }, 20);
    unlink(done.c_str());
    return file_contents(record_);
}

std::string TmuxPane::capture(bool colours)
{
    // -N keeps the spaces at the line ends, so coloured blanks there survive; the plain form drops
    // them.
    if (colours)
        return tmux({"capture-pane", "-p", "-e", "-N"});
    return tmux({"capture-pane", "-p"});
}

std::string TmuxPane::format(const std::string &what)
{
    return tmux({"display", "-p", what});
}

void TmuxPane::keys(const std::vector<std::string> &names)
{
    std::vector<std::string> args = {"send-keys"};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

void TmuxPane::literal(const std::string &bytes)
{
    // -l turns off the lookup of key names, so "Enter" is typed as five letters where keys() would
    // press the key.
    tmux({"send-keys", "-l", bytes});
}

bool TmuxPane::wait_for(const std::function<bool()> &condition, double seconds)
{
    return wait_until(condition, seconds);
}

bool TmuxPane::wait_text(const std::string &needle, double seconds)
{
    // The plain capture puts a newline after each row, so a needle that the pane wraps over two
    // rows is not found.
    return wait_for([&] { return capture(false).find(needle) != std::string::npos; }, seconds);
}

void TmuxPane::kill_server()
{
    tmux({"kill-server"});
    // The server leaves its socket behind: the file named by -L in tmux's
    // directory, $TMUX_TMPDIR/tmux-UID (TMUX_TMPDIR defaulting to /tmp).
    const char *root = getenv("TMUX_TMPDIR");
    // With TMUX_TMPDIR unset or empty, user 1000 and socket view-4321-1, the path is
    // /tmp/tmux-1000/view-4321-1.
    std::string directory =
        std::string(root && *root ? root : "/tmp") + "/tmux-" + std::to_string(getuid());
    unlink((directory + "/" + socket_).c_str());
}
