// SPDX-License-Identifier: MIT
// KORVEN.COM in DOSBox: the real program in a real DOS, BIOS and mouse
// driver, driven by FEED.COM, which types a person's keys and takes the
// screen at chosen points and when the program has ended.  DOSBox runs
// headless; each scenario is bounded in time.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/layout.h"

namespace {

const std::string build_dir = KORVEN_DOS_BUILD;
const std::string source_dir = KORVEN_SOURCE_DIR;
const std::string work_root = KORVEN_DOS_WORK;
// The diskette's documents, from the build's one list of them.
const char *const documents[] = {KORVEN_DISKETTE_DOCUMENTS};

struct Screen {
    bool valid = false;
    unsigned char cells[4000] = {};
    int mode = 0;
    int cursor_column = 0, cursor_row = 0;
    int cursor_start = 0, cursor_end = 0;
    int mouse_column = 0, mouse_row = 0;
    char state = 0;
    int status = 0;
    int termination = 0;
    int break_vector_restored = 0;
    int bells = 0;
    int columns = 0, rows = 0, page = 0;
    int break_checking = 0;
    int break_checking_restored = 0;
    int keys_waiting = 0;
    int terminate_vector_restored = 0;

    int ch(int column, int row) const
    {
        return cells[((row - 1) * SCREEN_COLUMNS + column - 1) * 2];
    }
    int attr(int column, int row) const
    {
        return cells[((row - 1) * SCREEN_COLUMNS + column - 1) * 2 + 1];
    }
    std::string row_text(int row) const
    {
        std::string s;
        for (int c = 1; c <= SCREEN_COLUMNS; c++)
            s += (char)ch(c, row);
        return s;
    }
    std::string text() const
    {
        std::string s;
        for (int r = 1; r <= SCREEN_ROWS; r++)
            s += row_text(r) + "\n";
        return s;
    }
    bool contains(const std::string &what) const { return text().find(what) != std::string::npos; }
};

// The size of FEED's screen files.
const int screen_file_size = 4019;

Screen read_screen(const std::string &path)
{
    Screen s;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    if (d.size() < (size_t)screen_file_size)
        return s;
    memcpy(s.cells, d.data(), 4000);
    const unsigned char *t = d.data() + 4000;
    s.mode = t[0];
    s.cursor_column = t[1];
    s.cursor_row = t[2];
    s.cursor_start = t[3];
    s.cursor_end = t[4];
    s.mouse_column = t[5];
    s.mouse_row = t[6];
    s.state = (char)t[7];
    s.status = t[8];
    s.termination = t[9];
    s.break_vector_restored = t[10];
    s.bells = t[11];
    s.columns = t[12];
    s.rows = t[13];
    s.page = t[14];
    s.break_checking = t[15];
    s.break_checking_restored = t[16];
    s.keys_waiting = t[17];
    s.terminate_vector_restored = t[18];
    s.valid = true;
    return s;
}

std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The last `most` bytes of a file: a run gone wrong may log without end.
std::string read_end(const std::string &path, long most)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return "";
    std::streamoff size = in.tellg();
    std::streamoff from = size > most ? size - most : 0;
    in.seekg(from);
    std::string text((size_t)(size - from), '\0');
    in.read(&text[0], (std::streamsize)text.size());
    return (from > 0 ? "..." : "") + text;
}

void copy_file(const std::string &from, const std::string &to)
{
    std::ifstream in(from, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << from;
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

void write_text(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// One run of DOSBox on a drive C of its own.
struct Dosbox {
    std::string dir;  // holds dosbox.conf; its folder c/ is drive C
    std::string drive;  // dir + "/c"
    std::string machine = "svga_s3";
    std::vector<std::string> autoexec;

    explicit Dosbox(const std::string &name)
    {
        dir = work_root + "/" + name;
        std::string command = "rm -rf '" + dir + "' && mkdir -p '" + dir + "/c'";
        EXPECT_EQ(0, system(command.c_str()));
        drive = dir + "/c";
    }

    std::string path(const std::string &name) const { return drive + "/" + name; }

    void mkdir(const std::string &name) const { ::mkdir(path(name).c_str(), 0755); }

    void put_korven(const std::string &where = "")
    {
        copy_file(build_dir + "/KORVEN.COM", path(where + "KORVEN.COM"));
        copy_file(build_dir + "/FEED.COM", path("FEED.COM"));
    }
    void put_documents(const std::string &where = "")
    {
        for (const char *d : documents)
            copy_file(source_dir + "/diskette/" + d, path(where + d));
    }
    void put_standin(const std::string &name)
    {
        std::string base = name.substr(name.rfind('/') + 1);
        copy_file(build_dir + "/" + base, path(name));
    }

    // Runs the autoexec lines; returns once FEED's result file RESULT.SCR
    // (in drive C's root) is complete or DOSBox has ended, within `seconds`.
    Screen run(int seconds = 90)
    {
        std::string conf = "[sdl]\nfullscreen=false\noutput=surface\n"
                           "[dosbox]\nmachine=" +
                           machine +
                           "\nmemsize=16\n"
                           "[cpu]\ncore=auto\ncycles=max\n"
                           "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                           "[autoexec]\nmount c \"" +
                           drive + "\"\nc:\n";
        for (const std::string &line : autoexec)
            conf += line + "\n";
        conf += "exit\n";
        write_text(dir + "/dosbox.conf", conf);
        std::string result = path("RESULT.SCR");
        pid_t pid = fork();
        if (pid == 0) {
            setenv("HOME", dir.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // A program gone astray makes DOSBox log without end: its files
            // (the log and drive C) stop at 64 MB.
            struct rlimit file_size = {64L << 20, 64L << 20};
            setrlimit(RLIMIT_FSIZE, &file_size);
            std::string log = dir + "/dosbox.log";
            FILE *f = freopen(log.c_str(), "w", stdout);
            (void)f;
            dup2(1, 2);
            FILE *none = freopen("/dev/null", "r", stdin);
            (void)none;
            std::string conf_path = dir + "/dosbox.conf";
            execlp("dosbox", "dosbox", "-conf", conf_path.c_str(), (char *)nullptr);
            _exit(127);
        }
        EXPECT_GT(pid, 0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        bool ended = false;
        bool finished = false;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            struct stat st;
            if (stat(result.c_str(), &st) == 0 && st.st_size >= screen_file_size) {
                finished = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 127)
            ADD_FAILURE() << "dosbox could not be started: is the package dosbox installed?";
        if (!finished && !ended)
            ADD_FAILURE() << "no result within " << seconds
                          << " s; log: " << read_end(dir + "/dosbox.log", 4000);
        return read_screen(result);
    }

    // FEED with a script, running KORVEN.COM (or another program).
    void feed(const std::string &script, const std::string &command,
              const std::string &options = "")
    {
        write_text(path("SCRIPT.TXT"), script + "\r\n");
        autoexec.push_back("C:\\FEED.COM " + options + (options.empty() ? "" : " ") +
                           "C:\\SCRIPT.TXT C:\\RESULT.SCR " + command);
    }

    Screen snap(const std::string &name) const { return read_screen(path(name)); }
};

// The keys from the intro to the main menu with "IBM VGA (or compatible)"
// (adapter row 13) chosen.
const std::string to_main_menu =
    "Enter Down Down Down Down Down Down Down Down Down Down Down Down Enter";

std::string hex(int v)
{
    char b[8];
    snprintf(b, sizeof b, "%02X", v);
    return b;
}

// The status line, without the blanks that pad it.
std::string status_line(const Screen &s)
{
    std::string t = s.row_text(STATUS_ROW).substr(STATUS_COLUMN - 1, STATUS_WIDTH);
    return t.substr(0, t.find_last_not_of(' ') + 1);
}

void expect_quit_screen(const Screen &s, int start_line, int end_line)
{
    ASSERT_TRUE(s.valid);
    EXPECT_EQ('E', s.state);
    EXPECT_EQ(0, s.status);
    int wrong = 0;
    for (int r = 1; r <= SCREEN_ROWS; r++)
        for (int c = 1; c <= SCREEN_COLUMNS; c++)
            if (s.ch(c, r) != ' ' || s.attr(c, r) != 7)
                wrong++;
    EXPECT_EQ(0, wrong) << "cells not blank in attribute 7:\n" << s.text();
    EXPECT_EQ(1, s.cursor_column);
    EXPECT_EQ(1, s.cursor_row);
    EXPECT_EQ(start_line, s.cursor_start);
    EXPECT_EQ(end_line, s.cursor_end);
    EXPECT_EQ(1, s.break_vector_restored);
}

}  // namespace

TEST(DosBox, TypicalRoadWithoutArgumentEndsInPlaybackWithItsTail)
{
    Dosbox box("road");
    box.mkdir("DEMO");
    box.put_korven("DEMO/");
    box.put_documents("DEMO/");
    box.put_standin("DEMO/PLAYBACK.EXE");
    box.autoexec = {"cd \\DEMO", "SET TESTVAR=COPIED"};
    box.feed("snap:C:\\INTRO.SCR " + to_main_menu +
                 " snap:C:\\MENU.SCR Down Enter snap:C:\\SPEED.SCR Down Down Enter "
                 "snap:C:\\STANDIN.SCR Enter",
             "KORVEN.COM");
    Screen result = box.run();
    Screen intro = box.snap("INTRO.SCR");
    ASSERT_TRUE(intro.valid);
    EXPECT_TRUE(intro.contains("KORVEN III DEMONSTRATION PROGRAM"));
    EXPECT_NE(std::string::npos, intro.row_text(PROMPT_ROW).find("Press any key to continue..."));
    Screen menu = box.snap("MENU.SCR");
    EXPECT_TRUE(menu.contains("MAIN MENU"));
    EXPECT_TRUE(box.snap("SPEED.SCR").contains("DEMO SPEED SELECTION"));
    Screen standin = box.snap("STANDIN.SCR");
    ASSERT_TRUE(standin.valid);
    EXPECT_TRUE(standin.contains("stand-in: C:\\DEMO\\PLAYBACK.EXE")) << standin.text();
    EXPECT_TRUE(standin.contains("Command tail: length 7 [ M VG C] then a carriage return"))
        << standin.text();
    EXPECT_TRUE(standin.contains("Arguments: 3"));
    EXPECT_TRUE(standin.contains("  1: M"));
    EXPECT_TRUE(standin.contains("  2: VG"));
    EXPECT_TRUE(standin.contains("  3: C"));
    EXPECT_TRUE(standin.contains("  TESTVAR=COPIED")) << standin.text();
    EXPECT_TRUE(standin.contains("  COMSPEC=Z:\\COMMAND.COM")) << standin.text();
    // The demonstration's exit status is the front program's.
    ASSERT_TRUE(result.valid);
    EXPECT_EQ('E', result.state);
    EXPECT_EQ(7, result.status);
    EXPECT_EQ(0, result.termination);
    EXPECT_EQ(1, result.break_vector_restored);
    for (int r = 1; r <= SCREEN_ROWS; r++) {
        size_t at = standin.row_text(r).find("Memory kept");
        if (at != std::string::npos)
            std::cout << "[ figure ] " << standin.row_text(r) << "\n";
    }
    struct stat program;
    ASSERT_EQ(0, stat((build_dir + "/KORVEN.COM").c_str(), &program));
    std::cout << "[ figure ] KORVEN.COM: " << program.st_size << " bytes\n";
}

TEST(DosBox, TypicalRoadWithTheAdapterArgumentSkipsTheIntro)
{
    Dosbox box("argument");
    box.put_korven();
    box.put_documents();
    box.put_standin("PLAYBACK.EXE");
    box.feed("snap:MENU.SCR Down Enter Down Down Enter snap:STANDIN.SCR Enter", "KORVEN.COM M");
    Screen result = box.run();
    Screen menu = box.snap("MENU.SCR");
    EXPECT_TRUE(menu.contains("MAIN MENU")) << menu.text();
    EXPECT_FALSE(menu.contains("Press any key"));
    Screen standin = box.snap("STANDIN.SCR");
    EXPECT_TRUE(standin.contains("Command tail: length 7 [ M VG C] then a carriage return"))
        << standin.text();
    EXPECT_EQ('E', result.state);
    EXPECT_EQ(7, result.status);
}

TEST(DosBox, PlaybackOnlyInTheRootIsFoundThere)
{
    Dosbox box("fallback");
    box.mkdir("DEMO");
    box.put_korven("DEMO/");
    box.put_documents("DEMO/");
    box.put_standin("PLAYBACK.EXE");
    box.autoexec = {"cd \\DEMO"};
    box.feed("Down Enter Down Down Enter snap:C:\\STANDIN.SCR Enter", "KORVEN.COM M");
    Screen result = box.run();
    Screen standin = box.snap("STANDIN.SCR");
    EXPECT_TRUE(standin.contains("stand-in: C:\\PLAYBACK.EXE")) << standin.text();
    EXPECT_TRUE(standin.contains("Command tail: length 7 [ M VG C]"));
    EXPECT_EQ('E', result.state);
    EXPECT_EQ(7, result.status);
}

TEST(DosBox, NoPlaybackAnywhereShowsErrorTwoThenTheMenuComesBack)
{
    Dosbox box("missing");
    box.mkdir("DEMO");
    box.put_korven("DEMO/");
    box.put_documents("DEMO/");
    box.autoexec = {"cd \\DEMO"};
    box.feed("Down Enter Down Down Enter snap:C:\\FAILED.SCR Enter snap:C:\\BACK.SCR Esc Enter",
             "KORVEN.COM M");
    Screen result = box.run();
    Screen failed = box.snap("FAILED.SCR");
    ASSERT_TRUE(failed.valid);
    EXPECT_EQ("...self-running demonstration call failed...error 2", status_line(failed))
        << failed.text();
    EXPECT_NE(std::string::npos, failed.row_text(PROMPT_ROW).find("Press any key to continue..."));
    Screen back = box.snap("BACK.SCR");
    EXPECT_TRUE(back.contains("MAIN MENU"));
    // Row 3 of the main menu, the interactive editor, is highlighted: its
    // first letter is in the bar's colours (red on light grey).
    int highlighted = 0;
    for (int r = BODY_TOP_ROW; r <= BODY_BOTTOM_ROW; r++)
        if (back.row_text(r).find("INTERACTIVE DRAWING EDITOR") != std::string::npos)
            highlighted = back.attr((int)back.row_text(r).find("INTERACTIVE") + 1, r);
    EXPECT_EQ(0x74, highlighted) << back.text();
    expect_quit_screen(result, 6, 7);
}

TEST(DosBox, AProgramFileThatIsNotAnExecutableGivesError21)
{
    // A script, and text that begins with the M of the executables' mark.
    for (const char *contents : {"#!/bin/sh\necho not a DOS program\n", "Mr. Smith's notes\r\n"}) {
        SCOPED_TRACE(contents);
        Dosbox box(contents[0] == '#' ? "notmz" : "notmz-m");
        box.put_korven();
        box.put_documents();
        write_text(box.path("PLAYBACK.EXE"), contents);
        box.feed("Down Enter Down Down Enter snap:FAILED.SCR Enter Esc Enter", "KORVEN.COM M");
        Screen result = box.run();
        Screen failed = box.snap("FAILED.SCR");
        EXPECT_EQ("...self-running demonstration call failed...error 21", status_line(failed))
            << failed.text();
        expect_quit_screen(result, 6, 7);
    }
}

// What stands in the diskette's directory (C:\DEMO, the current one) under
// the demonstration program's name decides the error: a corrupt program
// gives its own error, not the root's 2 for a file missing there; a
// directory of that name is no program, so it counts as missing (2), not as
// a file that cannot be opened.
TEST(DosBox, WhatStandsUnderTheProgramsNameInTheDisketteDirectoryGivesItsError)
{
    struct Case {
        const char *run;  // the DOSBox run's name
        const char *contents;  // of DEMO\PLAYBACK.EXE; 0: a directory of that name
        const char *status;
    };
    const Case cases[] = {
        {"corrupt", "\x01\x02 not a program\r\n",
         "...self-running demonstration call failed...error 21"},
        {"program-directory", nullptr, "...self-running demonstration call failed...error 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.run);
        Dosbox box(c.run);
        box.mkdir("DEMO");
        box.put_korven("DEMO/");
        box.put_documents("DEMO/");
        if (c.contents)
            write_text(box.path("DEMO/PLAYBACK.EXE"), c.contents);
        else
            box.mkdir("DEMO/PLAYBACK.EXE");
        box.autoexec = {"cd \\DEMO"};
        box.feed("Down Enter Down Down Enter snap:C:\\FAILED.SCR Enter Esc Enter", "KORVEN.COM M");
        Screen result = box.run();
        Screen failed = box.snap("FAILED.SCR");
        ASSERT_TRUE(failed.valid);
        EXPECT_EQ(c.status, status_line(failed)) << failed.text();
        expect_quit_screen(result, 6, 7);
    }
}

// The demonstration program gets a copy of the environment with the
// program's full path added (here C:\PLAYBACK.EXE, 15 characters, with its
// count word and NUL): a copy that would take 8192 bytes or more is error 8.
TEST(DosBox, AnEnvironmentTooBigToCopyGivesError8)
{
    struct Case {
        const char *size;  // of the environment block FEED gives KORVEN.COM (hex)
        bool started;
    } cases[] = {{"1FED", true}, {"1FEE", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        Dosbox box(std::string("environment-") + c.size);
        box.put_korven();
        box.put_documents();
        box.put_standin("PLAYBACK.EXE");
        box.feed("Down Enter Down Down Enter snap:FAILED.SCR Enter Esc Enter", "KORVEN.COM M",
                 std::string("/E:") + c.size);
        Screen result = box.run();
        if (c.started) {
            EXPECT_EQ('E', result.state);
            EXPECT_EQ(7, result.status);
        } else {
            EXPECT_EQ("...self-running demonstration call failed...error 8",
                      status_line(box.snap("FAILED.SCR")));
            expect_quit_screen(result, 6, 7);
        }
    }
}

TEST(DosBox, TheInteractiveEditorGetsTwoArguments)
{
    Dosbox box("interact");
    box.put_korven();
    box.put_documents();
    box.put_standin("INTERACT.EXE");
    box.put_standin("PLAYBACK.EXE");
    // A speed chosen before (and a failed self-running launch) is not passed.
    write_text(box.path("PLAYBACK.EXE"), "not an executable");
    box.feed("Down Enter Down Down Down Enter Enter Enter snap:STANDIN.SCR Enter", "KORVEN.COM M");
    Screen result = box.run();
    Screen standin = box.snap("STANDIN.SCR");
    EXPECT_TRUE(standin.contains("stand-in: C:\\INTERACT.EXE")) << standin.text();
    EXPECT_TRUE(standin.contains("Command tail: length 5 [ M VG] then a carriage return"))
        << standin.text();
    EXPECT_TRUE(standin.contains("Arguments: 2"));
    EXPECT_EQ('E', result.state);
    EXPECT_EQ(5, result.status);
}

TEST(DosBox, ADocumentPagedForwardAndBack)
{
    Dosbox box("pager");
    box.put_korven();
    box.put_documents();
    box.feed("Enter snap:PAGE1.SCR PgDn snap:PAGE2.SCR PgUp snap:AGAIN.SCR Esc Esc Enter",
             "KORVEN.COM M");
    Screen result = box.run();
    Screen page1 = box.snap("PAGE1.SCR");
    Screen page2 = box.snap("PAGE2.SCR");
    Screen again = box.snap("AGAIN.SCR");
    ASSERT_TRUE(page1.valid && page2.valid && again.valid);
    EXPECT_EQ("Page    1", page1.row_text(STATUS_ROW).substr(STATUS_COLUMN - 1, 9)) << page1.text();
    EXPECT_EQ("Page    2", page2.row_text(STATUS_ROW).substr(STATUS_COLUMN - 1, 9)) << page2.text();
    EXPECT_NE(page1.text(), page2.text());
    EXPECT_EQ(page1.text(), again.text());
    // The first line of the document stands on the first row of page 1.
    std::string doc = read_text(source_dir + "/diskette/DEMO.DOC");
    std::string first = doc.substr(0, doc.find_first_of("\r\n"));
    EXPECT_EQ(first, page1.row_text(VIEWER_FIRST_ROW).substr(VIEWER_COLUMN - 1, first.size()));
    expect_quit_screen(result, 6, 7);
}

TEST(DosBox, ColoursFromTheConfigurationFileInTheCurrentDirectory)
{
    Dosbox box("config");
    box.put_korven();
    box.put_documents();
    write_text(box.path("KORVEN.MGR"), "KORVEN III colours\r\n[colours]\r\n1,14,11,3,8,8\r\n");
    box.feed("snap:MENU.SCR Esc Enter", "KORVEN.COM M");
    box.run();
    Screen menu = box.snap("MENU.SCR");
    ASSERT_TRUE(menu.valid);
    EXPECT_EQ(hex(0x1e),
              hex(menu.attr(FRAME_LEFT_COLUMN, FRAME_TOP_ROW)));  // frame: yellow on blue
    EXPECT_EQ(hex(0x1b), hex(menu.attr(TITLE_COLUMN, TITLE_ROW)));  // title: light cyan on blue
}

TEST(DosBox, ColoursFromTheConfigurationFileInTheVeldrixDirectory)
{
    Dosbox box("veldrix");
    box.mkdir("CFG");
    box.put_korven();
    box.put_documents();
    write_text(box.path("CFG/KORVEN.MGR"), "[colours]\r\n1,14,11,3,8,8\r\n");
    box.autoexec = {"SET VELDRIX=C:\\CFG"};
    box.feed("snap:MENU.SCR Esc Enter", "KORVEN.COM M");
    box.run();
    Screen menu = box.snap("MENU.SCR");
    ASSERT_TRUE(menu.valid);
    EXPECT_EQ(hex(0x1e), hex(menu.attr(FRAME_LEFT_COLUMN, FRAME_TOP_ROW)));
    EXPECT_EQ(hex(0x1b), hex(menu.attr(TITLE_COLUMN, TITLE_ROW)));
}

// VELDRIX of a single backslash names the root of the drive: the file is
// looked for as \KORVEN.MGR, with no second backslash.
TEST(DosBox, VeldrixOfOneBackslashIsTheRootOfTheDrive)
{
    Dosbox box("veldrix-root");
    box.mkdir("DEMO");
    box.put_korven("DEMO/");
    box.put_documents("DEMO/");
    write_text(box.path("KORVEN.MGR"), "[colours]\r\n1,14,11,3,8,8\r\n");
    box.autoexec = {"cd \\DEMO", "SET VELDRIX=\\"};
    box.feed("snap:C:\\MENU.SCR Esc Enter", "KORVEN.COM M");
    box.run();
    Screen menu = box.snap("MENU.SCR");
    ASSERT_TRUE(menu.valid);
    EXPECT_EQ(hex(0x1e), hex(menu.attr(FRAME_LEFT_COLUMN, FRAME_TOP_ROW)));
    EXPECT_EQ(hex(0x1b), hex(menu.attr(TITLE_COLUMN, TITLE_ROW)));
}

TEST(DosBox, WithoutConfigurationTheFrameIsRedOnBlack)
{
    Dosbox box("defaults");
    box.put_korven();
    box.put_documents();
    box.feed("snap:MENU.SCR Esc Enter", "KORVEN.COM M");
    box.run();
    Screen menu = box.snap("MENU.SCR");
    ASSERT_TRUE(menu.valid);
    EXPECT_EQ(177, menu.ch(FRAME_LEFT_COLUMN, FRAME_TOP_ROW));
    EXPECT_EQ(hex(0x04), hex(menu.attr(FRAME_LEFT_COLUMN, FRAME_TOP_ROW)));
    EXPECT_EQ(hex(0x0f), hex(menu.attr(TITLE_COLUMN, TITLE_ROW)));
    EXPECT_EQ(3, menu.mode);
}

TEST(DosBox, QuitLeavesABlankScreenTheNormalCursorAndStatusZero)
{
    Dosbox box("quit");
    box.put_korven();
    box.put_documents();
    box.feed(to_main_menu + " Esc Enter", "KORVEN.COM");
    expect_quit_screen(box.run(), 6, 7);
}

TEST(DosBox, CtrlCIsAnOrdinaryKey)
{
    Dosbox box("ctrlc");
    box.put_korven();
    box.put_documents();
    box.feed("snap:BEFORE.SCR CtrlC snap:AFTER.SCR Esc Enter", "KORVEN.COM M");
    Screen result = box.run();
    Screen before = box.snap("BEFORE.SCR");
    Screen after = box.snap("AFTER.SCR");
    ASSERT_TRUE(before.valid && after.valid);
    EXPECT_EQ(before.text(), after.text());
    EXPECT_EQ(before.bells + 1, after.bells);  // the menu answers it with the bell
    expect_quit_screen(result, 6, 7);
}

TEST(DosBox, CtrlCWhileADocumentIsReadWithBreakCheckingOn)
{
    // With DOS's checking on (BREAK ON, here FEED's /B), DOS looks for
    // Ctrl+C in the keyboard buffer at each of its calls.  The program turns
    // it off while it runs, so Ctrl+C typed with PgDn, waiting in the buffer
    // while the next page is read, stays a key for the viewer, answered with
    // the bell, and nothing is written over the page.  (DOSBox looks for it
    // at no file call, so the state of the checking is also read.)
    Dosbox box("breakon");
    box.put_korven();
    box.put_documents();
    box.feed("Enter checking:RUNNING.TXT snap:PAGE1.SCR PgDn+CtrlC snap:PAGE2.SCR PgDn "
             "snap:PAGE3.SCR PgUp PgUp snap:BACK.SCR Esc Esc Enter",
             "KORVEN.COM M", "/B");
    Screen result = box.run();
    EXPECT_EQ("off\r\n", read_text(box.path("RUNNING.TXT")));
    Screen page1 = box.snap("PAGE1.SCR");
    Screen page2 = box.snap("PAGE2.SCR");
    Screen page3 = box.snap("PAGE3.SCR");
    Screen back = box.snap("BACK.SCR");
    ASSERT_TRUE(page1.valid && page2.valid && page3.valid && back.valid);
    EXPECT_EQ("Page    1", page1.row_text(STATUS_ROW).substr(STATUS_COLUMN - 1, 9)) << page1.text();
    EXPECT_EQ("Page    2", page2.row_text(STATUS_ROW).substr(STATUS_COLUMN - 1, 9)) << page2.text();
    EXPECT_EQ(page1.bells + 1, page2.bells);
    EXPECT_FALSE(page2.contains("^C")) << page2.text();
    EXPECT_EQ("Page    3", page3.row_text(STATUS_ROW).substr(STATUS_COLUMN - 1, 9)) << page3.text();
    EXPECT_EQ(page1.text(), back.text());
    expect_quit_screen(result, 6, 7);
}

TEST(DosBox, CtrlBreakEndsTheProgramWithTheScreenRestored)
{
    Dosbox box("break");
    box.put_korven();
    box.put_documents();
    box.feed("Down Down break", "KORVEN.COM M");
    expect_quit_screen(box.run(), 6, 7);
}

TEST(DosBox, TheMouseDriverKeepsThePointerInTheBody)
{
    Dosbox box("mouse");
    box.put_korven();
    box.put_documents();
    box.feed("mouse:MOUSE.TXT snap:MENU.SCR Esc Enter", "KORVEN.COM M");
    Screen result = box.run();
    std::string limits = read_text(box.path("MOUSE.TXT"));
    // The pointer is held in the body: from its first cell to its last.
    const std::string x = "x " + std::to_string((BODY_LEFT_COLUMN - 1) * 8) + " " +
                          std::to_string((BODY_RIGHT_COLUMN - 1) * 8) + "\r\n";
    const std::string y = "y " + std::to_string((BODY_TOP_ROW - 1) * 8) + " " +
                          std::to_string((BODY_BOTTOM_ROW - 1) * 8) + "\r\n";
    EXPECT_NE(std::string::npos, limits.find(x)) << limits;
    EXPECT_NE(std::string::npos, limits.find(y)) << limits;
    std::cout << "[ mouse driver ] " << limits;
    // The menu has put the pointer on its highlighted row, at the list's
    // column.
    Screen menu = box.snap("MENU.SCR");
    EXPECT_EQ(MENU_COLUMN, menu.mouse_column);
    EXPECT_EQ(menu_line(1), menu.mouse_row);
    expect_quit_screen(result, 6, 7);
}

TEST(DosBox, WithoutAMouseDriverTheKeyboardAloneWorks)
{
    // /N: INT 33h points at an IRET; /Z: the vector is empty, and a call
    // through it would crash the machine.
    for (const char *option : {"/N", "/Z"}) {
        Dosbox box(std::string("nomouse") + (option + 1));
        box.put_korven();
        box.put_documents();
        box.put_standin("PLAYBACK.EXE");
        box.feed("snap:MENU.SCR Down Enter Down Down Enter snap:STANDIN.SCR Enter", "KORVEN.COM M",
                 option);
        Screen result = box.run(60);
        EXPECT_TRUE(box.snap("MENU.SCR").contains("MAIN MENU")) << option;
        EXPECT_TRUE(box.snap("STANDIN.SCR").contains("Command tail: length 7 [ M VG C]")) << option;
        EXPECT_EQ('E', result.state) << option;
        EXPECT_EQ(7, result.status) << option;
    }
}

TEST(DosBox, HerculesGivesTheMonochromeColoursAndCursor)
{
    Dosbox box("hercules");
    box.machine = "hercules";
    box.put_korven();
    box.put_documents();
    write_text(box.path("KORVEN.MGR"), "[colours]\r\n1,14,11,3,8,8\r\n");
    box.feed("snap:MENU.SCR Esc Enter", "KORVEN.COM M");
    Screen result = box.run();
    Screen menu = box.snap("MENU.SCR");
    ASSERT_TRUE(menu.valid);
    EXPECT_EQ(7, menu.mode);
    EXPECT_EQ(177, menu.ch(FRAME_LEFT_COLUMN, FRAME_TOP_ROW));
    EXPECT_EQ(hex(0x07), hex(menu.attr(FRAME_LEFT_COLUMN, FRAME_TOP_ROW)));  // frame: attribute 7
    EXPECT_EQ(hex(0x0f), hex(menu.attr(TITLE_COLUMN, TITLE_ROW)));  // title: white on black
    EXPECT_EQ(7, result.mode);
    expect_quit_screen(result, 11, 12);
}

TEST(DosBox, TheDisketteImageRunsFromDriveA)
{
    if (!KORVEN_DISKETTE_IMAGE_ON)
        GTEST_SKIP() << KORVEN_MTOOLS_MISSING;
    Dosbox box("diskette");
    copy_file(build_dir + "/FEED.COM", box.path("FEED.COM"));
    copy_file(build_dir + "/KORVEN.IMG", box.dir + "/KORVEN.IMG");
    box.autoexec = {"imgmount a \"" + box.dir + "/KORVEN.IMG\" -t floppy", "a:"};
    box.feed("snap:C:\\INTRO.SCR " + to_main_menu +
                 " Enter snap:C:\\DOC.SCR Esc Enter Down Down Enter snap:C:\\STANDIN.SCR Enter",
             "KORVEN.COM");
    Screen result = box.run();
    EXPECT_TRUE(box.snap("INTRO.SCR").contains("KORVEN III DEMONSTRATION PROGRAM"));
    Screen doc = box.snap("DOC.SCR");
    EXPECT_EQ("Page    1", doc.row_text(STATUS_ROW).substr(STATUS_COLUMN - 1, 9)) << doc.text();
    Screen standin = box.snap("STANDIN.SCR");
    EXPECT_TRUE(standin.contains("stand-in: A:\\PLAYBACK.EXE")) << standin.text();
    EXPECT_TRUE(standin.contains("Command tail: length 7 [ M VG C] then a carriage return"));
    EXPECT_EQ('E', result.state);
    EXPECT_EQ(7, result.status);
}

TEST(DosBox, AProgramTooBigForTheFreeMemoryGivesError8)
{
    Dosbox box("nomemory");
    box.put_korven();
    box.put_documents();
    // An executable whose header asks for more memory than a PC has.
    unsigned char header[32] = {'M', 'Z', 32, 0, 1, 0, 0, 0, 2, 0, 0xff, 0xff, 0xff, 0xff};
    header[0x18] = 0x1c;
    write_text(box.path("PLAYBACK.EXE"), std::string((const char *)header, sizeof header));
    box.feed("Down Enter Down Down Enter snap:FAILED.SCR Enter Esc Enter", "KORVEN.COM M");
    Screen result = box.run();
    EXPECT_EQ("...self-running demonstration call failed...error 8",
              status_line(box.snap("FAILED.SCR")));
    expect_quit_screen(result, 6, 7);
}

TEST(DosBox, ADirectoryNamedLikeAFileCountsAsMissing)
{
    Dosbox box("directories");
    box.mkdir("CFG");
    box.put_korven();
    box.put_documents();
    // KORVEN.MGR here is a directory, so the file in VELDRIX's is read;
    // DEMO.DOC is a directory too, so it cannot be opened.
    box.mkdir("KORVEN.MGR");
    ::remove(box.path("DEMO.DOC").c_str());
    box.mkdir("DEMO.DOC");
    write_text(box.path("CFG/KORVEN.MGR"), "[colours]\r\n1,14,11,3,8,8\r\n");
    box.autoexec = {"SET VELDRIX=C:\\CFG"};
    box.feed("snap:MENU.SCR Enter snap:DOC.SCR Enter Esc Enter", "KORVEN.COM M");
    Screen result = box.run();
    Screen menu = box.snap("MENU.SCR");
    ASSERT_TRUE(menu.valid);
    EXPECT_EQ(hex(0x1e), hex(menu.attr(FRAME_LEFT_COLUMN, FRAME_TOP_ROW)));
    Screen doc = box.snap("DOC.SCR");
    EXPECT_NE(std::string::npos, doc.row_text(PROMPT_ROW).find("Press any key to continue..."))
        << doc.text();
    EXPECT_NE(std::string::npos, status_line(doc).find("DEMO.DOC")) << doc.text();
    expect_quit_screen(result, 6, 7);
}

// The screens a program may leave behind: 40 columns (modes 0 and 1), CGA
// and VGA graphics, display page 1, and 50 rows.  KORVEN.COM draws on an
// 80 x 25 text screen on page 0 (the black-and-white mode 2 for BW40, with
// the monochrome colours) and puts a text mode it found back on the way
// out, QUIT's or DOS's end of the process; a graphics mode is not put back.
TEST(DosBox, EachScreenFoundAtStartGivesEightyByTwentyFiveTextOnPageZero)
{
    struct Case {
        const char *name;
        const char *options;
        const char *keys;  // after the main menu is taken
        int mode;  // the program's
        int frame;  // the frame's attribute
        int end_mode, end_columns, end_rows;
    };
    const Case cases[] = {
        {"bw40", "/M:0", "Esc Enter", 2, 0x07, 0, 40, 25},
        {"co40", "/M:1", "Esc Enter", 3, 0x04, 1, 40, 25},
        {"co40abort", "/M:1", "abort", 3, 0x04, 1, 40, 25},
        {"cga", "/M:4", "Esc Enter", 3, 0x04, 3, 80, 25},
        {"vga", "/M:13", "Esc Enter", 3, 0x04, 3, 80, 25},
        {"page1", "/P:1", "Esc Enter", 3, 0x04, 3, 80, 25},
        {"rows50", "/M:3 /R", "Esc Enter", 3, 0x04, 3, 80, 50},
        {"rows50abort", "/M:3 /R", "abort", 3, 0x04, 3, 80, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dosbox box(std::string("screen-") + c.name);
        box.put_korven();
        box.put_documents();
        box.feed(std::string("snap:MENU.SCR ") + c.keys, "KORVEN.COM M", c.options);
        Screen result = box.run(60);
        Screen menu = box.snap("MENU.SCR");
        ASSERT_TRUE(menu.valid);
        EXPECT_EQ(c.mode, menu.mode);
        EXPECT_EQ(80, menu.columns);
        EXPECT_EQ(25, menu.rows);
        EXPECT_EQ(0, menu.page);
        EXPECT_TRUE(menu.contains("MAIN MENU")) << menu.text();
        EXPECT_EQ(std::string(SCREEN_COLUMNS, (char)FRAME_CHARACTER),
                  menu.row_text(FRAME_BOTTOM_ROW));
        EXPECT_EQ(hex(c.frame), hex(menu.attr(FRAME_RIGHT_COLUMN, FRAME_BOTTOM_ROW)));
        ASSERT_TRUE(result.valid);
        EXPECT_EQ('E', result.state);
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(c.end_mode, result.mode);
        EXPECT_EQ(c.end_columns, result.columns);
        EXPECT_EQ(c.end_rows, result.rows);
        EXPECT_EQ(0, result.page);
        EXPECT_EQ(1, result.break_vector_restored);
        if (c.end_columns == 80 && c.end_rows == 25)
            expect_quit_screen(result, 6, 7);
    }
}

// Every way out of the program, with DOS's BREAK on: QUIT, Ctrl+Break, and
// an end by DOS as after an Abort answer to a critical error, while the
// program waits for a key in the main menu and at the intro.  Each leaves a
// blank screen in attribute 7 with the normal cursor, the Ctrl+Break vector
// and BREAK as they were, and no key waiting.
TEST(DosBox, EveryWayOutPutsTheMachineBack)
{
    struct Case {
        const char *name;
        const char *arguments;
        const char *keys;
    };
    const Case cases[] = {
        {"quit", "M", "Esc Enter"},
        {"break", "M", "Down Down break"},
        {"abort", "M", "Down abort"},
        {"abortintro", "", "abort"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dosbox box(std::string("wayout-") + c.name);
        box.put_korven();
        box.put_documents();
        box.feed(std::string("snap:BEFORE.SCR ") + c.keys, std::string("KORVEN.COM ") + c.arguments,
                 "/B");
        Screen result = box.run(60);
        EXPECT_NE(std::string::npos,
                  box.snap("BEFORE.SCR").row_text(FRAME_TOP_ROW).find((char)FRAME_CHARACTER));
        expect_quit_screen(result, 6, 7);
        EXPECT_EQ(1, result.break_checking);
        EXPECT_EQ(1, result.break_checking_restored);
        EXPECT_EQ(0, result.keys_waiting);
        EXPECT_EQ(1, result.terminate_vector_restored);
    }
}

// The demonstration program (here the stand-in, which leaves the cursor
// alone) ends, and so does KORVEN.COM: the cursor is the normal one again.
TEST(DosBox, TheCursorIsBackAfterTheDemonstrationProgram)
{
    struct Case {
        const char *machine;
        int start_line, end_line;
    };
    for (const Case &c : {Case{"svga_s3", 6, 7}, Case{"hercules", 11, 12}}) {
        SCOPED_TRACE(c.machine);
        Dosbox box(std::string("cursor-") + c.machine);
        box.machine = c.machine;
        box.put_korven();
        box.put_documents();
        box.put_standin("PLAYBACK.EXE");
        box.feed("Down Enter Down Down Enter snap:STANDIN.SCR Enter", "KORVEN.COM M");
        Screen result = box.run();
        Screen standin = box.snap("STANDIN.SCR");
        EXPECT_TRUE(standin.contains("Command tail: length 7 [ M VG C]")) << standin.text();
        ASSERT_TRUE(result.valid);
        EXPECT_EQ('E', result.state);
        EXPECT_EQ(7, result.status);
        EXPECT_EQ(c.start_line, result.cursor_start);
        EXPECT_EQ(c.end_line, result.cursor_end);
        // The stand-in's screen stays.
        EXPECT_EQ(standin.text(), result.text());
    }
}

// The program's critical-error handler asked as DOS asks it, while the
// program waits for a key: from DOS 3 on Fail where allowed, else Ignore
// where allowed, else Abort; on DOS 2 always Ignore.
TEST(DosBox, TheCriticalErrorHandlerAnswersByWhatTheErrorAllows)
{
    struct Case {
        const char *version;
        const char *answers;  // for AH 00h, 08h, ... 38h (0 Ignore, 2 Abort, 3 Fail)
    };
    const Case cases[] = {
        {"5 0", "2 3 2 3 0 3 0 3"},
        {"2 11", "0 0 0 0 0 0 0 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        Dosbox box(std::string("critical-") + c.version[0]);
        box.put_korven();
        box.put_documents();
        box.autoexec = {std::string("ver set ") + c.version};
        box.feed("critical:ANSWERS.TXT Esc Enter", "KORVEN.COM M");
        Screen result = box.run(60);
        std::string expected;
        std::istringstream answers(c.answers);
        for (int ah = 0; ah < 0x40; ah += 8) {
            std::string al;
            answers >> al;
            expected += "AH=" + std::to_string(ah) + " AL=" + al + "\r\n";
        }
        EXPECT_EQ(expected, read_text(box.path("ANSWERS.TXT")));
        expect_quit_screen(result, 6, 7);
    }
}

TEST(DosBox, OnDosOneTheProgramSaysItNeedsDosTwo)
{
    Dosbox box("dos1");
    box.put_korven();
    box.put_documents();
    box.autoexec = {"ver set 1 25", "KORVEN.COM M > C:\\OUT.TXT", "ver set 5 0",
                    "echo after> C:\\AFTER.TXT"};
    box.run(30);
    EXPECT_EQ("This program needs MS-DOS 2.0 or later.\r\n", read_text(box.path("OUT.TXT")));
    EXPECT_EQ("after\r\n", read_text(box.path("AFTER.TXT")));
}

// DOS 2 puts no program name after the environment: the programs read
// none (DOSBox puts one there whatever the version).
TEST(DosBox, OnDosTwoTheRoadEndsInThePlaybackWithNoNameRead)
{
    Dosbox box("dos2");
    box.put_korven();
    box.put_documents();
    box.put_standin("PLAYBACK.EXE");
    box.autoexec = {"ver set 2 11", "SET TESTVAR=COPIED"};
    box.feed("snap:MENU.SCR Down Enter Down Down Enter snap:STANDIN.SCR Enter", "KORVEN.COM M");
    Screen result = box.run();
    EXPECT_TRUE(box.snap("MENU.SCR").contains("MAIN MENU"));
    Screen standin = box.snap("STANDIN.SCR");
    EXPECT_EQ("KORVEN III demonstration stand-in:", standin.row_text(1).substr(0, 34))
        << standin.text();
    EXPECT_EQ(std::string(46, ' '), standin.row_text(1).substr(34)) << standin.text();
    EXPECT_TRUE(standin.contains("Command tail: length 7 [ M VG C]")) << standin.text();
    EXPECT_TRUE(standin.contains("  TESTVAR=COPIED")) << standin.text();
    EXPECT_EQ('E', result.state);
    EXPECT_EQ(7, result.status);
}
