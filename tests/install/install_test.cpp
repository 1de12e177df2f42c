// SPDX-License-Identifier: MIT
// The installed program, as a user gets it: `cmake --install` into a
// temporary DESTDIR, the Debian package unpacked with `dpkg -x`, and the
// manual pages.  The installed korven runs under a pseudo-terminal (tmux)
// from unrelated directories; the emulated PC, run on the source tree's
// diskette, says what it must show.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/pc/cp437.h"
#include "platform/posix/diskette.h"
#include "tests/support/screen_test.h"
#include "tests/support/tmux_pane.h"

namespace {

const char *const PREFIX = "/opt/korven-test";

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool executable(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) == 0111;
}

int count_lines(const std::string &text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// One installed file: where it lies under the prefix, where it comes from
// (empty: a built file, checked only for being there; a source ending in
// .gz is compared with the file gzip -9n makes of it), whether it is a
// program, and the package that holds it.
struct InstalledFile {
    std::string path;
    std::string source;
    bool program;
    std::string package;
};

const char *const PACKAGES[] = {"korven", "korven-dos", "korven-tools"};

std::vector<InstalledFile> layout()
{
    std::vector<InstalledFile> files = {
        {"bin/korven", "", true, "korven"},
        {"bin/korven-sim", "", true, "korven-tools"},
        {"share/man/man1/korven.1.gz", "docs/man/korven.1.gz", false, "korven"},
        {"share/man/man1/korven-sim.1.gz", "docs/man/korven-sim.1.gz", false, "korven-tools"},
        {"share/doc/korven/README", "packaging/README", false, "korven"},
        {"share/lintian/overrides/korven", "packaging/lintian/korven", false, "korven"},
        {"share/korven/diskette/PLAYBACK.EXE", "diskette/PLAYBACK.EXE", true, "korven"},
        {"share/korven/diskette/INTERACT.EXE", "diskette/INTERACT.EXE", true, "korven"},
    };
    for (const char *package : PACKAGES) {
        std::string doc = std::string("share/doc/") + package;
        files.push_back({doc + "/copyright", "packaging/copyright", false, package});
        files.push_back({doc + "/changelog.gz", "packaging/changelog.gz", false, package});
    }
    for (const char *name : {KORVEN_DISKETTE_DOCUMENTS, "KORVEN.MGR"})
        files.push_back({std::string("share/korven/diskette/") + name,
                         std::string("diskette/") + name, false, "korven"});
#if KORVEN_DOS_BUILD_ON
    for (const char *name : {"KORVEN.COM", "PLAYBACK.EXE", "INTERACT.EXE", "KORVEN.IMG"})
        files.push_back({std::string("share/korven/dos/") + name, "", false, "korven-dos"});
#endif
    return files;
}

// What a source of the layout must be installed as: the file itself, or
// for NAME.gz, NAME compressed with gzip -9n.
std::string expected_bytes(const std::string &source)
{
    if (source.size() > 3 && source.compare(source.size() - 3, 3, ".gz") == 0)
        return run_command({"gzip", "-9n", "-c", source_path(source.substr(0, source.size() - 3))})
            .out;
    return file_contents(source_path(source));
}

// Checks the tree under root against the layout: every file of `package`
// (of every package when empty) is there, and no file of another package.
void expect_layout(const std::string &root, const std::string &package = "")
{
    for (const InstalledFile &f : layout()) {
        std::string path = root + "/" + f.path;
        if (!package.empty() && f.package != package) {
            EXPECT_FALSE(exists(path)) << f.path << " is in " << package;
            continue;
        }
        EXPECT_TRUE(exists(path)) << f.path << " is not installed";
        EXPECT_EQ(executable(path), f.program) << f.path;
        if (!f.source.empty()) {
            EXPECT_EQ(file_contents(path), expected_bytes(f.source)) << f.path;
        }
    }
#if KORVEN_DOS_BUILD_ON
    if (package.empty() || package == "korven-dos") {
        struct stat st;
        ASSERT_EQ(stat((root + "/share/korven/dos/KORVEN.IMG").c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 1474560) << "KORVEN.IMG is not a 1.44 MB diskette image";
    }
#endif
}

// What --version prints, as GNU programs print it.
std::string version_text(const std::string &program)
{
    return program + " " KORVEN_VERSION "\n"
                     "Copyright (C) 2026 The KORVEN III Demo developers\n"
                     "License MIT: <https://opensource.org/licenses/MIT>.\n"
                     "This is free software: you are free to change and redistribute it.\n"
                     "There is NO WARRANTY, to the extent permitted by law.\n";
}

// A tree installed with `cmake --install` into a DESTDIR of its own; the
// prefix is another than the one the build was configured with.
struct Installed {
    TempDir destdir;
    std::string root = destdir.path() + PREFIX;
    ProgramRun install;
    Installed()
    {
        install = run_command({KORVEN_CMAKE, "--install", KORVEN_BUILD_DIR, "--prefix", PREFIX}, "",
                              {"DESTDIR=" + destdir.path()});
    }
    std::string korven() const { return root + "/bin/korven"; }
    std::string diskette() const { return root + "/share/korven/diskette"; }
};

TEST(Install, EveryFileLandsInItsPlaceUnderTheChosenPrefix)
{
    Installed tree;
    ASSERT_EQ(tree.install.status, 0) << tree.install.out << tree.install.err;
    expect_layout(tree.root);
}

TEST(Install, VersionAndHelpNeedNoTerminal)
{
    Installed tree;
    ASSERT_EQ(tree.install.status, 0) << tree.install.err;
    TempDir elsewhere;
    for (const char *option : {"--version", "-V"}) {
        ProgramRun o = run_command({tree.korven(), option}, elsewhere.path());
        EXPECT_EQ(o.status, 0) << option;
        EXPECT_EQ(o.out, version_text("korven")) << option;
        EXPECT_EQ(o.err, "") << option;
        ProgramRun sim = run_command({tree.root + "/bin/korven-sim", option}, elsewhere.path());
        EXPECT_EQ(sim.status, 0) << option;
        EXPECT_EQ(sim.out, version_text("korven-sim")) << option;
        EXPECT_EQ(sim.err, "") << option;
    }
    for (const char *option : {"--help", "-h"}) {
        ProgramRun o = run_command({tree.korven(), option}, elsewhere.path());
        EXPECT_EQ(o.status, 0) << option;
        EXPECT_EQ(o.out.rfind("Usage: korven [--diskette DIR] [ADAPTER]\n", 0), 0u) << o.out;
        for (const char *told : {"--diskette DIR", "--help", "--version", "VELDRIX", "NO_COLOR"})
            EXPECT_NE(o.out.find(told), std::string::npos) << "the usage does not tell " << told;
        EXPECT_EQ(o.err, "") << option;
    }
    // Into a full output the text cannot be written: status 1.
    for (const char *option : {"--help", "--version"}) {
        int status = system((tree.korven() + " " + option + " >/dev/full").c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << option;
    }
    ProgramRun sim = run_command({tree.root + "/bin/korven-sim", "--help"});
    EXPECT_EQ(sim.status, 0);
    EXPECT_EQ(sim.out.rfind("usage: korven-sim [--dir DIR]", 0), 0u) << sim.out;
    EXPECT_NE(sim.out.find("--keys"), std::string::npos);
    EXPECT_EQ(sim.err, "");
}

// A bad option or diskette directory: one line naming it on standard error
// (and the hint, for an option), status 2, nothing on standard output, so the
// terminal is not touched.
TEST(Install, BadOptionsAndDirectoriesEndWithStatusTwo)
{
    Installed tree;
    ASSERT_EQ(tree.install.status, 0) << tree.install.err;
    TempDir scratch;
    scratch.write("plain-file", "x");
    std::string missing = scratch.path() + "/no-such-diskette";
    std::string file = scratch.path() + "/plain-file";
    struct Case {
        std::vector<std::string> arguments;
        std::string first_line;
        int lines;
    } cases[] = {
        {{"--diskette", missing},
         "korven: cannot use the diskette directory '" + missing + "': No such file or directory\n",
         1},
        {{"--diskette=" + missing, "M"},
         "korven: cannot use the diskette directory '" + missing + "': No such file or directory\n",
         1},
        {{"--diskette", file},
         "korven: cannot use the diskette directory '" + file + "': Not a directory\n",
         1},
        {{"--diskette", ""},
         "korven: cannot use the diskette directory '': No such file or directory\n",
         1},
        {{"--diskette"}, "korven: option '--diskette' needs a directory\n", 2},
        {{"--colour", "M"}, "korven: unknown option '--colour'\n", 2},
        {{"--diskette", tree.diskette(), "--bogus"}, "korven: unknown option '--bogus'\n", 2},
    };
    for (const Case &c : cases) {
        std::vector<std::string> argv = {tree.korven()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        ProgramRun o = run_command(argv, scratch.path());
        std::string shown = c.arguments.empty() ? "" : c.arguments[0];
        EXPECT_EQ(o.status, 2) << shown;
        EXPECT_EQ(o.out, "") << shown;
        EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), c.first_line) << shown;
        EXPECT_EQ(count_lines(o.err), c.lines) << o.err;
        if (c.lines == 2) {
            EXPECT_NE(o.err.find("korven --help"), std::string::npos) << o.err;
        }
    }
}

// In a terminal, a diskette directory that cannot be entered leaves the
// terminal's modes and screen as they were: only the message shows.
TEST(Install, AMissingDisketteLeavesTheTerminalAlone)
{
    Installed tree;
    ASSERT_EQ(tree.install.status, 0) << tree.install.err;
    TempDir scratch;
    std::string missing = scratch.path() + "/gone";
    std::string script = "stty -g > before; " + shell_quote(tree.korven()) + " --diskette " +
                         shell_quote(missing) + "; echo $? > status; stty -g > after; touch done";
    TmuxPane pane("korven-install");
    ASSERT_TRUE(pane.start(scratch.path(), "sh -c " + shell_quote(script)));
    ASSERT_TRUE(wait_until([&] { return exists(scratch.path() + "/done"); }, 20));
    EXPECT_EQ(file_contents(scratch.path() + "/status"), "2\n");
    EXPECT_EQ(file_contents(scratch.path() + "/after"), file_contents(scratch.path() + "/before"));
    // The pane's first line, joined where it wraps, is the message; every
    // other line is blank, bar tmux's own line about the ended program, which
    // it may or may not have written yet.  The history is taken too: that line
    // may scroll the message's start into it.
    std::string message =
        "korven: cannot use the diskette directory '" + missing + "': No such file or directory";
    std::string screen;
    EXPECT_TRUE(wait_until(
        [&] {
            screen = pane.tmux({"capture-pane", "-p", "-J", "-S", "-"});
            return screen.find(message) != std::string::npos;
        },
        20))
        << screen;
    EXPECT_EQ(screen.substr(0, screen.find('\n')), message) << screen;
    size_t start = screen.find('\n');
    while (start != std::string::npos && start + 1 < screen.size()) {
        size_t end = screen.find('\n', start + 1);
        std::string line = screen.substr(start + 1, end == std::string::npos ? std::string::npos
                                                                             : end - start - 1);
        EXPECT_TRUE(line.empty() || line.compare(0, 12, "Pane is dead") == 0)
            << "unexpected line '" << line << "' in\n"
            << screen;
        start = end;
    }
    EXPECT_EQ(pane.format("#{alternate_on}"), "0\n");
}

// The 25 rows of the emulated PC's screen as the terminal shows them: UTF-8
// glyphs, blanks at the end of a row left out.
std::vector<std::string> pc_rows(const SimResult &result)
{
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; r++) {
        std::string row;
        for (int c = 1; c <= 80; c++) {
            char glyph[4];
            int n = cp437_to_utf8((uint8_t)result.character(c, r), glyph);
            row.append(glyph, (size_t)n);
        }
        rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    }
    return rows;
}

// The pane's 25 rows, blanks at the end of a row left out.
std::vector<std::string> pane_rows(TmuxPane &pane)
{
    std::string text = pane.tmux({"capture-pane", "-p"});
    std::vector<std::string> rows;
    size_t at = 0;
    while (rows.size() < 25) {
        size_t end = text.find('\n', at);
        std::string row = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t last = row.find_last_not_of(' ');
        rows.push_back(last == std::string::npos ? "" : row.substr(0, last + 1));
        if (end == std::string::npos)
            at = text.size();
        else
            at = end + 1;
    }
    return rows;
}

// Where the pane differs from the emulated PC's screen; empty when alike.
std::string difference(const std::vector<std::string> &pane, const std::vector<std::string> &pc)
{
    for (size_t r = 0; r < pc.size(); r++)
        if (pane[r] != pc[r])
            return "row " + std::to_string(r + 1) + " shows \"" + pane[r] + "\", not \"" + pc[r] +
                   "\"";
    return "";
}

// One run of the installed korven in the terminal: where it is started,
// with which options and argument, and which directory the emulated PC must
// run in to show the same.
struct Road {
    const char *what;
    std::string start_in;
    std::vector<std::string> arguments;
    std::string documents_from;
    std::vector<std::string> program_arguments;
};

// Starts korven in the pane and plays the keys one at a time, each after
// the screen shows what the emulated PC shows for the keys before; returns
// where they differ.
std::string play(const std::string &korven, const Road &road, const std::vector<std::string> &keys)
{
    TmuxPane pane("korven-install");
    std::string command = "exec " + shell_quote(korven);
    for (const std::string &a : road.arguments)
        command += " " + shell_quote(a);
    if (!pane.start(road.start_in, command))
        return "tmux does not start";
    std::string script;
    for (size_t k = 0; k <= keys.size(); k++) {
        if (k > 0) {
            pane.keys({keys[k - 1]});
            script += (script.empty() ? "" : " ") + keys[k - 1];
        }
        SimOptions options;
        options.dir = road.documents_from;
        options.keys = script;
        options.args = road.program_arguments;
        SimResult expected = sim_run(options);
        if (expected.outcome != SIM_RUNNING)
            return "the emulated PC does not run: " + expected.error;
        std::vector<std::string> pc = pc_rows(expected);
        std::string differs;
        pane.wait_for([&] {
            differs = difference(pane_rows(pane), pc);
            return differs.empty();
        });
        if (!differs.empty())
            return "after \"" + script + "\": " + differs;
    }
    return "";
}

// A document of the test's own, told apart from the diskette's by its text.
const char OWN_DOCUMENT[] = "A DOCUMENT OF THE CURRENT DIRECTORY\r\nsecond line\r\n";

TEST(Install, TheInstalledKorvenFindsItsDocumentsFromAnyDirectory)
{
    Installed tree;
    ASSERT_EQ(tree.install.status, 0) << tree.install.err;
    TempDir unrelated, own, named, bare, look_alike;
    own.write("demo.doc", OWN_DOCUMENT);
    look_alike.sub("DEMO.DOC");
    named.write("DEMO.DOC", OWN_DOCUMENT);
    named.write("KORVEN.MGR", "colours\n[screen]\n1,14,15,2,4,4\n");
    // The program alone, copied where no diskette lies beside it.
    std::string lone = bare.sub("bin") + "/korven";
    ASSERT_EQ(run_command({"cp", tree.korven(), lone}).status, 0);
    std::string empty = bare.sub("empty");
    std::string diskette = source_path("diskette");

    Road roads[] = {
        {"an unrelated directory: the installed diskette", unrelated.path(), {}, diskette, {}},
        {"the adapter letter after the options", unrelated.path(), {"--", "M"}, diskette, {"M"}},
        {"a directory with a document of its own", own.path(), {}, own.path(), {}},
        {"a directory named like a document is none", look_alike.path(), {}, diskette, {}},
        {"--diskette and the adapter letter",
         unrelated.path(),
         {"--diskette", named.path(), "M"},
         named.path(),
         {"M"}},
        {"--diskette=DIR", own.path(), {"--diskette=" + tree.diskette()}, diskette, {}},
    };
    // From the intro, Enter, Enter (the first adapter) and Enter (DEMO.DOC);
    // with the adapter letter, Enter opens DEMO.DOC at once.
    for (const Road &road : roads) {
        std::vector<std::string> keys = {"Enter", "Enter", "Enter"};
        if (!road.program_arguments.empty())
            keys = {"Enter", "Enter"};
        EXPECT_EQ(play(tree.korven(), road, keys), "") << road.what;
    }
    // Not installed, and nothing in the current directory: the program runs
    // there and reports the document missing.
    Road missing = {"no diskette anywhere", empty, {}, empty, {}};
    EXPECT_EQ(play(lone, missing, {"Enter", "Enter", "Enter"}), "") << missing.what;
}

// KORVEN.MGR files with colours of their own, each told apart on the screen.
const char BLUE_COLOURS[] = "[KORVEN]\r\n1,14,11,3,8,8\r\n";
const char GREEN_COLOURS[] = "[KORVEN]\r\n2,15,14,5,4,4\r\n";

// The installed korven's intro in tmux, with its colours, once it shows.
std::string intro_in_colour(const std::string &korven, const std::string &start_in,
                            const std::string &environment, const std::string &arguments = "")
{
    TmuxPane pane("korven-install");
    if (!pane.start(start_in, "exec env " + environment + " " + shell_quote(korven) + arguments))
        return "tmux does not start";
    if (!pane.wait_text("KORVEN III Demonstration Disk"))
        return "no intro: " + pane.capture(false);
    // The last row drawn is the prompt; then the screen stands.
    std::string shown;
    pane.wait_for([&] {
        std::string now = pane.capture();
        bool same = now == shown;
        shown = now;
        return same && now.find("Press any key") != std::string::npos;
    });
    return shown;
}

// On the installed diskette, the colours come from the user's own
// KORVEN.MGR ($XDG_CONFIG_HOME/korven, else ~/.config/korven) before the
// diskette's; a diskette the user chose or the current directory's keeps its
// own.  What each road must show is korven on a diskette directory holding
// the colours file that must have been read.
TEST(Install, TheInstalledDisketteTakesTheUsersColoursFirst)
{
    Installed tree;
    ASSERT_EQ(tree.install.status, 0) << tree.install.err;
    TempDir home, xdg, unrelated, chosen, blue, green, builtin;
    home.sub(".config");
    home.sub(".config/korven");
    home.write(".config/korven/KORVEN.MGR", GREEN_COLOURS);
    xdg.sub("korven");
    xdg.write("korven/KORVEN.MGR", BLUE_COLOURS);
    TempDir empty_xdg;
    // The oracles: the diskette's documents with each colours file.
    for (const TempDir *d : {&blue, &green, &builtin, &chosen})
        for (const char *name : {KORVEN_DISKETTE_DOCUMENTS})
            d->write(name, file_contents(source_path(std::string("diskette/") + name)));
    blue.write("KORVEN.MGR", BLUE_COLOURS);
    green.write("KORVEN.MGR", GREEN_COLOURS);
    builtin.write("KORVEN.MGR", file_contents(source_path("diskette/KORVEN.MGR")));
    chosen.write("KORVEN.MGR", file_contents(source_path("diskette/KORVEN.MGR")));
    std::string korven = tree.korven();
    std::string shown_blue =
        intro_in_colour(korven, unrelated.path(), "", " --diskette " + blue.path());
    std::string shown_green =
        intro_in_colour(korven, unrelated.path(), "", " --diskette " + green.path());
    std::string shown_builtin =
        intro_in_colour(korven, unrelated.path(), "", " --diskette " + builtin.path());
    // The three must differ, or the roads below would prove nothing.
    ASSERT_NE(shown_blue, shown_green);
    ASSERT_NE(shown_blue, shown_builtin);
    ASSERT_NE(shown_green, shown_builtin);

    std::string h = "HOME=" + shell_quote(home.path());
    std::string x = "XDG_CONFIG_HOME=" + shell_quote(xdg.path());
    struct ColourRoad {
        const char *what;
        std::string start_in;
        std::string environment;
        std::string arguments;
        const std::string &expected;
    } colour_roads[] = {
        {"XDG_CONFIG_HOME before ~/.config", unrelated.path(), h + " " + x, "", shown_blue},
        {"~/.config without XDG_CONFIG_HOME", unrelated.path(), "-u XDG_CONFIG_HOME " + h, "",
         shown_green},
        {"an empty XDG_CONFIG_HOME counts as unset", unrelated.path(), h + " XDG_CONFIG_HOME=", "",
         shown_green},
        {"a relative XDG_CONFIG_HOME counts as unset", unrelated.path(),
         h + " XDG_CONFIG_HOME=relative", "", shown_green},
        {"XDG_CONFIG_HOME without the file: not ~/.config", unrelated.path(),
         h + " XDG_CONFIG_HOME=" + shell_quote(empty_xdg.path()), "", shown_builtin},
        {"--diskette keeps its own file", unrelated.path(), h + " " + x,
         " --diskette " + chosen.path(), shown_builtin},
        {"the current directory keeps its own file", chosen.path(), h + " " + x, "", shown_builtin},
    };
    for (const ColourRoad &road : colour_roads)
        EXPECT_TRUE(intro_in_colour(korven, road.start_in, road.environment, road.arguments) ==
                    road.expected)
            << road.what;
}

// Which colours file stands in for the installed diskette's own: a table,
// with a system-wide file of the test's own.
TEST(Install, TheUsersThenTheSystemsColoursFile)
{
    TempDir home, xdg, system, empty;
    home.sub(".config");
    home.sub(".config/korven");
    home.write(".config/korven/KORVEN.MGR", GREEN_COLOURS);
    xdg.sub("korven");
    xdg.write("korven/KORVEN.MGR", BLUE_COLOURS);
    system.write("KORVEN.MGR", GREEN_COLOURS);
    system.sub("korven-directory");
    std::string system_file = system.path() + "/KORVEN.MGR";
    struct Case {
        const char *what;
        std::string xdg, home, system;
        std::string chosen;  // empty: none, the diskette's own counts
    } cases[] = {
        {"XDG first", xdg.path(), home.path(), system_file, xdg.path() + "/korven/KORVEN.MGR"},
        {"HOME's default", "", home.path(), system_file,
         home.path() + "/.config/korven/KORVEN.MGR"},
        {"no user file: the system's", empty.path(), home.path(), system_file, system_file},
        {"HOME without the file: the system's", "", empty.path(), system_file, system_file},
        {"neither: the diskette's", "", empty.path(), empty.path() + "/KORVEN.MGR", ""},
        {"a directory is no file", "", empty.path(), system.path() + "/korven-directory", ""},
        {"nothing set", "", "", "", ""},
    };
    for (const Case &c : cases) {
        char out[4096] = "";
        int found = user_colours_file(c.xdg.empty() ? 0 : c.xdg.c_str(),
                                      c.home.empty() ? 0 : c.home.c_str(), c.system.c_str(), out,
                                      sizeof out);
        EXPECT_EQ(found, !c.chosen.empty()) << c.what;
        if (found) {
            EXPECT_EQ(std::string(out), c.chosen) << c.what;
        }
    }
}

// The installed korven-sim, too, runs on the installed diskette from a
// directory without the program's files.
TEST(Install, TheInstalledKorvenSimFindsTheInstalledDiskette)
{
    Installed tree;
    ASSERT_EQ(tree.install.status, 0) << tree.install.err;
    TempDir unrelated;
    ProgramRun sim = run_command({tree.root + "/bin/korven-sim", "--keys", "Enter Enter Enter"},
                                 unrelated.path());
    EXPECT_EQ(sim.status, 0) << sim.err;
    SimOptions options;
    options.dir = source_path("diskette");
    options.keys = "Enter Enter Enter";
    EXPECT_EQ(sim.out, sim_report(sim_run(options), false));
}

TEST(Install, TheEmulatedPcShowsTheDiskettesDocumentToCompareWith)
{
    // The oracle above must tell the diskette's document from a missing one.
    SimOptions options;
    options.dir = source_path("diskette");
    options.keys = "Enter Enter Enter";
    SimResult shown = sim_run(options);
    ASSERT_EQ(shown.outcome, SIM_RUNNING) << shown.error;
    std::string first_line = file_contents(source_path("diskette/DEMO.DOC"));
    first_line = first_line.substr(0, first_line.find_first_of("\r\n"));
    first_line = first_line.substr(first_line.find_first_not_of(' '));
    std::string screen;
    for (const std::string &row : pc_rows(shown))
        screen += row + "\n";
    EXPECT_NE(screen.find(first_line), std::string::npos) << screen;
}

// The manual pages: groff with every warning says nothing, each has the
// sections a user looks for, and its header carries the version.
TEST(Install, ManualPagesAreCleanAndComplete)
{
    const char *sections[] = {"NAME",    "SYNOPSIS",    "DESCRIPTION",
                              "OPTIONS", "EXIT STATUS", "EXAMPLES"};
    for (const char *page : {"docs/man/korven.1", "docs/man/korven-sim.1"}) {
        ProgramRun groff =
            run_command({"sh", "-c", "groff -ww -man -z \"$0\" 2>&1", source_path(page)});
        EXPECT_EQ(groff.status, 0) << page;
        EXPECT_EQ(groff.out, "") << page;
        std::string text = file_contents(source_path(page));
        for (const char *section : sections)
            EXPECT_NE(text.find(std::string("\n.SH ") + section + "\n"), std::string::npos)
                << page << " has no " << section;
        // The title line, after the comments that open the page.
        size_t title = text.rfind("\n.TH ", text.find("\n.SH ")) + 1;
        std::string header = text.substr(title, text.find('\n', title) - title);
        EXPECT_NE(header.find("\"korven " KORVEN_VERSION "\""), std::string::npos) << header;
    }
    std::string korven = file_contents(source_path("docs/man/korven.1"));
    for (const char *section : {"KEYS AND MOUSE", "ENVIRONMENT", "FILES"})
        EXPECT_NE(korven.find(std::string("\n.SH ") + section + "\n"), std::string::npos)
            << section;
    for (const char *told : {"VELDRIX", "NO_COLOR", "TERM", "\\-\\-diskette", "\\-\\-help",
                             "\\-\\-version", "KORVEN.MGR", "share/korven/diskette"})
        EXPECT_NE(korven.find(told), std::string::npos) << "korven.1 does not tell " << told;
}

// The Debian packages, made by cpack into a directory of their own.
struct Packages {
    TempDir work;
    ProgramRun cpack;
    std::string architecture;
    Packages()
    {
        cpack =
            run_command({KORVEN_CPACK, "-G", "DEB", "--config",
                         std::string(KORVEN_BUILD_DIR) + "/CPackConfig.cmake", "-B", work.path()},
                        work.path());
        architecture = run_command({"dpkg", "--print-architecture"}).out;
        architecture = architecture.substr(0, architecture.find('\n'));
    }
    std::string deb(const std::string &package) const
    {
        return work.path() + "/" + package + "_" KORVEN_VERSION "_" +
               (package == "korven-dos" ? "all" : architecture) + ".deb";
    }
};

bool have(const char *program)
{
    return run_command({"sh", "-c", std::string("command -v ") + program}).status == 0;
}

// The packages, unpacked where no root rights are needed: each holds its
// part of the layout, says what it depends on, and runs.
TEST(Package, TheThreeDebianPackagesHoldTheLayoutAndRun)
{
    if (!have("dpkg-deb"))
        GTEST_SKIP() << "dpkg-deb is missing: the Debian packages are not tested";
    Packages made;
    ASSERT_EQ(made.cpack.status, 0) << made.cpack.out << made.cpack.err;
    struct Case {
        std::string package;
        std::string architecture;
        std::string depends_start;  // the libraries, in dpkg-shlibdeps' order
    } cases[] = {
        {"korven", made.architecture, "libc6 (>= "},
        {"korven-dos", "all", ""},
        {"korven-tools", made.architecture, "libc6 (>= "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.package);
        std::string deb = made.deb(c.package);
        ASSERT_TRUE(exists(deb)) << made.cpack.out;
        ProgramRun fields =
            run_command({"dpkg-deb", "-f", deb, "Package", "Version", "Architecture"});
        EXPECT_EQ(fields.out, "Package: " + c.package +
                                  "\nVersion: " KORVEN_VERSION "\nArchitecture: " + c.architecture +
                                  "\n");
        std::string depends = run_command({"dpkg-deb", "-f", deb, "Depends"}).out;
        if (KORVEN_AS_RELEASED) {
            EXPECT_EQ(depends.rfind(c.depends_start, 0), 0u) << "Depends: " << depends;
        }
        std::string description = run_command({"dpkg-deb", "-f", deb, "Description"}).out;
        EXPECT_GT(count_lines(description), 2) << description;
        std::string root = made.work.path() + "/" + c.package;
        ASSERT_EQ(run_command({"dpkg", "-x", deb, root}).status, 0);
        expect_layout(root + "/usr", c.package);
        // Documentation over 4 KB is compressed.
        ProgramRun large = run_command(
            {"find", root + "/usr/share/doc", "-type", "f", "-size", "+4k", "!", "-name", "*.gz"});
        EXPECT_EQ(large.out, "") << "uncompressed documentation";
    }
    // korven needs the C library and the terminfo library, nothing else (a
    // tree built with the sanitizers or gcov's counters needs their libraries
    // too).
    std::string depends = run_command({"dpkg-deb", "-f", made.deb("korven"), "Depends"}).out;
    std::string libraries;
    for (size_t at = 0; at < depends.size();) {
        size_t end = depends.find_first_of(" ,\n", at);
        libraries += depends.substr(at, end - at) + " ";
        at = depends.find(", ", end);
        at = at == std::string::npos ? depends.size() : at + 2;
    }
    if (KORVEN_AS_RELEASED) {
        EXPECT_EQ(libraries, "libc6 libtinfo6 ") << depends;
    }

    std::string root = made.work.path() + "/korven/usr";
    ProgramRun version = run_command({root + "/bin/korven", "--version"}, made.work.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, version_text("korven"));
    // The extracted korven-sim on the extracted diskette shows what the
    // emulated PC shows on the source tree's: DEMO.DOC's first page.
    ProgramRun sim = run_command({made.work.path() + "/korven-tools/usr/bin/korven-sim", "--dir",
                                  root + "/share/korven/diskette", "--keys", "Enter Enter Enter"},
                                 made.work.path());
    EXPECT_EQ(sim.status, 0) << sim.err;
    SimOptions options;
    options.dir = source_path("diskette");
    options.keys = "Enter Enter Enter";
    EXPECT_EQ(sim.out, sim_report(sim_run(options), false));
}

// lintian, as pedantic as it gets, has nothing to say of any package: no
// error, no warning, and no other tag but those its overrides explain.
TEST(Package, LintianFindsNothingInAnyPackage)
{
    if (!have("dpkg-deb") || !have("lintian"))
        GTEST_SKIP() << "lintian or dpkg-deb is missing: the packages are not checked";
    if (!KORVEN_AS_RELEASED)
        GTEST_SKIP() << "built with the sanitizers or gcov's counters, not as the packages are: "
                        "lintian is run in the release tree";
    Packages made;
    ASSERT_EQ(made.cpack.status, 0) << made.cpack.out << made.cpack.err;
    // lintian leaves some of its temporary files behind: they go into the
    // packages' own directory, which is removed with it.
    const std::string lintian_temporary = "TMPDIR=" + made.work.path();
    for (const char *package : PACKAGES) {
        ProgramRun lintian = run_command({"env", lintian_temporary, "lintian", "-EvIL", "+pedantic",
                                          "--no-cfg", made.deb(package)});
        std::string tags;
        size_t at = 0;
        while (at < lintian.out.size()) {
            size_t end = lintian.out.find('\n', at);
            std::string line = lintian.out.substr(at, end - at);
            // N: is lintian's own narration; every other "X: " line is a tag.
            if (line.size() > 2 && line[1] == ':' && line[0] != 'N')
                tags += line + "\n";
            at = end == std::string::npos ? lintian.out.size() : end + 1;
        }
        EXPECT_EQ(tags, "") << package << "\n" << lintian.err;
        EXPECT_EQ(lintian.status, 0) << package << "\n" << lintian.out << lintian.err;
    }
}

// Two cpack runs of the same build give the same bytes; the time stamps in
// them are the commit's date.
TEST(Package, TwoRunsGiveTheSameBytes)
{
    if (!have("dpkg-deb"))
        GTEST_SKIP() << "dpkg-deb is missing: the Debian packages are not tested";
    Packages first;
    ASSERT_EQ(first.cpack.status, 0) << first.cpack.err;
    // A second apart, so that a time stamp of the run itself would differ.
    sleep(1);
    Packages second;
    ASSERT_EQ(second.cpack.status, 0) << second.cpack.err;
    for (const char *package : PACKAGES) {
        std::string a = file_contents(first.deb(package));
        EXPECT_FALSE(a.empty()) << package;
        EXPECT_TRUE(a == file_contents(second.deb(package))) << package << " differs";
    }
    ProgramRun commit = run_command({"git", "-C", KORVEN_SOURCE_DIR, "log", "-1", "--format=%ct"});
    if (commit.status != 0)
        return;  // not a git checkout
    long when = strtol(commit.out.c_str(), 0, 10);
    ProgramRun listing = run_command({"sh", "-c",
                                      "dpkg-deb --fsys-tarfile \"$0\" | tar -tv --full-time "
                                      "--numeric-owner -f - | awk '{print $4, $5}' | sort -u",
                                      first.deb("korven")});
    char expected[64];
    time_t t = (time_t)when;
    strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S\n", gmtime(&t));
    EXPECT_EQ(listing.out, expected) << "the time stamps in korven's package";
}

// The manual pages and the changelog as Debian wants them: gzip -9n, so
// without the file's name or time.
TEST(Install, CompressedFilesCarryNoNameOrTime)
{
    Installed tree;
    ASSERT_EQ(tree.install.status, 0) << tree.install.err;
    for (const char *path : {"share/man/man1/korven.1.gz", "share/man/man1/korven-sim.1.gz",
                             "share/doc/korven/changelog.gz"}) {
        std::string bytes = file_contents(tree.root + "/" + path);
        ASSERT_GT(bytes.size(), 10u) << path;
        EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b") << path;
        EXPECT_EQ(bytes[3] & 0x08, 0) << path << " holds a file name";
        EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << path << " holds a time";
        EXPECT_EQ((unsigned char)bytes[8], 2) << path << " is not compressed with -9";
    }
}

}  // namespace
