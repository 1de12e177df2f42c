// SPDX-License-Identifier: MIT
// The selection menu called directly on the emulated PC with tables of
// every shape: pages, bar moves, keys and results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "interaction/menu.h"
#include "platform/pc/machine.h"
#include "shell/shell.h"
#include "tests/support/key_script.h"
#include "tests/support/menu_probe.h"
#include "tests/support/screen_test.h"

namespace {

const int STILL_WAITING = -999;

// The high byte is the scan code and the low byte the character. Keys without a character, such as
// the arrows, have a low byte of 0. K_LF has the scan code of Enter with character 0x0A.
enum : uint16_t {
    K_ENTER = 0x1C0D,
    K_LF = 0x1C0A,
    K_ESC = 0x011B,
    K_UP = 0x4800,
    K_DOWN = 0x5000,
    K_PGUP = 0x4900,
    K_PGDN = 0x5100,
    K_ALT_F1 = 0x6800,
    K_F1 = 0x3B00,
    K_HOME = 0x4700,
    K_A = 0x1E61
};

class MenuTest : public ::testing::Test {
  protected:
    // Calls the menu with the keys; STILL_WAITING when they ran out first.
    int run(const MenuRow *rows, int n, const char *heading, int initial,
            std::vector<uint16_t> keys)
    {
        script_keys(keys);
        // A jump back here makes setjmp nonzero and abandons the menu call in progress, so the
        // script must be loaded before this point.
        if (setjmp(keys_used_up))
            return STILL_WAITING;
        return select_from_menu(rows, n, heading, 3, initial);
    }
    std::string text(int row, int from, int to) { return video_text(row, from, to); }
    // The column comes first here, while text takes the row first.
    int attr(int col, int row) { return video_attribute(col, row); }
    int bar() { return bar_line_of(video_attribute); }
    // Columns 3 to 78 are 76 characters, hence the padding to 76 in the expected strings.
    std::string status() { return text(23, 3, 78); }
};

// A table of n rows named "Row 1" to "Row n", with blank rows where asked.
struct Table {
    // The rows point into these strings, so names must live as long as rows and must not be
    // resized or changed once filled. A copied Table would still point into the original's
    // strings.
    std::vector<std::string> names;
    std::vector<MenuRow> rows;
    Table(int n, std::vector<int> blanks = {}) : names((size_t)n + 1), rows((size_t)n + 1)
    {
        // Index 0 is a placeholder that keeps row i at index i.
        rows[0] = {0, 0};
        for (int i = 1; i <= n; i++) {
            names[(size_t)i] = "Row " + std::to_string(i);
            bool blank = false;
            for (int b : blanks)
                blank = blank || b == i;
            // A blank row is one with a null text pointer.
            rows[(size_t)i] = {blank ? 0 : names[(size_t)i].c_str(), 0};
        }
    }
    const MenuRow *data() const { return rows.data(); }
};

TEST_F(MenuTest, PageCountsAndLayouts)
{
    struct Case {
        int n;
        bool heading;
        int first_line;
        // With a heading, 15 rows need a second page for one row, and 32 rows split into 14, 14
        // and 4.
        int pages;  // 0: no page number
    } cases[] = {
        {11, true, 7, 0}, {14, true, 7, 0},  {15, true, 7, 2},  {28, true, 7, 2},
        {32, true, 7, 3}, {16, false, 5, 0}, {17, false, 5, 2}, {1, true, 7, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + (c.heading ? " rows with heading" : " rows"));
        Table t(c.n);
        EXPECT_EQ(run(t.data(), c.n, c.heading ? "HEADING" : 0, 1, {}), STILL_WAITING);
        EXPECT_EQ(text(c.first_line, 3, 10), " Row 1  ");
        EXPECT_EQ(bar(), c.first_line);
        EXPECT_EQ(status(), c.pages ? menu_page_status(1, c.pages) : padded(MENU_HINT, 76));
        if (c.heading) {
            EXPECT_EQ(text(5, 4, 10), "HEADING");
        }
        int page_size = c.heading ? 14 : 16;
        int shown = c.n < page_size ? c.n : page_size;
        // Filler lines down to line 20 in the normal colours; 21 untouched.
        for (int line = c.first_line + shown; line <= 20; line++) {
            EXPECT_EQ(text(line, 3, 79), std::string(77, ' ')) << line;
            EXPECT_EQ(attr(3, line), 0x0F) << line;
        }
    }
}

TEST_F(MenuTest, LastPageOfTheAdapterList)
{
    EXPECT_EQ(run(adapter_rows, 32, "GRAPHICS ADAPTER SELECTION", 1, {K_PGDN, K_PGDN}),
              STILL_WAITING);
    EXPECT_EQ(status(), menu_page_status(3, 3));
    EXPECT_EQ(text(7, 4, 39), "VEGA VIDEO7 VRAM            1024x768");
    EXPECT_EQ(text(8, 4, 39), "WYSE WY-700                 1280x800");
    EXPECT_EQ(text(9, 3, 79), std::string(77, ' '));
    EXPECT_EQ(text(10, 4, 7), "EXIT");
    for (int line = 11; line <= 20; line++)
        EXPECT_EQ(text(line, 3, 79), std::string(77, ' '));
    EXPECT_EQ(bar(), 7);
}

TEST_F(MenuTest, MovesAndPageTurns)
{
    struct Case {
        const char *name;
        std::vector<uint16_t> keys;
        int page;
        int line;
    } cases[] = {
        {"Down from the last row of page 1", {K_PGDN, K_PGUP, K_DOWN}, 2, 7},
        {"Up from the first row of page 2", {K_PGDN, K_UP}, 1, 20},
        {"PgUp from page 2 goes to the last row of page 1", {K_PGDN, K_DOWN, K_PGUP}, 1, 20},
        {"PgDn goes to the first row of the next page", {K_DOWN, K_DOWN, K_PGDN}, 2, 7},
        {"PgDn on the last page", {K_PGDN, K_PGDN, K_PGDN}, 3, 7},
        {"PgUp on page 1", {K_DOWN, K_PGUP}, 1, 8},
        {"Up on row 1", {K_UP, K_UP}, 1, 7},
        {"blank row 31 passed over", {K_PGDN, K_PGDN, K_DOWN, K_DOWN}, 3, 10},
        {"Down on row 32", {K_PGDN, K_PGDN, K_DOWN, K_DOWN, K_DOWN}, 3, 10},
        {"blank row 31 passed over going up", {K_PGDN, K_PGDN, K_DOWN, K_DOWN, K_UP}, 3, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pc_power_on(3, 0);
        EXPECT_EQ(run(adapter_rows, 32, "GRAPHICS ADAPTER SELECTION", 1, c.keys), STILL_WAITING);
        EXPECT_EQ(status(), menu_page_status(c.page, 3));
        EXPECT_EQ(bar(), c.line);
        // Moves that cannot go further, such as Up on row 1, are ignored without a bell.
        EXPECT_EQ(pc.bells, 0);
    }
}

TEST_F(MenuTest, BlankRowsArePassedOverInOneMove)
{
    // The main menu: Down from row 5 goes to row 7, Up from row 11 to row 9.
    EXPECT_EQ(run(main_menu_rows, 11, "MAIN MENU", 5, {K_DOWN}), STILL_WAITING);
    EXPECT_EQ(bar(), 13);
    EXPECT_EQ(attr(3, 11), 0x0F);  // row 5 is back in the normal colours
    EXPECT_EQ(run(main_menu_rows, 11, "MAIN MENU", 11, {K_UP}), STILL_WAITING);
    EXPECT_EQ(bar(), 15);
    // The result counts blank rows too: 9 is the row's place in the table.
    EXPECT_EQ(run(main_menu_rows, 11, "MAIN MENU", 11, {K_UP, K_ENTER}), 9);
}

TEST_F(MenuTest, ResultsAndTheStatusLine)
{
    Table t(5);
    EXPECT_EQ(run(t.data(), 5, "H", 1, {K_DOWN, K_DOWN, K_ENTER}), 3);
    EXPECT_EQ(status(), padded("Row 3", 76));
    EXPECT_EQ(bar(), 9);  // the bar stays on the chosen row
    EXPECT_EQ(run(t.data(), 5, "H", 2, {K_LF}), 2);
    // Escape gives -1 even though the bar has moved to row 2.
    EXPECT_EQ(run(t.data(), 5, "H", 1, {K_DOWN, K_ESC}), -1);
    EXPECT_EQ(status(), padded(MENU_HINT, 76));
    EXPECT_EQ(run(t.data(), 5, "H", 1, {K_ALT_F1}), 100);
    EXPECT_EQ(status(), padded(MENU_HINT, 76));
    EXPECT_EQ(pc.bells, 0);
}

TEST_F(MenuTest, InitialRowBeyondTheListShowsTheLastRow)
{
    EXPECT_EQ(run(main_menu_rows, 11, "MAIN MENU", 101, {K_ENTER}), 11);
    Table t(30);
    EXPECT_EQ(run(t.data(), 30, "H", 40, {}), STILL_WAITING);
    EXPECT_EQ(status(), menu_page_status(3, 3));
    EXPECT_EQ(bar(), 8);
}

TEST_F(MenuTest, InitialRowBelowOneStartsOnTheFirstRow)
{
    for (int initial : {0, -1, -32768}) {
        SCOPED_TRACE(initial);
        Table t(20);
        EXPECT_EQ(run(t.data(), 20, "H", initial, {}), STILL_WAITING);
        EXPECT_EQ(status(), menu_page_status(1, 2));
        EXPECT_EQ(bar(), 7);
        EXPECT_EQ(text(7, 3, 10), " Row 1  ");
        EXPECT_EQ(run(t.data(), 20, "H", initial, {K_ENTER}), 1);
    }
}

TEST_F(MenuTest, PgDnOnTheLastOfExactlyFilledPagesStaysThere)
{
    struct Case {
        int n;
        bool heading;
        int pages;  // 0: no page number
        int first_line;
        int last_line;
    } cases[] = {
        {14, true, 0, 7, 20},
        {28, true, 2, 7, 20},
        {16, false, 0, 5, 20},
        {32, false, 2, 5, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + (c.heading ? " rows with heading" : " rows"));
        Table t(c.n);
        const char *heading = c.heading ? "H" : 0;
        int pages = c.pages ? c.pages : 1;
        // One key more than there are pages: with 28 rows the first of three PgDn turns the page
        // and the other two must change nothing.
        std::vector<uint16_t> keys((size_t)pages + 1, K_PGDN);
        EXPECT_EQ(run(t.data(), c.n, heading, 1, keys), STILL_WAITING);
        EXPECT_EQ(status(), c.pages ? menu_page_status(c.pages, c.pages) : padded(MENU_HINT, 76));
        // For 28 rows this is 28 - (20 - 7) = 15, the first row of page 2.
        int first_row = c.n - (c.last_line - c.first_line);
        EXPECT_EQ(text(c.first_line, 3, 10), padded(" Row " + std::to_string(first_row), 8));
        EXPECT_EQ(text(c.last_line, 3, 10), padded(" Row " + std::to_string(c.n), 8));
        EXPECT_EQ(bar(), c.first_line);
        EXPECT_EQ(pc.bells, 0);
        // Enter chooses the row under the bar, the first of the last page.
        keys.push_back(K_ENTER);
        EXPECT_EQ(run(t.data(), c.n, heading, 1, keys), first_row);
    }
}

TEST_F(MenuTest, RefusedKeysSoundTheBell)
{
    Table t(3);
    // These three codes have a nonzero low byte but are neither Enter, line feed nor Escape.
    EXPECT_EQ(run(t.data(), 3, "H", 1, {K_A, 0x0231, 0x0009}), STILL_WAITING);
    EXPECT_EQ(pc.bells, 3);
    EXPECT_EQ(bar(), 7);
    // Extended keys without a meaning do nothing at all.
    EXPECT_EQ(run(t.data(), 3, "H", 1, {K_F1, K_HOME, 0x4B00}), STILL_WAITING);
    // The count carries over from the first run, so 3 means that no bell was added.
    EXPECT_EQ(pc.bells, 3);
    EXPECT_EQ(bar(), 7);
}

TEST_F(MenuTest, BodyIsClearedOnlyForAnotherTable)
{
    // Both tables have the same text but separate storage, so equal contents alone do not keep the
    // body from being cleared.
    Table a(3), b(3);
    EXPECT_EQ(run(a.data(), 3, "H", 1, {K_ESC}), -1);
    // The cell lies outside the lines and columns the list draws, so only clearing the body can
    // remove the letter.
    pc.video[3 * 80 + 1] = 0x0F41;  // an 'A' at column 2, row 4
    EXPECT_EQ(run(a.data(), 3, "H", 1, {K_ESC}), -1);
    EXPECT_EQ(pc.video[3 * 80 + 1], 0x0F41);
    EXPECT_EQ(run(b.data(), 3, "H", 1, {K_ESC}), -1);
    EXPECT_EQ(pc.video[3 * 80 + 1] & 0xFF, ' ');
}

TEST_F(MenuTest, BarColoursCoverColumns3To76)
{
    // The attributes below put the background in the high four bits: 0x1B is 11 on 1 for normal
    // text, and 0x3E is 14 on 3 for the bar.
    colour_scheme = {1, 14, 11, 3, 0};
    Table t(3);
    EXPECT_EQ(run(t.data(), 3, "H", 2, {}), STILL_WAITING);
    for (int col = 3; col <= 76; col++)
        EXPECT_EQ(attr(col, 8), 0x3E) << col;
    for (int col = 77; col <= 79; col++)
        EXPECT_EQ(attr(col, 8), 0x1B) << col;
    EXPECT_EQ(attr(3, 7), 0x1B);
}

}  // namespace
