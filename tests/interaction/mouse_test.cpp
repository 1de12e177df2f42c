// SPDX-License-Identifier: MIT
// The mouse as the user handles it: the pointer kept in the body, menus that
// follow it and turn pages at its top and bottom lines, buttons in the menus,
// the viewer and the prompt, and the same screens without a mouse driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/layout.h"
#include "shell/shell.h"
#include "tests/support/menu_probe.h"
#include "tests/support/screen_test.h"

namespace {

// The driver's pixels of a text cell.
const int CELL = 8;

int pointer_column(const SimResult &r)
{
    return r.mouse.x / CELL + 1;
}

int pointer_row(const SimResult &r)
{
    return r.mouse.y / CELL + 1;
}

// The driver's pixels the pointer is held in: from the first pixel of the
// body's first cell to the first pixel of its last, across and down.
const int X_MIN = (BODY_LEFT_COLUMN - 1) * CELL, X_MAX = (BODY_RIGHT_COLUMN - 1) * CELL;
const int Y_MIN = (BODY_TOP_ROW - 1) * CELL, Y_MAX = (BODY_BOTTOM_ROW - 1) * CELL;

// Where the menu puts the pointer for the bar on a line: the bottom-right
// pixel of the list's first cell there.
const int BAR_X = MENU_COLUMN * CELL - 1;
int bar_y(int line)
{
    return line * CELL - 1;
}

// The main menu's lines the tests point at.
const int QUIT_LINE = menu_line(MAIN_QUIT);
// The first blank row of the main menu, after LIST CONVERSION PROGRAMS.
const int BLANK_LINE = menu_line(MAIN_CONVERSION + 1);
// A filler line below QUIT.
const int FILLER_LINE = menu_line(MAIN_QUIT) + 2;

// The first row of the viewer's page, with the blanks after it left out.
std::string first_page_row(const SimResult &r)
{
    std::string row = page_text(r)[0];
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

// The line a page of write_document's document begins with.
std::string first_line_of_page(int page)
{
    return "Line " + std::to_string((page - 1) * VIEWER_PAGE_ROWS + 1);
}

class MouseTest : public ::testing::Test {
  protected:
    TempDir dir;

    SimOptions options(bool mouse = true)
    {
        SimOptions o;
        o.dir = dir.path();
        o.mouse = mouse;
        return o;
    }
    // The main menu (adapter M from the command line), then the actions.
    SimResult main_menu(const std::string &keys, bool mouse = true)
    {
        SimResult r = run_program(keys, {"M"}, options(mouse));
        EXPECT_EQ(r.tokens_left, 0);
        return r;
    }
    // The adapter list after the intro, then the actions.
    SimResult adapter_list(const std::string &keys, bool mouse = true)
    {
        SimResult r = run_program("Enter " + keys, {}, options(mouse));
        EXPECT_EQ(r.tokens_left, 0);
        return r;
    }
    void write_document(int lines)
    {
        std::string bytes;
        for (int i = 1; i <= lines; i++)
            bytes += "Line " + std::to_string(i) + "\r\n";
        dir.write("DEMO.DOC", bytes);
    }
};

TEST_F(MouseTest, StartUpSetsRatioAndConfinesThePointerToTheBody)
{
    SimResult r = main_menu("");
    ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
    EXPECT_EQ(r.mouse.ratio_x, 4);
    EXPECT_EQ(r.mouse.ratio_y, 4);
    EXPECT_EQ(r.mouse.x_min, X_MIN);
    EXPECT_EQ(r.mouse.x_max, X_MAX);
    EXPECT_EQ(r.mouse.y_min, Y_MIN);
    EXPECT_EQ(r.mouse.y_max, Y_MAX);
    EXPECT_EQ(r.mouse.hide_count, 0);
    // The menu put the pointer on the bar: row 1 at the list's column, its
    // bottom-right pixel.
    EXPECT_EQ(r.mouse.x, BAR_X);
    EXPECT_EQ(r.mouse.y, bar_y(menu_line(1)));
    // The pointer shows as the inverted cell.
    int cell = (menu_line(1) - 1) * SCREEN_COLUMNS + (MENU_COLUMN - 1);
    EXPECT_EQ(r.visible[cell] & 0xFF, r.video[cell] & 0xFF);
    EXPECT_EQ(r.visible[cell] >> 8, (r.video[cell] >> 8 & 0x77) ^ 0x77);

    // Moves onto every side of the screen end on the body's edge.
    struct Case {
        int to_column, to_row;
        int column, row;
    };
    const Case cases[] = {
        {1, 1, BODY_LEFT_COLUMN, BODY_TOP_ROW},
        {SCREEN_COLUMNS, SCREEN_ROWS, BODY_RIGHT_COLUMN, BODY_BOTTOM_ROW},
        {1, 12, BODY_LEFT_COLUMN, 12},
        {40, TITLE_ROW, 40, BODY_TOP_ROW},
        {SCREEN_COLUMNS, 10, BODY_RIGHT_COLUMN, 10},
        {40, FRAME_BOTTOM_ROW, 40, BODY_BOTTOM_ROW},
    };
    for (const Case &c : cases) {
        std::string move = pointer_at(c.to_column, c.to_row);
        SCOPED_TRACE(move);
        SimResult moved = main_menu(move);
        ASSERT_EQ(moved.outcome, SIM_RUNNING) << moved.error;
        EXPECT_EQ(pointer_column(moved), c.column);
        EXPECT_EQ(pointer_row(moved), c.row);
        EXPECT_GE(moved.mouse.x, X_MIN);
        EXPECT_LE(moved.mouse.x, X_MAX);
        EXPECT_GE(moved.mouse.y, Y_MIN);
        EXPECT_LE(moved.mouse.y, Y_MAX);
    }
}

TEST_F(MouseTest, TheBarFollowsThePointerAndLeavesBlankLines)
{
    const int editor = menu_line(MAIN_INTERACTIVE);
    SimResult r = main_menu(pointer_on(editor));
    EXPECT_EQ(bar_line(r), editor);
    EXPECT_EQ(r.attribute(MENU_COLUMN + 1, menu_line(1)), 0x0F);
    EXPECT_EQ(bar_columns(r, editor), bar_columns_of("INTERACTIVE DRAWING EDITOR"));

    // Only the column changes: the bar stays.
    r = main_menu(pointer_on(editor) + " " + pointer_at(60, editor));
    EXPECT_EQ(bar_line(r), editor);

    // A blank row, the filler lines, the pointer's page-down line and the
    // lines above the list.
    for (int line : {BLANK_LINE, FILLER_LINE, (int)POINTER_PAGE_DOWN_LINE, MENU_FIRST_LINE - 1,
                     (int)HEADING_ROW, (int)POINTER_PAGE_UP_LINE}) {
        SCOPED_TRACE(line);
        SimResult gone = main_menu(pointer_on(editor) + " " + pointer_on(line));
        EXPECT_EQ(bar_line(gone), 0);
        EXPECT_EQ(heading(gone), "MAIN MENU");
        EXPECT_EQ(status_line(gone), padded(MENU_HINT, 76));
        EXPECT_EQ(gone.bells, 0);
    }
}

TEST_F(MouseTest, KeysBringTheBarBackAfterThePointerTookItAway)
{
    struct Case {
        int pointer_line;
        const char *then;
        int line;
        long bells;
    };
    const Case cases[] = {
        // From the blank row to the rows around it.
        {BLANK_LINE, "Down", BLANK_LINE + 1, 0},
        {BLANK_LINE, "Up", BLANK_LINE - 1, 0},
        // Nothing to choose: the bell.
        {BLANK_LINE, "Enter", 0, 1},
        {BLANK_LINE, "click:left", 0, 1},
        // Above the list on page 1.
        {POINTER_PAGE_UP_LINE, "Down", MENU_FIRST_LINE, 0},
        {MENU_FIRST_LINE - 1, "Up", MENU_FIRST_LINE, 0},
        {HEADING_ROW, "Enter", 0, 1},
        // A filler line: back to QUIT.
        {FILLER_LINE, "Up", QUIT_LINE, 0},
        {FILLER_LINE, "Down", QUIT_LINE, 0},
    };
    for (const Case &c : cases) {
        std::string keys = pointer_on(c.pointer_line) + " " + c.then;
        SCOPED_TRACE(keys);
        SimResult r = main_menu(keys);
        ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
        EXPECT_EQ(bar_line(r), c.line);
        EXPECT_EQ(r.bells, c.bells);
        EXPECT_EQ(heading(r), "MAIN MENU");
    }
}

TEST_F(MouseTest, ThePointersPageTurnLinesTurnThePages)
{
    const std::string down = pointer_on(POINTER_PAGE_DOWN_LINE);
    const std::string up = pointer_on(POINTER_PAGE_UP_LINE);
    // The page-down line on page 1: page 2, bar and pointer on its first row.
    SimResult next = adapter_list(down);
    ASSERT_EQ(next.outcome, SIM_RUNNING) << next.error;
    EXPECT_EQ(status_line(next), menu_page_status(2, 3));
    EXPECT_EQ(bar_columns(next, MENU_FIRST_LINE),
              bar_columns_of("Orchid ProDesigner           800x600"));
    EXPECT_EQ(bar_line(next), MENU_FIRST_LINE);
    EXPECT_EQ(next.mouse.x, BAR_X);
    EXPECT_EQ(next.mouse.y, bar_y(MENU_FIRST_LINE));

    // The page-up line on page 2: page 1, bar and pointer on its last row.
    SimResult back = adapter_list(down + " " + up);
    EXPECT_EQ(status_line(back), menu_page_status(1, 3));
    EXPECT_EQ(bar_line(back), MENU_LAST_LINE);
    EXPECT_EQ(bar_columns(back, MENU_LAST_LINE),
              bar_columns_of("NEC GB-1 EGA                 640x480"));
    EXPECT_EQ(pointer_row(back), MENU_LAST_LINE);

    // The page-up line on page 1 only takes the bar away.
    SimResult top = adapter_list(up);
    EXPECT_EQ(status_line(top), menu_page_status(1, 3));
    EXPECT_EQ(bar_line(top), 0);

    // The page-down line on the last page turns nothing.
    SimResult last = adapter_list("PgDn PgDn " + down);
    EXPECT_EQ(status_line(last), menu_page_status(3, 3));
    EXPECT_EQ(bar_line(last), 0);
    EXPECT_EQ(bar_columns(last, MENU_FIRST_LINE),
              bar_columns_of("VEGA VIDEO7 VRAM            1024x768"));

    // Three turns down and back up.
    SimResult far = adapter_list(down + " " + down + " " + up + " " + up);
    EXPECT_EQ(status_line(far), menu_page_status(1, 3));
    EXPECT_EQ(bar_line(far), MENU_LAST_LINE);
    EXPECT_EQ(far.bells, 0);
}

TEST_F(MouseTest, AboveTheListOnALaterPageAndOnFillerLinesOfTheLastPage)
{
    // Page 2, the line between the heading and the first row: the bar is
    // gone.
    const std::string above = pointer_on(MENU_FIRST_LINE - 1);
    SimResult gone = adapter_list("PgDn " + above);
    EXPECT_EQ(status_line(gone), menu_page_status(2, 3));
    EXPECT_EQ(bar_line(gone), 0);
    SimResult up = adapter_list("PgDn " + above + " Up");
    EXPECT_EQ(status_line(up), menu_page_status(1, 3));
    EXPECT_EQ(bar_line(up), MENU_LAST_LINE);
    SimResult down = adapter_list("PgDn " + above + " Down");
    EXPECT_EQ(status_line(down), menu_page_status(2, 3));
    EXPECT_EQ(bar_line(down), MENU_FIRST_LINE);

    // The last page: rows 29 to 32, filler lines below.
    for (const char *key : {"Up", "Down"}) {
        SCOPED_TRACE(key);
        SimResult r =
            adapter_list("PgDn PgDn " + pointer_on(menu_line(ADAPTER_EXIT) + 5) + " " + key);
        EXPECT_EQ(status_line(r), menu_page_status(3, 3));
        EXPECT_EQ(bar_line(r), menu_line(ADAPTER_EXIT));
        EXPECT_EQ(bar_columns(r, menu_line(ADAPTER_EXIT)), bar_columns_of("EXIT"));
    }
}

TEST_F(MouseTest, ButtonsInTheMenus)
{
    write_document(3);
    // Left on a row chooses it: row 1 opens DEMO.DOC.
    const std::string on_first = pointer_on(menu_line(MAIN_RUNNING_THE_DEMO));
    const std::string on_editor = pointer_on(menu_line(MAIN_INTERACTIVE));
    SimResult left = main_menu(on_first + " click:left");
    EXPECT_EQ(first_page_row(left), "Line 1");
    EXPECT_EQ(viewer_page_shown(left), viewer_page_label(1));

    // Left on a row chosen by the pointer: ORDERING INFORMATION opens
    // ORDER.DOC, which is missing.
    SimResult order = main_menu(pointer_on(menu_line(MAIN_ORDERING)) + " click:left");
    EXPECT_EQ(status_line(order), padded("Unable to access ORDER.DOC", 76));

    // Right backs out: the main menu highlights QUIT.
    SimResult right = main_menu(on_editor + " click:right");
    EXPECT_EQ(heading(right), "MAIN MENU");
    EXPECT_EQ(bar_line(right), QUIT_LINE);
    EXPECT_EQ(right.bells, 0);

    // Both buttons: the left one counts.
    SimResult both = main_menu(on_first + " click:both");
    EXPECT_EQ(first_page_row(both), "Line 1");

    // The middle button alone does nothing.
    SimResult middle = main_menu(on_editor + " click:middle");
    EXPECT_EQ(heading(middle), "MAIN MENU");
    EXPECT_EQ(bar_line(middle), menu_line(MAIN_INTERACTIVE));
    EXPECT_EQ(middle.bells, 0);

    // After a keyboard move the pointer is on the bar; a click chooses it.
    SimResult moved = main_menu("Down Down Down");
    EXPECT_EQ(pointer_row(moved), menu_line(MAIN_SAMPLES));
    EXPECT_EQ(pointer_column(moved), MENU_COLUMN);
    SimResult keyed = main_menu("Down Down Down click:left");
    EXPECT_EQ(heading(keyed), "POST-PROCESSOR SAMPLE OUTPUTS");

    // Right in the adapter list at start-up ends the program.
    SimResult quit = adapter_list("click:right");
    EXPECT_EQ(quit.outcome, SIM_EXITED);
    EXPECT_EQ(quit.exit_status, 0);
}

TEST_F(MouseTest, AClickActsOnce)
{
    // Held over several reads of the buttons, a click turns one page only.
    write_document(3 * VIEWER_PAGE_ROWS + 12);
    SimResult viewer = main_menu("Enter click:left");
    EXPECT_EQ(first_page_row(viewer), first_line_of_page(2));
    EXPECT_EQ(viewer_page_shown(viewer), viewer_page_label(2));
    SimResult twice = main_menu("Enter click:left click:left");
    EXPECT_EQ(first_page_row(twice), first_line_of_page(3));

    // In a menu, the right button leaves once: the main menu goes to QUIT,
    // it does not back out a second time or choose QUIT.
    SimResult menu = main_menu("click:right");
    ASSERT_EQ(menu.outcome, SIM_RUNNING) << menu.error;
    EXPECT_EQ(bar_line(menu), QUIT_LINE);

    // In the samples list Escape highlights EXIT; a left click on EXIT leaves
    // it once, and the main menu stays.
    SimResult samples = main_menu("Down Down Down Enter Esc click:left");
    ASSERT_EQ(samples.outcome, SIM_RUNNING) << samples.error;
    EXPECT_EQ(heading(samples), "MAIN MENU");
    EXPECT_EQ(bar_line(samples), menu_line(MAIN_CONVERSION));
}

TEST_F(MouseTest, ButtonsInTheViewer)
{
    write_document(VIEWER_PAGE_ROWS + 4);
    struct Case {
        const char *clicks;
        int page;  // the page shown, or 0 for the main menu
    };
    const Case cases[] = {
        {"click:left", 2},
        {"click:both", 2},
        {"click:middle", 1},
        {"click:left click:left click:left", 2},  // at the end
        {"click:left click:right", 0},
        {"click:right", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clicks);
        SimResult r = main_menu(std::string("Enter ") + c.clicks);
        ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
        if (c.page) {
            EXPECT_EQ(first_page_row(r), first_line_of_page(c.page));
            EXPECT_EQ(viewer_page_shown(r), viewer_page_label(c.page));
        } else {
            EXPECT_EQ(heading(r), "MAIN MENU");
            EXPECT_EQ(bar_line(r), menu_line(MAIN_SELF_RUNNING));  // after the document
        }
        EXPECT_EQ(r.bells, 0);
        EXPECT_EQ(r.mouse.hide_count, 0);
    }
}

TEST_F(MouseTest, ButtonsAtThePrompt)
{
    // The intro's prompt: right means Escape and ends the program; left,
    // middle go on to the adapter list; both together mean Escape.
    struct Case {
        const char *click;
        bool ends;
    };
    const Case cases[] = {
        {"click:right", true},
        {"click:both", true},
        {"click:left", false},
        {"click:middle", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.click);
        SimResult r = run_program(c.click, {}, options());
        if (c.ends) {
            EXPECT_EQ(r.outcome, SIM_EXITED);
            EXPECT_EQ(r.exit_status, 0);
        } else {
            ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
            EXPECT_EQ(heading(r), "GRAPHICS ADAPTER SELECTION");
            EXPECT_EQ(bar_line(r), menu_line(1));
        }
    }

    // The prompt after a missing document: any button goes back to the menu.
    for (const char *click : {"click:left", "click:right"}) {
        SCOPED_TRACE(click);
        SimResult r = main_menu(std::string("Enter ") + click);
        ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
        EXPECT_EQ(heading(r), "MAIN MENU");
        EXPECT_EQ(bar_line(r), menu_line(MAIN_SELF_RUNNING));
    }
    // The prompt after a failed launch: the right button does not end it.
    SimResult launch = main_menu("Down Down Enter click:right");
    ASSERT_EQ(launch.outcome, SIM_RUNNING) << launch.error;
    EXPECT_EQ(bar_line(launch), menu_line(MAIN_SAMPLES));
}

TEST_F(MouseTest, WithoutADriverEverythingWorksByKeyboard)
{
    write_document(VIEWER_PAGE_ROWS + 4);
    SimResult r = main_menu("", false);
    ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
    // The driver was never set up and the pointer never shown.
    EXPECT_EQ(r.mouse.ratio_x, 8);
    EXPECT_EQ(r.mouse.ratio_y, 16);
    EXPECT_EQ(r.mouse.x_min, 0);
    EXPECT_EQ(r.mouse.y_max, 199);
    EXPECT_EQ(r.mouse.hide_count, -1);
    for (int i = 0; i < VIDEO_CELLS; i++)
        ASSERT_EQ(r.visible[i], r.video[i]);

    // Moves and clicks change nothing; the keys do the work.
    SimResult menu =
        main_menu(pointer_on(menu_line(MAIN_INTERACTIVE)) + " click:left click:right", false);
    EXPECT_EQ(bar_line(menu), menu_line(MAIN_RUNNING_THE_DEMO));
    EXPECT_EQ(heading(menu), "MAIN MENU");
    SimResult keys = main_menu("Down Down Down Down Down Up", false);
    EXPECT_EQ(bar_line(keys), menu_line(MAIN_CONVERSION));

    // The adapter list pages by keys.
    SimResult pages = adapter_list(pointer_on(POINTER_PAGE_DOWN_LINE) + " PgDn", false);
    EXPECT_EQ(status_line(pages), menu_page_status(2, 3));
    EXPECT_EQ(bar_line(pages), MENU_FIRST_LINE);

    // The viewer: clicks do nothing, Enter pages, Escape leaves.
    SimResult viewer = main_menu("Enter click:left", false);
    EXPECT_EQ(first_page_row(viewer), first_line_of_page(1));
    SimResult paged = main_menu("Enter click:left Enter", false);
    EXPECT_EQ(first_page_row(paged), first_line_of_page(2));
    SimResult left = main_menu("Enter click:right Esc", false);
    EXPECT_EQ(heading(left), "MAIN MENU");
    EXPECT_EQ(bar_line(left), menu_line(MAIN_SELF_RUNNING));

    // The prompt waits for a key: a click does not end it.
    SimResult prompt = run_program("click:right click:left", {}, options(false));
    ASSERT_EQ(prompt.outcome, SIM_RUNNING) << prompt.error;
    EXPECT_EQ(prompt_line(prompt), padded("Press any key to continue...", PROMPT_WIDTH));
    SimResult key = run_program("click:right Esc", {}, options(false));
    EXPECT_EQ(key.outcome, SIM_EXITED);
    EXPECT_EQ(key.mouse.resets, 0);
}

}  // namespace
