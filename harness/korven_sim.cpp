// SPDX-License-Identifier: MIT
// korven-sim: runs the program on the emulated PC with a script of keys and
// mouse actions and prints the screen the user would see at the end.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "harness/screenshot.h"
#include "harness/sim.h"
#include "platform/posix/diskette.h"

#ifndef KORVEN_VERSION
// The value is joined to the neighbouring literals in VERSION, so a build that defines it must
// give a quoted string.
#define KORVEN_VERSION "unknown"
#endif

// The same option summary opens the text in help(), so a changed option has to be changed in both
// places.
static const char USAGE[] =
    "usage: korven-sim [--dir DIR] [--mode N] [--env NAME=VALUE]... [--attrs]\n"
    "                  [--no-mouse] [--launchable PATH]... [--failing PATH=N]...\n"
    "                  --keys \"TOKENS\"\n"
    "                  [--png FILE] [--png-every PREFIX] [--cell-width 8|9]\n"
    "                  [-- ARGUMENTS...]\n";

// A wrong command line: what is wrong with which argument in one line, then
// the usage, and status 2.
[[noreturn]] static void usage(const std::string &what)
{
    fprintf(stderr, "korven-sim: %s\n", what.c_str());
    fputs(USAGE, stderr);
    exit(2);
}

// Prints a text on standard output and ends with status 0, or with status 1
// and one line when it cannot be written (a closed or full output).
[[noreturn]] static void print_and_exit(const char *text)
{
    int failed = fputs(text, stdout) == EOF;
    // fputs may only fill the buffer, so a full or closed output can show up as late as the flush.
    // The |= makes the flush run even after fputs has failed.
    failed |= fflush(stdout) != 0;
    if (failed)
        fprintf(stderr, "korven-sim: standard output: %s\n", strerror(errno));
    exit(failed ? 1 : 0);
}

// The pictures carry the glyphs of the console font the build read
// (platform/pc/font.cmake), whose licence the program as a whole takes on.
static const char VERSION[] =
    "korven-sim " KORVEN_VERSION "\n"
    "Copyright (C) 2026 The KORVEN III Demo developers\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "Its pictures are drawn with the glyphs of the 8x16 console font\n"
    "default8x16 of Debian's console-data package, under the GNU GPL\n"
    "version 2: <https://www.gnu.org/licenses/old-licenses/gpl-2.0.html>;\n"
    "korven-sim as a whole is distributed under that licence.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The reason a diskette directory cannot be entered, or 0 when it can.  The
// current directory stays as it was.
static const char *unusable_directory(const std::string &dir)
{
    // An empty name gets the same reason as a directory that does not exist.
    if (dir.empty())
        return strerror(ENOENT);
    // The descriptor remembers the starting directory, so that the trial chdir can be undone with
    // fchdir without knowing a path.
    int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const char *reason = 0;
    // A failed chdir leaves the process where it was, so the way back is needed only in the other
    // branch. The text from strerror may be overwritten by a later call, so the caller has to use
    // it at once.
    if (chdir(dir.c_str()) != 0)
        reason = strerror(errno);
    else if (here < 0 || fchdir(here) != 0)
        reason = "the directory korven-sim was started in cannot be entered again";
    if (here >= 0)
        close(here);
    return reason;
}

// The usage with what each option does, on standard output, for --help.
[[noreturn]] static void help(void)
{
    print_and_exit("usage: korven-sim [--dir DIR] [--mode N] [--env NAME=VALUE]... [--attrs]\n"
                   "                  [--no-mouse] [--launchable PATH]... [--failing PATH=N]...\n"
                   "                  --keys \"TOKENS\"\n"
                   "                  [--png FILE] [--png-every PREFIX] [--cell-width 8|9]\n"
                   "                  [-- ARGUMENTS...]\n"
                   "       korven-sim --help | --version\n"
                   "\n"
                   "Runs the KORVEN III front program on an emulated PC, acts as the user\n"
                   "with the tokens, and prints the 25 screen rows, then every place a launch\n"
                   "tried (tried PATH: error N, or tried PATH: run), how the program stands\n"
                   "(running, exit N or replaced PATH ARG...) and the bells rung.\n"
                   "\n"
                   "  --dir DIR          run in DIR (default: the current directory when it\n"
                   "                     holds the program's files, else the installed\n"
                   "                     diskette, ../share/korven/diskette from korven-sim)\n"
                   "  --mode N           the video mode the video BIOS reports (default 3)\n"
                   "  --env NAME=VALUE   a variable of the program's environment (else empty)\n"
                   "  --attrs            also print 25 rows of attribute bytes\n"
                   "  --no-mouse         the PC has no mouse driver\n"
                   "  --launchable PATH  a launch of exactly this path succeeds\n"
                   "  --failing PATH=N   a launch of exactly this path fails with error N\n"
                   "                     (any other path not launchable: error 2)\n"
                   "  --keys \"TOKENS\"    the user's actions, separated by blanks: Enter, Esc,\n"
                   "                     LF, Tab, BS, Space, CtrlC, Up, Down, Left, Right,\n"
                   "                     PgUp, PgDn, Home, End, Ins, Del, F1 to F10, AltF1,\n"
                   "                     AltF10, AltEnter, a printable character, 0xNN (00\n"
                   "                     to FF),\n"
                   "                     mouse:COL,ROW (from 1: 1,1 to 80,25), click:left,\n"
                   "                     click:right, click:middle, click:both\n"
                   "  --png FILE         also write the final screen as a PNG picture\n"
                   "  --png-every PREFIX write PREFIX000.png, PREFIX001.png, ...: the first\n"
                   "                     screen and the screen after each token\n"
                   "  --cell-width 8|9   the pictures' character cell width (default 9)\n"
                   "  -- ARGUMENTS       the program's own command-line arguments\n"
                   "  -h, --help         show this help and exit\n"
                   "  -V, --version      show the version and exit\n"
                   "\n"
                   "A picture goes only to a new file or over a regular one (a symbolic link\n"
                   "is followed); a directory, a device or a FIFO is refused.\n"
                   "\n"
                   "Exit status: 0 reported (unused tokens named on standard error); 1 a\n"
                   "token refused, the program hung or crashed, or standard output cannot\n"
                   "be written; 2 a wrong command line, a diskette directory that cannot\n"
                   "be used or a picture that cannot be written.\n"
                   "\n"
                   "See korven-sim(1).\n");
}

// What the command line asks for.
struct CommandLine {
    SimOptions options;
    bool attributes = false;
    bool have_keys = false;
    bool have_dir = false;
    std::string png_file, png_prefix;
    int cell_width = 9;
};

// Takes one option, argv[*i], with its value (which moves *i on); a wrong
// one ends korven-sim with its usage, --help and --version with their text.
static void read_option(int argc, char **argv, int *i, CommandLine *line)
{
    SimOptions &options = line->options;
    std::string a = argv[*i];
    auto value = [&]() -> std::string {
        if (*i + 1 >= argc)
            usage("option '" + a + "' needs a value");
        return argv[++*i];
    };
    if (a == "--help" || a == "-h")
        help();
    if (a == "--version" || a == "-V")
        print_and_exit(VERSION);
    if (a == "--dir") {
        options.dir = value();
        line->have_dir = true;
    } else if (a == "--mode") {
        std::string v = value();
        char *end = 0;
        long mode = strtol(v.c_str(), &end, 0);
        if (v.empty() || *end || mode < 0 || mode > 255)
            usage("--mode '" + v + "': not a video mode (0 to 255)");
        options.mode = (int)mode;
    } else if (a == "--env") {
        std::string v = value();
        if (v.find('=') == std::string::npos || v[0] == '=')
            usage("--env '" + v + "': not NAME=VALUE");
        options.env.push_back(v);
    } else if (a == "--attrs") {
        line->attributes = true;
    } else if (a == "--no-mouse") {
        options.mouse = false;
    } else if (a == "--launchable") {
        options.launchable.push_back(value());
    } else if (a == "--failing") {
        std::string v = value();
        size_t equals = v.rfind('=');
        char *end = 0;
        long number = equals == std::string::npos ? 0 : strtol(v.c_str() + equals + 1, &end, 10);
        if (equals == std::string::npos || equals == 0 || !end || *end || number <= 0 ||
            number > 65535)
            usage("--failing '" + v + "': not PATH=N with N from 1 to 65535");
        options.failing.push_back({v.substr(0, equals), (int)number});
    } else if (a == "--keys") {
        options.keys = value();
        line->have_keys = true;
    } else if (a == "--png") {
        line->png_file = value();
        if (line->png_file.empty())
            usage("--png '': no file named");
    } else if (a == "--png-every") {
        line->png_prefix = value();
        if (line->png_prefix.empty())
            usage("--png-every '': no prefix named");
    } else if (a == "--cell-width") {
        std::string v = value();
        if (v != "8" && v != "9")
            usage("--cell-width '" + v + "': not 8 or 9");
        line->cell_width = v[0] - '0';
    } else {
        usage("unknown option '" + a + "'");
    }
}

// The options, then after "--" the program's own arguments.
static CommandLine read_command_line(int argc, char **argv)
{
    CommandLine line;
    int i = 1;
    for (; i < argc; i++) {
        if (strcmp(argv[i], "--") == 0) {
            i++;
            break;
        }
        read_option(argc, argv, &i, &line);
    }
    if (!line.have_keys)
        usage("no --keys given");
    for (; i < argc; i++)
        line.options.args.push_back(argv[i]);
    return line;
}

// The diskette directory: the one given, when it can be used, or the one
// korven would choose (argv0 is korven-sim's argv[0]).  False, with the
// reason on standard error, for a directory given that cannot be used.
static bool choose_diskette(const char *argv0, CommandLine *line)
{
    if (line->have_dir) {
        const char *reason = unusable_directory(line->options.dir);
        if (reason)
            fprintf(stderr, "korven-sim: cannot use the diskette directory '%s': %s\n",
                    line->options.dir.c_str(), reason);
        return !reason;
    }
    char installed[4096];
    if (default_diskette(argv0, installed, sizeof installed))
        line->options.dir = installed;
    return true;
}

// The pictures asked for: one for each screen on the way, and the final
// screen.  False, with the reason on standard error, when one cannot be
// written.
static bool write_pictures(const CommandLine &line, const SimResult &result)
{
    std::string error;
    if (!line.png_prefix.empty() &&
        !screenshot_sequence(line.options, line.png_prefix, line.cell_width, &error)) {
        fprintf(stderr, "korven-sim: %s\n", error.c_str());
        return false;
    }
    if (!line.png_file.empty() &&
        !screenshot_write(line.png_file.c_str(), screenshot_screen(result, line.cell_width),
                          &error)) {
        fprintf(stderr, "korven-sim: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Names on standard error the tokens left when the program ended before
// the user had done everything.
static void name_unused_tokens(const SimOptions &options, int tokens_left)
{
    if (tokens_left <= 0)
        return;
    std::vector<std::string> tokens = sim_tokens(options.keys);
    std::string unused;
    for (size_t t = tokens.size() - (size_t)tokens_left; t < tokens.size(); t++)
        unused += " " + tokens[t];
    fprintf(stderr, "korven-sim: %d token%s not used:%s\n", tokens_left,
            tokens_left == 1 ? "" : "s", unused.c_str());
}

int main(int argc, char **argv)
{
    CommandLine line = read_command_line(argc, argv);
    if (!choose_diskette(argv[0], &line))
        return 2;
    SimResult result = sim_run(line.options);
    std::string report = sim_report(result, line.attributes);
    bool failed = result.outcome == SIM_BAD_SCRIPT || result.outcome == SIM_HUNG ||
                  result.outcome == SIM_CRASHED;
    if (!failed && !write_pictures(line, result))
        return 2;
    // A run that failed is reported on standard error.
    FILE *out = failed ? stderr : stdout;
    if (fputs(report.c_str(), out) == EOF || fflush(out) != 0) {
        fprintf(stderr, "korven-sim: %s: %s\n", failed ? "standard error" : "standard output",
                strerror(errno));
        return 1;
    }
    if (!failed)
        name_unused_tokens(line.options, result.tokens_left);
    return failed ? 1 : 0;
}
