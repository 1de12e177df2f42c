// korven-sim: runs the program on the emulated PC with a script of keys and
// mouse actions and prints the screen the user would see at the end.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "harness/sim.h"

static void usage(void)
{
    fputs("usage: korven-sim [--dir DIR] [--mode N] [--env NAME=VALUE]... [--attrs]\n"
          "                  [--no-mouse] [--launchable PATH]... --keys \"TOKENS\"\n"
          "                  [-- ARGUMENTS...]\n",
          stderr);
    exit(2);
}

int main(int argc, char **argv)
{
    SimOptions options;
    bool attributes = false;
    bool have_keys = false;
    int i = 1;
    for (; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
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
        } else if (a == "--keys") {
            options.keys = value();
            have_keys = true;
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
