// SPDX-License-Identifier: MIT
#include "harness/sim.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "console/layout.h"
#include "harness/key_names.h"
#include "harness/scripted_user.h"
#include "platform/coverage.h"
#include "platform/pc/cp437.h"
#include "platform/pc/disk.h"
#include "platform/platform.h"

namespace {

// Whether a token is "0x" and hex digits (at least one).
bool is_hex_token(const std::string &t)
{
    if (t.size() < 3 || t[0] != '0' || (t[1] != 'x' && t[1] != 'X'))
        return false;
    return t.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
}

// A whole number of at most four digits, with an optional minus sign.
bool parse_small_number(const std::string &t, int *value)
{
    size_t digits = t.size() - (t[0] == '-' ? 1 : 0);
    if (t.empty() || digits == 0 || digits > 4 ||
        t.find_first_not_of("0123456789", t.size() - digits) != std::string::npos)
        return false;
    *value = (int)strtol(t.c_str(), 0, 10);
    return true;
}

// Whether a token is "mouse:COL,ROW" with two numbers, in range or not.
bool parse_cell(const std::string &t, int *col, int *row)
{
    if (t.compare(0, 6, "mouse:") != 0)
        return false;
    size_t comma = t.find(',', 6);
    if (comma == std::string::npos)
        return false;
    return parse_small_number(t.substr(6, comma - 6), col) &&
           parse_small_number(t.substr(comma + 1), row);
}

// One token of the script as the user's action; false with the reason in
// `error` when it is none.
bool parse_token(const std::string &t, UserAction *out, std::string *error)
{
    uint16_t word = 0;
    if (key_name_word(t.c_str(), &word)) {
        *out = {USER_KEY, word, 0};
        return true;
    }
    if (t.size() == 1 && (unsigned char)t[0] > 32 && (unsigned char)t[0] < 127) {
        *out = {USER_KEY, (unsigned char)t[0], 0};
        return true;
    }
    if (is_hex_token(t)) {
        unsigned long v = t.size() > 12 ? 0x100 : strtoul(t.c_str() + 2, 0, 16);
        if (v > 255) {
            *error = "byte code out of range (0x00 to 0xFF): " + t;
            return false;
        }
        *out = {USER_KEY, (int)v, 0};
        return true;
    }
    int col = 0, row = 0;
    if (parse_cell(t, &col, &row)) {
        if (col < 1 || col > SCREEN_COLUMNS) {
            *error = "column out of range (1 to " + std::to_string(SCREEN_COLUMNS) + "): " + t;
            return false;
        }
        if (row < 1 || row > SCREEN_ROWS) {
            *error = "row out of range (1 to " + std::to_string(SCREEN_ROWS) + "): " + t;
            return false;
        }
        *out = {USER_MOVE, col, row};
        return true;
    }
    if (t == "click:left" || t == "click:right" || t == "click:middle" || t == "click:both") {
        int buttons = t == "click:left" ? 1 : t == "click:right" ? 2 : t == "click:middle" ? 4 : 3;
        *out = {USER_CLICK, buttons, 0};
        return true;
    }
    *error = "unknown token: " + t;
    return false;
}

// The state of the child that runs the program.
std::vector<UserAction> script;
size_t next_action = 0;
const SimOptions *current_options = 0;
int result_pipe = -1;
std::vector<std::string> attempts;
std::vector<int> attempt_errors;  // per attempt: its error number, 0 when it ran

// The report the child sends back: the machine, then NUL-separated strings.
struct Wire {
    SimMachine machine;
    int string_bytes;
};

// Writes every byte into the pipe to the parent; gives up when it is gone.
void write_to_pipe(int fd, const void *data, size_t size)
{
    const char *p = (const char *)data;
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        size -= (size_t)n;
    }
}

[[noreturn]] void finish_run(SimOutcome outcome, int status, const char *path,
                             const char *const *argv)
{
    Wire w{};
    w.machine.outcome = outcome;
    w.machine.exit_status = status;
    memcpy(w.machine.video, pc.video, sizeof w.machine.video);
    for (int i = 0; i < 2000; i++)
        w.machine.visible[i] = pc_visible_cell(i);
    w.machine.video_mode = pc.video_mode;
    w.machine.cursor_start = pc.cursor_start;
    w.machine.cursor_end = pc.cursor_end;
    w.machine.cursor_column = pc.cursor_column;
    w.machine.cursor_row = pc.cursor_row;
    w.machine.bells = pc.bells;
    w.machine.mouse = pc.mouse;
    w.machine.tokens_left = (int)(script.size() - next_action);
    std::string strings;
    // attempts, then an empty string, then the replaced path and arguments
    for (size_t i = 0; i < attempts.size(); i++) {
        strings += attempts[i];
        strings += '\0';
        strings += std::to_string(i < attempt_errors.size() ? attempt_errors[i] : 0);
        strings += '\0';
    }
    strings += '\0';
    if (path) {
        strings += path;
        strings += '\0';
        for (int i = 0; argv && argv[i]; i++) {
            strings += argv[i];
            strings += '\0';
        }
    }
    w.string_bytes = (int)strings.size();
    write_to_pipe(result_pipe, &w, sizeof w);
    write_to_pipe(result_pipe, strings.data(), strings.size());
    coverage_flush();
    _exit(0);
}

// The user acts when the program waits: one action of the script each time,
// and the run ends when they are used up.
void on_wait_for_input(void)
{
    if (user_let_go_of_held_click())
        return;
    if (next_action >= script.size())
        finish_run(SIM_RUNNING, 0, 0, 0);
    user_act(script[next_action++]);
}

[[noreturn]] void run_child(const SimOptions &options)
{
    current_options = &options;
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0)
        finish_run(SIM_CRASHED, 127, 0, 0);
    pc_power_on(options.mode, options.mouse ? 1 : 0);
    pc.wait_for_input = on_wait_for_input;
    user_start();
    pc_disk_faults = {options.fail_read, options.fail_seek, 0, 0};
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("KORVEN.COM"));
    for (const std::string &a : options.args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(0);
    korven_main((int)argv.size() - 1, argv.data());
}

bool read_all(int fd, void *data, size_t size, int timeout_ms, const struct timespec &start)
{
    char *p = (char *)data;
    while (size > 0) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= timeout_ms)
            return false;
        struct pollfd pfd = {fd, POLLIN, 0};
        int r = poll(&pfd, 1, (int)(timeout_ms - elapsed));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= (size_t)n;
    }
    return true;
}

}  // namespace

// The services of the machine that the emulated PC leaves to its host.

const char *environment_lookup(const char *name)
{
    size_t n = strlen(name);
    for (const std::string &e : current_options->env) {
        if (e.size() > n && e.compare(0, n, name) == 0 && e[n] == '=')
            return e.c_str() + n + 1;
    }
    return 0;
}

void process_exit(int status)
{
    finish_run(SIM_EXITED, status, 0, 0);
}

int replace_process(const char *path, const char *const *argv)
{
    attempts.push_back(path);
    for (const std::string &p : current_options->launchable) {
        if (p == path) {
            attempt_errors.push_back(0);
            finish_run(SIM_REPLACED, 0, path, argv);
        }
    }
    int error = 2;
    for (const auto &f : current_options->failing) {
        if (f.first == path) {
            error = f.second;
            break;
        }
    }
    attempt_errors.push_back(error);
    return error;
}

std::string SimResult::text(int row, int from, int to) const
{
    std::string s;
    for (int c = from; c <= to; c++)
        s += (char)character(c, row);
    return s;
}

std::vector<std::string> sim_tokens(const std::string &keys)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < keys.size()) {
        while (i < keys.size() && (keys[i] == ' ' || keys[i] == '\t' || keys[i] == '\n'))
            i++;
        size_t j = i;
        while (j < keys.size() && keys[j] != ' ' && keys[j] != '\t' && keys[j] != '\n')
            j++;
        if (j > i)
            tokens.push_back(keys.substr(i, j - i));
        i = j;
    }
    return tokens;
}

namespace {

// The script of the user's actions from its tokens; false with the reason in
// `error` at the first token that is none.
bool parse_script(const std::string &keys, std::vector<UserAction> *actions, std::string *error)
{
    actions->clear();
    for (const std::string &token : sim_tokens(keys)) {
        UserAction a;
        if (!parse_token(token, &a, error))
            return false;
        actions->push_back(a);
    }
    return true;
}

// Splits the strings of the child's report into the result: the paths of
// every launch attempt, an empty string, then the path and arguments of the
// program that replaced it, if one did.
void decode_strings(const std::string &strings, SimResult *result)
{
    size_t p = 0;
    while (p < strings.size() && strings[p] != '\0') {
        size_t e = strings.find('\0', p);
        result->attempts.push_back(strings.substr(p, e - p));
        p = e + 1;
        e = strings.find('\0', p);
        if (e == std::string::npos)
            break;
        result->attempt_errors.push_back((int)strtol(strings.substr(p, e - p).c_str(), 0, 10));
        p = e + 1;
    }
    p++;
    bool first = true;
    while (p < strings.size()) {
        size_t e = strings.find('\0', p);
        std::string s = strings.substr(p, e - p);
        if (first)
            result->replaced_path = s;
        else
            result->replaced_args.push_back(s);
        first = false;
        p = e + 1;
    }
}

// Waits for the child's report within the run's time and decodes it into
// the result; a child that sends none in time is killed and counts as hung,
// one that dies before as crashed.
void collect_report(pid_t child, int from_child, int timeout_ms, SimResult *result)
{
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    Wire w;
    bool got = read_all(from_child, &w, sizeof w, timeout_ms, start);
    std::string strings;
    if (got && w.string_bytes > 0) {
        strings.resize((size_t)w.string_bytes);
        got = read_all(from_child, strings.data(), strings.size(), timeout_ms, start);
    }
    close(from_child);
    int status = 0;
    if (!got) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        bool timed_out = !WIFSIGNALED(status) || WTERMSIG(status) == SIGKILL;
        result->outcome = timed_out ? SIM_HUNG : SIM_CRASHED;
        result->error =
            timed_out ? "the program did not wait for input in time" : "the program crashed";
        return;
    }
    waitpid(child, &status, 0);
    static_cast<SimMachine &>(*result) = w.machine;
    decode_strings(strings, result);
}

}  // namespace

SimResult sim_run(const SimOptions &options)
{
    SimResult result;
    next_action = 0;
    if (!parse_script(options.keys, &script, &result.error)) {
        result.outcome = SIM_BAD_SCRIPT;
        return result;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        result.outcome = SIM_CRASHED;
        result.error = "pipe failed";
        return result;
    }
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        result.outcome = SIM_CRASHED;
        result.error = "fork failed";
        return result;
    }
    if (child == 0) {
        close(fds[0]);
        result_pipe = fds[1];
        run_child(options);
    }
    close(fds[1]);
    collect_report(child, fds[0], options.timeout_ms, &result);
    return result;
}

std::string sim_report(const SimResult &result, bool attributes)
{
    std::string out;
    if (result.outcome == SIM_BAD_SCRIPT || result.outcome == SIM_HUNG ||
        result.outcome == SIM_CRASHED) {
        out = (result.outcome == SIM_HUNG ? "hung: " : "error: ") + result.error + "\n";
        return out;
    }
    char glyph[4];
    for (int row = 0; row < SCREEN_ROWS; row++) {
        for (int col = 0; col < SCREEN_COLUMNS; col++) {
            int n =
                cp437_to_utf8((uint8_t)(result.visible[row * SCREEN_COLUMNS + col] & 0xFF), glyph);
            out.append(glyph, (size_t)n);
        }
        out += '\n';
    }
    if (attributes) {
        char hex[3];
        for (int row = 0; row < SCREEN_ROWS; row++) {
            for (int col = 0; col < SCREEN_COLUMNS; col++) {
                snprintf(hex, sizeof hex, "%02X", result.visible[row * SCREEN_COLUMNS + col] >> 8);
                out += hex;
            }
            out += '\n';
        }
    }
    // Every place a launch tried, with what it gave.
    for (size_t i = 0; i < result.attempts.size(); i++) {
        int error = i < result.attempt_errors.size() ? result.attempt_errors[i] : 0;
        out += "tried " + result.attempts[i] +
               (error ? ": error " + std::to_string(error) : std::string(": run")) + "\n";
    }
    if (result.outcome == SIM_RUNNING) {
        out += "running\n";
    } else if (result.outcome == SIM_EXITED) {
        out += "exit " + std::to_string(result.exit_status) + "\n";
    } else {
        out += "replaced " + result.replaced_path;
        for (const std::string &a : result.replaced_args)
            out += " " + a;
        out += "\n";
    }
    out += "bells " + std::to_string(result.bells) + "\n";
    return out;
}
