// SPDX-License-Identifier: MIT
// Bad input and faults of the program in a real terminal: korven runs in a
// tmux pane of 80 x 25 on a server of its own, and the test reads the pane
// as the user sees it.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/screen_test.h"
#include "tests/support/tmux_pane.h"

namespace {

// One pane running a command in a directory; the command's shell writes
// its process id (the program's, after exec) into korven.pid there.
class Pane {
  public:
    Pane(const std::string &dir, const std::string &command) : pane_("korven-faults")
    {
        pane_.start(dir, "sh -c " + shell_quote("echo $$ > korven.pid && exec " + command));
        pid_file_ = dir + "/korven.pid";
    }

    std::string screen() { return pane_.capture(false); }
    // Keys by their tmux names, separated by spaces.
    void keys(const std::string &names)
    {
        std::vector<std::string> list;
        std::istringstream words(names);
        std::string word;
        while (words >> word)
            list.push_back(word);
        pane_.keys(list);
    }

    // Polls the pane until it shows the text; false after the deadline.
    bool wait_for(const std::string &text, double seconds = 10)
    {
        return pane_.wait_text(text, seconds);
    }
    // The pid of the program, once the pane has started it.
    pid_t pid()
    {
        std::string s;
        if (!wait_until(
                [&] {
                    s = file_contents(pid_file_);
                    return !s.empty() && s.back() == '\n';
                },
                10))
            return 0;
        return (pid_t)atol(s.c_str());
    }
    void kill_server() { pane_.kill_server(); }
    pid_t server_pid() { return (pid_t)atol(pane_.format("#{pid}").c_str()); }

  private:
    TmuxPane pane_;
    std::string pid_file_;
};

const std::string korven = KORVEN_TERMINAL;

// The main menu, opened at once by the adapter letter M.
const char main_menu[] = "MAIN MENU";

std::string numbered_lines(int count, int width)
{
    std::string text;
    for (int i = 1; i <= count; i++) {
        std::string line = "Line " + std::to_string(i) + " ";
        line.resize((size_t)width, '.');
        text += line + "\r\n";
    }
    return text;
}

// What a row of the viewer begins with for line n of numbered_lines.
std::string line_text(int n)
{
    return "Line " + std::to_string(n) + " ....";
}

// The rows of a page of the viewer.
const int P = VIEWER_PAGE_ROWS;

bool process_gone(pid_t pid, double seconds)
{
    return wait_until([&] { return kill(pid, 0) != 0; }, seconds);
}

// A document that is cut short, then removed, while the user reads it:
// without the mend the user would have lost the program (a crash or a hang
// at the next page) instead of the viewer showing what is left and going on.
TEST(TerminalFaults, DocumentThatShrinksOrDisappearsWhileShown)
{
    TempDir dir;
    dir.write("DEMO.DOC", numbered_lines(200, 70));
    Pane pane(dir.path(), korven + " M");
    ASSERT_TRUE(pane.wait_for(main_menu));
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_for(line_text(P)));
    pane.keys("PgDn");
    ASSERT_TRUE(pane.wait_for(line_text(2 * P)));
    // Cut to a page and four lines: page 3 has nothing left to read.
    ASSERT_EQ(truncate((dir.path() + "/DEMO.DOC").c_str(), (P + 4) * 72), 0);
    pane.keys("PgDn");
    ASSERT_TRUE(pane.wait_for("Page    3")) << pane.screen();
    EXPECT_TRUE(pane.wait_for("...end of text...")) << pane.screen();
    // Back to page 1: what is left is read again.
    pane.keys("Home");
    ASSERT_TRUE(pane.wait_for("Page    1")) << pane.screen();
    EXPECT_TRUE(pane.wait_for(line_text(P))) << pane.screen();
    // Removed while open: the open file still reads; the viewer goes on.
    ASSERT_EQ(unlink((dir.path() + "/DEMO.DOC").c_str()), 0);
    pane.keys("PgDn");
    ASSERT_TRUE(pane.wait_for(line_text(P + 4))) << pane.screen();
    EXPECT_TRUE(pane.wait_for("...end of text...")) << pane.screen();
    pane.keys("Escape");
    EXPECT_TRUE(pane.wait_for(main_menu)) << pane.screen();
    // Opened again (row 1, above the row highlighted now), it is missing
    // now and said so.
    pane.keys("Up Enter");
    EXPECT_TRUE(pane.wait_for("Unable to access DEMO.DOC")) << pane.screen();
}

// A FIFO or a device in a document's place: without the mend, opening a
// FIFO that nobody writes would have frozen the program for good, and a
// device such as /dev/zero would have been paged through without end.
TEST(TerminalFaults, DocumentThatIsAFifoOrADeviceIsNotOpened)
{
    TempDir dir;
    ASSERT_EQ(mkfifo((dir.path() + "/DEMO.DOC").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir.path() + "/CONV.DOC").c_str()), 0);
    Pane pane(dir.path(), korven + " M");
    ASSERT_TRUE(pane.wait_for(main_menu));
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_for("Unable to access DEMO.DOC")) << pane.screen();
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_for(main_menu));
    // Row 5, CONV.DOC, is highlighted after row 4.
    pane.keys("Down Down Down Enter");
    EXPECT_TRUE(pane.wait_for("Unable to access CONV.DOC")) << pane.screen();
}

// The terminal goes away under the program (the window is closed): without
// the mend the program would have gone on running unseen, reading nothing
// and spinning on a dead terminal.
TEST(TerminalFaults, TerminalHungUpMidRunEndsTheProgram)
{
    TempDir dir;
    dir.write("DEMO.DOC", numbered_lines(40, 30));
    Pane pane(dir.path(), korven + " M");
    ASSERT_TRUE(pane.wait_for(main_menu));
    pid_t pid = pane.pid();
    ASSERT_GT(pid, 0);
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_for("Line " + std::to_string(P)));
    pane.kill_server();
    EXPECT_TRUE(process_gone(pid, 10)) << "the program still runs after the hang-up";
    if (kill(pid, 0) == 0)
        kill(pid, SIGKILL);
}

// The terminal hangs up under nohup: no SIGHUP ends the program, so its
// failed read must.  It ends within seconds (as SIGHUP, status 129 in the
// shell) instead of reading a terminal that is gone forever or spinning on
// it.
TEST(TerminalFaults, TerminalHungUpUnderNohupEndsWhenItsReadFails)
{
    TempDir dir;
    dir.write("DEMO.DOC", numbered_lines(40, 30));
    // nohup sends its own output elsewhere: the program gets the terminal
    // back through /dev/tty; the shell under nohup says how it ended.
    std::string under_nohup =
        "nohup sh -c '\"$0\" M <>/dev/tty >&0 & echo $! > program.pid; wait $!; "
        "echo $? > status' " +
        shell_quote(korven) + " 2>/dev/null; sleep 60";
    Pane pane(dir.path(), "sh -c " + shell_quote(under_nohup));
    ASSERT_TRUE(pane.wait_for(main_menu)) << pane.screen();
    pid_t pid = (pid_t)atol(file_contents(dir.path() + "/program.pid").c_str());
    ASSERT_GT(pid, 0);
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_for("Line 16"));
    pane.kill_server();
    std::string status;
    EXPECT_TRUE(wait_until(
        [&] {
            status = file_contents(dir.path() + "/status");
            return !status.empty();
        },
        10))
        << "the program still runs after the hang-up";
    EXPECT_EQ(status, "129\n");
    if (status.empty())
        kill(pid, SIGKILL);
}

// CPU time of a process, in seconds.
double cpu_seconds(pid_t pid)
{
    std::string stat = file_contents("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; i++) {
        if (i == 14)
            utime = atol(field.c_str());
        if (i == 15)
            stime = atol(field.c_str());
    }
    return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

// A terminal that stops reading (here the terminal itself is stopped) while
// the program has a lot to draw: the program waits for it without burning
// the processor, and once the terminal reads again every key typed has been
// acted on and the screen is whole.  Without the mend the user would have
// lost frames or keys, or a machine spinning at full load.
TEST(TerminalFaults, TerminalThatStopsReadingOutput)
{
    TempDir dir;
    dir.write("DEMO.DOC", numbered_lines(800, 74));
    Pane pane(dir.path(), korven + " M");
    ASSERT_TRUE(pane.wait_for(main_menu));
    pid_t pid = pane.pid();
    pid_t server = pane.server_pid();
    ASSERT_GT(pid, 0);
    ASSERT_GT(server, 0);
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_for(line_text(P)));
    // Forty pages forward, then back and forth between page 41 and page 1.
    std::string keys;
    for (int i = 0; i < 40; i++)
        keys += " PgDn";
    for (int i = 0; i < 20; i++)
        keys += " Home End";
    pane.keys(keys);
    kill(server, SIGSTOP);
    usleep(300000);
    double before = cpu_seconds(pid);
    usleep(1000000);
    double spent = cpu_seconds(pid) - before;
    kill(server, SIGCONT);
    EXPECT_LT(spent, 0.3) << "the program used the processor while the terminal did not read";
    EXPECT_TRUE(pane.wait_for("Page   41", 20)) << pane.screen();
    EXPECT_TRUE(pane.wait_for(line_text(41 * P))) << pane.screen();
    pane.keys("Escape");
    EXPECT_TRUE(pane.wait_for(main_menu)) << pane.screen();
}

// The system call a process is in, as /proc shows it: its number and
// argume// The system call a process is in, as /proc shows it: its number and
// arguments; empty when it runs or is gone.
std::string system_call(pid_t pid)
{
    std::string line = file_contents("/proc/" + std::to_string(pid) + "/syscall");
    if (line.empty() || line.compare(0, 7, "running") == 0)
        return "";
    return line;
}

bool writing_to_terminal(const std::string &call)
{
    return call.compare(0, 6, "1 0x1 ") == 0;  // write() on standard output
}

bool polling(const std::string &call)
{
    return call.compare(0, 2, "7 ") == 0;
}

// A terminal of 80 x 25 whose screen side is read only when the test says
// so: a pseudo-terminal with a shell script on it.
class StalledTerminal {
  public:
    StalledTerminal(const std::string &dir, const std::string &script)
    {
        struct winsize size = {25, 80, 0, 0};
        child_ = forkpty(&master_, 0, 0, &size);
        if (child_ == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            setenv("TERM", "xterm-256color", 1);
            execl("/bin/sh", "sh", "-c", script.c_str(), (char *)0);
            _exit(127);
        }
    }
    ~StalledTerminal()
    {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, 0, 0);
        }
        if (master_ >= 0)
            close(master_);
    }
    bool started() const { return child_ > 0; }
    void type(const std::string &bytes) { (void)!write(master_, bytes.data(), bytes.size()); }
    // Reads what the terminal shows until the text has come, the other side
    // is closed, or the deadline.
    bool read_until(const std::string &text, double seconds)
    {
        double deadline = monotonic_seconds() + seconds;
        while (output.find(text) == std::string::npos) {
            double left = deadline - monotonic_seconds();
            if (left <= 0)
                return false;
            struct pollfd fd = {master_, POLLIN, 0};
            if (poll(&fd, 1, (int)(left * 1000) + 1) <= 0)
                continue;
            char buffer[4096];
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0)
                return output.find(text) != std::string::npos;
            output.append(buffer, (size_t)n);
        }
        return true;
    }
    std::string output;

  private:
    int master_ = -1;
    pid_t child_ = -1;
};

// The terminal stops reading while the program draws; the program is told
// to end (SIGTERM) and, while its restore waits for the terminal, is
// interrupted again (SIGINT: the user pressing Ctrl+C at a program that
// seems stuck).  Once the terminal reads again, its modes are those from
// before the start, and the program has left the alternate screen, mouse
// reporting off and the cursor shown.  Without the mend the second signal
// found the restore marked as done before it was, skipped it, and the user
// was left with a terminal in raw mode on the alternate screen, with mouse
// reporting on.
// The process is gone (or a zombie its shell has not yet waited for).
bool ended(pid_t pid)
{
    std::string stat = file_contents("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && stat.compare(close + 2, 1, "Z") == 0);
}

TEST(TerminalFaults, OneSignalEndsItWithinASecondWhenTheTerminalReadsNothing)
{
    TempDir dir;
    dir.write("DEMO.DOC", numbered_lines(800, 74));
    StalledTerminal terminal(dir.path(),
                             "stty -g > modes.before; "
                             "sh -c 'echo $$ > program.pid; exec \"$0\" M' " +
                                 shell_quote(korven) +
                                 "; echo \"status $?\"; stty -g > modes.after; echo done");
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.read_until(main_menu, 10)) << terminal.output;
    std::string pid_text = file_contents(dir.path() + "/program.pid");
    pid_t pid = (pid_t)atol(pid_text.c_str());
    ASSERT_GT(pid, 0);
    terminal.type("\r");
    ASSERT_TRUE(terminal.read_until("Page    1", 10)) << terminal.output;
    // Pages forward and back, each drawn, until the terminal's buffer is
    // full and the program waits in a write.
    bool blocked = false;
    std::string frame_write;
    // Each key is given time to be taken before the program is looked at,
    // so that a program still asleep before the key is not taken for one
    // that has drawn it.
    double give_up = monotonic_seconds() + 60;
    for (int i = 0; !blocked && monotonic_seconds() < give_up; i++) {
        terminal.type((i / 30) % 2 ? "\033[6~" : "\033[5~");
        usleep(40000);
        if (wait_until([&] { return polling(system_call(pid)); }, 0.5))
            continue;
        frame_write = system_call(pid);
        usleep(300000);
        blocked = writing_to_terminal(frame_write) && system_call(pid) == frame_write;
    }
    ASSERT_TRUE(blocked && writing_to_terminal(frame_write)) << frame_write;
    // One signal, and nothing read meanwhile: the restore does not wait
    // for the terminal beyond its deadline.
    double sent = monotonic_seconds();
    kill(pid, SIGTERM);
    EXPECT_TRUE(wait_until([&] { return ended(pid); }, 1.0)) << system_call(pid);
    EXPECT_LT(monotonic_seconds() - sent, 1.0);
    EXPECT_TRUE(terminal.read_until("done", 20))
        << terminal.output.substr(terminal.output.size() - 300);
    EXPECT_NE(terminal.output.find("status 143"), std::string::npos);
    // The terminal modes are put back all the same.
    EXPECT_EQ(file_contents(dir.path() + "/modes.after"),
              file_contents(dir.path() + "/modes.before"));
}

// Standard input that is not the terminal (closed, or a file): the program
// says so and ends at once, instead of waiting on input that never comes.
TEST(TerminalFaults, StandardInputClosedOrNotATerminal)
{
    TempDir dir;
    Pane pane(dir.path(), "sh -c " + shell_quote(korven + " M <&-; echo status $?"));
    EXPECT_TRUE(pane.wait_for("status 1")) << pane.screen();
}

// An argument of 10,000 characters: only its first character counts.
// Without that rule the user would have lost the start-up to an overrun of
// whatever held the argument.
TEST(TerminalFaults, ArgumentOfTenThousandCharacters)
{
    TempDir dir;
    {
        Pane pane(dir.path(), korven + " M" + std::string(9999, 'x'));
        EXPECT_TRUE(pane.wait_for(main_menu)) << pane.screen();
    }
    {
        Pane pane(dir.path(), korven + " m" + std::string(9999, 'x'));
        EXPECT_TRUE(pane.wait_for("Press any key")) << pane.screen();
    }
}

// An environment of 100,000 bytes: the demonstration program gets all of
// it, and the arguments, through the hand-over.  Without the mend it would
// have been cut, or the hand-over lost.
TEST(TerminalFaults, LargeEnvironmentHandedOverThroughTheLaunch)
{
    TempDir dir;
    dir.write("PLAYBACK.EXE",
              "#!/bin/sh\n"
              "printf 'PLAYBACK %s %s %s big %s\\n' \"$1\" \"$2\" \"$3\" \"${#KORVEN_BIG}\"\n"
              "sleep 30\n");
    ASSERT_EQ(chmod((dir.path() + "/PLAYBACK.EXE").c_str(), 0755), 0);
    dir.write("start.sh", "KORVEN_BIG=\"$(printf '%100000s' '' | tr ' ' b)\" exec " +
                              shell_quote(korven) + " M\n");
    Pane pane(dir.path(), "sh start.sh");
    ASSERT_TRUE(pane.wait_for(main_menu)) << pane.screen();
    // Row 2, the self-running demonstration; the speed list; the first speed.
    pane.keys("Down Enter");
    ASSERT_TRUE(pane.wait_for("PC")) << pane.screen();
    pane.keys("Enter");
    EXPECT_TRUE(pane.wait_for("PLAYBACK M VG ")) << pane.screen();
    EXPECT_TRUE(pane.wait_for(" big 100000")) << pane.screen();
}

// VELDRIX with control characters, and VELDRIX of 4,000 characters: the
// program starts with its built-in colours and shows the intro.  Without
// the mend the user would have lost the start-up to an overrun of the
// path's 80-character buffer.
TEST(TerminalFaults, VeldrixWithControlCharactersAndFourThousandCharacters)
{
    TempDir dir;
    const std::string values[] = {std::string("\x01\x1b[2J\x07\t") + std::string(40, 'd'),
                                  std::string(4000, 'v')};
    for (const std::string &value : values) {
        Pane pane(dir.path(), "env VELDRIX=" + shell_quote(value) + " " + korven);
        EXPECT_TRUE(pane.wait_for("Press any key")) << pane.screen();
        pane.keys("Enter");
        EXPECT_TRUE(pane.wait_for("GRAPHICS ADAPTER SELECTION")) << pane.screen();
    }
}

}  // namespace
