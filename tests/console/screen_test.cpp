// SPDX-License-Identifier: MIT
// The fixed lines, the body and the acknowledgement prompt, called directly
// on the emulated PC; and where the program's screens put each piece.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "platform/pc/machine.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_test.h"

namespace {

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        console_set_attribute(0x04);
        console_clear();
    }
    std::string text(int row, int from, int to) { return video_text(row, from, to); }
    int attr(int col, int row) { return video_attribute(col, row); }
    std::string prompt()
    {
        return text(PROMPT_ROW, PROMPT_COLUMN, PROMPT_COLUMN + PROMPT_WIDTH - 1);
    }
    // wait_for_acknowledgement with keys typed while it waits; -1 when they
    // ran out before it returned.
    int acknowledge(std::vector<uint16_t> keys)
    {
        script_keys(keys);
        if (setjmp(keys_used_up))
            return -1;
        return wait_for_acknowledgement();
    }
};

TEST_F(ScreenTest, StatusLineIsCutAndPaddedTo76)
{
    const int last = STATUS_COLUMN + STATUS_WIDTH - 1;
    show_status(std::string(80, 'x').c_str());
    EXPECT_EQ(text(STATUS_ROW, STATUS_COLUMN, last), std::string(76, 'x'));
    EXPECT_EQ(text(STATUS_ROW, last + 1, SCREEN_COLUMNS), "  ");
    show_status("");
    EXPECT_EQ(text(STATUS_ROW, STATUS_COLUMN, last), std::string(76, ' '));
    EXPECT_EQ(attr(STATUS_COLUMN, STATUS_ROW), 0x0F);
}

TEST_F(ScreenTest, PromptTitleAndHeadingWidths)
{
    show_prompt("abc");
    EXPECT_EQ(prompt(), padded("abc", 78));
    show_prompt(" ");
    EXPECT_EQ(prompt(), std::string(78, ' '));
    EXPECT_EQ(attr(PROMPT_COLUMN, PROMPT_ROW), 0x0F);
    show_title("T");
    EXPECT_EQ(text(TITLE_ROW, TITLE_COLUMN, TITLE_COLUMN + TITLE_WIDTH - 1), padded("T", 76));
    show_heading("HEAD", 4);
    EXPECT_EQ(text(HEADING_ROW, 4, 4 + HEADING_WIDTH - 1), padded("HEAD", 70));
}

TEST_F(ScreenTest, ClearBodyKeepsTheFrameAndTheForeground)
{
    for (int i = 0; i < VIDEO_CELLS; i++)
        pc.video[i] = 0x1E41;
    console_set_attribute(0x1E);
    colour_scheme.screen_background = 2;
    clear_body();
    auto cell = [](int column, int row) {
        return pc.video[(row - 1) * SCREEN_COLUMNS + column - 1];
    };
    for (int row = BODY_TOP_ROW; row <= BODY_BOTTOM_ROW; row++) {
        EXPECT_EQ(cell(FRAME_LEFT_COLUMN, row), 0x1E41);
        EXPECT_EQ(cell(FRAME_RIGHT_COLUMN, row), 0x1E41);
        for (int col = BODY_LEFT_COLUMN; col <= BODY_RIGHT_COLUMN; col++)
            ASSERT_EQ(cell(col, row), 0x2E20) << col << "," << row;
    }
    EXPECT_EQ(cell(6, BODY_TOP_ROW - 1), 0x1E41);
    EXPECT_EQ(cell(6, BODY_BOTTOM_ROW + 1), 0x1E41);
}

TEST_F(ScreenTest, KeysTypedBeforeThePromptAreDiscarded)
{
    pc_push_key(0x1E61);
    pc_push_key(KEY_WORD_ESCAPE);
    EXPECT_EQ(acknowledge({0x3062}), 'b');
    EXPECT_EQ(prompt(), std::string(78, ' '));
}

TEST_F(ScreenTest, PromptIsShownWhileWaiting)
{
    EXPECT_EQ(acknowledge({}), -1);
    EXPECT_EQ(prompt(), padded("Press any key to continue...", 78));
}

TEST_F(ScreenTest, ExtendedKeyGivesZeroAndLeavesItsCodePending)
{
    EXPECT_EQ(acknowledge({KEY_WORD_UP}), 0);
    EXPECT_TRUE(console_key_available());
    EXPECT_EQ(console_read_key(), 0x48);
    EXPECT_EQ(acknowledge({KEY_WORD_ESCAPE}), 27);
}

TEST_F(ScreenTest, FinishConsoleLeavesABlankScreenAndTheNormalCursor)
{
    console_move(40, 12);
    console_write("something");
    hide_cursor();
    finish_console();
    for (int i = 0; i < VIDEO_CELLS; i++)
        ASSERT_EQ(pc.video[i], 0x0720);
    EXPECT_EQ(pc.cursor_start, 6);
    EXPECT_EQ(pc.cursor_end, 7);
    EXPECT_EQ(pc.cursor_row, 0);
    EXPECT_EQ(pc.cursor_column, 0);
    EXPECT_EQ(console_column(), 1);
    EXPECT_EQ(console_row(), 1);
}

TEST_F(ScreenTest, ShowLinesStartsAtTheIntrosRowAndColumn)
{
    const char *lines[] = {"one", "two", "", "four", 0};
    show_lines(lines);
    EXPECT_EQ(text(INTRO_ROW, INTRO_COLUMN, INTRO_COLUMN + 2), "one");
    EXPECT_EQ(text(INTRO_ROW + 1, INTRO_COLUMN, INTRO_COLUMN + 2), "two");
    EXPECT_EQ(text(INTRO_ROW + 3, INTRO_COLUMN, INTRO_COLUMN + 3), "four");
    EXPECT_EQ(attr(INTRO_COLUMN, INTRO_ROW), 0x0F);
    EXPECT_EQ(text(INTRO_ROW, INTRO_COLUMN - 1, INTRO_COLUMN - 1), " ");
}

// The screen as the user sees it, by the 80 x 25 screen's own rows and
// columns rather than the layout's names, so that a change of
// console/layout.h that every other test follows fails here: the frame of
// character 177 on rows 1 to 24, the title from row 2, column 3, the
// intro's block from row 7, column 8, the heading on row 5 from the column
// after the list's (3), a list's first row on line 7 with its bar from
// column 3 to 76, the status line from row 23, column 3, the prompt from
// row 25, column 2, and a document's pages of 16 lines of 76 characters on
// rows 5 to 20 from column 3.  README's "Changing the screen's layout or
// the keys" says what follows a change made on purpose.
TEST(ScreenLayout, EachPieceStandsOnItsRowAndColumnOfTheScreen)
{
    const char frame = '\xB1';
    SimResult intro = run_program("", {}, SimOptions());
    ASSERT_EQ(intro.outcome, SIM_RUNNING) << intro.error;
    for (int row : {1, 3, 22, 24})
        EXPECT_EQ(intro.text(row, 1, 80), std::string(80, frame)) << "row " << row;
    for (int row = 1; row <= 24; row++) {
        EXPECT_EQ(intro.text(row, 1, 1), std::string(1, frame)) << "row " << row;
        EXPECT_EQ(intro.text(row, 80, 80), std::string(1, frame)) << "row " << row;
    }
    for (int row : {2, 4, 6, 7, 21, 23})
        EXPECT_EQ(intro.text(row, 2, 2) + intro.text(row, 79, 79), "  ") << "row " << row;
    EXPECT_EQ(intro.text(2, 3, 12), "KORVEN III");
    EXPECT_EQ(intro.text(7, 7, 16), " KORVEN II");
    EXPECT_EQ(intro.text(6, 2, 79), std::string(78, ' '));
    EXPECT_EQ(intro.text(25, 1, 29), " Press any key to continue...");

    SimResult menu = run_program("", {"M"}, SimOptions());
    ASSERT_EQ(menu.outcome, SIM_RUNNING) << menu.error;
    EXPECT_EQ(menu.text(5, 2, 12), "  MAIN MENU");
    EXPECT_EQ(menu.text(6, 2, 79), std::string(78, ' '));
    EXPECT_EQ(menu.text(7, 2, 14), "  INFORMATION");
    EXPECT_EQ(menu.attribute(2, 7), menu.attribute(2, 8));
    EXPECT_NE(menu.attribute(3, 7), menu.attribute(3, 8));
    EXPECT_NE(menu.attribute(76, 7), menu.attribute(76, 8));
    EXPECT_EQ(menu.attribute(77, 7), menu.attribute(77, 8));
    EXPECT_EQ(menu.text(23, 2, 12), " Highlight ");
    EXPECT_EQ(menu.text(25, 1, 11), std::string(10, ' ') + '\x18');

    TempDir dir;
    std::string document;
    for (int i = 1; i <= 17; i++) {
        char number[4];
        snprintf(number, sizeof number, "%02d ", i);
        document += number + std::string(72, 'a') + "z\r\n";
    }
    dir.write("DEMO.DOC", document);
    SimOptions options;
    options.dir = dir.path();
    SimResult page = run_program("Enter", {"M"}, options);
    ASSERT_EQ(page.outcome, SIM_RUNNING) << page.error;
    EXPECT_EQ(page.text(4, 2, 79), std::string(78, ' '));
    EXPECT_EQ(page.text(5, 2, 5), " 01 ");
    EXPECT_EQ(page.text(5, 78, 79), "z ");
    EXPECT_EQ(page.text(20, 2, 5), " 16 ");
    EXPECT_EQ(page.text(20, 78, 79), "z ");
    EXPECT_EQ(page.text(21, 2, 79), std::string(78, ' '));
    SimResult next = run_program("Enter Enter", {"M"}, options);
    EXPECT_EQ(next.text(5, 2, 5), " 17 ");
    EXPECT_EQ(next.text(6, 2, 79), std::string(78, ' '));
}

}  // namespace
