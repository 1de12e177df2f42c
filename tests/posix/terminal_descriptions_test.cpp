// SPDX-License-Identifier: MIT
// The built korven on a pseudo-terminal for each of many terminal
// descriptions: everything it writes is read by a lexer made of that
// description's own strings (instantiated by the terminfo library for the
// parameters the screen uses), so a byte sequence that is not one of the
// entry's fails the case; the screen the lexer builds must be the emulated
// PC's.  Also how each way out leaves the terminal: exactly the resets of
// what was set, and nothing at all from a process that never set it up.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "harness/sim.h"
#include "platform/pc/cp437.h"
#include "tests/support/temporary.h"
#include "tests/support/tmux_pane.h"

#include <curses.h>
#include <term.h>

#include "platform/posix/tiparm.h"
// The library's macros for its capabilities are not wanted here.
#undef columns
#undef lines

namespace {

const char *const korven = KORVEN_BINARY;

// A copy of the diskette in a directory of its own.
struct Diskette {
    std::string path;
    Diskette()
    {
        path = make_temporary_directory("korven-terms");
        EXPECT_FALSE(path.empty()) << "no temporary directory for the diskette";
        program_output({"sh", "-c", "cp -p \"$0\"/* \"$1\"", KORVEN_SOURCE_DIR "/diskette", path});
    }
    ~Diskette() { program_output({"rm", "-rf", path}); }
};

std::string without_padding(const char *text)
{
    std::string out;
    for (const char *p = text; p && *p; p++) {
        if (p[0] == '$' && p[1] == '<' && strchr(p, '>')) {
            p = strchr(p, '>');
            continue;
        }
        out += *p;
    }
    return out;
}

// A capability of the loaded entry, instantiated; empty when absent.
std::string capability(const char *name, long a = 0, long b = 0)
{
    char *text = tigetstr((char *)name);
    if (!text || text == (char *)-1)
        return "";
    if (!strchr(text, '%'))
        return without_padding(text);
    return without_padding(tiparm(text, a, b));
}

std::string attributes_string(int reverse, int blink, int bold, int alternate)
{
    char *text = tigetstr((char *)"sgr");
    if (!text || text == (char *)-1)
        return "";
    return without_padding(
        tiparm(text, 0L, 0L, (long)reverse, (long)blink, 0L, (long)bold, 0L, 0L, (long)alternate));
}

enum Kind {
    MOVE_TO,  // a = row or -1, b = column or -1
    MOVE_BY,  // a = rows, b = columns
    CARRIAGE_RETURN,
    FOREGROUND,  // a = ANSI colour
    BACKGROUND,
    RESET,  // sgr0
    ATTRIBUTES,  // sgr: a = reverse | blink << 1 | bold << 2 | alternate << 3
    BOLD,
    REVERSE,
    BLINK,
    ALTERNATE_ON,
    ALTERNATE_OFF,
    NOTHING,  // enacs, bell
    CURSOR_HIDE,
    CURSOR_SHOW,
    CLEAR,
    ERASE_BELOW,
    REPEAT,  // a = more copies of the last glyph
    SCREEN_ON,
    SCREEN_OFF,
    PRIVATE_MODE,  // the mouse and paste modes
    INSERT,  // a blank inserted at the cursor (ich 1, or ich1 outside insert mode)
    INSERT_MODE_ON,
    INSERT_MODE_OFF
};

struct Token {
    int kind, a, b;
};

// One terminal cell as the description's strings leave it.
struct Cell {
    int glyph = ' ';  // Unicode, or 0x10000 | the VT100 line-drawing character
    int fg = -1, bg = -1;  // ANSI colours, -1 the terminal's default
    bool bold = false, reverse = false, blink = false;
};

struct Model {
    std::map<std::string, Token> tokens;
    size_t longest = 0;
    bool utf8 = true, bce = false;
    std::string leave_alternate, reset;
    Cell cells[25][80];
    int row = 0, column = 0;
    Cell pen;  // the current attributes
    bool alternate = false, cursor_hidden = false, screen_on = false, insert_mode = false;
    int last_glyph = ' ';
    std::string error;

    void add(const std::string &text, Token token)
    {
        if (text.empty())
            return;
        tokens.emplace(text, token);
        if (text.size() > longest)
            longest = text.size();
    }

    // The loaded entry's strings, and the private modes where the terminal
    // is taken to speak them.
    void build(bool private_modes)
    {
        for (int r = 0; r < 25; r++)
            for (int c = 0; c < 80; c++)
                add(capability("cup", r, c), {MOVE_TO, r, c});
        add(capability("home"), {MOVE_TO, 0, 0});
        for (int n = 0; n < 80; n++) {
            add(capability("hpa", n), {MOVE_TO, -1, n});
            if (n < 25)
                add(capability("vpa", n), {MOVE_TO, n, -1});
            if (n > 0) {
                add(capability("cuf", n), {MOVE_BY, 0, n});
                add(capability("cub", n), {MOVE_BY, 0, -n});
                add(capability("cud", n), {MOVE_BY, n, 0});
                add(capability("cuu", n), {MOVE_BY, -n, 0});
            }
        }
        add(capability("cuf1"), {MOVE_BY, 0, 1});
        add(capability("cub1"), {MOVE_BY, 0, -1});
        add(capability("cud1"), {MOVE_BY, 1, 0});
        add(capability("cuu1"), {MOVE_BY, -1, 0});
        add(capability("cr"), {CARRIAGE_RETURN, 0, 0});
        static const int pc_to_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        // A direct-colour entry takes the PC's RGB values.
        static const long pc_rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
        if (tigetflag((char *)"RGB") > 0)
            for (int pc = 0; pc < 16; pc++) {
                int ansi = (pc & 8) | pc_to_ansi[pc & 7];
                add(capability("setaf", pc_rgb[pc]), {FOREGROUND, ansi, 0});
                if (pc < 8)
                    add(capability("setab", pc_rgb[pc]), {BACKGROUND, ansi, 0});
            }
        for (int n = 0; n < 16; n++) {
            add(capability("setaf", n), {FOREGROUND, n, 0});
            add(capability("setf", n), {FOREGROUND, (n & 8) | pc_to_ansi[n & 7], 0});
            if (n < 8) {
                add(capability("setab", n), {BACKGROUND, n, 0});
                add(capability("setb", n), {BACKGROUND, pc_to_ansi[n], 0});
            }
        }
        reset = capability("sgr0");
        add(reset, {RESET, 0, 0});
        for (int a = 0; a < 16; a++)
            add(attributes_string(a & 1, (a >> 1) & 1, (a >> 2) & 1, (a >> 3) & 1),
                {ATTRIBUTES, a, 0});
        add(capability("bold"), {BOLD, 0, 0});
        add(capability("rev"), {REVERSE, 0, 0});
        add(capability("blink"), {BLINK, 0, 0});
        leave_alternate = capability("rmacs");
        add(capability("smacs"), {ALTERNATE_ON, 0, 0});
        add(leave_alternate, {ALTERNATE_OFF, 0, 0});
        add(capability("enacs"), {NOTHING, 0, 0});
        add(capability("civis"), {CURSOR_HIDE, 0, 0});
        add(capability("cnorm"), {CURSOR_SHOW, 0, 0});
        add(capability("clear"), {CLEAR, 0, 0});
        add(capability("ed"), {ERASE_BELOW, 0, 0});
        add(capability("ich", 1), {INSERT, 0, 0});
        add(capability("ich1"), {INSERT, 0, 0});
        add(capability("smir"), {INSERT_MODE_ON, 0, 0});
        add(capability("rmir"), {INSERT_MODE_OFF, 0, 0});
        add(capability("smcup"), {SCREEN_ON, 0, 0});
        add(capability("rmcup"), {SCREEN_OFF, 0, 0});
        for (int n = 2; n <= 80; n++) {
            std::string whole = capability("rep", 'x', n);
            if (!whole.empty() && whole[0] == 'x')
                add(whole.substr(1), {REPEAT, n - 1, 0});
        }
        if (private_modes)
            for (const char *mode : {"\033[?1003h", "\033[?1006h", "\033[?2004h", "\033[?1003l",
                                     "\033[?1006l", "\033[?2004l"})
                add(mode, {PRIVATE_MODE, 0, 0});
        add("\a", {NOTHING, 0, 0});
        bce = tigetflag((char *)"bce") > 0;
        // The line-drawing characters the terminal takes in its alternate set.
        char *acsc = tigetstr((char *)"acsc");
        if (acsc && acsc != (char *)-1)
            for (const char *p = acsc; p[0] && p[1]; p += 2)
                line_drawing[(unsigned char)p[1]] = (unsigned char)p[0];
    }
    int line_drawing[256] = {};

    void erase_from(int from_row, int from_column)
    {
        Cell blank;
        if (bce)
            blank.bg = pen.bg;
        for (int r = from_row; r < 25; r++)
            for (int c = (r == from_row ? from_column : 0); c < 80; c++)
                cells[r][c] = blank;
    }

    void insert_blank()
    {
        for (int c = 79; c > column; c--)
            cells[row][c] = cells[row][c - 1];
        cells[row][column] = Cell();
    }

    void put(int glyph)
    {
        if (column >= 80) {  // a glyph after the last column wraps
            column = 0;
            row = row < 24 ? row + 1 : 24;
        }
        if (insert_mode)
            insert_blank();
        Cell cell = pen;
        cell.glyph = glyph;
        cells[row][column++] = cell;
        last_glyph = glyph;
    }

    void act(const Token &t)
    {
        switch (t.kind) {
        case MOVE_TO:
            if (t.a >= 0)
                row = t.a;
            if (t.b >= 0)
                column = t.b;
            break;
        case MOVE_BY:
            row += t.a;
            column = (column >= 80 ? 79 : column) + t.b;
            break;
        case CARRIAGE_RETURN:
            column = 0;
            break;
        case FOREGROUND:
            pen.fg = t.a;
            break;
        case BACKGROUND:
            pen.bg = t.a;
            break;
        case RESET:
            pen = Cell();
            if (!leave_alternate.empty() && reset.find(leave_alternate) != std::string::npos)
                alternate = false;
            break;
        case ATTRIBUTES:
            pen = Cell();
            pen.reverse = t.a & 1;
            pen.blink = t.a & 2;
            pen.bold = t.a & 4;
            alternate = t.a & 8;
            break;
        case BOLD:
            pen.bold = true;
            break;
        case REVERSE:
            pen.reverse = true;
            break;
        case BLINK:
            pen.blink = true;
            break;
        case ALTERNATE_ON:
            alternate = true;
            break;
        case ALTERNATE_OFF:
            alternate = false;
            break;
        case CURSOR_HIDE:
            cursor_hidden = true;
            break;
        case CURSOR_SHOW:
            cursor_hidden = false;
            break;
        case CLEAR:
            row = column = 0;
            erase_from(0, 0);
            break;
        case ERASE_BELOW:
            erase_from(row, column >= 80 ? 79 : column);
            break;
        case REPEAT:
            for (int i = 0; i < t.a; i++)
                put(last_glyph);
            break;
        case SCREEN_ON:
            screen_on = true;
            break;
        case SCREEN_OFF:
            screen_on = false;
            break;
        case INSERT:
            if (!insert_mode)
                insert_blank();
            break;
        case INSERT_MODE_ON:
            insert_mode = true;
            break;
        case INSERT_MODE_OFF:
            insert_mode = false;
            break;
        default:
            break;
        }
        if (row < 0 || row > 24 || column < 0 || column > 80)
            error =
                "the cursor left the screen: " + std::to_string(row) + "," + std::to_string(column);
    }

    // Reads the bytes; false at the first that are none of the entry's.
    bool read(const std::string &bytes)
    {
        size_t i = 0;
        while (i < bytes.size() && error.empty()) {
            unsigned char byte = (unsigned char)bytes[i];
            bool control = byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80);
            if (!control) {
                int glyph = byte;
                size_t length = 1;
                if (byte >= 0x80) {
                    length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
                    glyph = byte & (0x3F >> (length - 1));
                    for (size_t k = 1; k < length && i + k < bytes.size(); k++)
                        glyph = glyph << 6 | (bytes[i + k] & 0x3F);
                }
                if (alternate && byte < 0x80 && line_drawing[byte])
                    glyph = 0x10000 | line_drawing[byte];
                put(glyph);
                i += length;
                continue;
            }
            size_t best = 0;
            Token token = {};
            for (size_t n = 1; n <= longest && i + n <= bytes.size(); n++) {
                auto found = tokens.find(bytes.substr(i, n));
                if (found != tokens.end()) {
                    best = n;
                    token = found->second;
                }
            }
            if (best == 0) {
                std::string shown;
                for (size_t k = i; k < bytes.size() && k < i + 16; k++) {
                    char hex[8];
                    snprintf(hex, sizeof hex, "%02X ", (unsigned char)bytes[k]);
                    shown += hex;
                }
                error =
                    "not one of the entry's sequences at byte " + std::to_string(i) + ": " + shown;
                return false;
            }
            act(token);
            i += best;
        }
        return error.empty();
    }

    // Where the screen differs from the emulated PC's video memory; empty
    // when it does not.  In 7-bit, only the ASCII glyphs are compared.
    std::string difference(const SimResult &pc, int colours, bool monochrome) const
    {
        static const int pc_to_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        for (int r = 0; r < 25; r++)
            for (int c = 0; c < 80; c++) {
                const Cell &cell = cells[r][c];
                int code = pc.video[r * 80 + c] & 0xFF, attribute = pc.video[r * 80 + c] >> 8;
                int unicode = cp437_unicode[code];
                bool blank = unicode == 0x20;
                std::string where =
                    "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) + ": ";
                // The last cell of a terminal that wraps at once and has no
                // way to write it without scrolling is left as it is.
                if (r == 24 && c == 79 && tigetflag((char *)"am") > 0 &&
                    tigetflag((char *)"xenl") <= 0 && capability("ich", 1).empty() &&
                    capability("ich1").empty() && capability("smir").empty() &&
                    capability("rmam").empty())
                    continue;
                // In UTF-8 the shade and the single lines may come through
                // the line-drawing set: its glyphs are those of the VT100.
                int glyph = cell.glyph;
                static const std::map<int, int> vt100 = {
                    {'a', 0x2592}, {'j', 0x2518}, {'k', 0x2510}, {'l', 0x250C},
                    {'m', 0x2514}, {'n', 0x253C}, {'q', 0x2500}, {'t', 0x251C},
                    {'u', 0x2524}, {'v', 0x2534}, {'w', 0x252C}, {'x', 0x2502}};
                if (utf8 && (glyph & 0x10000) && vt100.count(glyph & 0xFF))
                    glyph = vt100.at(glyph & 0xFF);
                if (utf8 && !blank && glyph != unicode)
                    return where + "glyph " + std::to_string(glyph) + " for " +
                           std::to_string(unicode);
                if (!utf8 && ((unicode > 0x20 && unicode < 0x7F) || blank) &&
                    cell.glyph != (blank ? ' ' : unicode))
                    return where + "glyph " + std::to_string(cell.glyph) + " for " +
                           std::to_string(unicode);
                // What sgr shows of an attribute: a string of its own.
                std::string none = attributes_string(0, 0, 0, 0);
                bool any = !none.empty();
                bool sgr_reverse = any && attributes_string(1, 0, 0, 0) != none;
                bool sgr_bold = any && attributes_string(0, 0, 1, 0) != none;
                if (monochrome) {
                    // Each attribute where the entry can show it.
                    if ((sgr_reverse || !capability("rev").empty()) &&
                        cell.reverse != ((attribute & 0x70) != 0))
                        return where + "reverse";
                    if ((sgr_bold || !capability("bold").empty()) && !blank &&
                        cell.bold != ((attribute & 8) != 0))
                        return where + "bold";
                } else if (colours > 0) {
                    if (cell.bg != pc_to_ansi[(attribute >> 4) & 7])
                        return where + "background " + std::to_string(cell.bg);
                    int fg = pc_to_ansi[attribute & 7];
                    bool bright = attribute & 8;
                    if (!blank && colours >= 16 && cell.fg != fg + (bright ? 8 : 0))
                        return where + "foreground " + std::to_string(cell.fg);
                    if (!blank && colours < 16 && (cell.fg != fg || cell.bold != bright))
                        return where + "foreground " + std::to_string(cell.fg) + " bold " +
                               std::to_string(cell.bold);
                }
                if (!blank && (colours > 0 || monochrome) &&
                    cell.blink != ((attribute & 0x80) != 0) &&
                    (!capability("blink").empty() || !attributes_string(0, 0, 0, 0).empty()))
                    return where + "blink";
            }
        return "";
    }
};

// korven on a pseudo-terminal of 80 x 25.
struct Pty {
    pid_t pid = -1;
    int master = -1;
    std::string out;

    bool start(const std::string &dir, const std::string &term, const std::string &locale,
               const std::vector<std::string> &arguments = {})
    {
        struct winsize size = {25, 80, 0, 0};
        pid = forkpty(&master, 0, 0, &size);
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            setenv("TERM", term.c_str(), 1);
            setenv("LC_ALL", locale.c_str(), 1);
            unsetenv("NO_COLOR");
            unsetenv("ESCDELAY");
            std::vector<char *> argv = {(char *)korven};
            for (const std::string &a : arguments)
                argv.push_back((char *)a.c_str());
            argv.push_back(0);
            execv(korven, argv.data());
            _exit(127);
        }
        return pid > 0;
    }
    ~Pty()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, 0, 0);
        }
        if (master >= 0)
            close(master);
    }
    // Reads until nothing has come for `quiet` seconds.
    void read_quiet(double quiet = 0.3, double most = 10)
    {
        double end = monotonic_seconds() + most;
        while (monotonic_seconds() < end) {
            struct pollfd fd = {master, POLLIN, 0};
            if (poll(&fd, 1, (int)(quiet * 1000)) <= 0)
                return;
            char buffer[8192];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0)
                return;
            out.append(buffer, (size_t)n);
        }
    }
    void send(const std::string &bytes) { (void)!write(master, bytes.data(), bytes.size()); }
    // The exit status, or 128 plus the signal; -1 when it did not end in time.
    int wait_end(double seconds = 10)
    {
        double end = monotonic_seconds() + seconds;
        while (monotonic_seconds() < end) {
            read_quiet(0.05, 0.2);
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                read_quiet(0.1, 1);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }
};

SimResult simulate(const std::string &dir, const std::string &keys, int mode)
{
    SimOptions options;
    options.dir = dir;
    options.mode = mode;
    options.keys = keys;
    return sim_run(options);
}

struct Description {
    const char *term;
    const char *locale;
    int colours;  // 0 monochrome, 8 (bright as bold) or 16
    bool private_modes;  // mouse reports and bracketed paste
};

const Description descriptions[] = {
    {"xterm", "C.UTF-8", 8, true},
    {"xterm-256color", "C.UTF-8", 16, true},
    {"xterm-256color", "C", 16, true},
    {"xterm-mono", "C.UTF-8", 0, true},
    {"screen", "C.UTF-8", 8, true},
    {"screen-256color", "C.UTF-8", 16, true},
    {"tmux-256color", "C.UTF-8", 16, true},
    {"linux", "C.UTF-8", 8, false},
    {"linux", "C", 8, false},
    {"vt100", "C.UTF-8", 0, false},
    {"vt100", "C", 0, false},
    {"vt220", "C.UTF-8", 0, false},
    {"vt52", "C", 0, false},
    {"ansi", "C.UTF-8", 8, false},
    {"rxvt-unicode-256color", "C.UTF-8", 16, true},
    {"st-256color", "C.UTF-8", 16, true},
    {"putty-256color", "C.UTF-8", 16, true},
    {"konsole-256color", "C.UTF-8", 16, true},
    // Colours as RGB values; terminals that wrap at once at the last column.
    {"xterm-direct", "C.UTF-8", 16, true},
    {"cygwin", "C.UTF-8", 8, false},
    {"pcansi", "C", 8, false},
    {"wy50", "C", 0, false},
    {"sun", "C.UTF-8", 0, false},
};

bool load(const char *term)
{
    int error = 0;
    if (cur_term)
        del_curterm(cur_term);
    return setupterm((char *)term, STDOUT_FILENO, &error) == OK && cur_term;
}

// What korven sends to put the terminal back after its last frame: the
// resets of what it set, in reverse order.
std::string resets(const Description &d, bool cursor_hidden)
{
    std::string r = capability("sgr0");
    if (cursor_hidden)
        r += capability("cnorm");
    if (d.private_modes)
        r += "\033[?2004l\033[?1006l\033[?1003l";
    if (!capability("smcup").empty())
        r += capability("rmcup");
    else
        r += capability("clear") + capability("cup", 24, 0);
    return r;
}

bool ends_with(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The output's end is the resets; the model has read what came before it.
std::string check_resets(const Description &d, const std::string &out, Model *model)
{
    for (bool hidden : {false, true}) {
        if (hidden && capability("cnorm").empty())
            continue;  // a cursor the entry cannot hide is never hidden
        std::string expected = resets(d, hidden);
        if (!ends_with(out, expected))
            continue;
        Model before = *model;
        if (!before.read(out.substr(0, out.size() - expected.size())))
            return before.error;
        if (before.cursor_hidden != hidden)
            continue;
        if (!before.read(expected))
            return before.error;
        *model = before;
        return "";
    }
    return "the output does not end in the resets of what was set";
}

// The typical run: each step's bytes, and the emulated PC's tokens.
struct Step {
    const char *bytes, *sim;
};
const Step typical_run[] = {
    {"", ""},
    {"\r", "Enter"},  // the intro
    {"\033[B", "Down"},  // the adapter list
    {"\r", "Enter"},  // an adapter: the main menu
    {"\r", "Enter"},  // the first document
    {"\033[6~", "PgDn"},
    {"\033", "Esc"},  // back to the main menu
};

TEST(TerminalDescriptions, EachTerminalGetsOnlyItsOwnSequencesAndShowsThePcsScreen)
{
    for (const Description &d : descriptions) {
        std::string name = std::string(d.term) + " in " + d.locale;
        SCOPED_TRACE(name);
        ASSERT_TRUE(load(d.term)) << "no terminfo entry";
        Model model;
        model.utf8 = strcmp(d.locale, "C") != 0;
        model.build(d.private_modes);
        Diskette diskette;
        Pty pty;
        ASSERT_TRUE(pty.start(diskette.path, d.term, d.locale));
        std::string script;
        size_t read_so_far = 0;
        int mode = d.colours ? 3 : 2;
        // Each step's bytes, then the output read until the screen is the
        // emulated PC's (or long after it should have been).
        std::vector<Step> steps(std::begin(typical_run), std::end(typical_run));
        steps.push_back({"\033", "Esc"});  // to QUIT's row
        for (const Step &step : steps) {
            pty.send(step.bytes);
            if (*step.sim)
                script += (script.empty() ? "" : " ") + std::string(step.sim);
            SimResult expected = simulate(diskette.path, script, mode);
            std::string difference;
            double give_up = monotonic_seconds() + 10;
            do {
                pty.read_quiet(0.2);
                ASSERT_TRUE(model.read(pty.out.substr(read_so_far))) << model.error;
                read_so_far = pty.out.size();
                difference = model.difference(expected, d.colours, !d.colours);
            } while (!difference.empty() && monotonic_seconds() < give_up);
            EXPECT_EQ(difference, "") << "after \"" << script << "\"";
        }
        EXPECT_EQ(model.screen_on, !capability("smcup").empty());
        // QUIT.
        pty.send("\r");
        EXPECT_EQ(pty.wait_end(), 0);
        Model end = model;
        EXPECT_EQ(check_resets(d, pty.out.substr(read_so_far), &end), "");
        EXPECT_FALSE(end.screen_on);
    }
}

// A process that is stopped before it set the terminal up (a background
// job, by SIGTTOU) and ended there writes nothing to the terminal.
TEST(TerminalDescriptions, AProgramEndedBeforeItsSetUpWritesNothing)
{
    Diskette diskette;
    struct winsize size = {25, 80, 0, 0};
    int master = -1;
    pid_t leader = forkpty(&master, 0, 0, &size);
    ASSERT_GE(leader, 0);
    if (leader == 0) {
        // The session's leader is in the foreground; korven runs as a
        // background job of it.
        pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            if (chdir(diskette.path.c_str()) != 0)
                _exit(127);
            setenv("TERM", "xterm-256color", 1);
            execl(korven, korven, "M", (char *)0);
            _exit(127);
        }
        setpgid(job, job);
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job || !WIFSTOPPED(status))
            _exit(2);
        kill(job, SIGTERM);
        kill(job, SIGCONT);
        waitpid(job, &status, 0);
        _exit(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM ? 0 : 3);
    }
    std::string out;
    int status = -1;
    double end = monotonic_seconds() + 10;
    while (monotonic_seconds() < end) {
        struct pollfd fd = {master, POLLIN, 0};
        if (poll(&fd, 1, 50) > 0) {
            char buffer[4096];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0)
                out.append(buffer, (size_t)n);
        }
        if (waitpid(leader, &status, WNOHANG) == leader)
            break;
    }
    if (waitpid(leader, &status, WNOHANG) == 0) {  // still there: not left behind
        kill(leader, SIGKILL);
        waitpid(leader, &status, 0);
    }
    close(master);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "the job was not stopped before its set-up, or ended otherwise";
    EXPECT_EQ(out, "");
}

// SIGTERM in the viewer, and the hand-over: after the last frame, exactly
// the resets of what was set.
TEST(TerminalDescriptions, ASignalAndTheHandOverSendExactlyTheResets)
{
    for (const Description &d : {descriptions[1], descriptions[9]}) {
        SCOPED_TRACE(d.term);
        ASSERT_TRUE(load(d.term));
        {
            Model model;
            model.build(d.private_modes);
            Diskette diskette;
            Pty pty;
            ASSERT_TRUE(pty.start(diskette.path, d.term, d.locale, {"M"}));
            pty.read_quiet(0.4);
            pty.send("\r");  // the first document
            double give_up = monotonic_seconds() + 10;
            while (pty.out.find("Page") == std::string::npos && monotonic_seconds() < give_up)
                pty.read_quiet(0.2);
            pty.read_quiet(0.3);
            ASSERT_NE(pty.out.find("Page"), std::string::npos);
            kill(pty.pid, SIGTERM);
            EXPECT_EQ(pty.wait_end(), 128 + SIGTERM);
            EXPECT_EQ(check_resets(d, pty.out, &model), "");
        }
        {
            Model model;
            model.build(d.private_modes);
            Diskette diskette;
            Pty pty;
            ASSERT_TRUE(pty.start(diskette.path, d.term, d.locale, {"M"}));
            pty.read_quiet(0.4);
            // The self-running demonstration at the first speed.
            for (const char *key : {"\033[B", "\r", "\033[B", "\r"}) {
                pty.send(key);
                pty.read_quiet(0.3);
            }
            double give_up = monotonic_seconds() + 10;
            while (pty.out.find("stand-in") == std::string::npos && monotonic_seconds() < give_up)
                pty.read_quiet(0.2);
            ASSERT_NE(pty.out.find("stand-in"), std::string::npos) << pty.out;
            // Everything up to the resets is the entry's, and the resets
            // follow: the copy of the last screen comes after them.
            bool found = false;
            for (bool hidden : {true, false}) {
                if (hidden && capability("cnorm").empty())
                    continue;
                std::string expected = resets(d, hidden);
                size_t at = pty.out.find(expected);
                if (at == std::string::npos)
                    continue;
                found = true;
                Model before = model;
                EXPECT_TRUE(before.read(pty.out.substr(0, at))) << before.error;
                EXPECT_EQ(before.cursor_hidden, hidden);
                EXPECT_EQ(
                    pty.out.find(capability("rmcup").empty() ? "\033[?1049l" : capability("rmcup"),
                                 at + expected.size()),
                    std::string::npos);
            }
            EXPECT_TRUE(found) << "no resets before the hand-over";
        }
    }
}

// In the C locale: a Latin-1 byte is no character of it, so it types
// nothing and rings the bell once; 0x9B is CSI.
TEST(TerminalDescriptions, InTheCLocaleAnEightBitByteRingsOnceAndC1IsRead)
{
    ASSERT_TRUE(load("xterm-256color"));
    Model model;
    model.utf8 = false;
    model.build(true);
    Diskette diskette;
    Pty pty;
    ASSERT_TRUE(pty.start(diskette.path, "xterm-256color", "C", {"M"}));
    pty.read_quiet(0.4);
    size_t before = pty.out.size();
    pty.send("\xE9");
    pty.read_quiet(0.4);
    EXPECT_EQ(pty.out.substr(before), "\a");
    pty.send("\x9B"
             "B");  // Down, as an 8-bit CSI
    SimOptions options;
    options.dir = diskette.path;
    options.keys = "Down";
    options.args = {"M"};
    SimResult expected = sim_run(options);
    std::string difference;
    size_t read_so_far = 0;
    double give_up = monotonic_seconds() + 10;
    do {
        pty.read_quiet(0.2);
        ASSERT_TRUE(model.read(pty.out.substr(read_so_far))) << model.error;
        read_so_far = pty.out.size();
        difference = model.difference(expected, 16, false);
    } while (!difference.empty() && monotonic_seconds() < give_up);
    EXPECT_EQ(difference, "");
}

}  // namespace
