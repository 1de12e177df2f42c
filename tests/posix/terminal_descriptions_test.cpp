// SPDX-License-Identifier: MIT
// The built korven on a pseudo-terminal for each of many terminal
// descriptions: everything it writes is read by the model of that
// description (terminfo_model.h): a lexer of its own strings, instantiated
// by the terminfo library for the parameters the screen uses, and a screen
// that plays them by its flags as terminfo(5) says.  A byte sequence that
// is not one of the entry's, a move from where the flags leave the cursor
// uncertain or a write that scrolls fails the case, and the screen must be
// the emulated PC's as far as the entry can show it.  Also how each way out
// leaves the terminal: exactly the resets of what was set, and nothing at
// all from a process that never set it up.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness/sim.h"
#include "tests/posix/diskette_copy.h"
#include "tests/posix/terminfo_model.h"
#include "tests/support/tmux_pane.h"

namespace {

const char *const korven = KORVEN_BINARY;

// korven on a pseudo-terminal of 80 x 25.
struct Pty {
    pid_t pid = -1;
    int master = -1;
    std::string out;

    bool start(const std::string &dir, const std::string &term, const std::string &locale,
               const std::vector<std::string> &arguments = {})
    {
        struct winsize size = {25, 80, 0, 0};
        pid = forkpty(&master, 0, 0, &size);
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            setenv("TERM", term.c_str(), 1);
            setenv("LC_ALL", locale.c_str(), 1);
            unsetenv("NO_COLOR");
            unsetenv("ESCDELAY");
            std::vector<char *> argv = {(char *)korven};
            for (const std::string &a : arguments)
                argv.push_back((char *)a.c_str());
            argv.push_back(0);
            execv(korven, argv.data());
            _exit(127);
        }
        return pid > 0;
    }
    ~Pty()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, 0, 0);
        }
        if (master >= 0)
            close(master);
    }
    // Reads until nothing has come for `quiet` seconds.
    void read_quiet(double quiet = 0.3, double most = 10)
    {
        double end = monotonic_seconds() + most;
        while (monotonic_seconds() < end) {
            struct pollfd fd = {master, POLLIN, 0};
            if (poll(&fd, 1, (int)(quiet * 1000)) <= 0)
                return;
            char buffer[8192];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0)
                return;
            out.append(buffer, (size_t)n);
        }
    }
    void send(const std::string &bytes) { (void)!write(master, bytes.data(), bytes.size()); }
    // The exit status, or 128 plus the signal; -1 when it did not end in time.
    int wait_end(double seconds = 10)
    {
        double end = monotonic_seconds() + seconds;
        while (monotonic_seconds() < end) {
            read_quiet(0.05, 0.2);
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                read_quiet(0.1, 1);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }
};

SimResult simulate(const std::string &dir, const std::string &keys, int mode)
{
    SimOptions options;
    options.dir = dir;
    options.mode = mode;
    options.keys = keys;
    return sim_run(options);
}

struct Description {
    const char *term;
    const char *locale;
    int colours;  // 0 monochrome, 8 (bright as bold) or 16
    bool private_modes;  // mouse reports and bracketed paste
};

const Description descriptions[] = {
    {"xterm", "C.UTF-8", 8, true},
    {"xterm-256color", "C.UTF-8", 16, true},
    {"xterm-256color", "C", 16, true},
    {"xterm-mono", "C.UTF-8", 0, true},
    {"screen", "C.UTF-8", 8, true},
    {"screen-256color", "C.UTF-8", 16, true},
    {"tmux-256color", "C.UTF-8", 16, true},
    {"linux", "C.UTF-8", 8, false},
    {"linux", "C", 8, false},
    {"vt100", "C.UTF-8", 0, false},
    {"vt100", "C", 0, false},
    {"vt220", "C.UTF-8", 0, false},
    {"vt52", "C", 0, false},
    {"ansi", "C.UTF-8", 8, false},
    {"rxvt-unicode-256color", "C.UTF-8", 16, true},
    {"st-256color", "C.UTF-8", 16, true},
    {"putty-256color", "C.UTF-8", 16, true},
    {"konsole-256color", "C.UTF-8", 16, true},
    // Colours as RGB values; terminals that wrap at once at the last column.
    {"xterm-direct", "C.UTF-8", 16, true},
    {"cygwin", "C.UTF-8", 8, false},
    {"pcansi", "C", 8, false},
    {"wy50", "C", 0, false},
    {"sun", "C.UTF-8", 0, false},
};

// The loaded entry's terminal as korven on the pseudo-terminal finds it:
// the strings of a frame and of a session, and the private modes where the
// terminal is taken to speak them.
Model session_model(const Description &d)
{
    Model model;
    model.build(80, 25, strcmp(d.locale, "C") != 0, entry_is_direct_colour());
    model.add_session_strings();
    if (d.private_modes)
        for (const char *mode : {"\033[?1003h", "\033[?1006h", "\033[?2004h", "\033[?1003l",
                                 "\033[?1006l", "\033[?2004l"})
            model.lexicon.add(mode, {NOTHING, 0, 0});
    return model;
}

// Where the model's screen differs from the emulated PC's, for a terminal
// korven drives in `colours` colours (0: monochrome); empty when it does
// not.
std::string screen_difference(const Model &model, const SimResult &pc, int colours)
{
    return difference(model, what_the_entry_shows(colours), Placement(), pc.video, colours == 0);
}

// Reads what korven writes from *read_so_far on into the model until its
// screen is the emulated PC's, or long after it should have been: what
// still differs, empty when nothing does.  At the first bytes the model
// cannot read it stops, with model->error saying why.
std::string read_until_shown(Pty *pty, size_t *read_so_far, Model *model, const SimResult &expected,
                             int colours)
{
    std::string difference;
    double give_up = monotonic_seconds() + 10;
    do {
        pty->read_quiet(0.2);
        if (!model->read(pty->out.substr(*read_so_far)))
            return model->error;
        *read_so_far = pty->out.size();
        difference = screen_difference(*model, expected, colours);
    } while (!difference.empty() && monotonic_seconds() < give_up);
    return difference;
}

// What korven sends to put the terminal back after its last frame: the
// resets of what it set, in reverse order.
std::string resets(const Description &d, bool cursor_hidden)
{
    std::string r = capability("sgr0");
    if (cursor_hidden)
        r += capability("cnorm");
    if (d.private_modes)
        r += "\033[?2004l\033[?1006l\033[?1003l";
    if (!capability("smcup").empty())
        r += capability("rmcup");
    else
        r += capability("clear") + capability("cup", 24, 0);
    return r;
}

bool ends_with(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The output's end is the resets; the model has read what came before it.
std::string check_resets(const Description &d, const std::string &out, Model *model)
{
    for (bool hidden : {false, true}) {
        if (hidden && capability("cnorm").empty())
            continue;  // a cursor the entry cannot hide is never hidden
        std::string expected = resets(d, hidden);
        if (!ends_with(out, expected))
            continue;
        Model before = *model;
        if (!before.read(out.substr(0, out.size() - expected.size())))
            return before.error;
        if (before.cursor_hidden != hidden)
            continue;
        if (!before.read(expected))
            return before.error;
        *model = before;
        return "";
    }
    return "the output does not end in the resets of what was set";
}

// The typical run: each step's bytes, and the emulated PC's tokens.
struct Step {
    const char *bytes, *sim;
};
const Step typical_run[] = {
    {"", ""},
    {"\r", "Enter"},  // the intro
    {"\033[B", "Down"},  // the adapter list
    {"\r", "Enter"},  // an adapter: the main menu
    {"\r", "Enter"},  // the first document
    {"\033[6~", "PgDn"},
    {"\033", "Esc"},  // back to the main menu
};

// The typical run on the pseudo-terminal for the description, read by its
// model step by step; then QUIT, and the resets.
void check_typical_run(const Description &d)
{
    ASSERT_TRUE(load_entry(d.term)) << "no terminfo entry";
    Model model = session_model(d);
    DisketteCopy diskette;
    Pty pty;
    ASSERT_TRUE(pty.start(diskette.path, d.term, d.locale));
    std::string script;
    size_t read_so_far = 0;
    int mode = d.colours ? 3 : 2;
    // Each step's bytes, then the output read until the screen is the
    // emulated PC's (or long after it should have been).
    std::vector<Step> steps(std::begin(typical_run), std::end(typical_run));
    steps.push_back({"\033", "Esc"});  // to QUIT's row
    for (const Step &step : steps) {
        pty.send(step.bytes);
        if (*step.sim)
            script += (script.empty() ? "" : " ") + std::string(step.sim);
        SimResult expected = simulate(diskette.path, script, mode);
        std::string difference = read_until_shown(&pty, &read_so_far, &model, expected, d.colours);
        ASSERT_EQ(model.error, "");
        EXPECT_EQ(difference, "") << "after \"" << script << "\"";
    }
    EXPECT_EQ(model.screen_on, !capability("smcup").empty());
    // QUIT.
    pty.send("\r");
    EXPECT_EQ(pty.wait_end(), 0);
    Model end = model;
    EXPECT_EQ(check_resets(d, pty.out.substr(read_so_far), &end), "");
    EXPECT_FALSE(end.screen_on);
}

TEST(TerminalDescriptions, EachTerminalGetsOnlyItsOwnSequencesAndShowsThePcsScreen)
{
    for (const Description &d : descriptions) {
        SCOPED_TRACE(std::string(d.term) + " in " + d.locale);
        check_typical_run(d);
    }
}

// A process that is stopped before it set the terminal up (a background
// job, by SIGTTOU) and ended there writes nothing to the terminal.
TEST(TerminalDescriptions, AProgramEndedBeforeItsSetUpWritesNothing)
{
    DisketteCopy diskette;
    struct winsize size = {25, 80, 0, 0};
    int master = -1;
    pid_t leader = forkpty(&master, 0, 0, &size);
    ASSERT_GE(leader, 0);
    if (leader == 0) {
        // The session's leader is in the foreground; korven runs as a
        // background job of it.
        pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            if (chdir(diskette.path.c_str()) != 0)
                _exit(127);
            setenv("TERM", "xterm-256color", 1);
            execl(korven, korven, "M", (char *)0);
            _exit(127);
        }
        setpgid(job, job);
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job || !WIFSTOPPED(status))
            _exit(2);
        kill(job, SIGTERM);
        kill(job, SIGCONT);
        waitpid(job, &status, 0);
        _exit(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM ? 0 : 3);
    }
    std::string out;
    int status = -1;
    double end = monotonic_seconds() + 10;
    while (monotonic_seconds() < end) {
        struct pollfd fd = {master, POLLIN, 0};
        if (poll(&fd, 1, 50) > 0) {
            char buffer[4096];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0)
                out.append(buffer, (size_t)n);
        }
        if (waitpid(leader, &status, WNOHANG) == leader)
            break;
    }
    if (waitpid(leader, &status, WNOHANG) == 0) {  // still there: not left behind
        kill(leader, SIGKILL);
        waitpid(leader, &status, 0);
    }
    close(master);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "the job was not stopped before its set-up, or ended otherwise";
    EXPECT_EQ(out, "");
}

// SIGTERM in the viewer, and the hand-over: after the last frame, exactly
// the resets of what was set.
TEST(TerminalDescriptions, ASignalAndTheHandOverSendExactlyTheResets)
{
    for (const Description &d : {descriptions[1], descriptions[9]}) {
        SCOPED_TRACE(d.term);
        ASSERT_TRUE(load_entry(d.term));
        {
            Model model = session_model(d);
            DisketteCopy diskette;
            Pty pty;
            ASSERT_TRUE(pty.start(diskette.path, d.term, d.locale, {"M"}));
            pty.read_quiet(0.4);
            pty.send("\r");  // the first document
            double give_up = monotonic_seconds() + 10;
            while (pty.out.find("Page") == std::string::npos && monotonic_seconds() < give_up)
                pty.read_quiet(0.2);
            pty.read_quiet(0.3);
            ASSERT_NE(pty.out.find("Page"), std::string::npos);
            kill(pty.pid, SIGTERM);
            EXPECT_EQ(pty.wait_end(), 128 + SIGTERM);
            EXPECT_EQ(check_resets(d, pty.out, &model), "");
        }
        {
            Model model = session_model(d);
            DisketteCopy diskette;
            Pty pty;
            ASSERT_TRUE(pty.start(diskette.path, d.term, d.locale, {"M"}));
            pty.read_quiet(0.4);
            // The self-running demonstration at the first speed.
            for (const char *key : {"\033[B", "\r", "\033[B", "\r"}) {
                pty.send(key);
                pty.read_quiet(0.3);
            }
            double give_up = monotonic_seconds() + 10;
            while (pty.out.find("stand-in") == std::string::npos && monotonic_seconds() < give_up)
                pty.read_quiet(0.2);
            ASSERT_NE(pty.out.find("stand-in"), std::string::npos) << pty.out;
            // Everything up to the resets is the entry's, and the resets
            // follow: the copy of the last screen comes after them.
            bool found = false;
            for (bool hidden : {true, false}) {
                if (hidden && capability("cnorm").empty())
                    continue;
                std::string expected = resets(d, hidden);
                size_t at = pty.out.find(expected);
                if (at == std::string::npos)
                    continue;
                found = true;
                Model before = model;
                EXPECT_TRUE(before.read(pty.out.substr(0, at))) << before.error;
                EXPECT_EQ(before.cursor_hidden, hidden);
                EXPECT_EQ(
                    pty.out.find(capability("rmcup").empty() ? "\033[?1049l" : capability("rmcup"),
                                 at + expected.size()),
                    std::string::npos);
            }
            EXPECT_TRUE(found) << "no resets before the hand-over";
        }
    }
}

// Keys typed together that the menu does not take ring the bell once each,
// though the program answers them all before it draws again.
TEST(TerminalDescriptions, EachBellOfAFrameRings)
{
    ASSERT_TRUE(load_entry("xterm-256color"));
    DisketteCopy diskette;
    Pty pty;
    ASSERT_TRUE(pty.start(diskette.path, "xterm-256color", "C.UTF-8", {"M"}));
    pty.read_quiet(0.4);
    size_t before = pty.out.size();
    pty.send("xyz");
    pty.read_quiet(0.4);
    EXPECT_EQ(pty.out.substr(before), "\a\a\a");
}

// In the C locale: a Latin-1 byte is no character of it, so it types
// nothing and rings the bell once; 0x9B is CSI.
TEST(TerminalDescriptions, InTheCLocaleAnEightBitByteRingsOnceAndC1IsRead)
{
    const Description d = {"xterm-256color", "C", 16, true};
    ASSERT_TRUE(load_entry(d.term));
    Model model = session_model(d);
    DisketteCopy diskette;
    Pty pty;
    ASSERT_TRUE(pty.start(diskette.path, "xterm-256color", "C", {"M"}));
    pty.read_quiet(0.4);
    size_t before = pty.out.size();
    pty.send("\xE9");
    pty.read_quiet(0.4);
    EXPECT_EQ(pty.out.substr(before), "\a");
    pty.send("\x9B"
             "B");  // Down, as an 8-bit CSI
    SimOptions options;
    options.dir = diskette.path;
    options.keys = "Down";
    options.args = {"M"};
    SimResult expected = sim_run(options);
    size_t read_so_far = 0;
    std::string difference = read_until_shown(&pty, &read_so_far, &model, expected, d.colours);
    ASSERT_EQ(model.error, "");
    EXPECT_EQ(difference, "");
}

}  // namespace
