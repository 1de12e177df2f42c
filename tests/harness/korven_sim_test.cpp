// SPDX-License-Identifier: MIT
// korven-sim as its users run it: the tokens it takes, what it says about
// the ones it cannot take or did not use, and its exit statuses.
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "harness/key_names.h"
#include "platform/keys.h"
#include "tests/support/file_contents.h"
#include "tests/support/screen_test.h"

namespace {

// The bytes of a file; empty when it cannot be read.
std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs korven-sim in the diskette's directory with the keys; standard error
// follows standard output.
std::string sim_command(const std::string &keys, int *status)
{
    std::string command = std::string(KORVEN_SIM) + " --dir '" + source_path("diskette") +
                          "' --keys '" + keys + "' 2>&1";
    std::string out = command_output(command, status);
    *status = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    return out;
}

TEST(KorvenSim, TokensOutOfRangeUnknownOrUnusedAreNamed)
{
    struct Case {
        const char *keys;
        int status;
        const char *said;
    };
    const Case cases[] = {
        {"mouse:81,1", 1, "error: column out of range (1 to 80): mouse:81,1\n"},
        {"mouse:0,5", 1, "error: column out of range (1 to 80): mouse:0,5\n"},
        {"Enter mouse:80,26", 1, "error: row out of range (1 to 25): mouse:80,26\n"},
        {"mouse:1,-1", 1, "error: row out of range (1 to 25): mouse:1,-1\n"},
        {"0x100", 1, "error: byte code out of range (0x00 to 0xFF): 0x100\n"},
        {"mouse:1", 1, "error: unknown token: mouse:1\n"},
        {"Return", 1, "error: unknown token: Return\n"},
        {"0xZZ", 1, "error: unknown token: 0xZZ\n"},
        // Esc in the first adapter list ends the program.
        {"Enter Esc", 0, "\nexit 0\nbells 0\n"},
        {"Enter Esc Down", 0, "korven-sim: 1 token not used: Down\n"},
        {"Enter Esc Down mouse:2,3 Enter", 0,
         "korven-sim: 3 tokens not used: Down mouse:2,3 Enter\n"},
        {"mouse:80,25 Enter", 0, "\nrunning\nbells 0\n"},
        // The first and the last printable character are keys; the adapter
        // list answers each with the bell.
        {"Enter ! ~", 0, "\nrunning\nbells 2\n"},
    };
    for (const Case &c : cases) {
        int status = -1;
        std::string out = sim_command(c.keys, &status);
        EXPECT_EQ(status, c.status) << c.keys;
        EXPECT_NE(out.find(c.said), std::string::npos) << c.keys << "\n" << out;
    }
}

TEST(KorvenSim, TheReportNamesEveryPlaceALaunchTried)
{
    // The self-running demonstration, at the speed "PC XT": PLAYBACK.EXE,
    // then the root's.
    const std::string keys = "Enter Enter Down Enter Down Enter";
    struct Case {
        const char *options;
        const char *said;
    };
    const Case cases[] = {
        {"", "tried PLAYBACK.EXE: error 2\ntried \\PLAYBACK.EXE: error 2\nrunning\n"},
        {"--failing PLAYBACK.EXE=5",
         "tried PLAYBACK.EXE: error 5\ntried \\PLAYBACK.EXE: error 2\nrunning\n"},
        {"--launchable '\\PLAYBACK.EXE'",
         "tried PLAYBACK.EXE: error 2\ntried \\PLAYBACK.EXE: run\nreplaced \\PLAYBACK.EXE"},
    };
    for (const Case &c : cases) {
        int status = -1;
        std::string command = std::string(KORVEN_SIM) + " --dir '" + source_path("diskette") +
                              "' " + c.options + " --keys '" + keys + "' 2>&1";
        std::string out = command_output(command, &status);
        EXPECT_NE(out.find(c.said), std::string::npos) << c.options << "\n" << out;
    }
    // The status line shows the first place's error, as it holds the file.
    int status = -1;
    std::string out =
        command_output(std::string(KORVEN_SIM) + " --dir '" + source_path("diskette") +
                           "' --failing PLAYBACK.EXE=5 --keys '" + keys + "'",
                       &status);
    EXPECT_NE(out.find("call failed...error 5"), std::string::npos) << out;
    for (const char *bad : {"PLAYBACK.EXE", "=5", "PLAYBACK.EXE=", "PLAYBACK.EXE=x"}) {
        command_output(std::string(KORVEN_SIM) + " --failing '" + bad + "' --keys Enter 2>&1",
                       &status);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << bad;
    }
}

TEST(KorvenSim, SpaceTabBackspaceAndCtrlCAreKeys)
{
    // Space is a key that leaves the intro; in the adapter list the others
    // are keys it does not use, each answered with the bell.
    struct Case {
        const char *keys;
        const char *bells;
    };
    const Case cases[] = {
        {"Space", "\nbells 0\n"},
        {"Space Tab", "\nbells 1\n"},
        {"Space Tab BS", "\nbells 2\n"},
        {"Space Tab BS CtrlC", "\nbells 3\n"},
    };
    for (const Case &c : cases) {
        int status = -1;
        std::string out = sim_command(c.keys, &status);
        EXPECT_EQ(status, 0) << c.keys;
        EXPECT_NE(out.find("GRAPHICS ADAPTER SELECTION"), std::string::npos) << c.keys;
        EXPECT_NE(out.find(std::string("\nrunning") + c.bells), std::string::npos) << c.keys << "\n"
                                                                                   << out;
    }
}

// Runs a shell command; its exit status goes into *status (-1 for a signal).
std::string shell(const std::string &command, int *status)
{
    std::string out = command_output(command, status);
    *status = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    return out;
}

std::string in_quotes(const std::string &text)
{
    return "'" + text + "'";
}

// Every key name of the one key table is a token that korven-sim takes and
// that its help, its manual page and the README list (the function keys F1
// to F10 as that range).
TEST(KorvenSim, EveryKeyNameIsATokenAndDocumented)
{
    int status = -1;
    const std::string help = shell(std::string(KORVEN_SIM) + " --help", &status);
    ASSERT_EQ(status, 0);
    const std::string manual = file_contents(source_path("docs/man/korven-sim.1"));
    const std::string readme = file_contents(source_path("README.md"));
    for (const KeyName &key : KEY_NAMES) {
        const std::string name = key.name;
        SCOPED_TRACE(name);
        std::string out = sim_command("Enter " + name, &status);
        EXPECT_EQ(status, 0) << out;
        bool function_key = name.size() >= 2 && name[0] == 'F' && isdigit((unsigned char)name[1]);
        const std::string help_form = function_key ? "F1 to F10" : name;
        const std::string manual_form = function_key ? "F1 \" to \" F10" : name;
        const std::string readme_form = function_key ? "`F1` to\n  `F10`" : "`" + name + "`";
        EXPECT_NE(help.find(help_form), std::string::npos) << "korven-sim --help does not list it";
        EXPECT_NE(manual.find(manual_form), std::string::npos)
            << "docs/man/korven-sim.1's TOKENS do not list it";
        EXPECT_NE(readme.find(readme_form), std::string::npos)
            << "README.md's korven-sim tokens do not list it";
    }
}

// Each key name types the word the PC keyboard's BIOS gives for that key
// (interrupt 16h, function 0: the scan code, then the character), so the
// scripts, the program's keys, the terminal's decoder and the page, which
// all take their words from the one table, act as a real keyboard does.
TEST(KorvenSim, EveryKeyNameTypesTheKeyboardBiosWord)
{
    const struct {
        const char *name;
        uint16_t word;
    } bios[] = {
        {"Enter", 0x1C0D},    {"Esc", 0x011B},   {"LF", 0x1C0A},    {"Tab", 0x0F09},
        {"BS", 0x0E08},       {"Space", 0x3920}, {"Up", 0x4800},    {"Down", 0x5000},
        {"Left", 0x4B00},     {"Right", 0x4D00}, {"PgUp", 0x4900},  {"PgDn", 0x5100},
        {"Home", 0x4700},     {"End", 0x4F00},   {"Ins", 0x5200},   {"Del", 0x5300},
        {"F1", 0x3B00},       {"F2", 0x3C00},    {"F3", 0x3D00},    {"F4", 0x3E00},
        {"F5", 0x3F00},       {"F6", 0x4000},    {"F7", 0x4100},    {"F8", 0x4200},
        {"F9", 0x4300},       {"F10", 0x4400},   {"AltF1", 0x6800}, {"AltF10", 0x7100},
        {"AltEnter", 0x1C00}, {"CtrlC", 0x2E03},
    };
    EXPECT_EQ(sizeof bios / sizeof bios[0], (size_t)KEY_NAME_COUNT)
        << "a key name without its BIOS word here";
    for (const auto &key : bios) {
        uint16_t word = 0;
        EXPECT_TRUE(key_name_word(key.name, &word)) << key.name;
        EXPECT_EQ(word, key.word) << key.name;
    }
}

// A wrong command line: the argument at fault named in the first line,
// the usage after it, status 2.
TEST(KorvenSim, UsageErrorsNameTheArgumentAtFault)
{
    struct Case {
        const char *arguments;
        const char *first_line;
    } cases[] = {
        {"", "korven-sim: no --keys given"},
        {" --keys", "korven-sim: option '--keys' needs a value"},
        {" --keys Enter --dir", "korven-sim: option '--dir' needs a value"},
        {" --mode x --keys Enter", "korven-sim: --mode 'x': not a video mode (0 to 255)"},
        {" --mode 256 --keys Enter", "korven-sim: --mode '256': not a video mode (0 to 255)"},
        {" --mode '' --keys Enter", "korven-sim: --mode '': not a video mode (0 to 255)"},
        {" --env NAME --keys Enter", "korven-sim: --env 'NAME': not NAME=VALUE"},
        {" --env =VALUE --keys Enter", "korven-sim: --env '=VALUE': not NAME=VALUE"},
        {" --failing PLAYBACK.EXE=65536 --keys Enter",
         "korven-sim: --failing 'PLAYBACK.EXE=65536': not PATH=N with N from 1 to 65535"},
        {" --cell-width 7 --keys Enter", "korven-sim: --cell-width '7': not 8 or 9"},
        {" --png '' --keys Enter", "korven-sim: --png '': no file named"},
        {" --keys Enter --bogus", "korven-sim: unknown option '--bogus'"},
        {" -x --keys Enter", "korven-sim: unknown option '-x'"},
    };
    for (const Case &c : cases) {
        int status = -1;
        std::string err =
            shell(std::string(KORVEN_SIM) + c.arguments + " 2>&1 >/dev/null", &status);
        EXPECT_EQ(status, 2) << c.arguments;
        EXPECT_EQ(err.substr(0, err.find('\n')), c.first_line) << c.arguments;
        EXPECT_NE(err.find("\nusage: korven-sim "), std::string::npos) << c.arguments << "\n"
                                                                       << err;
    }
}

TEST(KorvenSim, VersionCarriesTheLicence)
{
    for (const char *option : {"--version", "-V"}) {
        int status = -1;
        std::string out = shell(std::string(KORVEN_SIM) + " " + option + " 2>&1", &status);
        EXPECT_EQ(status, 0) << option;
        EXPECT_EQ(out.rfind("korven-sim ", 0), 0u) << out;
        EXPECT_NE(out.find("\nCopyright (C) 2026 The KORVEN III Demo developers\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("\nLicense MIT: "), std::string::npos) << out;
        EXPECT_NE(out.find("There is NO WARRANTY"), std::string::npos) << out;
    }
}

// A diskette directory that cannot be used: named with its reason in one
// line, status 2, nothing on standard output.
TEST(KorvenSim, AnUnusableDisketteDirectoryIsNamedWithItsReason)
{
    TempDir scratch;
    scratch.write("plain", "x");
    struct Case {
        std::string dir;
        const char *reason;
    } cases[] = {
        {scratch.path() + "/missing", "No such file or directory"},
        {scratch.path() + "/plain", "Not a directory"},
        {"", "No such file or directory"},
    };
    for (const Case &c : cases) {
        std::string errors = scratch.path() + "/errors";
        int status = -1;
        std::string out = shell(std::string(KORVEN_SIM) + " --dir " + in_quotes(c.dir) +
                                    " --keys Enter 2> " + in_quotes(errors),
                                &status);
        EXPECT_EQ(status, 2) << c.dir;
        EXPECT_EQ(out, "") << c.dir;
        EXPECT_EQ(file_text(errors), "korven-sim: cannot use the diskette directory '" + c.dir +
                                         "': " + c.reason + "\n");
    }
}

// Standard output that cannot be written is an error: one line, status 1.
TEST(KorvenSim, AFullStandardOutputIsStatusOne)
{
    std::string diskette = " --dir " + in_quotes(source_path("diskette"));
    const std::string commands[] = {
        diskette + " --keys Enter",
        diskette + " --attrs --keys 'Enter Esc'",
        " --help",
        " --version",
    };
    for (const std::string &command : commands) {
        std::string line = std::string(KORVEN_SIM) + command + " 2>&1 >/dev/full";
        int status = -1;
        std::string err = shell(line, &status);
        EXPECT_EQ(status, 1) << command;
        EXPECT_EQ(err, "korven-sim: standard output: No space left on device\n") << command;
    }
}

bool is_kind(const std::string &path, mode_t kind, bool follow = false)
{
    struct stat st;
    int r = follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
    return r == 0 && (st.st_mode & S_IFMT) == kind;
}

bool is_png(const std::string &path)
{
    return file_text(path).compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

// A picture goes to a new path or over a regular file, through symbolic
// links; anything else is refused in one line, status 2, and left as it was.
TEST(KorvenSim, PicturesGoOnlyToRegularFilesThroughLinks)
{
    struct Case {
        const char *what;
        const char *option;
        const char *target;  // in the test's directory
        int status;
        const char *refusal;  // the end of the one line, or "" when written
    } cases[] = {
        {"a FIFO", "--png", "fifo", 2,
         "fifo: a FIFO, not a regular file: a picture is not written there"},
        {"a link to a device", "--png", "to-null", 2,
         "to-null: a character device, not a regular file: a picture is not written there"},
        {"a link to a FIFO", "--png", "to-fifo", 2,
         "to-fifo: a FIFO, not a regular file: a picture is not written there"},
        {"a directory", "--png", "folder", 2,
         "folder: a directory, not a regular file: a picture is not written there"},
        {"the sequence's first picture a FIFO", "--png-every", "seq-", 2,
         "seq-000.png: a FIFO, not a regular file: a picture is not written there"},
        {"a regular file", "--png", "old.png", 0, ""},
        {"a link to a regular file", "--png", "to-old", 0, ""},
        {"a link to a new file", "--png", "to-new", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string d = dir.path() + "/";
        ASSERT_EQ(mkfifo((d + "fifo").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo((d + "seq-000.png").c_str(), 0600), 0);
        dir.sub("folder");
        dir.write("old.png", "old");
        ASSERT_EQ(symlink("/dev/null", (d + "to-null").c_str()), 0);
        ASSERT_EQ(symlink("fifo", (d + "to-fifo").c_str()), 0);
        ASSERT_EQ(symlink("old.png", (d + "to-old").c_str()), 0);
        ASSERT_EQ(symlink("new.png", (d + "to-new").c_str()), 0);
        int status = -1;
        std::string err = shell("cd " + in_quotes(dir.path()) + " && " + KORVEN_SIM + " --dir " +
                                    in_quotes(source_path("diskette")) + " --keys Enter " +
                                    c.option + " " + c.target + " 2>&1 >/dev/null",
                                &status);
        EXPECT_EQ(status, c.status);
        if (*c.refusal) {
            EXPECT_EQ(err, std::string("korven-sim: ") + c.refusal + "\n");
        } else {
            EXPECT_EQ(err, "");
        }
        // Nothing else was touched: every file is still of its kind.
        EXPECT_TRUE(is_kind(d + "fifo", S_IFIFO));
        EXPECT_TRUE(is_kind(d + "seq-000.png", S_IFIFO));
        EXPECT_TRUE(is_kind(d + "folder", S_IFDIR));
        EXPECT_TRUE(is_kind("/dev/null", S_IFCHR));
        for (const char *link : {"to-null", "to-fifo", "to-old", "to-new"})
            EXPECT_TRUE(is_kind(d + link, S_IFLNK)) << link << " is no longer a link";
        bool old_written = strcmp(c.target, "old.png") == 0 || strcmp(c.target, "to-old") == 0;
        EXPECT_EQ(is_png(d + "old.png"), old_written);
        if (!old_written) {
            EXPECT_EQ(file_text(d + "old.png"), "old");
        }
        EXPECT_EQ(is_png(d + "new.png"), strcmp(c.target, "to-new") == 0);
        std::string listing = shell("cd " + in_quotes(dir.path()) + " && ls -A", &status);
        std::string expected =
            "fifo\nfolder\nold.png\nseq-000.png\nto-fifo\nto-new\nto-null\nto-old\n";
        if (strcmp(c.target, "to-new") == 0)
            expected =
                "fifo\nfolder\nnew.png\nold.png\nseq-000.png\nto-fifo\nto-new\nto-null\nto-old\n";
        EXPECT_EQ(listing, expected) << "nothing is left behind";
    }
}

// Without --dir: the current directory when it holds one of the program's
// files, else the installed diskette (none beside the build's korven-sim),
// else the current directory.
TEST(KorvenSim, WithoutDirTheCurrentDirectoryWithTheProgramsFiles)
{
    TempDir own, empty;
    own.write("demo.doc", "A DOCUMENT OF THE CURRENT DIRECTORY\r\n");
    int status = -1;
    std::string out =
        shell("cd " + in_quotes(own.path()) + " && " + KORVEN_SIM + " --keys 'Enter Enter Enter'",
              &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("A DOCUMENT OF THE CURRENT DIRECTORY"), std::string::npos) << out;
    out =
        shell("cd " + in_quotes(empty.path()) + " && " + KORVEN_SIM + " --keys 'Enter Enter Enter'",
              &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("Unable to access DEMO.DOC"), std::string::npos) << out;
}

}  // namespace
