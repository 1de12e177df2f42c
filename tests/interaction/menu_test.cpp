// SPDX-License-Identifier: MIT
// The selection menu called directly on the emulated PC with tables of
// every shape: pages, bar moves, keys and results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "interaction/menu.h"
#include "platform/keys.h"
#include "platform/pc/machine.h"
#include "shell/shell.h"
#include "tests/support/key_script.h"
#include "tests/support/menu_probe.h"
#include "tests/support/screen_test.h"

namespace {

const int STILL_WAITING = -999;

// The letter a as its key types it.
const uint16_t KEY_WORD_A = key_word(0x1E, 'a');

class MenuTest : public ::testing::Test {
  protected:
    // Calls the menu with the keys; STILL_WAITING when they ran out first.
    int run(const MenuRow *rows, int n, const char *heading, int initial,
            std::vector<uint16_t> keys)
    {
        script_keys(keys);
        if (setjmp(keys_used_up))
            return STILL_WAITING;
        return select_from_menu(rows, n, heading, MENU_COLUMN, initial);
    }
    std::string text(int row, int from, int to) { return video_text(row, from, to); }
    int attr(int col, int row) { return video_attribute(col, row); }
    int bar() { return bar_line_of(video_attribute); }
    std::string status()
    {
        return text(STATUS_ROW, STATUS_COLUMN, STATUS_COLUMN + STATUS_WIDTH - 1);
    }
    // A list's line from the list's column: the row's text and the blank
    // before it, `width` characters in all.
    std::string line(int line, int width = 8)
    {
        return text(line, MENU_COLUMN, MENU_COLUMN + width - 1);
    }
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
        int pages;  // 0: no page number
    } cases[] = {
        {11, true, MENU_FIRST_LINE, 0},       {14, true, MENU_FIRST_LINE, 0},
        {15, true, MENU_FIRST_LINE, 2},       {28, true, MENU_FIRST_LINE, 2},
        {32, true, MENU_FIRST_LINE, 3},       {16, false, MENU_BARE_FIRST_LINE, 0},
        {17, false, MENU_BARE_FIRST_LINE, 2}, {1, true, MENU_FIRST_LINE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + (c.heading ? " rows with heading" : " rows"));
        Table t(c.n);
        EXPECT_EQ(run(t.data(), c.n, c.heading ? "HEADING" : 0, 1, {}), STILL_WAITING);
        EXPECT_EQ(line(c.first_line), " Row 1  ");
        EXPECT_EQ(bar(), c.first_line);
        EXPECT_EQ(status(), c.pages ? menu_page_status(1, c.pages) : padded(MENU_HINT, 76));
        if (c.heading) {
            EXPECT_EQ(text(HEADING_ROW, MENU_COLUMN + 1, MENU_COLUMN + 7), "HEADING");
        }
        int page_size = c.heading ? MENU_PAGE_SIZE : MENU_BARE_PAGE_SIZE;
        int shown = c.n < page_size ? c.n : page_size;
        // Filler lines down to the page's last line in the normal colours.
        for (int l = c.first_line + shown; l <= MENU_LAST_LINE; l++) {
            EXPECT_EQ(line(l, BODY_RIGHT_COLUMN - MENU_COLUMN + 1), std::string(77, ' ')) << l;
            EXPECT_EQ(attr(MENU_COLUMN, l), 0x0F) << l;
        }
    }
}

TEST_F(MenuTest, LastPageOfTheAdapterList)
{
    EXPECT_EQ(run(adapter_rows, ADAPTER_ROW_COUNT, "GRAPHICS ADAPTER SELECTION", 1,
                  {KEY_WORD_PAGE_DOWN, KEY_WORD_PAGE_DOWN}),
              STILL_WAITING);
    EXPECT_EQ(status(), menu_page_status(3, 3));
    const int width = BODY_RIGHT_COLUMN - MENU_COLUMN + 1;
    EXPECT_EQ(line(menu_line(29), 37), " VEGA VIDEO7 VRAM            1024x768");
    EXPECT_EQ(line(menu_line(ADAPTER_COUNT), 37), " WYSE WY-700                 1280x800");
    EXPECT_EQ(line(menu_line(ADAPTER_COUNT + 1), width), std::string(width, ' '));
    EXPECT_EQ(line(menu_line(ADAPTER_EXIT), 5), " EXIT");
    for (int l = menu_line(ADAPTER_EXIT) + 1; l <= MENU_LAST_LINE; l++)
        EXPECT_EQ(line(l, width), std::string(width, ' '));
    EXPECT_EQ(bar(), menu_line(29));
}

TEST_F(MenuTest, MovesAndPageTurns)
{
    struct Case {
        const char *name;
        std::vector<uint16_t> keys;
        int page;
        int row;  // the bar's
    } cases[] = {
        {"Down from the last row of page 1",
         {KEY_WORD_PAGE_DOWN, KEY_WORD_PAGE_UP, KEY_WORD_DOWN},
         2,
         MENU_PAGE_SIZE + 1},
        {"Up from the first row of page 2", {KEY_WORD_PAGE_DOWN, KEY_WORD_UP}, 1, MENU_PAGE_SIZE},
        {"PgUp from page 2 goes to the last row of page 1",
         {KEY_WORD_PAGE_DOWN, KEY_WORD_DOWN, KEY_WORD_PAGE_UP},
         1,
         MENU_PAGE_SIZE},
        {"PgDn goes to the first row of the next page",
         {KEY_WORD_DOWN, KEY_WORD_DOWN, KEY_WORD_PAGE_DOWN},
         2,
         MENU_PAGE_SIZE + 1},
        {"PgDn on the last page",
         {KEY_WORD_PAGE_DOWN, KEY_WORD_PAGE_DOWN, KEY_WORD_PAGE_DOWN},
         3,
         2 * MENU_PAGE_SIZE + 1},
        {"PgUp on page 1", {KEY_WORD_DOWN, KEY_WORD_PAGE_UP}, 1, 2},
        {"Up on row 1", {KEY_WORD_UP, KEY_WORD_UP}, 1, 1},
        {"blank row 31 passed over",
         {KEY_WORD_PAGE_DOWN, KEY_WORD_PAGE_DOWN, KEY_WORD_DOWN, KEY_WORD_DOWN},
         3,
         ADAPTER_EXIT},
        {"Down on row 32",
         {KEY_WORD_PAGE_DOWN, KEY_WORD_PAGE_DOWN, KEY_WORD_DOWN, KEY_WORD_DOWN, KEY_WORD_DOWN},
         3,
         ADAPTER_EXIT},
        {"blank row 31 passed over going up",
         {KEY_WORD_PAGE_DOWN, KEY_WORD_PAGE_DOWN, KEY_WORD_DOWN, KEY_WORD_DOWN, KEY_WORD_UP},
         3,
         ADAPTER_COUNT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pc_power_on(3, 0);
        EXPECT_EQ(run(adapter_rows, ADAPTER_ROW_COUNT, "GRAPHICS ADAPTER SELECTION", 1, c.keys),
                  STILL_WAITING);
        EXPECT_EQ(status(), menu_page_status(c.page, 3));
        EXPECT_EQ(bar(), menu_line(c.row));
        EXPECT_EQ(pc.bells, 0);
    }
}

TEST_F(MenuTest, BlankRowsArePassedOverInOneMove)
{
    // The main menu's blank rows as the fixture: Down from the row before
    // the first blank one goes to the row after it, Up from QUIT to the row
    // before the blank one above it.
    ASSERT_EQ(main_menu_rows[MAIN_CONVERSION + 1].text, nullptr)
        << "the fixture wants a blank row after LIST CONVERSION PROGRAMS";
    ASSERT_EQ(main_menu_rows[MAIN_QUIT - 1].text, nullptr)
        << "the fixture wants a blank row before QUIT";
    EXPECT_EQ(
        run(main_menu_rows, MAIN_MENU_ROW_COUNT, "MAIN MENU", MAIN_CONVERSION, {KEY_WORD_DOWN}),
        STILL_WAITING);
    EXPECT_EQ(bar(), menu_line(MAIN_CONVERSION + 2));
    // The row left is back in the normal colours.
    EXPECT_EQ(attr(MENU_COLUMN, menu_line(MAIN_CONVERSION)), 0x0F);
    EXPECT_EQ(run(main_menu_rows, MAIN_MENU_ROW_COUNT, "MAIN MENU", MAIN_QUIT, {KEY_WORD_UP}),
              STILL_WAITING);
    EXPECT_EQ(bar(), menu_line(MAIN_QUIT - 2));
    EXPECT_EQ(run(main_menu_rows, MAIN_MENU_ROW_COUNT, "MAIN MENU", MAIN_QUIT,
                  {KEY_WORD_UP, KEY_WORD_ENTER}),
              MAIN_QUIT - 2);
}

TEST_F(MenuTest, ResultsAndTheStatusLine)
{
    Table t(5);
    EXPECT_EQ(run(t.data(), 5, "H", 1, {KEY_WORD_DOWN, KEY_WORD_DOWN, KEY_WORD_ENTER}), 3);
    EXPECT_EQ(status(), padded("Row 3", 76));
    EXPECT_EQ(bar(), menu_line(3));  // the bar stays on the chosen row
    EXPECT_EQ(run(t.data(), 5, "H", 2, {KEY_WORD_LINE_FEED}), 2);
    EXPECT_EQ(run(t.data(), 5, "H", 1, {KEY_WORD_DOWN, KEY_WORD_ESCAPE}), -1);
    EXPECT_EQ(status(), padded(MENU_HINT, 76));
    EXPECT_EQ(run(t.data(), 5, "H", 1, {KEY_WORD_ALT_F1}), 100);
    EXPECT_EQ(status(), padded(MENU_HINT, 76));
    EXPECT_EQ(pc.bells, 0);
}

TEST_F(MenuTest, InitialRowBeyondTheListShowsTheLastRow)
{
    EXPECT_EQ(run(main_menu_rows, MAIN_MENU_ROW_COUNT, "MAIN MENU", 101, {KEY_WORD_ENTER}),
              MAIN_QUIT);
    Table t(30);
    EXPECT_EQ(run(t.data(), 30, "H", 40, {}), STILL_WAITING);
    EXPECT_EQ(status(), menu_page_status(3, 3));
    EXPECT_EQ(bar(), menu_line(30));
}

TEST_F(MenuTest, InitialRowBelowOneStartsOnTheFirstRow)
{
    for (int initial : {0, -1, -32768}) {
        SCOPED_TRACE(initial);
        Table t(20);
        EXPECT_EQ(run(t.data(), 20, "H", initial, {}), STILL_WAITING);
        EXPECT_EQ(status(), menu_page_status(1, 2));
        EXPECT_EQ(bar(), MENU_FIRST_LINE);
        EXPECT_EQ(line(MENU_FIRST_LINE), " Row 1  ");
        EXPECT_EQ(run(t.data(), 20, "H", initial, {KEY_WORD_ENTER}), 1);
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
        {14, true, 0, MENU_FIRST_LINE, MENU_LAST_LINE},
        {28, true, 2, MENU_FIRST_LINE, MENU_LAST_LINE},
        {16, false, 0, MENU_BARE_FIRST_LINE, MENU_LAST_LINE},
        {32, false, 2, MENU_BARE_FIRST_LINE, MENU_LAST_LINE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + (c.heading ? " rows with heading" : " rows"));
        Table t(c.n);
        const char *heading = c.heading ? "H" : 0;
        int pages = c.pages ? c.pages : 1;
        std::vector<uint16_t> keys((size_t)pages + 1, KEY_WORD_PAGE_DOWN);
        EXPECT_EQ(run(t.data(), c.n, heading, 1, keys), STILL_WAITING);
        EXPECT_EQ(status(), c.pages ? menu_page_status(c.pages, c.pages) : padded(MENU_HINT, 76));
        int first_row = c.n - (c.last_line - c.first_line);
        EXPECT_EQ(line(c.first_line), padded(" Row " + std::to_string(first_row), 8));
        EXPECT_EQ(line(c.last_line), padded(" Row " + std::to_string(c.n), 8));
        EXPECT_EQ(bar(), c.first_line);
        EXPECT_EQ(pc.bells, 0);
        // Enter chooses the row under the bar, the first of the last page.
        keys.push_back(KEY_WORD_ENTER);
        EXPECT_EQ(run(t.data(), c.n, heading, 1, keys), first_row);
    }
}

TEST_F(MenuTest, RefusedKeysSoundTheBell)
{
    Table t(3);
    // Characters, the letters whose codes are the extended codes of the keys
    // the menu takes among them (H is Up's, P Down's, h Alt+F1's), ring the
    // bell and move nothing.
    EXPECT_EQ(
        run(t.data(), 3, "H", 1,
            {KEY_WORD_A, key_word(0x02, '1'), KEY_WORD_TAB, key_word(0x23, 'H'),
             key_word(0x19, 'P'), key_word(0x23, 'h'), key_word(0x49, 'I'), key_word(0x51, 'Q')}),
        STILL_WAITING);
    EXPECT_EQ(pc.bells, 8);
    EXPECT_EQ(bar(), MENU_FIRST_LINE);
    // Extended keys without a meaning do nothing at all: no bell, and none
    // chooses or backs out (Alt+Enter, Alt+] and Alt+Esc have the codes of
    // Enter's, Esc's and no character).
    EXPECT_EQ(run(t.data(), 3, "H", 1,
                  {KEY_WORD_F1, KEY_WORD_HOME, KEY_WORD_LEFT, KEY_WORD_ALT_F10, KEY_WORD_ALT_ENTER,
                   key_word(0x1B, 0), key_word(0x0D, 0), key_word(0x0A, 0), key_word(0x01, 0)}),
              STILL_WAITING);
    EXPECT_EQ(pc.bells, 8);
    EXPECT_EQ(bar(), MENU_FIRST_LINE);
}

TEST_F(MenuTest, BodyIsClearedOnlyForAnotherTable)
{
    Table a(3), b(3);
    EXPECT_EQ(run(a.data(), 3, "H", 1, {KEY_WORD_ESCAPE}), -1);
    // An 'A' in the body's first cell.
    const int cell = (BODY_TOP_ROW - 1) * SCREEN_COLUMNS + BODY_LEFT_COLUMN - 1;
    pc.video[cell] = 0x0F41;
    EXPECT_EQ(run(a.data(), 3, "H", 1, {KEY_WORD_ESCAPE}), -1);
    EXPECT_EQ(pc.video[cell], 0x0F41);
    EXPECT_EQ(run(b.data(), 3, "H", 1, {KEY_WORD_ESCAPE}), -1);
    EXPECT_EQ(pc.video[cell] & 0xFF, ' ');
}

TEST_F(MenuTest, BarColoursCoverColumns3To76)
{
    colour_scheme = {1, 14, 11, 3, 0};
    Table t(3);
    EXPECT_EQ(run(t.data(), 3, "H", 2, {}), STILL_WAITING);
    for (int col = MENU_COLUMN; col <= BAR_LAST_COLUMN; col++)
        EXPECT_EQ(attr(col, menu_line(2)), 0x3E) << col;
    for (int col = BAR_LAST_COLUMN + 1; col <= BODY_RIGHT_COLUMN; col++)
        EXPECT_EQ(attr(col, menu_line(2)), 0x1B) << col;
    EXPECT_EQ(attr(MENU_COLUMN, menu_line(1)), 0x1B);
}

}  // namespace
