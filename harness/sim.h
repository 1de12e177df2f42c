// SPDX-License-Identifier: MIT
// Runs the whole program on the emulated PC, driven by a script of the
// user's keys and mouse actions, and reports what the user would see.
// Each run happens in a child process of its own, so runs never share state.
#ifndef HARNESS_SIM_H
#define HARNESS_SIM_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "console/layout.h"
#include "platform/pc/machine.h"

struct SimOptions {
    std::string dir;  // runs here; empty: current directory
    int mode = 3;  // video mode
    bool mouse = true;  // a mouse driver is loaded
    std::vector<std::string> env;  // NAME=VALUE
    std::vector<std::string> launchable;  // paths whose launch succeeds
    std::vector<std::pair<std::string, int>> failing;  // path, error number
    std::string keys;  // the script of tokens
    std::vector<std::string> args;  // program arguments after its name
    int fail_read = 0;  // the nth file read fails (0: none)
    int fail_seek = 0;  // the nth file seek fails (0: none)
    int timeout_ms = 10000;
};

enum SimOutcome { SIM_RUNNING, SIM_EXITED, SIM_REPLACED, SIM_HUNG, SIM_CRASHED, SIM_BAD_SCRIPT };

// What the machine shows and holds when a run ends: plain data, so that the
// child that ran the program can hand it over through a pipe as it is.
struct SimMachine {
    SimOutcome outcome = SIM_BAD_SCRIPT;
    int exit_status = 0;
    uint16_t video[VIDEO_CELLS] = {0};  // video memory
    uint16_t visible[VIDEO_CELLS] = {0};  // as seen, with the mouse pointer
    int video_mode = 0;
    int cursor_start = 0, cursor_end = 0;
    int cursor_column = 0, cursor_row = 0;  // BIOS cursor, from 0
    long bells = 0;
    PcMouse mouse = {};
    int tokens_left = 0;  // tokens not used when the run ended
};

struct SimResult : SimMachine {
    std::string error;  // why the script was refused
    std::string replaced_path;
    std::vector<std::string> replaced_args;
    std::vector<std::string> attempts;  // every path replace_process was given
    std::vector<int> attempt_errors;  // for each: the error it gave, 0 when it ran

    // Text of a row, columns from..to (from 1), as bytes.
    std::string text(int row, int from = 1, int to = SCREEN_COLUMNS) const;
    int attribute(int column, int row) const { return cell(column, row) >> 8; }
    int character(int column, int row) const { return cell(column, row) & 0xFF; }
    uint16_t cell(int column, int row) const
    {
        return video[(row - 1) * SCREEN_COLUMNS + column - 1];
    }
};

// Runs the program with the options in a child process and returns what
// the machine showed and held when the run ended.
SimResult sim_run(const SimOptions &options);

// The tokens of a script, in order.
std::vector<std::string> sim_tokens(const std::string &keys);

// What korven-sim prints for a result.
std::string sim_report(const SimResult &result, bool attributes);

#endif
