// korven-sim: runs the program on the emulated PC with a script of keys and
// mouse actions and prints the screen the user would see at the end.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "harness/screenshot.h"
#include "harness/sim.h"

static void usage(void)
{
    fputs("usage: korven-sim [--dir DIR] [--mode N] [--env NAME=VALUE]... [--attrs]\n"
          "                  [--no-mouse] [--launchable PATH]... [--failing PATH=N]...\n"
          "                  --keys \"TOKENS\"\n"
          "                  [--png FILE] [--png-every PREFIX] [--cell-width 8|9]\n"
          "                  [-- ARGUMENTS...]\n",
          stderr);
    exit(2);
}

// The usage with what each option does, on standard output, for --help.
static void help(void)
{
    fputs("usage: korven-sim [--dir DIR] [--mode N] [--env NAME=VALUE]... [--attrs]\n"
          "                  [--no-mouse] [--launchable PATH]... [--failing PATH=N]...\n"
          "                  --keys \"TOKENS\"\n"
          "                  [--png FILE] [--png-every PREFIX] [--cell-width 8|9]\n"
          "                  [-- ARGUMENTS...]\n"
          "       korven-sim --help\n"
          "\n"
          "Runs the KORVEN III front program on an emulated PC, acts as the user\n"
          "with the tokens, and prints the 25 screen rows, then every place a launch\n"
          "tried (tried PATH: error N, or tried PATH: run), how the program stands\n"
          "(running, exit N or replaced PATH ARG...) and the bells rung.\n"
          "\n"
          "  --dir DIR          run in DIR (default: the current directory)\n"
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
          "                     AltEnter, a printable character, 0xNN (00 to FF),\n"
          "                     mouse:COL,ROW (from 1: 1,1 to 80,25), click:left,\n"
          "                     click:right, click:middle, click:both\n"
          "  --png FILE         also write the final screen as a PNG picture\n"
          "  --png-every PREFIX write PREFIX000.png, PREFIX001.png, ...: the first\n"
          "                     screen and the screen after each token\n"
          "  --cell-width 8|9   the pictures' character cell width (default 9)\n"
          "  -- ARGUMENTS       the program's own command-line arguments\n"
          "  -h, --help         show this help and exit\n"
          "\n"
          "\n"
          "Exit status: 0 reported (unused tokens named on standard error); 1 a\n"
          "token refused, or the program hung or crashed; 2 a wrong command line\n"
          "or a picture that cannot be written.\n"
          "\n"
          "See korven-sim(1).\n",
          stdout);
    exit(fflush(stdout) == 0 ? 0 : 1);
}

int main(int argc, char **argv)
{
    SimOptions options;
    bool attributes = false;
    bool have_keys = false;
    std::string png_file, png_prefix;
    int cell_width = 9;
    int i = 1;
    for (; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (a == "--help" || a == "-h")
            help();
        if (a == "--dir") {
            options.dir = value();
        } else if (a == "--mode") {
            std::string v = value();
            char *end = 0;
            long mode = strtol(v.c_str(), &end, 0);
            if (*end || mode < 0 || mode > 255)
                usage();
            options.mode = (int)mode;
        } else if (a == "--env") {
            std::string v = value();
            if (v.find('=') == std::string::npos || v[0] == '=')
                usage();
            options.env.push_back(v);
        } else if (a == "--attrs") {
            attributes = true;
        } else if (a == "--no-mouse") {
            options.mouse = false;
        } else if (a == "--launchable") {
            options.launchable.push_back(value());
        } else if (a == "--failing") {
            std::string v = value();
            size_t equals = v.rfind('=');
            char *end = 0;
            long number =
                equals == std::string::npos ? 0 : strtol(v.c_str() + equals + 1, &end, 10);
            if (equals == std::string::npos || equals == 0 || !end || *end || number <= 0 ||
                number > 65535)
                usage();
            options.failing.push_back({v.substr(0, equals), (int)number});
        } else if (a == "--keys") {
            options.keys = value();
            have_keys = true;
        } else if (a == "--png") {
            png_file = value();
            if (png_file.empty())
                usage();
        } else if (a == "--png-every") {
            png_prefix = value();
            if (png_prefix.empty())
                usage();
        } else if (a == "--cell-width") {
            std::string v = value();
            if (v != "8" && v != "9")
                usage();
            cell_width = v[0] - '0';
        } else if (a == "--") {
            i++;
            break;
        } else {
            usage();
        }
    }
    if (!have_keys)
        usage();
    for (; i < argc; i++)
        options.args.push_back(argv[i]);
    SimResult result = sim_run(options);
    std::string report = sim_report(result, attributes);
    bool failed = result.outcome == SIM_BAD_SCRIPT || result.outcome == SIM_HUNG ||
                  result.outcome == SIM_CRASHED;
    // The pictures: one for each screen on the way, and the final screen.
    std::string error;
    if (!failed && !png_prefix.empty() &&
        !screenshot_sequence(options, png_prefix, cell_width, &error)) {
        fprintf(stderr, "korven-sim: %s\n", error.c_str());
        return 2;
    }
    if (!failed && !png_file.empty() &&
        !screenshot_write(png_file.c_str(), screenshot_screen(result, cell_width), &error)) {
        fprintf(stderr, "korven-sim: %s\n", error.c_str());
        return 2;
    }
    fputs(report.c_str(), failed ? stderr : stdout);
    if (!failed && result.tokens_left > 0) {
        // The program ended before the user had done everything.
        std::vector<std::string> tokens = sim_tokens(options.keys);
        std::string unused;
        for (size_t t = tokens.size() - (size_t)result.tokens_left; t < tokens.size(); t++)
            unused += " " + tokens[t];
        fprintf(stderr, "korven-sim: %d token%s not used:%s\n", result.tokens_left,
                result.tokens_left == 1 ? "" : "s", unused.c_str());
    }
    return failed ? 1 : 0;
}
