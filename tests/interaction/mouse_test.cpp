// SPDX-License-Identifier: MIT
// The mouse as the user handles it: the pointer kept in the body, menus that
// follow it and turn pages at its top and bottom lines, buttons in the menus,
// the viewer and the prompt, and the same screens without a mouse driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/menu_probe.h"
#include "tests/support/screen_test.h"

namespace {

int pointer_column(const SimResult &r)
{
    return r.mouse.x / 8 + 1;
}

int pointer_row(const SimResult &r)
{
    return r.mouse.y / 8 + 1;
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
    EXPECT_EQ(r.mouse.x_min, 8);
    EXPECT_EQ(r.mouse.x_max, 624);
    EXPECT_EQ(r.mouse.y_min, 24);
    EXPECT_EQ(r.mouse.y_max, 160);
    EXPECT_EQ(r.mouse.hide_count, 0);
    // The menu put the pointer on the bar: row 1 at column 3, its
    // bottom-right pixel.
    EXPECT_EQ(r.mouse.x, 23);
    EXPECT_EQ(r.mouse.y, 55);
    // The pointer shows as the inverted cell.
    int cell = (7 - 1) * 80 + (3 - 1);
    EXPECT_EQ(r.visible[cell] & 0xFF, r.video[cell] & 0xFF);
    EXPECT_EQ(r.visible[cell] >> 8, (r.video[cell] >> 8 & 0x77) ^ 0x77);

    struct Case {
        const char *move;
        int column, row;
    };
    const Case cases[] = {
        {"mouse:1,1", 2, 4},   {"mouse:80,25", 79, 21}, {"mouse:1,12", 2, 12},
        {"mouse:40,2", 40, 4}, {"mouse:80,10", 79, 10}, {"mouse:40,24", 40, 21},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.move);
        SimResult moved = main_menu(c.move);
        ASSERT_EQ(moved.outcome, SIM_RUNNING) << moved.error;
        EXPECT_EQ(pointer_column(moved), c.column);
        EXPECT_EQ(pointer_row(moved), c.row);
        EXPECT_GE(moved.mouse.x, 8);
        EXPECT_LE(moved.mouse.x, 624);
        EXPECT_GE(moved.mouse.y, 24);
        EXPECT_LE(moved.mouse.y, 160);
    }
}

TEST_F(MouseTest, TheBarFollowsThePointerAndLeavesBlankLines)
{
    SimResult r = main_menu("mouse:30,9");
    EXPECT_EQ(bar_line(r), 9);  // row 3
    EXPECT_EQ(r.attribute(4, 7), 0x0F);
    EXPECT_EQ(r.text(9, 3, 76), padded(" INTERACTIVE DRAWING EDITOR", 74));

    // Only the column changes: the bar stays.
    r = main_menu("mouse:30,9 mouse:60,9");
    EXPECT_EQ(bar_line(r), 9);

    // Blank row 6 (line 12), the filler lines and the lines above the list.
    for (const char *move :
         {"mouse:30,12", "mouse:30,19", "mouse:30,21", "mouse:30,6", "mouse:30,5", "mouse:30,4"}) {
        SCOPED_TRACE(move);
        SimResult gone = main_menu(std::string("mouse:30,9 ") + move);
        EXPECT_EQ(bar_line(gone), 0);
        EXPECT_EQ(gone.text(5, 4, 12), "MAIN MENU");
        EXPECT_EQ(status_line(gone), padded(MENU_HINT, 76));
        EXPECT_EQ(gone.bells, 0);
    }
}

TEST_F(MouseTest, KeysBringTheBarBackAfterThePointerTookItAway)
{
    struct Case {
        const char *keys;
        int line;
        long bells;
    };
    const Case cases[] = {
        {"mouse:30,12 Down", 13, 0},  // from blank row 6 to row 7
        {"mouse:30,12 Up", 11, 0},  // to row 5
        {"mouse:30,12 Enter", 0, 1},  // nothing to choose: the bell
        {"mouse:30,12 click:left", 0, 1}, {"mouse:30,4 Down", 7, 0},  // above the list on page 1
        {"mouse:30,6 Up", 7, 0},          {"mouse:30,5 Enter", 0, 1},
        {"mouse:30,19 Up", 17, 0},  // a filler line: back to QUIT
        {"mouse:30,19 Down", 17, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        SimResult r = main_menu(c.keys);
        ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
        EXPECT_EQ(bar_line(r), c.line);
        EXPECT_EQ(r.bells, c.bells);
        EXPECT_EQ(r.text(5, 4, 12), "MAIN MENU");
    }
}

TEST_F(MouseTest, LinesFourAnd21TurnThePages)
{
    // Line 21 on page 1: page 2, bar and pointer on its first row.
    SimResult next = adapter_list("mouse:30,21");
    ASSERT_EQ(next.outcome, SIM_RUNNING) << next.error;
    EXPECT_EQ(status_line(next), menu_page_status(2, 3));
    EXPECT_EQ(next.text(7, 3, 76), padded(" Orchid ProDesigner           800x600", 74));
    EXPECT_EQ(bar_line(next), 7);
    EXPECT_EQ(next.mouse.x, 23);
    EXPECT_EQ(next.mouse.y, 55);

    // Line 4 on page 2: page 1, bar and pointer on its last row.
    SimResult back = adapter_list("mouse:30,21 mouse:30,4");
    EXPECT_EQ(status_line(back), menu_page_status(1, 3));
    EXPECT_EQ(bar_line(back), 20);
    EXPECT_EQ(back.text(20, 3, 76), padded(" NEC GB-1 EGA                 640x480", 74));
    EXPECT_EQ(pointer_row(back), 20);

    // Line 4 on page 1 only takes the bar away.
    SimResult top = adapter_list("mouse:30,4");
    EXPECT_EQ(status_line(top), menu_page_status(1, 3));
    EXPECT_EQ(bar_line(top), 0);

    // Line 21 on the last page turns nothing.
    SimResult last = adapter_list("PgDn PgDn mouse:30,21");
    EXPECT_EQ(status_line(last), menu_page_status(3, 3));
    EXPECT_EQ(bar_line(last), 0);
    EXPECT_EQ(last.text(7, 3, 76), padded(" VEGA VIDEO7 VRAM            1024x768", 74));

    // Three turns down and back up.
    SimResult far = adapter_list("mouse:30,21 mouse:30,21 mouse:30,4 mouse:30,4");
    EXPECT_EQ(status_line(far), menu_page_status(1, 3));
    EXPECT_EQ(bar_line(far), 20);
    EXPECT_EQ(far.bells, 0);
}

TEST_F(MouseTest, AboveTheListOnALaterPageAndOnFillerLinesOfTheLastPage)
{
    // Page 2, line 6 (between line 4 and the first row): the bar is gone.
    SimResult gone = adapter_list("PgDn mouse:30,6");
    EXPECT_EQ(status_line(gone), menu_page_status(2, 3));
    EXPECT_EQ(bar_line(gone), 0);
    SimResult up = adapter_list("PgDn mouse:30,6 Up");
    EXPECT_EQ(status_line(up), menu_page_status(1, 3));
    EXPECT_EQ(bar_line(up), 20);
    SimResult down = adapter_list("PgDn mouse:30,6 Down");
    EXPECT_EQ(status_line(down), menu_page_status(2, 3));
    EXPECT_EQ(bar_line(down), 7);

    // The last page: rows 29 to 32 on lines 7 to 10, filler lines below.
    for (const char *key : {"Up", "Down"}) {
        SCOPED_TRACE(key);
        SimResult r = adapter_list(std::string("PgDn PgDn mouse:30,15 ") + key);
        EXPECT_EQ(status_line(r), menu_page_status(3, 3));
        EXPECT_EQ(bar_line(r), 10);
        EXPECT_EQ(r.text(10, 3, 76), padded(" EXIT", 74));
    }
}

TEST_F(MouseTest, ButtonsInTheMenus)
{
    write_document(3);
    // Left on a row chooses it: row 1 opens DEMO.DOC.
    SimResult left = main_menu("mouse:30,7 click:left");
    EXPECT_EQ(left.text(5, 3, 78), padded("Line 1", 76));
    EXPECT_EQ(left.text(23, 3, 11), "Page    1");

    // Left on a row chosen by the pointer: ORDERING INFORMATION opens
    // ORDER.DOC, which is missing.
    SimResult order = main_menu("mouse:30,13 click:left");
    EXPECT_EQ(status_line(order), padded("Unable to access ORDER.DOC", 76));

    // Right backs out: the main menu highlights QUIT.
    SimResult right = main_menu("mouse:30,9 click:right");
    EXPECT_EQ(right.text(5, 4, 12), "MAIN MENU");
    EXPECT_EQ(bar_line(right), 17);
    EXPECT_EQ(right.bells, 0);

    // Both buttons: the left one counts.
    SimResult both = main_menu("mouse:30,7 click:both");
    EXPECT_EQ(both.text(5, 3, 78), padded("Line 1", 76));

    // The middle button alone does nothing.
    SimResult middle = main_menu("mouse:30,9 click:middle");
    EXPECT_EQ(middle.text(5, 4, 12), "MAIN MENU");
    EXPECT_EQ(bar_line(middle), 9);
    EXPECT_EQ(middle.bells, 0);

    // After a keyboard move the pointer is on the bar; a click chooses it.
    SimResult moved = main_menu("Down Down Down");
    EXPECT_EQ(pointer_row(moved), 10);
    EXPECT_EQ(pointer_column(moved), 3);
    SimResult keyed = main_menu("Down Down Down click:left");
    EXPECT_EQ(keyed.text(5, 4, 32), "POST-PROCESSOR SAMPLE OUTPUTS");

    // Right in the adapter list at start-up ends the program.
    SimResult quit = adapter_list("click:right");
    EXPECT_EQ(quit.outcome, SIM_EXITED);
    EXPECT_EQ(quit.exit_status, 0);
}

TEST_F(MouseTest, AClickActsOnce)
{
    // Held over several reads of the buttons, a click turns one page only.
    write_document(60);
    SimResult viewer = main_menu("Enter click:left");
    EXPECT_EQ(viewer.text(5, 3, 78), padded("Line 17", 76));
    EXPECT_EQ(viewer.text(23, 3, 11), "Page    2");
    SimResult twice = main_menu("Enter click:left click:left");
    EXPECT_EQ(twice.text(5, 3, 78), padded("Line 33", 76));

    // In a menu, the right button leaves once: the main menu goes to QUIT,
    // it does not back out a second time or choose QUIT.
    SimResult menu = main_menu("click:right");
    ASSERT_EQ(menu.outcome, SIM_RUNNING) << menu.error;
    EXPECT_EQ(bar_line(menu), 17);

    // In the samples list Escape highlights EXIT; a left click on EXIT leaves
    // it once, and the main menu stays.
    SimResult samples = main_menu("Down Down Down Enter Esc click:left");
    ASSERT_EQ(samples.outcome, SIM_RUNNING) << samples.error;
    EXPECT_EQ(samples.text(5, 4, 12), "MAIN MENU");
    EXPECT_EQ(bar_line(samples), 11);
}

TEST_F(MouseTest, ButtonsInTheViewer)
{
    write_document(20);
    struct Case {
        const char *clicks;
        const char *first_line;  // row 5, or empty for the main menu
        const char *page;
    };
    const Case cases[] = {
        {"click:left", "Line 17", "Page    2"},
        {"click:both", "Line 17", "Page    2"},
        {"click:middle", "Line 1", "Page    1"},
        {"click:left click:left click:left", "Line 17", "Page    2"},  // at the end
        {"click:left click:right", "", ""},
        {"click:right", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clicks);
        SimResult r = main_menu(std::string("Enter ") + c.clicks);
        ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
        if (*c.first_line) {
            EXPECT_EQ(r.text(5, 3, 78), padded(c.first_line, 76));
            EXPECT_EQ(r.text(23, 3, 11), c.page);
        } else {
            EXPECT_EQ(r.text(5, 4, 12), "MAIN MENU");
            EXPECT_EQ(bar_line(r), 8);  // row 2 after the document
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
            EXPECT_EQ(r.text(5, 4, 29), "GRAPHICS ADAPTER SELECTION");
            EXPECT_EQ(bar_line(r), 7);
        }
    }

    // The prompt after a missing document: any button goes back to the menu.
    for (const char *click : {"click:left", "click:right"}) {
        SCOPED_TRACE(click);
        SimResult r = main_menu(std::string("Enter ") + click);
        ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
        EXPECT_EQ(r.text(5, 4, 12), "MAIN MENU");
        EXPECT_EQ(bar_line(r), 8);
    }
    // The prompt after a failed launch: the right button does not end it.
    SimResult launch = main_menu("Down Down Enter click:right");
    ASSERT_EQ(launch.outcome, SIM_RUNNING) << launch.error;
    EXPECT_EQ(bar_line(launch), 10);
}

TEST_F(MouseTest, WithoutADriverEverythingWorksByKeyboard)
{
    write_document(20);
    SimResult r = main_menu("", false);
    ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
    // The driver was never set up and the pointer never shown.
    EXPECT_EQ(r.mouse.ratio_x, 8);
    EXPECT_EQ(r.mouse.ratio_y, 16);
    EXPECT_EQ(r.mouse.x_min, 0);
    EXPECT_EQ(r.mouse.y_max, 199);
    EXPECT_EQ(r.mouse.hide_count, -1);
    for (int i = 0; i < 2000; i++)
        ASSERT_EQ(r.visible[i], r.video[i]);

    // Moves and clicks change nothing; the keys do the work.
    SimResult menu = main_menu("mouse:30,9 click:left click:right", false);
    EXPECT_EQ(bar_line(menu), 7);
    EXPECT_EQ(menu.text(5, 4, 12), "MAIN MENU");
    SimResult keys = main_menu("Down Down Down Down Down Up", false);
    EXPECT_EQ(bar_line(keys), 11);

    // The adapter list pages by keys.
    SimResult pages = adapter_list("mouse:30,21 PgDn", false);
    EXPECT_EQ(status_line(pages), menu_page_status(2, 3));
    EXPECT_EQ(bar_line(pages), 7);

    // The viewer: clicks do nothing, Enter pages, Escape leaves.
    SimResult viewer = main_menu("Enter click:left", false);
    EXPECT_EQ(viewer.text(5, 3, 78), padded("Line 1", 76));
    SimResult paged = main_menu("Enter click:left Enter", false);
    EXPECT_EQ(paged.text(5, 3, 78), padded("Line 17", 76));
    SimResult left = main_menu("Enter click:right Esc", false);
    EXPECT_EQ(left.text(5, 4, 12), "MAIN MENU");
    EXPECT_EQ(bar_line(left), 8);

    // The prompt waits for a key: a click does not end it.
    SimResult prompt = run_program("click:right click:left", {}, options(false));
    ASSERT_EQ(prompt.outcome, SIM_RUNNING) << prompt.error;
    EXPECT_EQ(prompt.text(25, 2, 79), padded("Press any key to continue...", 78));
    SimResult key = run_program("click:right Esc", {}, options(false));
    EXPECT_EQ(key.outcome, SIM_EXITED);
    EXPECT_EQ(key.mouse.resets, 0);
}

}  // namespace
