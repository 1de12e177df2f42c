// SPDX-License-Identifier: MIT
// The start-up road, the main menu and its rows, the adapter list and the
// exit, driven through keys on the emulated PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/menu_probe.h"
#include "tests/support/screen_test.h"

namespace {

const char banner[] =
    "KORVEN III Demonstration Disk       Version 1.10       VELDRIX Systems  1989";

// Keys from the intro to the main menu with "IBM VGA (or compatible)" chosen.
const std::string to_main_menu =
    "Enter Down Down Down Down Down Down Down Down Down Down Down Down Enter ";

SimOptions keyboard_only()
{
    SimOptions o;
    o.mouse = false;
    return o;
}

// A directory with every document of the diskette's list present, each a
// single line.
struct Diskette {
    TempDir dir;
    Diskette()
    {
        for (const char *name : {KORVEN_DISKETTE_DOCUMENTS})
            dir.write(name, std::string("This is ") + name + "\r\n");
    }
    SimOptions options() const
    {
        SimOptions o = keyboard_only();
        o.dir = dir.path();
        return o;
    }
};

// The frame: its full rows (the top, under the title, above the status
// line, the bottom) and its two columns on the rows between; nothing of it
// below its bottom row.
void expect_frame(const SimResult &r, int attribute)
{
    for (int row : {(int)FRAME_TOP_ROW, TITLE_ROW + 1, STATUS_ROW - 1, (int)FRAME_BOTTOM_ROW}) {
        for (int col = FRAME_LEFT_COLUMN; col <= FRAME_RIGHT_COLUMN; col++) {
            ASSERT_EQ(r.character(col, row), FRAME_CHARACTER) << col << "," << row;
            ASSERT_EQ(r.attribute(col, row), attribute) << col << "," << row;
        }
    }
    for (int row = FRAME_TOP_ROW; row <= FRAME_BOTTOM_ROW; row++) {
        EXPECT_EQ(r.character(FRAME_LEFT_COLUMN, row), FRAME_CHARACTER) << "row " << row;
        EXPECT_EQ(r.character(FRAME_RIGHT_COLUMN, row), FRAME_CHARACTER) << "row " << row;
        EXPECT_EQ(r.attribute(FRAME_LEFT_COLUMN, row), attribute) << "row " << row;
    }
    EXPECT_EQ(r.text(FRAME_BOTTOM_ROW + 1, 1, 1), " ");
}

void expect_shut_down(const SimResult &r, int start_line, int end_line)
{
    ASSERT_EQ(r.outcome, SIM_EXITED);
    EXPECT_EQ(r.exit_status, 0);
    for (int i = 0; i < 2000; i++)
        ASSERT_EQ(r.video[i], 0x0720) << "cell " << i;
    EXPECT_EQ(r.cursor_start, start_line);
    EXPECT_EQ(r.cursor_end, end_line);
    EXPECT_EQ(r.cursor_column, 0);
    EXPECT_EQ(r.cursor_row, 0);
    EXPECT_LT(r.mouse.hide_count, 0);  // the driver reset hides the pointer
}

TEST(StartUp, WithoutArgumentShowsFrameTitleIntroAndPrompt)
{
    SimResult r = run_program("", {}, keyboard_only());
    ASSERT_EQ(r.outcome, SIM_RUNNING);
    expect_frame(r, 0x04);
    EXPECT_EQ(title_line(r), banner);
    for (int col = TITLE_COLUMN; col < TITLE_COLUMN + TITLE_WIDTH; col++)
        EXPECT_EQ(r.attribute(col, TITLE_ROW), 0x0F);
    EXPECT_EQ(r.text(TITLE_ROW, TITLE_COLUMN - 1, TITLE_COLUMN - 1), " ");
    EXPECT_EQ(r.text(TITLE_ROW, TITLE_COLUMN + TITLE_WIDTH, TITLE_COLUMN + TITLE_WIDTH), " ");
    EXPECT_EQ(intro_line(r, 1), "KORVEN III DEMONSTRATION PROGRAM");
    EXPECT_EQ(intro_line(r, 3), "This program demonstrates the capabilities and ease of use of");
    EXPECT_EQ(intro_line(r, 4), "KORVEN III Schematic Capture software.");
    EXPECT_EQ(r.attribute(INTRO_COLUMN, INTRO_ROW), 0x0F);
    EXPECT_EQ(prompt_line(r), padded("Press any key to continue...", PROMPT_WIDTH));
    EXPECT_EQ(r.cursor_start, 15);  // the cursor is hidden
    EXPECT_EQ(r.cursor_end, 0);
}

TEST(StartUp, KeyAtIntroOpensAdapterListOnRowOne)
{
    SimResult r = run_program("x", {}, keyboard_only());
    ASSERT_EQ(r.outcome, SIM_RUNNING);
    EXPECT_EQ(r.text(HEADING_ROW, MENU_COLUMN + 1, MENU_COLUMN + HEADING_WIDTH),
              padded("GRAPHICS ADAPTER SELECTION", HEADING_WIDTH));
    EXPECT_EQ(list_line(r, menu_line(1)), list_line_of("AT&T 6300 Hi-Res Graphics    640x400"));
    EXPECT_EQ(list_line(r, menu_line(MENU_PAGE_SIZE)),
              list_line_of("NEC GB-1 EGA                 640x480"));
    EXPECT_EQ(bar_line(r), menu_line(1));
    for (int col = MENU_COLUMN; col <= BAR_LAST_COLUMN; col++)
        EXPECT_EQ(r.attribute(col, menu_line(1)), 0x74) << col;
    for (int col = BAR_LAST_COLUMN + 1; col <= BODY_RIGHT_COLUMN; col++)
        EXPECT_EQ(r.attribute(col, menu_line(1)), 0x0F) << col;
    EXPECT_EQ(r.attribute(MENU_COLUMN, menu_line(2)), 0x0F);
    EXPECT_EQ(status_line(r), menu_page_status(1, 3));
    EXPECT_EQ(prompt_line(r),
              padded("         \x18         \x19     <PgUp>     <PgDn>     <ENTER>     <ESC>",
                     PROMPT_WIDTH));
    EXPECT_EQ(r.bells, 0);
}

TEST(StartUp, TypicalRoadReachesMainMenuWithRowOneHighlighted)
{
    SimResult r = run_program(to_main_menu, {}, keyboard_only());
    ASSERT_EQ(r.outcome, SIM_RUNNING);
    EXPECT_EQ(heading(r), "MAIN MENU");
    // The main menu's rows, the screens' reference: a row added to the
    // menu's table and to MainMenuRow (shell/shell.h) is added here too.
    const std::vector<std::string> rows = {"INFORMATION ABOUT RUNNING THE DEMO",
                                           "SELF-RUNNING DEMONSTRATION PROGRAM",
                                           "INTERACTIVE DRAWING EDITOR",
                                           "SAMPLE POST-PROCESSOR OUTPUT ",
                                           "LIST CONVERSION PROGRAMS",
                                           "",
                                           "ORDERING INFORMATION",
                                           "",
                                           "SELECT GRAPHICS ADAPTER TYPE",
                                           "",
                                           "QUIT"};
    ASSERT_EQ(rows.size(), (size_t)MAIN_MENU_ROW_COUNT)
        << "the main menu has " << MAIN_MENU_ROW_COUNT << " rows, this reference " << rows.size()
        << ": give the new row its text here";
    for (int row = 1; row <= MAIN_MENU_ROW_COUNT; row++)
        EXPECT_EQ(list_line(r, menu_line(row)), list_line_of(rows[(size_t)row - 1]))
            << "row " << row;
    for (int line = menu_line(MAIN_MENU_ROW_COUNT) + 1; line <= MENU_LAST_LINE; line++)
        EXPECT_EQ(r.text(line, BODY_LEFT_COLUMN, BODY_RIGHT_COLUMN), std::string(BODY_WIDTH, ' '));
    EXPECT_EQ(bar_line(r), menu_line(MAIN_RUNNING_THE_DEMO));
    EXPECT_EQ(status_line(r), padded(MENU_HINT, STATUS_WIDTH));  // one page: no page number
    EXPECT_EQ(title_line(r), banner);
}

// The adapter letter and code that the program holds, read off the launch of
// the interactive editor, which receives exactly those two.
std::string launched_adapter(const std::string &keys, const std::vector<std::string> &args)
{
    SimOptions o = keyboard_only();
    o.launchable = {"INTERACT.EXE"};
    SimResult r = run_program(keys + " Down Down Enter", args, o);
    if (r.outcome != SIM_REPLACED || r.replaced_args.size() != 3)
        return "no launch";
    return r.replaced_args[1] + " " + r.replaced_args[2];
}

TEST(StartUp, AdapterFromFirstArgument)
{
    struct Case {
        std::vector<std::string> args;
        bool accepted;
        std::string adapter;
    } cases[] = {
        {{"M"}, true, "M VG"}, {{"Mxyz", "A"}, true, "M VG"},
        {{"A"}, true, "A AT"}, {{"Z"}, true, "Z 31"},
        {{"["}, true, "[ V1"}, {{"\\"}, true, "\\ V2"},
        {{"^"}, true, "^ WY"}, {{"m"}, false, ""},
        {{"@"}, false, ""},    {{"_"}, false, ""},
        {{"1"}, false, ""},    {{""}, false, ""},
        {{"\xC4"}, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("argument '" + c.args[0] + "'");
        SimResult r = run_program("", c.args, keyboard_only());
        ASSERT_EQ(r.outcome, SIM_RUNNING);
        if (c.accepted) {
            EXPECT_EQ(heading(r), "MAIN MENU");
            EXPECT_EQ(bar_line(r), menu_line(MAIN_RUNNING_THE_DEMO));
            EXPECT_EQ(launched_adapter("", c.args), c.adapter);
        } else {
            EXPECT_EQ(intro_line(r, 1), "KORVEN III DEMONSTRATION PROGRAM");
            EXPECT_EQ(prompt_line(r), padded("Press any key to continue...", PROMPT_WIDTH));
        }
    }
}

TEST(StartUp, ChosenAdapterReachesTheLaunch)
{
    EXPECT_EQ(launched_adapter(to_main_menu, {}), "M VG");
    EXPECT_EQ(launched_adapter("Enter Enter", {}), "A AT");
    EXPECT_EQ(launched_adapter("Enter PgDn PgDn Down Enter", {}), "^ WY");
}

TEST(Exit, EscapeAtIntroEndsWithTheShutDownScreen)
{
    expect_shut_down(run_program("Esc", {}, keyboard_only()), 6, 7);
    // The right button stands for Escape at the intro.
    expect_shut_down(run_program("click:right"), 6, 7);
}

TEST(Exit, EscapeOrExitInTheStartUpAdapterListEnds)
{
    expect_shut_down(run_program("Enter Esc", {}, keyboard_only()), 6, 7);
    expect_shut_down(run_program("Enter PgDn PgDn Down Down Down Enter", {}, keyboard_only()), 6,
                     7);
}

TEST(Exit, QuitFromTheMainMenu)
{
    SimResult r = run_program("Esc Esc Enter", {"M"}, keyboard_only());
    expect_shut_down(r, 6, 7);
}

TEST(MainMenu, EscapeHighlightsQuitAndTheProgramGoesOn)
{
    SimResult once = run_program("Esc", {"M"}, keyboard_only());
    ASSERT_EQ(once.outcome, SIM_RUNNING);
    EXPECT_EQ(bar_line(once), menu_line(MAIN_QUIT));
    SimResult twice = run_program("Esc Esc", {"M"}, keyboard_only());
    ASSERT_EQ(twice.outcome, SIM_RUNNING);
    EXPECT_EQ(bar_line(twice), menu_line(MAIN_QUIT));
    EXPECT_EQ(twice.bells, 0);
}

TEST(MainMenu, AltF1MovesTheHighlightToQuit)
{
    for (const char *keys : {"Down AltF1", "Down AltF1 AltF1", "Esc AltF1"}) {
        SCOPED_TRACE(keys);
        SimResult r = run_program(keys, {"M"}, keyboard_only());
        ASSERT_EQ(r.outcome, SIM_RUNNING);
        EXPECT_EQ(bar_line(r), menu_line(MAIN_QUIT));
        EXPECT_EQ(r.bells, 0);
    }
    // Enter then chooses QUIT.
    expect_shut_down(run_program("Down AltF1 Enter", {"M"}, keyboard_only()), 6, 7);
}

TEST(MainMenu, HighlightAfterEachRow)
{
    Diskette disk;
    struct Case {
        const char *name;
        std::string keys;  // from row 1 of the main menu
        int row;  // where the bar stands afterwards
    } cases[] = {
        {"row 1, a document", "Enter Esc", MAIN_SELF_RUNNING},
        {"row 2, speed list abandoned", "Down Enter Esc", MAIN_INTERACTIVE},
        {"row 2, EXIT in the speed list", "Down Enter Up PgDn Down Down Down Down Down Enter",
         MAIN_INTERACTIVE},
        {"row 3, launch failed", "Down Down Enter x", MAIN_SAMPLES},
        {"row 4, samples left by EXIT", "Down Down Down Enter Down Down Down Down Enter",
         MAIN_CONVERSION},
        {"row 5, a document", "Down Down Down Down Enter Esc", MAIN_ORDERING},
        {"row 7, a document", "Down Down Down Down Down Enter Esc", MAIN_ADAPTER},
        {"row 9, adapter list left", "Up Esc Up Enter Esc", MAIN_RUNNING_THE_DEMO},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimResult r = run_program(c.keys, {"M"}, disk.options());
        ASSERT_EQ(r.outcome, SIM_RUNNING);
        EXPECT_EQ(heading(r), "MAIN MENU");
        EXPECT_EQ(bar_line(r), menu_line(c.row))
            << "the bar stands on the next row with text (the first after the adapter list): a "
               "row added to the main menu gets a case here";
    }
}

TEST(MainMenu, NewAdapterThroughRowNine)
{
    // Row 9, then "Genoa SuperVGA" (row 6): the main menu returns on row 1
    // and the next launch passes the new letter and code.
    std::string keys = "Esc Up Enter Down Down Down Down Down Enter";
    SimResult r = run_program(keys, {"M"}, keyboard_only());
    ASSERT_EQ(r.outcome, SIM_RUNNING);
    EXPECT_EQ(bar_line(r), menu_line(MAIN_RUNNING_THE_DEMO));
    EXPECT_EQ(launched_adapter(keys, {"M"}), "F G3");
    // Escape and EXIT in that list keep letter and code.
    EXPECT_EQ(launched_adapter("Esc Up Enter Esc", {"M"}), "M VG");
    EXPECT_EQ(launched_adapter("Esc Up Enter PgDn PgDn Down Down Down Enter", {"M"}), "M VG");
}

TEST(AdapterList, AltF1LeavesTheListAsItWas)
{
    // Alt+F1 names no adapter: the list stays, with the bar where it was.
    SimResult r = run_program("Enter PgDn Down AltF1", {}, keyboard_only());
    ASSERT_EQ(r.outcome, SIM_RUNNING);
    EXPECT_EQ(heading(r), "GRAPHICS ADAPTER SELECTION");
    EXPECT_EQ(bar_line(r), menu_line(MENU_PAGE_SIZE + 2));
    EXPECT_EQ(status_line(r), menu_page_status(2, 3));
    EXPECT_EQ(r.bells, 0);
    // Enter then takes the highlighted row (16, Orchid ProDesigner VGA Plus).
    EXPECT_EQ(launched_adapter("Enter PgDn Down AltF1 Enter", {}), "P O2");
    // Through row 9 as well.
    EXPECT_EQ(launched_adapter("Esc Up Enter Down AltF1 Enter", {"M"}), "B A1");
}

TEST(AdapterList, AltF1WithTheBarTakenAwayKeepsThePage)
{
    // The pointer on the line above the first row of page 2 takes the bar
    // away; Alt+F1 leaves the list on page 2, the bar back on the page's
    // first row.
    SimResult r = run_program("Enter PgDn " + pointer_on(MENU_FIRST_LINE - 1) + " AltF1");
    ASSERT_EQ(r.outcome, SIM_RUNNING);
    EXPECT_EQ(status_line(r), menu_page_status(2, 3));
    EXPECT_EQ(bar_line(r), MENU_FIRST_LINE);
    // In the speed list, with the pointer below the rows: Enter then takes
    // the first row, not EXIT.
    SimOptions o;
    o.launchable = {"PLAYBACK.EXE"};
    SimResult speed = run_program(
        "Down Enter " + pointer_on(menu_line(SPEED_EXIT) + 2) + " AltF1 Enter", {"M"}, o);
    ASSERT_EQ(speed.outcome, SIM_REPLACED);
    EXPECT_EQ(speed.replaced_args.back(), "A");
}

// On a real PC the mouse driver keeps a copy of the cell under its pointer
// and puts it back when the pointer moves: a write under the shown pointer
// would be undone on the screen.  Every writer of the body hides it first.
TEST(Pointer, NothingIsWrittenUnderTheShownPointer)
{
    // The pointer onto the adapter list's third row, and the page-turn lines.
    const std::string third = pointer_at(10, menu_line(3));
    const std::string turns =
        pointer_at(20, POINTER_PAGE_DOWN_LINE) + " " + pointer_at(20, POINTER_PAGE_UP_LINE);
    const std::string scripts[] = {
        "",
        "Enter Down Down PgDn " + turns + " Up Enter",
        "Enter " + third + " Enter Enter",
        "Enter " + third + " Enter Enter Enter Enter PgDn Home End Esc",
        "Enter " + third + " Enter Enter click:left click:left Up Esc",
        "Enter Enter Down Down Down Enter Enter Esc Down Enter click:right Esc",
        "Enter Enter Down Down Enter x Down Enter Esc",
        "Enter Enter Esc Enter",
    };
    for (const std::string &keys : scripts) {
        SCOPED_TRACE(keys);
        SimOptions o;
        o.dir = source_path("diskette");
        SimResult r = run_program(keys, {}, o);
        ASSERT_TRUE(r.outcome == SIM_RUNNING || r.outcome == SIM_EXITED);
        EXPECT_EQ(r.mouse.writes_under_pointer, 0);
    }
}

TEST(Samples, EscapeHighlightsExitAndStays)
{
    Diskette disk;
    SimResult r = run_program("Down Down Down Enter Esc", {"M"}, disk.options());
    ASSERT_EQ(r.outcome, SIM_RUNNING);
    EXPECT_EQ(heading(r), "POST-PROCESSOR SAMPLE OUTPUTS");
    EXPECT_EQ(bar_line(r), menu_line(SAMPLE_EXIT));
    SimResult again = run_program("Down Down Down Enter Esc Esc", {"M"}, disk.options());
    EXPECT_EQ(heading(again), "POST-PROCESSOR SAMPLE OUTPUTS");
    EXPECT_EQ(bar_line(again), menu_line(SAMPLE_EXIT));
}

TEST(Samples, EachRowShowsItsDocumentAndTheNextRowIsHighlighted)
{
    Diskette disk;
    const char *names[] = {"DEMO.DRC", "DEMO.NET", "DEMO.WRL", "DEMO.BOM"};
    std::string downs;
    for (int row = 1; row <= 4; row++) {
        SCOPED_TRACE(names[row - 1]);
        std::string keys = "Down Down Down Enter " + downs + "Enter";
        SimResult shown = run_program(keys, {"M"}, disk.options());
        EXPECT_EQ(page_text(shown)[0], padded(std::string("This is ") + names[row - 1], 76));
        SimResult back = run_program(keys + " Esc", {"M"}, disk.options());
        EXPECT_EQ(heading(back), "POST-PROCESSOR SAMPLE OUTPUTS");
        EXPECT_EQ(bar_line(back), menu_line(row + 1));
        downs += "Down ";
    }
}

TEST(Monochrome, VideoModesTwoAndSeven)
{
    struct Case {
        int mode;
        int frame, text, bar;
        int cursor_start, cursor_end;
    } cases[] = {
        {3, 0x04, 0x0F, 0x74, 6, 7},
        {2, 0x07, 0x0F, 0x70, 6, 7},
        {7, 0x07, 0x0F, 0x70, 11, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        SimOptions o = keyboard_only();
        o.mode = c.mode;
        SimResult menu = run_program("", {"M"}, o);
        expect_frame(menu, c.frame);
        EXPECT_EQ(menu.attribute(5, TITLE_ROW), 0x0F);
        EXPECT_EQ(menu.attribute(MENU_COLUMN + 1, HEADING_ROW), 0x0F);
        EXPECT_EQ(menu.attribute(5, STATUS_ROW), 0x0F);
        EXPECT_EQ(menu.attribute(5, PROMPT_ROW), 0x0F);
        EXPECT_EQ(menu.attribute(MENU_COLUMN, menu_line(1)), c.bar);
        EXPECT_EQ(menu.attribute(MENU_COLUMN, menu_line(2)), c.mode == 3 ? 0x0F : 0x07);
        expect_shut_down(run_program("Esc Enter", {"M"}, o), c.cursor_start, c.cursor_end);
    }
}

}  // namespace
