// SPDX-License-Identifier: MIT
// The built korven in a real terminal emulator: tmux on a private socket,
// 80 x 25, keys and mouse reports sent as a terminal sends them, the screen
// read back with its colours.  Where the screen is compared, the oracle is
// the same program on the emulated PC driven by the same actions.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <functional>
#include <string>
#include <vector>

#include "console/layout.h"
#include "harness/sim.h"
#include "platform/pc/cp437.h"
#include "shell/shell.h"
#include "tests/posix/compiled_entries.h"
#include "tests/posix/diskette_copy.h"
#include "tests/support/tmux_pane.h"

namespace {

const char *const korven = KORVEN_BINARY;

void write_file(const std::string &path, const std::string &bytes, int mode = 0644)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    chmod(path.c_str(), (mode_t)mode);
}

// One cell of the terminal as tmux shows it.
struct Cell {
    std::string glyph = " ";
    int fg = -1, bg = -1;  // PC colour numbers, -1 for the terminal's default
    bool blink = false, reverse = false, bold = false;
    bool coloured = false;  // any colour SGR was in force
};

int pc_colour(int ansi)
{
    return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2);
}

// The glyph a character of the line-drawing set shows: the shade and the
// single lines, the ones korven draws through it; 0 for the others.
const char *line_drawing_glyph(char c)
{
    static const char letters[] = "aqxlkmjtuvwn";
    static const char *const glyphs[] = {"\u2592", "\u2500", "\u2502", "\u250c",
                                         "\u2510", "\u2514", "\u2518", "\u251c",
                                         "\u2524", "\u2534", "\u252c", "\u253c"};
    for (size_t i = 0; letters[i]; i++)
        if (letters[i] == c)
            return glyphs[i];
    return 0;
}

// The rows of `capture-pane -e -p`, as cells.  tmux marks a run in the
// line-drawing set with SO and SI; its characters show as their glyphs.
std::vector<std::vector<Cell>> parse_capture(const std::string &text)
{
    std::vector<std::vector<Cell>> rows(1);
    Cell pen;
    bool line_drawing = false;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = (unsigned char)text[i];
        if (b == '\016' || b == '\017') {
            line_drawing = b == '\016';
            i++;
        } else if (b == '\n') {
            rows.emplace_back();
            i++;
        } else if (b == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
            size_t j = i + 2;
            while (j < text.size() && !(text[j] >= 0x40 && text[j] <= 0x7E))
                j++;
            if (j < text.size() && text[j] == 'm') {
                std::string body = text.substr(i + 2, j - i - 2);
                std::vector<int> params;
                size_t k = 0;
                do {
                    size_t e = body.find(';', k);
                    if (e == std::string::npos)
                        e = body.size();
                    params.push_back(atoi(body.substr(k, e - k).c_str()));
                    k = e + 1;
                } while (k <= body.size());
                for (size_t p = 0; p < params.size(); p++) {
                    int v = params[p];
                    if (v == 0)
                        pen = Cell();
                    else if (v >= 30 && v <= 37) {
                        pen.fg = pc_colour(v - 30);
                        pen.coloured = true;
                    } else if (v >= 90 && v <= 97) {
                        pen.fg = 8 | pc_colour(v - 90);
                        pen.coloured = true;
                    } else if (v >= 40 && v <= 47) {
                        pen.bg = pc_colour(v - 40);
                        pen.coloured = true;
                    } else if (v >= 100 && v <= 107) {
                        pen.bg = 8 | pc_colour(v - 100);
                        pen.coloured = true;
                    } else if (v == 38 || v == 48) {
                        pen.coloured = true;
                        p += 2;
                    } else if (v == 39)
                        pen.fg = -1;
                    else if (v == 49)
                        pen.bg = -1;
                    else if (v == 5)
                        pen.blink = true;
                    else if (v == 25)
                        pen.blink = false;
                    else if (v == 7)
                        pen.reverse = true;
                    else if (v == 27)
                        pen.reverse = false;
                    else if (v == 1)
                        pen.bold = true;
                    else if (v == 22)
                        pen.bold = false;
                }
            }
            i = j + 1;
        } else {
            int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            Cell c = pen;
            // A terminal of eight colours shows the bright ones as bold.
            if (c.bold && c.fg >= 0 && c.fg < 8)
                c.fg |= 8;
            c.glyph = text.substr(i, (size_t)length);
            const char *drawn = line_drawing ? line_drawing_glyph(text[i]) : 0;
            if (drawn)
                c.glyph = drawn;
            rows.back().push_back(c);
            i += (size_t)length;
        }
    }
    return rows;
}

std::string utf8(uint8_t code)
{
    char out[4];
    int n = cp437_to_utf8(code, out);
    return std::string(out, (size_t)n);
}

// Where the PC's screen lies on the terminal: the first PC row shown (1 at
// 24 rows), and the terminal row and column (from 0) of its first cell.
struct Placement {
    int first_row = 0, top = 0, left = 0;
};

// Where the terminal's screen differs from the emulated PC's video memory
// (a terminal shows its own pointer, never the driver's); empty when it
// shows the same cell for cell (a blank: its background only).
std::string screen_difference(const std::string &capture, const uint16_t *visible, bool colours,
                              const Placement &at = Placement())
{
    std::vector<std::vector<Cell>> rows = parse_capture(capture);
    for (int r = at.first_row; r < 25; r++) {
        for (int c = 0; c < 80; c++) {
            Cell cell;
            int tr = r - at.first_row + at.top, tc = c + at.left;
            // tmux leaves out the erased cells at the end of a row.
            bool left_out = tr >= (int)rows.size() || tc >= (int)rows[(size_t)tr].size();
            if (!left_out)
                cell = rows[(size_t)tr][(size_t)tc];
            uint16_t want = visible[r * 80 + c];
            std::string glyph = utf8((uint8_t)(want & 0xFF));
            int attribute = want >> 8;
            char where[64];
            snprintf(where, sizeof where, "row %d column %d: ", r + 1, c + 1);
            if (cell.glyph != glyph)
                return where + std::string("shows '") + cell.glyph + "', not '" + glyph + "'";
            if (!colours || left_out)
                continue;
            if (cell.bg != ((attribute >> 4) & 7))
                return where + std::string("background ") + std::to_string(cell.bg) + ", not " +
                       std::to_string((attribute >> 4) & 7);
            if (glyph != " " &&
                (cell.fg != (attribute & 15) || cell.blink != ((attribute & 0x80) != 0)))
                return where + std::string("foreground ") + std::to_string(cell.fg) + ", not " +
                       std::to_string(attribute & 15);
        }
    }
    return "";
}

// The pane, and the wait for the screen the emulated PC shows.
struct Tmux : TmuxPane {
    Tmux() : TmuxPane("korven-e2e") {}
    Placement placement;

    // Resizes the window; the screen is then expected where the program
    // places it at that size.
    void resize(int width, int height)
    {
        tmux({"resize-window", "-x", std::to_string(width), "-y", std::to_string(height)});
        placement.first_row = height == 24 ? 1 : 0;
        placement.top = height > 25 ? (height - 25) / 2 : 0;
        placement.left = (width - 80) / 2;
    }

    // Waits until the terminal shows what the emulated PC shows; on failure
    // returns where they differ.
    std::string wait_screen(const SimResult &expected, bool colours = true)
    {
        std::string difference;
        wait_for([&] {
            difference = screen_difference(capture(), expected.video, colours, placement);
            return difference.empty();
        });
        return difference;
    }
};

SimResult simulate(const std::string &directory, const std::string &keys, int mode = 3)
{
    SimOptions options;
    options.dir = directory;
    options.mode = mode;
    options.keys = keys;
    SimResult result = sim_run(options);
    EXPECT_EQ(result.outcome, SIM_RUNNING) << result.error;
    return result;
}

// The program in a UTF-8 locale, as most terminals run.
std::string korven_command(void)
{
    return std::string("LC_ALL=C.UTF-8 exec ") + korven;
}

// An action as the terminal sends it, and as the emulated PC's script says it.
struct Action {
    std::vector<std::string> tmux_keys;  // names for send-keys, or
    std::string bytes;  // bytes for send-keys -l
    std::string sim;
};

Action key(const std::string &tmux_name, const std::string &sim)
{
    return {{tmux_name}, "", sim};
}
Action bytes(const std::string &sent, const std::string &sim)
{
    return {{}, sent, sim};
}

// An SGR mouse report (xterm's 1006 form) at a cell, as the terminal sends
// it at 80 x 25: `code` 0 for the left button, 2 for the right, 35 for a
// motion with no button; `final` M for a press or a motion, m for a release.
std::string report(int code, int column, int row, char final = 'M')
{
    return "\033[<" + std::to_string(code) + ";" + std::to_string(column) + ";" +
           std::to_string(row) + final;
}

// korven-sim's token for the pointer moved onto a cell.
std::string cell_token(int column, int row)
{
    return "mouse:" + std::to_string(column) + "," + std::to_string(row);
}

// The pointer moved onto a cell.
Action motion(int column, int row)
{
    return bytes(report(35, column, row), cell_token(column, row));
}

// A press and release of a button (0 left, 2 right) on a cell with no
// motion before it: the pointer goes there, then the click.
Action click_on(int column, int row, int button = 0)
{
    return bytes(report(button, column, row) + report(button, column, row, 'm'),
                 cell_token(column, row) + (button == 2 ? " click:right" : " click:left"));
}

// Plays the actions one at a time, each after the screen shows the one
// before; returns where the terminal differs at the end.
std::string play(Tmux &terminal, const std::string &directory, const std::vector<Action> &actions,
                 int mode = 3)
{
    std::string script;
    SimResult expected = simulate(directory, "", mode);
    std::string difference = terminal.wait_screen(expected, mode == 3);
    if (!difference.empty())
        return "at the start: " + difference;
    for (const Action &a : actions) {
        if (a.bytes.empty())
            terminal.keys(a.tmux_keys);
        else
            terminal.literal(a.bytes);
        if (!a.sim.empty())  // empty: the action changes nothing on the PC
            script += (script.empty() ? "" : " ") + a.sim;
        expected = simulate(directory, script, mode);
        difference = terminal.wait_screen(expected, mode == 3);
        if (!difference.empty())
            return "after \"" + script + "\": " + difference;
    }
    return "";
}

std::vector<Action> to_main_menu(void)
{
    return {key("Enter", "Enter"), key("Enter", "Enter")};
}

std::vector<Action> joined(std::vector<Action> a, const std::vector<Action> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A named road of actions from the program's start.
struct Road {
    const char *what;
    std::vector<Action> actions;
};

// Plays each road in a terminal of its own, every step compared with what
// the emulated PC shows for the same actions.
template <size_t N> void play_roads(const Road (&roads)[N])
{
    for (const Road &road : roads) {
        DisketteCopy diskette;
        Tmux terminal;
        ASSERT_TRUE(terminal.start(diskette.path, korven_command())) << road.what;
        EXPECT_EQ(play(terminal, diskette.path, road.actions), "") << road.what;
    }
}

// ------------------------------------------------------------------ tests

TEST(TerminalEndToEnd, FirstScreenShowsTheFrameInItsColours)
{
    DisketteCopy diskette;
    Tmux terminal;
    ASSERT_TRUE(terminal.start(diskette.path, korven_command()));
    ASSERT_EQ(play(terminal, diskette.path, {}), "");
    // Spelled out: the frame is red medium shade on black, the title white.
    std::vector<std::vector<Cell>> rows = parse_capture(terminal.capture());
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(rows[0][0].glyph, "\u2592");
    EXPECT_EQ(rows[0][0].fg, 4);
    EXPECT_EQ(rows[0][0].bg, 0);
    EXPECT_EQ(rows[1][2].glyph, "K");
    EXPECT_EQ(rows[1][2].fg, 15);
    EXPECT_EQ(terminal.format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} #{cursor_flag}"),
              "1 1 1 0\n");
}

TEST(TerminalEndToEnd, KeysInTheirTerminalFormsActAsOnThePc)
{
    // The main menu's lines the wheel turns over.
    const int over = menu_line(MAIN_SELF_RUNNING), next = menu_line(MAIN_INTERACTIVE);
    const Road roads[] = {
        {"arrows, PgDn and PgUp in the adapter list",
         {key("Enter", "Enter"), key("Down", "Down"), key("Down", "Down"), key("PageDown", "PgDn"),
          key("Up", "Up"), key("PageUp", "PgUp")}},
        {"Home and End in the viewer, tmux forms",
         joined(to_main_menu(), {key("Enter", "Enter"), key("PageDown", "PgDn"),
                                 key("PageDown", "PgDn"), key("Home", "Home"), key("End", "End")})},
        {"Home, End and PgDn, xterm, VTE, rxvt and Linux console forms",
         joined(to_main_menu(),
                {key("Enter", "Enter"), bytes("\033[6~", "PgDn"), bytes("\033OB", "Down"),
                 bytes("\033[H", "Home"), bytes("\033[F", "End"), bytes("\033[7~", "Home"),
                 bytes("\033OF", "End"), bytes("\033[1~", "Home"), bytes("\033[8~", "End")})},
        {"Enter pages, Ctrl+J leaves the viewer",
         joined(to_main_menu(), {key("Enter", "Enter"), key("Enter", "Enter"), key("C-j", "LF")})},
        {"Alt+F1 in the main menu and in a list",
         joined(to_main_menu(),
                {bytes("\033[1;3P", "AltF1"), key("Down", "Down"), key("Up", "Up"), key("Up", "Up"),
                 key("Enter", "Enter"), bytes("\033\033[11~", "AltF1"), key("Down", "Down")})},
        {"function keys, typed letters and UTF-8 ring the bell in the viewer",
         joined(to_main_menu(), {key("Enter", "Enter"), key("F1", "F1"), bytes("\033[1;2P", "F1"),
                                 key("g", "g"), bytes("\xC3\xA9", "0x82"), key("Escape", "Esc")})},
        {"a lone Esc backs out", joined(to_main_menu(), {key("Escape", "Esc")})},
        {"mouse motion moves the highlight, a left click chooses",
         {key("Enter", "Enter"), motion(10, menu_line(6)), motion(30, menu_line(3)),
          bytes(report(0, 30, menu_line(3)) + report(0, 30, menu_line(3), 'm'), "click:left")}},
        {"a wheel turn moves the pointer there and then the bar, a right click backs out",
         joined(to_main_menu(),
                {bytes(report(65, 5, HEADING_ROW), cell_token(5, HEADING_ROW) + " Down"),
                 bytes(report(64, 5, HEADING_ROW), "Up"), bytes(report(65, 5, HEADING_ROW), "Down"),
                 click_on(20, menu_line(MAIN_SAMPLES), 2)})},
        // The program puts its pointer on the bar it moves: notches with the
        // user's pointer still go on from there, one row each; the pointer
        // moved, the next notch starts from where it is.
        {"three wheel notches over a row of a list are three steps",
         joined(to_main_menu(),
                {bytes(report(65, 10, over), cell_token(10, over) + " Down"),
                 bytes(report(65, 10, over), "Down"), bytes(report(65, 10, over), "Down"),
                 bytes(report(64, 10, over), "Up"),
                 bytes(report(35, 12, next) + report(65, 12, next), cell_token(12, next) + " Down"),
                 bytes(report(65, 12, next), "Down")})},
        {"in the viewer, a click beyond the body does nothing, one in it pages",
         joined(to_main_menu(),
                {key("Enter", "Enter"), bytes(report(35, SCREEN_COLUMNS, SCREEN_ROWS), ""),
                 bytes(report(0, SCREEN_COLUMNS, SCREEN_ROWS) +
                           report(0, SCREEN_COLUMNS, SCREEN_ROWS, 'm'),
                       ""),
                 click_on(40, 10)})},
    };
    play_roads(roads);
}

TEST(TerminalEndToEnd, AClickActsOnTheCellUnderItAndNotBeyondThePointersRange)
{
    // The mouse is confined to the body.  A click with no motion before it
    // goes where it is; reports beyond the range leave the pointer and the
    // buttons alone.
    const int row_6 = menu_line(6);
    const Road roads[] = {
        {"a click on a row of the main menu with no motion first chooses that row",
         joined(to_main_menu(), {click_on(10, menu_line(MAIN_SELF_RUNNING))})},
        {"a click on a row of the adapter list with no motion first chooses that row",
         {key("Enter", "Enter"), click_on(30, row_6)}},
        {"motion along the status, legend and title rows turns no page",
         {key("Enter", "Enter"),
          bytes(report(35, 10, STATUS_ROW) + report(35, 40, STATUS_ROW) +
                    report(35, 70, STATUS_ROW),
                ""),
          bytes(report(35, 10, PROMPT_ROW) + report(35, 40, PROMPT_ROW), ""),
          bytes(report(35, 10, TITLE_ROW) + report(35, 50, TITLE_ROW), ""), key("Down", "Down")}},
        {"a click on the key legend chooses nothing",
         {key("Enter", "Enter"), key("PageDown", "PgDn"),
          bytes(report(0, 20, PROMPT_ROW) + report(0, 20, PROMPT_ROW, 'm'), ""),
          key("Down", "Down")}},
        {"a press in the list let go beyond it still lets go",
         {key("Enter", "Enter"), bytes(report(0, 30, row_6) + report(32, 30, FRAME_BOTTOM_ROW) +
                                           report(0, 30, FRAME_BOTTOM_ROW, 'm'),
                                       cell_token(30, row_6) + " click:left")}},
        {"a press beyond the list dragged into it is no press",
         {key("Enter", "Enter"),
          bytes(report(0, 30, STATUS_ROW) + report(32, 30, row_6), cell_token(30, row_6)),
          bytes(report(0, 30, row_6, 'm'), ""), key("Down", "Down")}},
    };
    play_roads(roads);
    // A press and its release in reads of their own, the program waiting
    // for the release in between.
    DisketteCopy diskette;
    Tmux terminal;
    ASSERT_TRUE(terminal.start(diskette.path, korven_command()));
    ASSERT_EQ(play(terminal, diskette.path, to_main_menu()), "");
    const int conversion = menu_line(MAIN_CONVERSION);
    terminal.literal(report(0, 10, conversion));
    usleep(300000);
    terminal.literal(report(0, 10, conversion, 'm'));
    SimResult expected =
        simulate(diskette.path, "Enter Enter " + cell_token(10, conversion) + " click:left");
    EXPECT_EQ(terminal.wait_screen(expected), "");
}

TEST(TerminalEndToEnd, StringsAndPastesFromTheTerminalAreNotTyped)
{
    const Road roads[] = {
        {"an OSC colour reply and a DCS reply at the adapter list",
         {key("Enter", "Enter"), bytes("\033]11;rgb:0000/0000/0000\007", ""),
          bytes("\033P1$r0m\033\\", ""), bytes("\033]10;rgb:ffff/ffff/ffff\033\\", ""),
          key("Down", "Down")}},
        {"Alt+Enter in the main menu neither quits nor chooses",
         joined(to_main_menu(),
                {key("Down", "Down"), bytes("\033\r", "AltEnter"), key("Down", "Down")})},
    };
    play_roads(roads);
    // A paste meant for the shell, in the main menu: not one of its line
    // ends chooses a row.
    DisketteCopy diskette;
    Tmux terminal;
    ASSERT_TRUE(terminal.start(diskette.path, korven_command()));
    ASSERT_EQ(play(terminal, diskette.path, to_main_menu()), "");
    // Another window in front, so that tmux marks korven's on its bell.
    terminal.tmux({"new-window", "sleep 600"});
    terminal.tmux({"set-buffer", "ls -l\rcd /tmp\r\033[B\r\r"});
    terminal.tmux({"paste-buffer", "-p", "-t", ":0"});
    EXPECT_TRUE(terminal.wait_for(
        [&] {
            return terminal.tmux({"display", "-p", "-t", ":0", "#{window_bell_flag}"}) == "1\n";
        },
        5))
        << "no bell for the paste";
    terminal.tmux({"kill-window", "-t", ":1"});
    terminal.keys({"Down"});
    EXPECT_EQ(terminal.wait_screen(simulate(diskette.path, "Enter Enter Down")), "");
}

TEST(TerminalEndToEnd, CtrlLDrawsTheWholeScreenAgain)
{
    DisketteCopy diskette;
    Tmux terminal;
    ASSERT_TRUE(terminal.start(diskette.path, korven_command()));
    ASSERT_EQ(play(terminal, diskette.path, joined(to_main_menu(), {key("Down", "Down")})), "");
    // Another program writes over the screen.
    std::string tty = terminal.format("#{pane_tty}");
    tty = tty.substr(0, tty.find('\n'));
    FILE *f = fopen(tty.c_str(), "w");
    ASSERT_TRUE(f) << tty;
    fputs("\033[H\033[44mMessage from another program\033[10;5H\033[2K\033[0m", f);
    fclose(f);
    ASSERT_TRUE(terminal.wait_text("Message from another program"));
    // The key is not the program's: no bell (the menu's answer to a
    // control character), with another window in front so that tmux would
    // mark one; and the next key acts as without it.
    terminal.tmux({"new-window", "sleep 600"});
    terminal.tmux({"send-keys", "-t", ":0", "C-l"});
    usleep(500000);
    EXPECT_EQ(terminal.tmux({"display", "-p", "-t", ":0", "#{window_bell_flag}"}), "0\n");
    terminal.tmux({"kill-window", "-t", ":1"});
    SimResult expected = simulate(diskette.path, "Enter Enter Down");
    EXPECT_EQ(terminal.wait_screen(expected), "");
    terminal.keys({"Down"});
    EXPECT_EQ(terminal.wait_screen(simulate(diskette.path, "Enter Enter Down Down")), "");
}

TEST(TerminalEndToEnd, CtrlLSetsTheKeptModesAgain)
{
    DisketteCopy diskette;
    Tmux terminal;
    ASSERT_TRUE(terminal.start(diskette.path, korven_command()));
    ASSERT_EQ(play(terminal, diskette.path, to_main_menu()), "");
    EXPECT_EQ(terminal.format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}"), "1 1 1\n");
    // Something else on the terminal leaves the alternate screen and turns
    // mouse reporting off.
    std::string tty = terminal.format("#{pane_tty}");
    tty = tty.substr(0, tty.find('\n'));
    FILE *f = fopen(tty.c_str(), "w");
    ASSERT_TRUE(f) << tty;
    fputs("\033[?1049l\033[?1003l\033[?1006l", f);
    fclose(f);
    ASSERT_TRUE(terminal.wait_for(
        [&] { return terminal.format("#{alternate_on} #{mouse_any_flag}") == "0 0\n"; }, 5));
    terminal.keys({"C-l"});
    EXPECT_TRUE(terminal.wait_for(
        [&] {
            return terminal.format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}") ==
                   "1 1 1\n";
        },
        5))
        << terminal.format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}");
    EXPECT_EQ(terminal.wait_screen(simulate(diskette.path, "Enter Enter")), "");
}

TEST(TerminalEndToEnd, CtrlZAndFgLeaveAndRestoreTheScreen)
{
    DisketteCopy diskette;
    Tmux terminal;
    ASSERT_TRUE(terminal.start(diskette.path, "PS1='$ ' exec bash --norc --noprofile -i"));
    ASSERT_TRUE(terminal.wait_text("$"));
    terminal.literal(std::string(korven) + "\r");
    ASSERT_EQ(play(terminal, diskette.path, joined(to_main_menu(), {key("Down", "Down")})), "");
    terminal.keys({"C-z"});
    EXPECT_TRUE(terminal.wait_for([&] {
        return terminal.format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}") == "0 0 1\n";
    })) << terminal.capture(false);
    EXPECT_TRUE(terminal.wait_text("Stopped"));
    terminal.literal("fg\r");
    EXPECT_TRUE(terminal.wait_for([&] {
        return terminal.format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}") == "1 1 0\n";
    }));
    EXPECT_EQ(terminal.wait_screen(simulate(diskette.path, "Enter Enter Down")), "");
    // Keys and clicks work again.
    terminal.keys({"Down"});
    EXPECT_EQ(terminal.wait_screen(simulate(diskette.path, "Enter Enter Down Down")), "");
}

// An interactive shell on a pseudo-terminal of 80 x 25 with job control,
// everything written to the terminal recorded from the start.
struct RecordedShell {
    pid_t pid = -1;
    int master = -1;
    std::string out;

    bool start(const std::string &directory, const std::string &term)
    {
        struct winsize size = {25, 80, 0, 0};
        pid = forkpty(&master, 0, 0, &size);
        if (pid == 0) {
            if (chdir(directory.c_str()) != 0)
                _exit(127);
            setenv("TERM", term.c_str(), 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            setenv("PS1", "$ ", 1);
            unsetenv("NO_COLOR");
            execlp("bash", "bash", "--norc", "--noprofile", "-i", (char *)0);
            _exit(127);
        }
        return pid > 0;
    }
    ~RecordedShell()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, 0, 0);
        }
        if (master >= 0)
            close(master);
    }
    void type(const std::string &bytes) { (void)!write(master, bytes.data(), bytes.size()); }
    // Reads until the output after `from` holds the text; false after the
    // deadline.
    bool read_until(const std::string &text, size_t from, double seconds = 10)
    {
        double deadline = monotonic_seconds() + seconds;
        while (out.find(text, from) == std::string::npos) {
            double left = deadline - monotonic_seconds();
            if (left <= 0)
                return false;
            struct pollfd fd = {master, POLLIN, 0};
            if (poll(&fd, 1, (int)(left * 1000) + 1) <= 0)
                continue;
            char buffer[8192];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            out.append(buffer, (size_t)n);
        }
        return true;
    }
};

// The string of a capability of an installed entry, as tput gives it.
std::string entry_string(const std::string &term, const std::string &name)
{
    return program_output({"tput", "-T", term, name});
}

// How deep the pairs of `open` and `close` nest in the text: the most at
// any point, and at the end; -1 for a close with none open.
std::pair<int, int> nesting(const std::string &text, const std::string &open,
                            const std::string &close)
{
    int depth = 0, most = 0;
    for (size_t i = 0; i < text.size(); i++) {
        if (text.compare(i, open.size(), open) == 0) {
            most = std::max(most, ++depth);
            i += open.size() - 1;
        } else if (text.compare(i, close.size(), close) == 0) {
            if (--depth < 0)
                return {-1, -1};
            i += close.size() - 1;
        }
    }
    return {most, depth};
}

size_t count_of(const std::string &text, const std::string &needle)
{
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        n++;
    return n;
}

// xterm's smcup also saves the window title on a stack and its rmcup takes
// it back: a whole run with three Ctrl+L and a Ctrl+Z and fg enters the
// alternate screen and pushes the title no deeper than once at a time, and
// leaves both as it found them; the resume sets the terminal up once.
TEST(TerminalEndToEnd, CtrlLAndCtrlZKeepTheAlternateScreenAndTitleStackBalanced)
{
    const std::string term = "xterm-256color";
    const std::string smcup = entry_string(term, "smcup"), rmcup = entry_string(term, "rmcup");
    const std::string push = "\033[22;0;0t", pop = "\033[23;0;0t";
    ASSERT_NE(smcup.find(push), std::string::npos) << "the entry's smcup saves no title";
    ASSERT_NE(rmcup.find(pop), std::string::npos);
    DisketteCopy diskette;
    RecordedShell shell;
    ASSERT_TRUE(shell.start(diskette.path, term));
    ASSERT_TRUE(shell.read_until("$ ", 0)) << shell.out;
    size_t started = shell.out.size();
    shell.type(std::string(korven) + " M\r");
    ASSERT_TRUE(shell.read_until("MAIN MENU", started)) << shell.out;
    for (int i = 0; i < 3; i++) {
        size_t before = shell.out.size();
        shell.type("\f");
        ASSERT_TRUE(shell.read_until("MAIN MENU", before)) << "Ctrl+L " << i + 1;
    }
    size_t before_stop = shell.out.size();
    shell.type("\032");
    ASSERT_TRUE(shell.read_until("Stopped", before_stop)) << shell.out.substr(before_stop);
    ASSERT_TRUE(shell.read_until("$ ", shell.out.find("Stopped", before_stop)));
    size_t resumed = shell.out.size();
    shell.type("fg\r");
    ASSERT_TRUE(shell.read_until("MAIN MENU", resumed)) << shell.out.substr(resumed);
    // QUIT: Esc to its row, then Enter, apart.
    size_t before_quit = shell.out.size();
    shell.type("\033");
    ASSERT_TRUE(shell.read_until("QUIT", before_quit));
    usleep(300000);
    size_t quit = shell.out.size();
    shell.type("\r");
    ASSERT_TRUE(shell.read_until("$ ", quit)) << shell.out.substr(quit);
    std::string run = shell.out.substr(started);
    EXPECT_EQ(nesting(run, smcup, rmcup), std::make_pair(1, 0));
    EXPECT_EQ(nesting(run, push, pop), std::make_pair(1, 0));
    EXPECT_GE(count_of(run, smcup), 2u);
    // After fg: the alternate screen and mouse reporting once each.
    std::string after_fg = shell.out.substr(resumed, quit - resumed);
    EXPECT_EQ(count_of(after_fg, smcup), 1u);
    EXPECT_EQ(count_of(after_fg, "\033[?1003h"), 1u);
}

TEST(TerminalEndToEnd, EscdelayTellsALoneEscFromAKeySplitByTheNetwork)
{
    struct Case {
        const char *what;
        const char *escdelay;
        const char *sim;  // after Enter Enter, and Esc and "[B" 450 ms apart
    } cases[] = {
        // The Down arrow's bytes arrive within the wait: a Down arrow.
        {"within ESCDELAY", "1000", "Down"},
        // Esc counts after its wait; the rest arriving within the same time
        // again is dropped.
        {"after ESCDELAY", "300", "Esc"},
    };
    for (const Case &c : cases) {
        DisketteCopy diskette;
        Tmux terminal;
        ASSERT_TRUE(terminal.start(diskette.path,
                                   std::string("ESCDELAY=") + c.escdelay + " exec " + korven));
        ASSERT_EQ(play(terminal, diskette.path, to_main_menu()), "") << c.what;
        // Another window in front, so that tmux would mark a bell: the rest
        // typed as keys would ring it.
        terminal.tmux({"new-window", "sleep 600"});
        terminal.tmux({"send-keys", "-t", ":0", "-l", "\033"});
        usleep(450000);
        terminal.tmux({"send-keys", "-t", ":0", "-l", "[B"});
        usleep(300000);
        EXPECT_EQ(terminal.tmux({"display", "-p", "-t", ":0", "#{window_bell_flag}"}), "0\n")
            << c.what;
        terminal.tmux({"kill-window", "-t", ":1"});
        SimResult expected = simulate(diskette.path, std::string("Enter Enter ") + c.sim);
        EXPECT_EQ(terminal.wait_screen(expected), "") << c.what;
    }
}

// Whether korven can try an exec before it leaves the terminal (a child
// stopped at its exec): not where the calls only Linux has are left out.
const bool exec_tried_first = KORVEN_LINUX_CALLS;

TEST(TerminalEndToEnd, AHandOverThatCannotRunLeavesNoTraceInTheMainScreen)
{
    struct Case {
        const char *what;
        const char *contents;  // 0: a directory of that name; "->" and a path: a link there
        int mode;
        int error;  // what the status line shows: the error of the place that holds the file
        bool seen_first;  // whether the refusal is known before the terminal is left
        const char *limits;  // the shell's ulimit before korven, if any
    } cases[] = {
        {"a program file the system cannot run", "MZ\x90\x00\x03 not for this system\n", 0755, 8,
         exec_tried_first, ""},
        {"a file that may not be run", "#!/bin/sh\necho ran\n", 0644, 13, true, ""},
        {"a directory of the program's name", 0, 0755, 13, true, ""},
        {"a script whose interpreter is missing", "#!/no/such/interpreter\necho ran\n", 0755, 2,
         true, ""},
        {"a script whose interpreter may not be run", "#! /etc/passwd -x\necho ran\n", 0755, 13,
         true, ""},
        {"a link to nothing", "->/no/such/file", 0, 2, true, ""},
        {"no program file in either place", "", 0, 2, true, ""},
        // No descriptor left for the check's pipe: a script's interpreter
        // is still looked for.
        {"a script whose interpreter is missing, no descriptor to spare",
         "#!/no/such/interpreter\necho ran\n", 0755, 2, true, "ulimit -n 6; "},
        {"a script whose interpreter may not be run, no descriptor to spare",
         "#!/etc/passwd\necho ran\n", 0755, 13, true, "ulimit -n 6; "},
        // No descriptor left for the check's pipe: execve itself refuses
        // the file after the terminal was left, and the program takes its
        // copy of the screen off the main screen and comes back.
        {"a program file the system cannot run, no descriptor to spare",
         "MZ\x90\x00\x03 not for this system\n", 0755, 8, false, "ulimit -n 6; "},
    };
    for (const Case &c : cases) {
        DisketteCopy diskette;
        std::string program = diskette.file("PLAYBACK.EXE");
        if (c.contents && *c.contents && strncmp(c.contents, "->", 2) != 0) {
            write_file(program, c.contents, c.mode);
        } else {
            ASSERT_EQ(unlink(program.c_str()), 0);
            if (c.contents && *c.contents) {
                ASSERT_EQ(symlink(c.contents + 2, program.c_str()), 0);
            } else if (!c.contents) {
                ASSERT_EQ(mkdir(program.c_str(), (mode_t)c.mode), 0);
            }
        }
        Tmux terminal;
        ASSERT_TRUE(terminal.start(diskette.path, std::string("echo before; ") + c.limits + korven +
                                                      "; echo \"status $?\"; sleep 60"));
        ASSERT_TRUE(terminal.wait_text("Press any key"));
        std::vector<std::string> road = {"Enter", "Enter", "Down", "Enter", "Enter"};
        for (const std::string &k : road) {
            terminal.keys({k});
            usleep(150000);
        }
        ASSERT_TRUE(terminal.wait_text("call failed")) << c.what << "\n" << terminal.capture(false);
        // The screen is the emulated PC's whose first place fails so.
        SimOptions options;
        options.dir = diskette.path;
        options.keys = "Enter Enter Down Enter Enter";
        options.failing = {{"PLAYBACK.EXE", c.error}};
        SimResult expected = sim_run(options);
        ASSERT_EQ(expected.outcome, SIM_RUNNING) << expected.error;
        EXPECT_EQ(expected.attempts, (std::vector<std::string>{"PLAYBACK.EXE", "\\PLAYBACK.EXE"}));
        EXPECT_NE(expected.text(23).find("error " + std::to_string(c.error)), std::string::npos)
            << expected.text(23);
        EXPECT_EQ(terminal.wait_screen(expected), "") << c.what;
        // Acknowledge, then QUIT from the main menu.
        terminal.keys({"Enter"});
        ASSERT_TRUE(terminal.wait_text("MAIN MENU"));
        usleep(200000);
        terminal.keys({"Escape"});
        usleep(500000);
        terminal.keys({"Enter"});
        ASSERT_TRUE(terminal.wait_text("status 0")) << c.what;
        std::string main_screen = terminal.capture(false);
        std::string history = terminal.tmux({"capture-pane", "-p", "-S", "-", "-E", "-"});
        if (c.seen_first) {
            EXPECT_EQ(main_screen.substr(0, main_screen.find_last_not_of('\n') + 1),
                      "before\nstatus 0")
                << c.what;
            EXPECT_EQ(history.find("\u2592"), std::string::npos) << c.what << "\n" << history;
        } else {
            // The copy printed on the main screen is taken off it; rows of
            // it that scrolled into the scroll-back stay there.
            EXPECT_EQ(main_screen.find("\u2592"), std::string::npos) << c.what << "\n"
                                                                     << main_screen;
            EXPECT_EQ(main_screen.substr(0, main_screen.find_last_not_of('\n') + 1), "status 0")
                << c.what;
            EXPECT_NE(history.find("\u2592"), std::string::npos)
                << c.what << ": the check was made after all\n"
                << history;
        }
    }
}

// With no descriptor to spare for the check, the hand-over is made all the
// same: execve takes the file (a program, as a shell would need descriptors
// of its own to run a script).
TEST(TerminalEndToEnd, AHandOverWithNoDescriptorToSpareStillRuns)
{
    DisketteCopy diskette;
    unlink(diskette.file("PLAYBACK.EXE").c_str());
    ASSERT_EQ(symlink("/bin/echo", diskette.file("PLAYBACK.EXE").c_str()), 0);
    Tmux terminal;
    ASSERT_TRUE(terminal.start(diskette.path, "ulimit -n 6; exec " + std::string(korven) + " M"));
    ASSERT_TRUE(terminal.wait_text("MAIN MENU"));
    for (const char *k : {"Down", "Enter", "Enter"}) {
        terminal.keys({k});
        usleep(150000);
    }
    EXPECT_TRUE(terminal.wait_text("\nM VG A\n")) << terminal.capture(false);
}

TEST(TerminalEndToEnd, TheTypicalRoadHandsTheProcessToTheDemonstration)
{
    DisketteCopy diskette;
    Tmux terminal;
    ASSERT_TRUE(terminal.start(diskette.path, korven_command()));
    std::string pid = terminal.format("#{pane_pid}");
    pid = pid.substr(0, pid.find('\n'));
    std::vector<Action> road = {key("Enter", "Enter")};
    for (int i = 0; i < 12; i++)
        road.push_back(key("Down", "Down"));
    road.push_back(key("Enter", "Enter"));
    road.push_back(key("Down", "Down"));
    road.push_back(key("Enter", "Enter"));
    road.push_back(key("Down", "Down"));
    road.push_back(key("Down", "Down"));
    ASSERT_EQ(play(terminal, diskette.path, road), "");
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_text("Press any key to end"));
    std::string text = terminal.capture(false);
    EXPECT_NE(text.find("PLAYBACK.EXE: a stand-in for the KORVEN III self-running demonstration."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Arguments (3): \"M\" \"VG\" \"C\""), std::string::npos) << text;
    EXPECT_NE(text.find("Process id: " + pid + "\n"), std::string::npos) << text;
    // The list with "Wait..." stays above the demonstration's output.
    size_t wait = text.find("\u2592 Wait...");
    EXPECT_NE(wait, std::string::npos) << text;
    EXPECT_LT(wait, text.find("PLAYBACK.EXE:"));
    EXPECT_NE(text.find("PC AT"), std::string::npos);
    // A normal terminal for the next program.
    EXPECT_EQ(terminal.format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} #{cursor_flag}"),
              "0 0 0 1\n");
}

TEST(TerminalEndToEnd, LowerCaseNamesOnDiskAreFound)
{
    DisketteCopy diskette;
    program_output({"mv", diskette.file("DEMO.DOC"), diskette.file("demo.doc")});
    program_output({"mv", diskette.file("INTERACT.EXE"), diskette.file("Interact.exe")});
    Tmux terminal;
    ASSERT_TRUE(terminal.start(diskette.path, korven_command()));
    // The document shows (the emulated PC reads the same directory).
    ASSERT_EQ(play(terminal, diskette.path, joined(to_main_menu(), {key("Enter", "Enter")})), "");
    EXPECT_NE(terminal.capture(false).find("Page    1"), std::string::npos);
    terminal.keys({"Escape"});
    ASSERT_TRUE(terminal.wait_text("MAIN MENU"));
    terminal.keys({"Down", "Enter"});
    ASSERT_TRUE(terminal.wait_text("Arguments (2): \"A\" \"AT\""));
    EXPECT_NE(terminal.capture(false).find("INTERACT.EXE: a stand-in"), std::string::npos);
}

TEST(TerminalEndToEnd, ADocumentsControlBytesShowAsGlyphs)
{
    DisketteCopy diskette;
    std::string text = "AB\033[2JCD\n";
    for (int b = 1; b < 32; b++)
        if (b != 10 && b != 12 && b != 13 && b != 26)
            text += (char)b;
    text += "\nend\n";
    write_file(diskette.file("DEMO.DOC"), text);
    Tmux terminal;
    ASSERT_TRUE(terminal.start(diskette.path, korven_command()));
    ASSERT_EQ(play(terminal, diskette.path, joined(to_main_menu(), {key("Enter", "Enter")})), "");
    std::string shown = terminal.capture(false);
    EXPECT_NE(shown.find("\u2592 AB\u2190[2JCD "), std::string::npos) << shown;
    // 1 to 31 without the line ends 10, 12 and 13 and the end of text 26.
    EXPECT_NE(shown.find("\u2592 \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u2642\u266B"
                         "\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193"
                         "\u2190\u221F\u2194\u25B2\u25BC "),
              std::string::npos)
        << shown;
}

TEST(TerminalEndToEnd, NoColorGivesTheMonochromeScreen)
{
    DisketteCopy diskette;
    Tmux terminal;
    ASSERT_TRUE(terminal.start(diskette.path, "NO_COLOR=1 exec " + std::string(korven)));
    ASSERT_EQ(play(terminal, diskette.path, {key("Enter", "Enter"), key("Down", "Down")}, 2), "");
    std::vector<std::vector<Cell>> rows = parse_capture(terminal.capture());
    for (int r = 0; r < 25; r++)
        for (const Cell &c : rows[(size_t)r])
            ASSERT_FALSE(c.coloured) << "row " << r + 1;
    // The highlighted row in reverse, the rest not.
    EXPECT_TRUE(rows[(size_t)menu_line(2) - 1][MENU_COLUMN].reverse);
    EXPECT_FALSE(rows[(size_t)menu_line(1) - 1][MENU_COLUMN].reverse);
    EXPECT_TRUE(rows[TITLE_ROW - 1][TITLE_COLUMN - 1].bold);
    // An empty NO_COLOR asks for nothing: the screen is in colour.
    Tmux empty;
    ASSERT_TRUE(empty.start(diskette.path, "NO_COLOR= exec " + std::string(korven)));
    EXPECT_EQ(play(empty, diskette.path, {key("Enter", "Enter")}), "");
}

// The text of the pane's rows joined with blanks: a notice wrapped at any
// width reads as one line.
std::string joined_text(Tmux &terminal)
{
    std::string text = terminal.capture(false), line;
    for (char c : text)
        line += c == '\n' ? ' ' : c;
    std::string collapsed;
    for (char c : line)
        if (!(c == ' ' && !collapsed.empty() && collapsed.back() == ' '))
            collapsed += c;
    return collapsed;
}

TEST(TerminalEndToEnd, TooSmallATerminalSaysSoHoldsBackInputAndTheScreenComesBack)
{
    const std::string notice = "This screen needs 80 x 24; the terminal is %s. "
                               "Enlarge the window, or press Ctrl+C to quit.";
    struct {
        int width, height;
        const char *size;
    } sizes[] = {
        {60, 20, "60 x 20"}, {30, 10, "30 x 10"}, {80, 23, "80 x 23"}, {79, 40, "79 x 40"}};
    DisketteCopy diskette;
    Tmux terminal;
    ASSERT_TRUE(terminal.start(diskette.path, korven_command()));
    ASSERT_EQ(play(terminal, diskette.path, {key("Enter", "Enter"), key("Down", "Down")}), "");
    for (const auto &size : sizes) {
        terminal.resize(size.width, size.height);
        std::string wanted = notice;
        wanted.replace(wanted.find("%s"), 2, size.size);
        // Wrapped at the window's width, never cut, the cursor hidden.
        EXPECT_TRUE(terminal.wait_for([&] {
            return joined_text(terminal).find(wanted) != std::string::npos;
        })) << size.size
            << "\n"
            << terminal.capture(false);
        for (const std::string &line : {terminal.capture(false)})
            for (size_t start = 0, end; start < line.size(); start = end + 1) {
                end = line.find('\n', start);
                if (end == std::string::npos)
                    end = line.size();
                EXPECT_LE(end - start, (size_t)size.width) << size.size;
            }
        EXPECT_EQ(terminal.format("#{cursor_flag}"), "0\n") << size.size;
        // Keys and mouse reports typed meanwhile reach nothing.
        terminal.keys({"Down"});
        terminal.keys({"x"});
        terminal.keys({"Enter"});
        terminal.literal("\033[<0;5;5M\033[<0;5;5m");
        usleep(150000);
    }
    terminal.resize(80, 25);
    SimResult expected = simulate(diskette.path, "Enter Down");
    EXPECT_EQ(terminal.wait_screen(expected), "");
    EXPECT_EQ(expected.bells, 0);
}

TEST(TerminalEndToEnd, TheScreenIsPlacedForTheWindowAndTheMouseMappedToIt)
{
    // At 24 rows the PC's rows 2 to 25 are the terminal's 1 to 24; larger
    // windows centre the screen.  Each click is given in terminal cells and
    // must choose the PC cell the screen shows there.
    struct {
        int width, height;
        int term_column, term_row;  // where the user clicks, from 1
        const char *pc_cell;  // the PC cell shown there
    } windows[] = {
        {80, 24, 30, 9, "30,10"},
        {120, 40, 50, 17, "30,10"},
        {81, 25, 30, 10, "30,10"},
        {100, 27, 40, 11, "30,10"},
    };
    for (const auto &w : windows) {
        DisketteCopy diskette;
        Tmux terminal;
        ASSERT_TRUE(terminal.start(diskette.path, korven_command()));
        ASSERT_EQ(play(terminal, diskette.path, {}), "");
        // Resized while running: drawn at once for the new size.
        terminal.resize(w.width, w.height);
        std::string where = std::to_string(w.width) + " x " + std::to_string(w.height);
        std::string at = std::to_string(w.term_column) + ";" + std::to_string(w.term_row);
        std::vector<Action> road = {key("Enter", "Enter"), key("Enter", "Enter")};
        EXPECT_EQ(play(terminal, diskette.path, road), "") << where;
        if (w.height == 24) {
            EXPECT_EQ(terminal.capture(false).find("\u2592 KORVEN III Demonstration Disk"), 0u)
                << where;
        }
        road.push_back(bytes("\033[<35;" + at + "M", std::string("mouse:") + w.pc_cell));
        road.push_back(bytes("\033[<0;" + at + "M\033[<0;" + at + "m", "click:left"));
        for (size_t k = 0; k < 2; k++) {
            const Action &a = road[road.size() - 2 + k];
            terminal.literal(a.bytes);
            std::string script =
                "Enter Enter mouse:" + std::string(w.pc_cell) + (k ? " click:left" : "");
            EXPECT_EQ(terminal.wait_screen(simulate(diskette.path, script)), "")
                << where << " " << script;
        }
        // The margins in the terminal's default colours; a report there is
        // ignored.
        std::vector<std::vector<Cell>> rows = parse_capture(terminal.capture());
        for (int r = 0; r < w.height && r < (int)rows.size(); r++)
            for (int c = 0; c < (int)rows[(size_t)r].size(); c++) {
                bool margin = r < terminal.placement.top || r >= terminal.placement.top + 25 ||
                              c < terminal.placement.left || c >= terminal.placement.left + 80;
                if (margin) {
                    ASSERT_TRUE(rows[(size_t)r][(size_t)c].fg == -1 &&
                                rows[(size_t)r][(size_t)c].bg == -1 &&
                                rows[(size_t)r][(size_t)c].glyph == " ")
                        << where << " row " << r + 1 << " column " << c + 1;
                }
            }
        if (terminal.placement.left > 0) {
            terminal.literal("\033[<0;1;1M\033[<0;1;1m");
            SimResult expected = simulate(diskette.path, std::string("Enter Enter mouse:") +
                                                             w.pc_cell + " click:left");
            usleep(200000);
            EXPECT_EQ(terminal.wait_screen(expected), "") << where;
        }
    }
}

TEST(TerminalEndToEnd, TheTerminalShowsItsOwnPointerNeverTheDrivers)
{
    // On the PC the driver's pointer shows as a cell of inverted colours;
    // the terminal shows video memory only.
    DisketteCopy diskette;
    Tmux terminal;
    ASSERT_TRUE(terminal.start(diskette.path, korven_command()));
    const int editor = menu_line(MAIN_INTERACTIVE);
    std::vector<Action> road = {key("Enter", "Enter"), key("Enter", "Enter"), motion(30, editor)};
    ASSERT_EQ(play(terminal, diskette.path, road), "");
    SimResult expected = simulate(diskette.path, "Enter Enter " + cell_token(30, editor));
    int differing = 0;
    for (int i = 0; i < VIDEO_CELLS; i++)
        differing += expected.visible[i] != expected.video[i];
    ASSERT_EQ(differing, 1) << "the emulated PC draws its pointer";
    // The highlighted bar: one colour at every column.
    std::vector<std::vector<Cell>> rows = parse_capture(terminal.capture());
    int bar = expected.attribute(30, editor);
    for (int c = MENU_COLUMN; c <= BODY_RIGHT_COLUMN - 1; c++) {
        if (expected.attribute(c, editor) != bar)
            continue;
        EXPECT_EQ(rows[(size_t)editor - 1][(size_t)(c - 1)].bg, (bar >> 4) & 7) << "column " << c;
    }
}

// What the program must show with one TERM in one locale.
struct TerminalKind {
    const char *term, *locale;
    bool seven_bit;  // 7-bit output: the shade through the alternate set
    bool colour;  // else the monochrome attributes
    bool bold_for_bright;  // eight colours: bright as bold
    bool alternate_screen;
    bool blanks_written;  // no bce: the first screen writes its blanks
};

// The glyph a 7-bit terminal shows for the PC characters of the screens
// visited here: the shade is the line-drawing set's checkerboard ('a' in
// tmux's record of it), the rest is ASCII.
std::string seven_bit_capture(const std::string &capture)
{
    // tmux marks the alternate set with SO and SI in a capture with -e.
    std::string out;
    bool alternate = false;
    for (char c : capture) {
        if (c == '\016')
            alternate = true;
        else if (c == '\017')
            alternate = false;
        else if (alternate && c == 'a')
            out += "\u2592";
        else
            out += c;
    }
    return out;
}

TEST(TerminalEndToEnd, EachKindOfTerminalInEachLocale)
{
    const TerminalKind kinds[] = {
        {"xterm-256color", "C.UTF-8", false, true, false, true, false},
        {"xterm", "C", true, true, true, true, false},
        {"screen", "C.UTF-8", false, true, true, true, true},
        {"tmux-256color", "POSIX", true, true, false, true, true},
        {"linux", "C.UTF-8", false, true, true, false, false},
        {"linux", "C", true, true, true, false, false},
        {"vt100", "C", true, false, false, false, true},
        {"vt220", "C.UTF-8", false, false, false, false, true},
        {"no-such-terminal-here", "C.UTF-8", false, true, false, true, false},
    };
    for (const TerminalKind &k : kinds) {
        std::string what = std::string(k.term) + " in " + k.locale;
        DisketteCopy diskette;
        Tmux terminal;
        std::string command = std::string("TERM=") + k.term + " LC_ALL=" + k.locale + " " + korven +
                              "; echo \"status $?\"; sleep 60";
        ASSERT_TRUE(terminal.start_recorded(diskette.path, command, diskette.file("bytes")));
        int mode = k.colour ? 3 : 2;
        SimResult expected = simulate(diskette.path, "", mode);
        std::string difference;
        terminal.wait_for([&] {
            // The shade comes through the line-drawing set in UTF-8 too,
            // where the entry has it.
            std::string shown = seven_bit_capture(terminal.capture());
            difference = screen_difference(shown, expected.video, k.colour);
            return difference.empty();
        });
        EXPECT_EQ(difference, "") << what;
        std::string sent = terminal.recorded();
        size_t eight_bit = 0, blanks = 0;
        for (char c : sent) {
            eight_bit += (unsigned char)c >= 0x80;
            blanks += c == ' ';
        }
        if (k.seven_bit)
            EXPECT_EQ(eight_bit, 0u) << what;
        else
            EXPECT_GT(eight_bit, 0u) << what;
        // The intro's body is some 1,500 blanks on black.
        if (k.blanks_written)
            EXPECT_GT(blanks, 1400u) << what;
        else
            EXPECT_LT(blanks, 400u) << what;
        std::string colours = terminal.capture();
        if (k.colour) {
            EXPECT_EQ(colours.find("\033[97m") == std::string::npos, k.bold_for_bright) << what;
            EXPECT_EQ(colours.find("\033[1m") != std::string::npos, k.bold_for_bright) << what;
        } else {
            for (const auto &row : parse_capture(colours))
                for (const Cell &c : row)
                    ASSERT_TRUE(c.fg == -1 && c.bg == -1) << what;
        }
        EXPECT_EQ(terminal.format("#{alternate_on}"), k.alternate_screen ? "1\n" : "0\n") << what;
        // Into the main menu and out through QUIT: the terminal as it was,
        // and no frame left behind.
        terminal.keys({"Enter"});
        terminal.keys({"Enter"});
        ASSERT_TRUE(terminal.wait_text("MAIN MENU")) << what;
        if (!k.colour) {
            // The monochrome attributes: the bar in reverse, the rest not.
            EXPECT_TRUE(terminal.wait_for([&] {
                return parse_capture(terminal.capture())[(size_t)menu_line(1) - 1][MENU_COLUMN]
                    .reverse;
            })) << what;
            EXPECT_FALSE(
                parse_capture(terminal.capture())[(size_t)menu_line(3) - 1][MENU_COLUMN].reverse)
                << what;
        }
        terminal.keys({"Escape"});
        usleep(500000);  // a lone Esc, not Alt+Enter
        terminal.keys({"Enter"});
        ASSERT_TRUE(terminal.wait_text("status 0")) << what;
        std::string after = terminal.capture(false);
        EXPECT_EQ(after.find("\u2592"), std::string::npos) << what << "\n" << after;
        EXPECT_EQ(after.find("aaaa"), std::string::npos) << what << "\n" << after;
        if (!k.alternate_screen) {
            EXPECT_EQ(terminal.format("#{cursor_y}"), "24\n") << what << "\n" << after;
        }
    }
}

TEST(TerminalEndToEnd, InsideGnuScreenTheBlanksShowInTheirColour)
{
    // GNU screen erases in its own default colour (its description has no
    // bce): the body's blanks must be written on black, or a light theme
    // shows through between the text.
    if (program_output({"sh", "-c", "command -v screen"}).empty())
        GTEST_SKIP() << "GNU screen is not installed (.ci/packages lists it)";
    DisketteCopy diskette;
    // Screen keeps its sessions in a directory of the test's own, and ends
    // (with korven) when its terminal hangs up rather than detaching, so a
    // failed test leaves no session running either.
    std::string sessions = diskette.file("sessions");
    mkdir(sessions.c_str(), 0700);
    write_file(diskette.file("screenrc"), "autodetach off\n");
    std::string environment = "SCREENDIR=" + shell_quote(sessions) + " SCREENRC=/dev/null ";
    Tmux terminal;
    std::string command = environment +
                          "exec screen -q -c screenrc -S korven-e2e env LC_ALL=C.UTF-8 " +
                          std::string(korven);
    ASSERT_TRUE(terminal.start(diskette.path, command));
    terminal.resize(80, 25);
    ASSERT_EQ(play(terminal, diskette.path, {key("Enter", "Enter")}), "");
    // Spelled out: a row of the body, blank but for the frame, is black.
    std::vector<std::vector<Cell>> rows = parse_capture(terminal.capture());
    ASSERT_GE(rows.size(), 5u);
    const size_t body = BODY_TOP_ROW - 1;
    ASSERT_GE(rows[body].size(), 80u);
    for (int c = BODY_LEFT_COLUMN - 1; c < BODY_RIGHT_COLUMN; c++)
        EXPECT_EQ(rows[body][(size_t)c].bg, 0) << "column " << c + 1;
    // The session is quit, and korven with it.
    int status = -1;
    program_output({"sh", "-c", environment + "exec screen -S korven-e2e -X quit"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(terminal.wait_for([&] { return terminal.format("#{pane_dead}") == "1\n"; }));
}

// An entry that says it brackets pastes (BE, PS, PE) and says nothing of
// the mouse: pastes are bracketed and dropped, no mouse mode is set, and
// QUIT turns bracketed paste off again.
TEST(TerminalEndToEnd, AnEntryWithPasteAndNoMouseGetsBracketedPasteAlone)
{
    DisketteCopy diskette;
    ASSERT_TRUE(compile_entries("k-paste|pastes but no mouse,\n\tBE=\\E[?2004h, BD=\\E[?2004l, "
                                "PS=\\E[200~, PE=\\E[201~, use=vt100,\n",
                                diskette.file("terminfo")));
    Tmux terminal;
    ASSERT_TRUE(terminal.start(diskette.path, "TERMINFO=terminfo TERM=k-paste LC_ALL=C.UTF-8 " +
                                                  std::string(korven) +
                                                  "; echo \"status $?\"; sleep 60"));
    ASSERT_EQ(play(terminal, diskette.path, to_main_menu(), 2), "");
    EXPECT_EQ(terminal.format("#{mouse_any_flag} #{mouse_sgr_flag}"), "0 0\n");
    // A paste meant for the shell: not one of its line ends chooses a row.
    terminal.tmux({"set-buffer", "ls -l\rcd /tmp\r\r"});
    terminal.tmux({"paste-buffer", "-p"});
    usleep(300000);
    terminal.keys({"Down"});
    EXPECT_EQ(terminal.wait_screen(simulate(diskette.path, "Enter Enter Down", 2), false), "");
    terminal.keys({"Escape"});
    usleep(500000);
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_text("status 0")) << terminal.capture(false);
    terminal.tmux({"set-buffer", "pasted-text"});
    terminal.tmux({"paste-buffer", "-p"});
    EXPECT_TRUE(terminal.wait_text("pasted-text"));
    EXPECT_EQ(terminal.capture(false).find("[200~"), std::string::npos);
}

TEST(TerminalEndToEnd, ATerminalThatCannotPlaceTheCursorIsRefused)
{
    DisketteCopy diskette;
    ASSERT_TRUE(compile_entries("k-nocup|no cursor addressing,\n\tclear=\\E[H\\E[J, colors#8,\n",
                                diskette.file("terminfo")));
    struct {
        const char *environment, *message;
    } cases[] = {
        {"env -u TERM", "korven: TERM is not set, so the kind of terminal is not known"},
        {"env TERM=", "korven: TERM is empty, so the kind of terminal is not known"},
        {"env TERM=dumb",
         "korven: the terminal is \"dumb\": it cannot place the cursor (TERM=dumb)"},
        {"env TERMINFO=terminfo TERM=k-nocup",
         "korven: the terminal's description has no cursor addressing (cup) (TERM=k-nocup)"},
        {"env TERM=lpr", "korven: the terminal's description is of a printer or of no terminal "
                         "in particular (hc or gn), not of a screen (TERM=lpr)"},
        {"env TERM=unknown", "korven: the terminal's description is of a printer or of no "
                             "terminal in particular (hc or gn), not of a screen (TERM=unknown)"},
    };
    for (const auto &c : cases) {
        Tmux terminal;
        std::string command = std::string("stty -g > modes.before; ") + c.environment + " " +
                              korven +
                              " 2> error; echo \"status $?\"; stty -g > modes.after; sleep 60";
        ASSERT_TRUE(terminal.start(diskette.path, command));
        EXPECT_TRUE(terminal.wait_text("status 1")) << c.environment;
        EXPECT_TRUE(terminal.wait_for(
            [&] { return !file_contents(diskette.file("modes.after")).empty(); }));
        EXPECT_EQ(file_contents(diskette.file("error")), std::string(c.message) + "\n")
            << c.environment;
        // Nothing was written to the terminal, nothing changed in it.
        std::string text = terminal.capture(false);
        EXPECT_EQ(text.substr(0, text.find_last_not_of('\n') + 1), "status 1") << c.environment;
        EXPECT_EQ(file_contents(diskette.file("modes.after")),
                  file_contents(diskette.file("modes.before")));
        EXPECT_EQ(terminal.format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"), "0 0 1\n");
        unlink(diskette.file("modes.after").c_str());
    }
}

struct WayOut {
    const char *what;
    std::function<void(Tmux &, pid_t)> act;
    const char *status;
};

pid_t child_of(pid_t parent)
{
    DIR *proc = opendir("/proc");
    pid_t found = 0;
    while (struct dirent *e = readdir(proc)) {
        int pid = atoi(e->d_name);
        if (pid <= 0)
            continue;
        std::string stat = file_contents("/proc/" + std::string(e->d_name) + "/stat");
        size_t close_paren = stat.rfind(')');
        if (close_paren == std::string::npos)
            continue;
        int ppid = 0;
        char state;
        if (sscanf(stat.c_str() + close_paren + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            found = pid;
    }
    closedir(proc);
    return found;
}

TEST(TerminalEndToEnd, EveryWayOutPutsTheTerminalBack)
{
    std::vector<WayOut> ways = {
        {"QUIT",
         [](Tmux &t, pid_t) {
             // Apart, as typed: Esc and Enter at once are Alt+Enter.
             t.keys({"Escape"});
             usleep(500000);
             t.keys({"Enter"});
         },
         "status 0"},
        {"SIGTERM", [](Tmux &, pid_t p) { kill(p, SIGTERM); }, "status 143"},
        {"SIGHUP", [](Tmux &, pid_t p) { kill(p, SIGHUP); }, "status 129"},
        {"SIGINT from Ctrl+C", [](Tmux &t, pid_t) { t.keys({"C-c"}); }, "status 130"},
        {"SIGQUIT from Ctrl+\\", [](Tmux &t, pid_t) { t.keys({"C-\\"}); }, "status 131"},
        {"SIGUSR1", [](Tmux &, pid_t p) { kill(p, SIGUSR1); }, "status 138"},
        {"SIGALRM", [](Tmux &, pid_t p) { kill(p, SIGALRM); }, "status 142"},
        {"Ctrl+C while the too-small notice shows",
         [](Tmux &t, pid_t) {
             t.resize(50, 10);
             t.wait_text("press Ctrl+C to quit");
             t.keys({"C-c"});
         },
         "status 130"},
    };
#ifdef SIGPWR
    // Beyond POSIX, where the system has it and korven knows it.
    if (KORVEN_LINUX_CALLS)
        ways.push_back({"SIGPWR", [](Tmux &, pid_t p) { kill(p, SIGPWR); }, "status 158"});
#endif
    for (const WayOut &way : ways) {
        DisketteCopy diskette;
        Tmux terminal;
        std::string command = "trap : INT QUIT; stty -g > modes.before; " + std::string(korven) +
                              "; echo \"status $?\"; stty -g > modes.after; sleep 60";
        ASSERT_TRUE(terminal.start(diskette.path, command));
        ASSERT_EQ(play(terminal, diskette.path, to_main_menu()), "") << way.what;
        std::string shell = terminal.format("#{pane_pid}");
        pid_t program = child_of(atoi(shell.c_str()));
        ASSERT_GT(program, 0);
        way.act(terminal, program);
        EXPECT_TRUE(terminal.wait_text(way.status)) << way.what << "\n" << terminal.capture(false);
        EXPECT_TRUE(terminal.wait_for(
            [&] { return !file_contents(diskette.file("modes.after")).empty(); }));
        EXPECT_EQ(file_contents(diskette.file("modes.after")),
                  file_contents(diskette.file("modes.before")))
            << way.what;
        EXPECT_EQ(
            terminal.format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} #{cursor_flag}"),
            "0 0 0 1\n")
            << way.what;
        // Bracketed paste is off: a paste reaches the terminal's echo as
        // it is, without its marks.
        terminal.tmux({"set-buffer", "pasted-text"});
        terminal.tmux({"paste-buffer", "-p"});
        EXPECT_TRUE(terminal.wait_text("pasted-text")) << way.what;
        EXPECT_EQ(terminal.capture(false).find("[200~"), std::string::npos) << way.what;
    }
}

// A signal its parent left ignored stays ignored: under `trap ''` (the keys
// that raise INT, QUIT and TSTP, and HUP and TERM sent), and under nohup
// (HUP).  Typed into an interactive shell, so that korven runs as a job
// that Ctrl+Z could stop.  The program goes on as if nothing came, and
// QUIT still ends it.
TEST(TerminalEndToEnd, SignalsTheParentLeftIgnoredStayIgnored)
{
    struct Form {
        const char *what;
        std::string line;  // typed at the shell's prompt
        std::vector<std::function<void(Tmux &, pid_t)>> signals;
    };
    auto key_of = [](const char *name) { return [name](Tmux &t, pid_t) { t.keys({name}); }; };
    auto sent = [](int number) { return [number](Tmux &, pid_t p) { kill(p, number); }; };
    const Form forms[] = {
        {"trap ''",
         "trap '' INT QUIT HUP TERM TSTP; " + std::string(korven),
         {key_of("C-c"), key_of("C-\\"), key_of("C-z"), sent(SIGHUP), sent(SIGTERM)}},
        // nohup sends its own output elsewhere: the program gets the
        // terminal back through /dev/tty.
        {"nohup",
         "nohup sh -c 'exec \"$0\" <>/dev/tty >&0' " + std::string(korven) + " 2>/dev/null",
         {sent(SIGHUP)}},
    };
    for (const Form &form : forms) {
        DisketteCopy diskette;
        Tmux terminal;
        ASSERT_TRUE(terminal.start(diskette.path,
                                   "PS1='$ ' LC_ALL=C.UTF-8 exec bash --norc --noprofile -i"));
        ASSERT_TRUE(terminal.wait_text("$"));
        terminal.literal(form.line + "; echo \"status $?\"\r");
        ASSERT_EQ(play(terminal, diskette.path, to_main_menu()), "") << form.what;
        pid_t program = child_of(atoi(terminal.format("#{pane_pid}").c_str()));
        ASSERT_GT(program, 0);
        std::string script = "Enter Enter";
        for (size_t i = 0; i < form.signals.size(); i++) {
            form.signals[i](terminal, program);
            usleep(200000);
            // Still there, and still the user's: a key moves the bar.
            terminal.keys({"Down"});
            script += " Down";
            EXPECT_EQ(terminal.wait_screen(simulate(diskette.path, script)), "")
                << form.what << ", signal " << i + 1 << "\n"
                << terminal.capture(false);
        }
        EXPECT_EQ(terminal.format("#{alternate_on} #{mouse_any_flag}"), "1 1\n") << form.what;
        terminal.keys({"Escape"});
        usleep(500000);
        terminal.keys({"Enter"});
        EXPECT_TRUE(terminal.wait_text("status 0")) << form.what << "\n" << terminal.capture(false);
    }
}

TEST(TerminalEndToEnd, WithoutATerminalItSaysSoAndTouchesNothing)
{
    int status = 0;
    std::string out = program_output(
        {"sh", "-c", std::string(korven) + " </dev/null 2>&1 >/dev/null; echo $?"}, &status);
    EXPECT_EQ(out, "korven: standard input and output must be a terminal\n1\n");
    out = program_output({"sh", "-c", std::string(korven) + " 2>/dev/null </dev/null | wc -c"});
    EXPECT_EQ(atoi(out.c_str()), 0) << out;
}

}  // namespace
