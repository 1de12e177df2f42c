/*
 * Runs the program in a forked child on the emulated PC, feeds it a script of keys and mouse
 * actions, and brings back the screen and the way the run ended. sim_run parses the script before
 * forking, so the child inherits the actions and its hooks hand them over as the program waits.
 * Each planned end goes through finish_run, which writes a fixed record and then its strings into
 * a pipe. The parent reads both under one time limit, and sim_report turns the result into text.
 */
#include "platform/pc/sim.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/pc/cp437.h"
#include "platform/pc/disk.h"
#include "platform/platform.h"

namespace {

enum ActionKind { ACT_KEY, ACT_MOVE, ACT_CLICK };

// For a key, `a` is the BIOS key word; for a move, `a` and `b` are column and row counted from 1;
// for a click, `a` holds the button bits.
struct Action {
    ActionKind kind;
    int a, b;
};

struct NamedKey {
    const char *name;
    uint16_t word;
};

// Names are compared exactly, case included. Keys that type no character have 0 in the low byte.
const NamedKey named_keys[] = {
    {"Enter", 0x1C0D}, {"Esc", 0x011B}, {"LF", 0x1C0A}, {"Up", 0x4800},
    {"Down", 0x5000}, {"Left", 0x4B00}, {"Right", 0x4D00}, {"PgUp", 0x4900},
    {"PgDn", 0x5100}, {"Home", 0x4700}, {"End", 0x4F00}, {"Ins", 0x5200},
    {"Del", 0x5300}, {"F1", 0x3B00}, {"F2", 0x3C00}, {"F3", 0x3D00},
    {"F4", 0x3E00}, {"F5", 0x3F00}, {"F6", 0x4000}, {"F7", 0x4100},
    {"F8", 0x4200}, {"F9", 0x4300}, {"F10", 0x4400}, {"AltF1", 0x6800},
    {"AltEnter", 0x1C00},
};

// Tries each form in turn. When none fits, only the error is set and *out keeps what it had.
bool parse_token(const std::string &t, Action *out, std::string *error)
{
    for (const NamedKey &k : named_keys) {
        if (t == k.name) {
            *out = {ACT_KEY, k.word, 0};
            return true;
        }
    }
    // A plain character gets no scan code: \"a\" becomes 0061h. A blank separates tokens, so it
    // has to be written 0x20.
    if (t.size() == 1 && (unsigned char)t[0] > 32 && (unsigned char)t[0] < 127) {
        *out = {ACT_KEY, (unsigned char)t[0], 0};
        return true;
    }
    if (t.size() == 4 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        char *end = 0;
        long v = strtol(t.c_str() + 2, &end, 16);
        // The end pointer rejects a token such as 0x1g, and the lower bound one such as 0x-1,
        // which strtol would accept.
        if (*end == 0 && v >= 0 && v <= 255) {
            *out = {ACT_KEY, (int)v, 0};
            return true;
        }
    }
    if (t.compare(0, 6, "mouse:") == 0) {
        int col = 0, row = 0;
        char extra;
        // The trailing %c catches leftovers: \"mouse:80,25x\" fills three items instead of two and
        // is refused.
        if (sscanf(t.c_str() + 6, "%d,%d%c", &col, &row, &extra) == 2 && col >= 1 &&
            col <= 80 && row >= 1 && row <= 25) {
            *out = {ACT_MOVE, col, row};
            return true;
        }
    }
    if (t == "click:left" || t == "click:right" || t == "click:middle" || t == "click:both") {
        int buttons = t == "click:left" ? 1 : t == "click:right" ? 2 : t == "click:middle" ? 4 : 3;
        *out = {ACT_CLICK, buttons, 0};
        return true;
    }
    *error = "unknown token: " + t;
    return false;
}

// The state of the child that runs the program.
std::vector<Action> script;
// Advances only in the child, one step for each action handed over.
size_t next_action = 0;
const SimOptions *current_options = 0;
int result_pipe = -1;
int click_reads = 0;
// True from a scripted press until the buttons are let go, either by the third read or by the next
// wait for input.
bool click_held = false;
std::vector<std::string> attempts;

// The report the child sends back: the machine, then NUL-separated strings.
struct Wire {
    // Sent as raw bytes between two copies of the same process image, so the record must stay
    // plain data without pointers; text travels separately after it.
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
        // A pipe may take only part of the data at once, so the rest is sent in further rounds.
        p += n;
        size -= (size_t)n;
    }
}

// Takes the final snapshot, sends it and ends the child. `path` and `argv` may be null when no
// other program is to be started.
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
    for (const std::string &a : attempts) {
        strings += a;
        strings += '\0';
    }
    // With one attempt X and then Y started with argument Z, the bytes are X, NUL, NUL, Y, NUL, Z,
    // NUL. Without a replacement the text ends at this empty string.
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
    // Leaves without exit handlers or stdio flushing, which belong to the parent's copy of the
    // process.
    _exit(0);
}

// Gives the program one action per wait, so it can react to each before the next arrives.
void wait_hook(void)
{
    if (click_held) {
        // The program never looked at the press: let go of the buttons.
        click_held = false;
        pc_mouse_set_buttons(0);
        return;
    }
    // Waiting with the script used up is the normal end of a run for a program that is still
    // alive.
    if (next_action >= script.size())
        finish_run(SIM_RUNNING, 0, 0, 0);
    const Action &a = script[next_action++];
    switch (a.kind) {
    case ACT_KEY:
        pc_push_key((uint16_t)a.a);
        break;
    case ACT_MOVE:
        // Cells counted from 1 become the cell's top-left pixel: column 41, row 13 gives (320,
        // 96).
        pc_mouse_move((a.a - 1) * 8, (a.b - 1) * 8);
        break;
    case ACT_CLICK:
        pc_mouse_set_buttons(a.a);
        click_held = true;
        click_reads = 0;
        break;
    }
}

// A click is seen by the program's first reads of the buttons and let go
// of at the third, so that the program's wait for the release is exercised.
void mouse_hook(int function)
{
    if (!click_held || function != 3)
        return;
    click_reads++;
    // The driver fills its registers after this hook, so reads one and two report the press and
    // the third already answers with no button down.
    if (click_reads >= 3) {
        click_held = false;
        pc_mouse_set_buttons(0);
    }
}

[[noreturn]] void run_child(const SimOptions &options)
{
    current_options = &options;
    // A directory that cannot be entered is reported through the pipe like any other end, before
    // the machine is powered on.
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0)
        finish_run(SIM_CRASHED, 127, 0, 0);
    pc_power_on(options.mode, options.mouse ? 1 : 0);
    pc.wait_for_input = wait_hook;
    pc.mouse_polled = mouse_hook;
    pc_disk_faults = {options.fail_read, options.fail_seek, 0, 0};
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("KORVEN.COM"));
    for (const std::string &a : options.args)
        argv.push_back(const_cast<char *>(a.c_str()));
    // The list ends with a null pointer, which is left out of the count passed below.
    argv.push_back(0);
    // This call must not return, since run_child promises the same; the run ends inside it through
    // process_exit, replace_process or wait_hook.
    korven_main((int)argv.size() - 1, argv.data());
}

// Reads exactly `size` bytes or fails; a timeout, an error and a closed pipe all give false.
// `start` is the caller's, so several calls share one limit: with 2000 ms allowed and 1500 gone,
// poll waits at most 500.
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
        // The '=' right after the name keeps a lookup of AB from matching ABC=1, and the length
        // test makes sure e[n] exists.
        if (e.size() > n && e.compare(0, n, name) == 0 && e[n] == '=')
            return e.c_str() + n + 1;
    }
    return 0;
}

void process_exit(int status)
{
    // The status travels in the report; the child's own exit code is 0 whatever the program
    // passed.
    finish_run(SIM_EXITED, status, 0, 0);
}

// Notes the path first, so successful and failed tries are both listed. A launchable path ends the
// run here and does not return; a failing one returns its own error code, and a path in neither
// list returns 2.
int replace_process(const char *path, const char *const *argv)
{
    attempts.push_back(path);
    for (const std::string &p : current_options->launchable) {
        if (p == path)
            finish_run(SIM_REPLACED, 0, path, argv);
    }
    for (const auto &f : current_options->failing) {
        if (f.first == path)
            return f.second;
    }
    return 2;
}

// Both ends are included; a `to` below `from` gives an empty string.
std::string SimResult::text(int row, int from, int to) const
{
    std::string s;
    for (int c = from; c <= to; c++)
        s += (char)character(c, row);
    return s;
}

SimResult sim_run(const SimOptions &options)
{
    SimResult result;
    // The script is a global that outlives a run, so the previous run's actions have to go first.
    script.clear();
    next_action = 0;
    size_t i = 0;
    const std::string &k = options.keys;
    while (i < k.size()) {
        while (i < k.size() && (k[i] == ' ' || k[i] == '\t' || k[i] == '\n'))
            i++;
        size_t j = i;
        while (j < k.size() && k[j] != ' ' && k[j] != '\t' && k[j] != '\n')
            j++;
        if (j > i) {
            Action a;
            // A bad token ends the run before a pipe or a child exists, so there is nothing to
            // clean up.
            if (!parse_token(k.substr(i, j - i), &a, &result.error)) {
                result.outcome = SIM_BAD_SCRIPT;
                return result;
            }
            script.push_back(a);
        }
        i = j;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        result.outcome = SIM_CRASHED;
        result.error = "pipe failed";
        return result;
    }
    // Output still buffered here would be copied into the child and could be written twice.
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        result_pipe = fds[1];
        run_child(options);
    }
    // While the parent held its own write end, the pipe would not close when the child died, and a
    // crash would look like a hang until the time ran out.
    close(fds[1]);
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    Wire w;
    bool got = read_all(fds[0], &w, sizeof w, options.timeout_ms, start);
    std::string strings;
    if (got && w.string_bytes > 0) {
        strings.resize((size_t)w.string_bytes);
        got = read_all(fds[0], &strings[0], strings.size(), options.timeout_ms, start);
    }
    close(fds[0]);
    if (!got) {
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that already died of its own signal keeps that status, as the kill comes too
        // late to change it: SIGSEGV gives a crash. SIGKILL, or an ordinary exit without a full
        // report, counts as a hang.
        bool timed_out = !WIFSIGNALED(status) || WTERMSIG(status) == SIGKILL;
        result.outcome = timed_out ? SIM_HUNG : SIM_CRASHED;
        result.error = timed_out ? "the program did not wait for input in time"
                                 : "the program crashed";
        return result;
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Fills only the machine part of the result; the strings are unpacked below.
    static_cast<SimMachine &>(result) = w.machine;
    size_t p = 0;
    while (p < strings.size() && strings[p] != '\0') {
        size_t e = strings.find('\0', p);
        result.attempts.push_back(strings.substr(p, e - p));
        p = e + 1;
    }
    // Steps over the empty string that closes the attempts. When nothing was replaced this is
    // already the end and the next loop does not run.
    p++;
    bool first = true;
    while (p < strings.size()) {
        size_t e = strings.find('\0', p);
        std::string s = strings.substr(p, e - p);
        if (first)
            result.replaced_path = s;
        else
            result.replaced_args.push_back(s);
        first = false;
        p = e + 1;
    }
    return result;
}

// A failed run gives a single line. Otherwise come 25 rows of characters, the attributes if asked
// for, the way the run ended and the bell count.
std::string sim_report(const SimResult &result, bool attributes)
{
    std::string out;
    if (result.outcome == SIM_BAD_SCRIPT || result.outcome == SIM_HUNG ||
        result.outcome == SIM_CRASHED) {
        out = (result.outcome == SIM_HUNG ? "hung: " : "error: ") + result.error + "\n";
        return out;
    }
    char glyph[4];
    for (int row = 0; row < 25; row++) {
        for (int col = 0; col < 80; col++) {
            int n = cp437_to_utf8((uint8_t)(result.visible[row * 80 + col] & 0xFF), glyph);
            out.append(glyph, (size_t)n);
        }
        out += '\n';
    }
    if (attributes) {
        char hex[3];
        for (int row = 0; row < 25; row++) {
            for (int col = 0; col < 80; col++) {
                // The high byte of the cell as two digits, so 0720h prints 07 and a row takes 160
                // characters.
                snprintf(hex, sizeof hex, "%02X", result.visible[row * 80 + col] >> 8);
                out += hex;
            }
            out += '\n';
        }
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
