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

#include <algorithm>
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

// The tests read no user's or machine's colours: every program they start
// has a HOME of their own with nothing in it, no XDG_CONFIG_HOME, and an
// empty directory for the system-wide colours file (KORVEN_SYSCONFDIR, in
// place of /etc/korven).  A test that wants such a file makes its own.
class NoUsersOrMachinesFiles : public ::testing::Environment {
  public:
    void SetUp() override
    {
        home_ = new TempDir;
        system_ = new TempDir;
        setenv("HOME", home_->path().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        setenv("KORVEN_SYSCONFDIR", system_->path().c_str(), 1);
    }
    void TearDown() override
    {
        delete home_;
        delete system_;
    }

  private:
    TempDir *home_ = 0;
    TempDir *system_ = 0;
};
::testing::Environment *const no_users_or_machines_files =
    ::testing::AddGlobalTestEnvironment(new NoUsersOrMachinesFiles);

// Where a file goes: into a plain `cmake --install` and the packages alike,
// into a plain installation only (the licence, which a package says in its
// copyright file), or into a package only (its documentation directory and
// lintian's overrides).
enum Where { EVERYWHERE, PLAIN_ONLY, PACKAGE_ONLY };

// One installed file: where it lies under the prefix, where it comes from
// (empty: a built file, checked only for being there; a source ending in
// .gz is compared with the file gzip -9n makes of it; "A+B" is A followed
// by B), whether it is a program, the package that holds it, and whether a
// plain installation holds it.
struct InstalledFile {
    std::string path;
    std::string source;
    bool program;
    std::string package;
    Where where;
};

const char *const PACKAGES[] = {"korven", "korven-dos", "korven-tools"};

std::vector<InstalledFile> layout()
{
    std::vector<InstalledFile> files = {
        {"bin/korven", "", true, "korven", EVERYWHERE},
        {"bin/korven-sim", "", true, "korven-tools", EVERYWHERE},
        {"share/man/man1/korven.1.gz", "docs/man/korven.1.gz", false, "korven", EVERYWHERE},
        {"share/man/man1/korven-sim.1.gz", "docs/man/korven-sim.1.gz", false, "korven-tools",
         EVERYWHERE},
        {"share/doc/korven/LICENSE", "LICENSE", false, "", PLAIN_ONLY},
        {"share/doc/korven/NOTICE", "NOTICE", false, "", PLAIN_ONLY},
        {"share/doc/korven/README", "packaging/README", false, "korven", PACKAGE_ONLY},
        {"share/lintian/overrides/korven", "packaging/lintian/korven", false, "korven",
         PACKAGE_ONLY},
        {"share/korven/diskette/PLAYBACK.EXE", "diskette/PLAYBACK.EXE", true, "korven", EVERYWHERE},
        {"share/korven/diskette/INTERACT.EXE", "diskette/INTERACT.EXE", true, "korven", EVERYWHERE},
    };
    for (const char *package : PACKAGES) {
        std::string doc = std::string("share/doc/") + package;
        // korven-sim carries the console font's glyphs: its package says
        // the font's licence too.
        std::string copyright = std::string(package) == "korven-tools"
                                    ? "packaging/copyright+packaging/copyright-font"
                                    : "packaging/copyright";
        files.push_back({doc + "/copyright", copyright, false, package, PACKAGE_ONLY});
        files.push_back(
            {doc + "/changelog.gz", "packaging/changelog.gz", false, package, PACKAGE_ONLY});
    }
    for (const char *name : {KORVEN_DISKETTE_DOCUMENTS, "KORVEN.MGR"})
        files.push_back({std::string("share/korven/diskette/") + name,
                         std::string("diskette/") + name, false, "korven", EVERYWHERE});
#if KORVEN_DOS_BUILD_ON
    for (const char *name : {"KORVEN.COM", "PLAYBACK.EXE", "INTERACT.EXE"})
        files.push_back(
            {std::string("share/korven/dos/") + name, "", false, "korven-dos", EVERYWHERE});
#endif
#if KORVEN_DISKETTE_IMAGE_ON
    files.push_back({"share/korven/dos/KORVEN.IMG", "", false, "korven-dos", EVERYWHERE});
#endif
    return files;
}

// What a source of the layout must be installed as: the file itself, for
// NAME.gz NAME compressed with gzip -9n, for A+B the two one after the
// other.
std::string expected_bytes(const std::string &source)
{
    size_t plus = source.find('+');
    if (plus != std::string::npos)
        return expected_bytes(source.substr(0, plus)) + expected_bytes(source.substr(plus + 1));
    if (source.size() > 3 && source.compare(source.size() - 3, 3, ".gz") == 0)
        return run_command({"gzip", "-9n", "-c", source_path(source.substr(0, source.size() - 3))})
            .out;
    return file_contents(source_path(source));
}

// Every file, link and directory under root, as "MODE PATH" lines (the
// mode in octal, the path from root), sorted.
std::vector<std::string> tree_listing(const std::string &root)
{
    std::string listing =
        run_command(
            {"sh", "-c", "cd \"$0\" && find . -mindepth 1 -printf '%y %m %P\\n' | sort", root})
            .out;
    std::vector<std::string> lines;
    for (size_t at = 0; at < listing.size();) {
        size_t end = listing.find('\n', at);
        lines.push_back(listing.substr(at, end - at));
        at = end == std::string::npos ? listing.size() : end + 1;
    }
    return lines;
}

// Checks the tree under root against the layout: a plain installation
// (package empty) or one package holds exactly its files, nothing else,
// each with the right bytes; every directory is 0755, every program 0755 and
// every other file 0644.
void expect_layout(const std::string &root, const std::string &package = "")
{
    const std::vector<InstalledFile> files = layout();
    std::vector<std::string> expected;
    for (const InstalledFile &f : files) {
        bool here = package.empty() ? f.where != PACKAGE_ONLY
                                    : f.package == package && f.where != PLAIN_ONLY;
        if (!here)
            continue;
        expected.push_back(f.path);
        std::string path = root + "/" + f.path;
        EXPECT_TRUE(exists(path)) << f.path << " is not installed";
        EXPECT_EQ(executable(path), f.program) << f.path;
        if (!f.source.empty()) {
            EXPECT_EQ(file_contents(path), expected_bytes(f.source)) << f.path;
        }
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> found;
    for (const std::string &line : tree_listing(root)) {
        std::string kind = line.substr(0, 1);
        std::string mode = line.substr(2, line.find(' ', 2) - 2);
        std::string path = line.substr(line.find(' ', 2) + 1);
        if (kind == "d") {
            EXPECT_EQ(mode, "755") << "the directory " << path;
            continue;
        }
        found.push_back(path);
        bool program = std::find_if(files.begin(), files.end(), [&](const InstalledFile &f) {
                           return f.path == path && f.program;
                       }) != files.end();
        EXPECT_EQ(mode, program ? "755" : "644") << path;
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected) << (package.empty() ? "the plain installation" : package)
                               << " holds other files than its own";
#if KORVEN_DISKETTE_IMAGE_ON
    if (package.empty() || package == "korven-dos") {
        struct stat st;
        ASSERT_EQ(stat((root + "/share/korven/dos/KORVEN.IMG").c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 1474560) << "KORVEN.IMG is not a 1.44 MB diskette image";
    }
#endif
}

// What --version prints, as GNU programs print it; korven-sim names the
// console font's licence too.
std::string version_text(const std::string &program)
{
    std::string font;
    if (program == "korven-sim")
        font = "Its pictures are drawn with the glyphs of the 8x16 console font\n"
               "default8x16 of Debian's console-data package, under the GNU GPL\n"
               "version 2: <https://www.gnu.org/licenses/old-licenses/gpl-2.0.html>;\n"
               "korven-sim as a whole is distributed under that licence.\n";
    return program +
           " " KORVEN_VERSION "\n"
           "Copyright (C) 2026 The KORVEN III Demo developers\n"
           "License MIT: <https://opensource.org/licenses/MIT>.\n" +
           font +
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

// The command line that runs argv with the umask given.
std::vector<std::string> with_umask(const std::string &umask, std::vector<std::string> argv)
{
    argv.insert(argv.begin(), {"sh", "-c", "umask " + umask + " && exec \"$@\"", "sh"});
    return argv;
}

// A tree installed with `cmake --install` into a DESTDIR of its own; the
// prefix is another than the one the build was configured with.
struct Installed {
    TempDir destdir;
    std::string root = destdir.path() + PREFIX;
    ProgramRun install;
    explicit Installed(const std::string &umask = "022")
    {
        install = run_command(
            with_umask(umask, {KORVEN_CMAKE, "--install", KORVEN_BUILD_DIR, "--prefix", PREFIX}),
            "", {"DESTDIR=" + destdir.path()});
    }
    std::string korven() const { return root + "/bin/korven"; }
    std::string diskette() const { return root + "/share/korven/diskette"; }
};

// A plain installation holds the programs, the diskette, the manual pages
// and the licence, with the modes of a system's files whatever the umask
// of whoever installs; nothing only a package has.
TEST(Install, EveryFileLandsInItsPlaceUnderTheChosenPrefix)
{
    for (const char *umask : {"022", "077", "002"}) {
        SCOPED_TRACE(std::string("umask ") + umask);
        Installed tree(umask);
        ASSERT_EQ(tree.install.status, 0) << tree.install.out << tree.install.err;
        expect_layout(tree.root);
        // The directories the installation made above the prefix too.
        for (const char *above : {"/opt", PREFIX}) {
            struct stat st;
            ASSERT_EQ(stat((tree.destdir.path() + above).c_str(), &st), 0) << above;
            EXPECT_EQ(st.st_mode & 07777, 0755u) << above;
        }
    }
}

// A directory the installation did not make and that is not the project's
// own keeps its mode: ~/.local/bin, say, made 0700 by its owner.
TEST(Install, AnExistingDirectoryOfTheUsersKeepsItsMode)
{
    TempDir destdir;
    std::string bin = destdir.path() + PREFIX + "/bin";
    ASSERT_EQ(run_command({"mkdir", "-p", "-m", "700", bin}).status, 0);
    ProgramRun install = run_command(
        with_umask("077", {KORVEN_CMAKE, "--install", KORVEN_BUILD_DIR, "--prefix", PREFIX}), "",
        {"DESTDIR=" + destdir.path()});
    ASSERT_EQ(install.status, 0) << install.err;
    struct stat st;
    ASSERT_EQ(stat(bin.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(stat((destdir.path() + PREFIX + "/share/korven").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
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
// KORVEN.MGR ($XDG_CONFIG_HOME/korven, else ~/.config/korven), then the
// system's (KORVEN_SYSCONFDIR, else /etc/korven), before the diskette's; a
// diskette the user chose or the current directory's keeps its own.  What each road must show is
// korven on a diskette directory holding the colours file that must have been read.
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
    // The system's file, in a directory of the test's own.
    TempDir system, empty_home;
    system.write("KORVEN.MGR", GREEN_COLOURS);
    std::string s = "KORVEN_SYSCONFDIR=" + shell_quote(system.path());
    std::string no_user = "HOME=" + shell_quote(empty_home.path());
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
        {"no user's file: the system's", unrelated.path(), no_user + " " + s, "", shown_green},
        {"the user's file before the system's", unrelated.path(), h + " " + x + " " + s, "",
         shown_blue},
        {"--diskette keeps its own file, not the system's", unrelated.path(), no_user + " " + s,
         " --diskette " + chosen.path(), shown_builtin},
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

// The text of a manual page's section, from its .SH line to the next.
std::string man_section(const std::string &page, const std::string &name)
{
    size_t start = page.find("\n.SH " + name + "\n");
    if (start == std::string::npos)
        return "";
    size_t end = page.find("\n.SH ", start + 1);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool have(const char *program)
{
    return run_command({"sh", "-c", std::string("command -v ") + program}).status == 0;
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

    // Every variable korven reads from its environment has its entry under
    // ENVIRONMENT, and every colours file it may read its own under FILES.
    std::string environment = man_section(korven, "ENVIRONMENT");
    ProgramRun read = run_command(
        {"sh", "-c", "cd \"$0\" && grep -ho 'getenv(\"[A-Z_]*\")' platform/posix/*.cpp | sort -u",
         KORVEN_SOURCE_DIR});
    std::vector<std::string> variables = {"VELDRIX", "LANG", "LC_ALL", "LC_CTYPE"};
    for (size_t at = 0; at < read.out.size();) {
        size_t end = read.out.find('\n', at);
        std::string call = read.out.substr(at, end - at);
        variables.push_back(call.substr(8, call.size() - 10));
        at = end == std::string::npos ? read.out.size() : end + 1;
    }
    EXPECT_GT(variables.size(), 8u) << read.out << read.err;
    for (const std::string &name : variables)
        EXPECT_NE(environment.find(name), std::string::npos)
            << "ENVIRONMENT in korven.1 does not tell " << name;
    std::string files = man_section(korven, "FILES");
    for (const char *colours :
         {".IR $XDG_CONFIG_HOME/korven/KORVEN.MGR \", \" "
          "~/.config/korven/KORVEN.MGR\n",
          ".I /etc/korven/KORVEN.MGR\n", ".I /usr/share/korven/diskette/KORVEN.MGR\n"})
        EXPECT_NE(files.find(std::string(".TP\n") + colours), std::string::npos)
            << "FILES in korven.1 has no entry " << colours;

    // korven-sim's synopsis names every option its usage names.
    std::string sim = file_contents(source_path("docs/man/korven-sim.1"));
    std::string synopsis = man_section(sim, "SYNOPSIS");
    std::string usage = run_command({std::string(KORVEN_BUILD_DIR) + "/korven-sim", "--help"}).out;
    usage = usage.substr(0, usage.find("\n\n"));
    int options = 0;
    for (size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
        size_t end = usage.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        std::string option = usage.substr(at, end - at);
        if (option == "--")
            continue;
        options++;
        std::string escaped;
        for (char c : option)
            escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(synopsis.find(escaped), std::string::npos)
            << "korven-sim.1's synopsis lacks " << option;
    }
    EXPECT_GT(options, 10) << usage;
}

// mandoc's checker, as strict as it is, has nothing to say of either page.
TEST(Install, ManualPagesPassMandocsLint)
{
    if (!have("mandoc"))
        GTEST_SKIP() << "mandoc is missing (Debian package mandoc): the pages are not linted";
    for (const char *page : {"docs/man/korven.1", "docs/man/korven-sim.1"}) {
        ProgramRun lint = run_command({"mandoc", "-Tlint", "-Wall", source_path(page)});
        EXPECT_EQ(lint.status, 0) << page << "\n" << lint.out << lint.err;
        EXPECT_EQ(lint.out + lint.err, "") << page;
    }
}

// The Debian packages, made by cpack into a directory of their own, with
// the umask and the environment given.
struct Packages {
    TempDir work;
    ProgramRun cpack;
    std::string architecture;
    explicit Packages(const std::string &umask = "022",
                      const std::vector<std::string> &variables = {})
    {
        cpack = run_command(with_umask(umask, {KORVEN_CPACK, "-G", "DEB", "--config",
                                               std::string(KORVEN_BUILD_DIR) + "/CPackConfig.cmake",
                                               "-B", work.path()}),
                            work.path(), variables);
        architecture = run_command({"dpkg", "--print-architecture"}).out;
        architecture = architecture.substr(0, architecture.find('\n'));
    }
    std::string deb(const std::string &package) const
    {
        return work.path() + "/" + package + "_" KORVEN_VERSION "_" +
               (package == "korven-dos" ? "all" : architecture) + ".deb";
    }
};

// The packages, unpacked where no root rights are needed: each holds its
// part of the layout, says what it depends on, and runs.
TEST(Package, TheThreeDebianPackagesHoldTheLayoutAndRun)
{
    if (!have("dpkg-deb"))
        GTEST_SKIP() << "dpkg-deb is missing: the Debian packages are not tested";
    // Made under a umask that would take every mode's group and other bits.
    Packages made("077");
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
        // Every entry of the package is root's, a directory or a program
        // 0755, any other file 0644.
        ProgramRun entries =
            run_command({"sh", "-c", "dpkg-deb -c \"$0\" | awk '{print $1, $2}' | sort -u", deb});
        EXPECT_EQ(entries.status, 0);
        for (size_t at = 0; at < entries.out.size();) {
            size_t end = entries.out.find('\n', at);
            std::string entry = entries.out.substr(at, end - at);
            EXPECT_TRUE(entry == "drwxr-xr-x root/root" || entry == "-rw-r--r-- root/root" ||
                        entry == "-rwxr-xr-x root/root")
                << entry;
            at = end == std::string::npos ? entries.out.size() : end + 1;
        }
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
    // Under a umask that leaves the group write bit, and one that leaves
    // nothing to others.
    for (const char *umask : {"002", "077"}) {
        SCOPED_TRACE(std::string("umask ") + umask);
        Packages made(umask);
        ASSERT_EQ(made.cpack.status, 0) << made.cpack.out << made.cpack.err;
        // lintian leaves some of its temporary files behind: they go into the
        // packages' own directory, which is removed with it.
        std::vector<std::string> argv = {
            "env", "TMPDIR=" + made.work.path(), "lintian", "-EvIL", "+pedantic", "--no-cfg"};
        for (const char *package : PACKAGES)
            argv.push_back(made.deb(package));
        ProgramRun lintian = run_command(argv);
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
        EXPECT_EQ(tags, "") << lintian.err;
        EXPECT_EQ(lintian.status, 0) << lintian.out << lintian.err;
    }
}

// The date of the sources the build took (SOURCE_DATE_EPOCH), and, in a
// git checkout, the date of the commit it must be.  A tree without its own
// .git (a copy inside another checkout) takes the changelog's date, as the
// build does, whatever git finds above it.
long source_date()
{
    long when = strtol(file_contents(KORVEN_SOURCE_DATE_FILE).c_str(), 0, 10);
    struct stat git;
    if (stat(KORVEN_SOURCE_DIR "/.git", &git) != 0)
        return when;
    ProgramRun commit =
        run_command({"git", "-c", std::string("safe.directory=") + KORVEN_SOURCE_DIR, "-C",
                     KORVEN_SOURCE_DIR, "log", "-1", "--format=%ct"});
    if (commit.status == 0) {
        EXPECT_EQ(when, strtol(commit.out.c_str(), 0, 10))
            << "the build's date of the sources is not the commit's";
    }
    return when;
}

// Two cpack runs of the same build, by users with another umask, time zone
// and locale, give the same bytes; the time stamps in them are the date of
// the sources.
TEST(Package, TwoRunsGiveTheSameBytes)
{
    if (!have("dpkg-deb"))
        GTEST_SKIP() << "dpkg-deb is missing: the Debian packages are not tested";
    Packages first("022", {"TZ=UTC0", "LC_ALL=C"});
    ASSERT_EQ(first.cpack.status, 0) << first.cpack.err;
    // A second apart, so that a time stamp of the run itself would differ.
    sleep(1);
    Packages second("077", {"TZ=ZZZ-14", "LC_ALL=C.UTF-8"});
    ASSERT_EQ(second.cpack.status, 0) << second.cpack.err;
    for (const char *package : PACKAGES) {
        std::string a = file_contents(first.deb(package));
        EXPECT_FALSE(a.empty()) << package;
        EXPECT_TRUE(a == file_contents(second.deb(package))) << package << " differs";
    }
    time_t t = (time_t)source_date();
    char expected[64];
    strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S\n", gmtime(&t));
    for (const char *package : PACKAGES) {
        ProgramRun listing = run_command({"sh", "-c",
                                          "dpkg-deb --fsys-tarfile \"$0\" | TZ=UTC0 tar -tv "
                                          "--full-time --numeric-owner -f - | awk '{print $4, $5}' "
                                          "| sort -u",
                                          first.deb(package)});
        EXPECT_EQ(listing.out, expected) << "the time stamps in " << package;
    }
}

#if KORVEN_DISKETTE_IMAGE_ON
// Every file of the diskette image, and its volume label, is dated with the
// date of the sources, in UTC (created, last read, last written): not with
// the times the checkout's files happen to have.
TEST(Install, TheDisketteImageIsDatedWithTheSources)
{
    std::string image = file_contents(std::string(KORVEN_BUILD_DIR) + "/dos/KORVEN.IMG");
    ASSERT_EQ(image.size(), 1474560u);
    auto word = [&](size_t at) {
        return (unsigned)(unsigned char)image[at] | (unsigned)(unsigned char)image[at + 1] << 8;
    };
    time_t t = (time_t)source_date();
    struct tm when;
    gmtime_r(&t, &when);
    unsigned date = (unsigned)((when.tm_year - 80) << 9 | (when.tm_mon + 1) << 5 | when.tm_mday);
    unsigned clock = (unsigned)(when.tm_hour << 11 | when.tm_min << 5 | when.tm_sec / 2);
    // The boot sector: bytes a sector, reserved sectors, FATs, root
    // directory entries, sectors a FAT.
    size_t root = (word(14) + (size_t)(unsigned char)image[16] * word(22)) * word(11);
    int entries = 0;
    for (size_t e = root; e < root + 32u * word(17); e += 32) {
        if (image[e] == 0 || (unsigned char)image[e] == 0xE5)
            continue;
        entries++;
        std::string name = image.substr(e, 11);
        EXPECT_EQ(word(e + 16), date) << name << " created";
        EXPECT_EQ(word(e + 14), clock) << name << " created";
        EXPECT_EQ(word(e + 18), date) << name << " last read";
        EXPECT_EQ(word(e + 24), date) << name << " last written";
        EXPECT_EQ(word(e + 22), clock) << name << " last written";
    }
    EXPECT_EQ(entries, 12) << "the volume label, KORVEN.COM, 8 files of the diskette, 2 stand-ins";
}
#endif

// The manual pages and the changelog, as the build makes them for every
// installation, as Debian wants them: gzip -9n, so without the file's name
// or time.
TEST(Install, CompressedFilesCarryNoNameOrTime)
{
    for (const char *path : {"korven.1.gz", "korven-sim.1.gz", "changelog.gz"}) {
        std::string bytes = file_contents(std::string(KORVEN_BUILD_DIR) + "/gzip/" + path);
        ASSERT_GT(bytes.size(), 10u) << path;
        EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b") << path;
        EXPECT_EQ(bytes[3] & 0x08, 0) << path << " holds a file name";
        EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << path << " holds a time";
        EXPECT_EQ((unsigned char)bytes[8], 2) << path << " is not compressed with -9";
    }
}

}  // namespace
