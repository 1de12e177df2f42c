// SPDX-License-Identifier: MIT
// The fixed lines, the body and the acknowledgement prompt, called directly
// on the emulated PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "platform/pc/machine.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_test.h"

namespace {

// Calls the screen functions without starting the program and reads the cells back with video_text
// and video_attribute. SetUp clears in attribute 0x04, so a later 0x0F shows that the function
// chose its own colours. Waiting for a key goes through acknowledge, which supplies the keys and
// gets control back even when they run out.
class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        console_set_attribute(0x04);
        console_clear();
    }
    std::string text(int row, int from, int to) { return video_text(row, from, to); }
    int attr(int col, int row) { return video_attribute(col, row); }
    // wait_for_acknowledgement with keys typed while it waits; -1 when they
    // ran out before it returned.
    int acknowledge(std::vector<uint16_t> keys)
    {
        script_keys(keys);
        // The jump point has to be set before the wait begins. When the scripted keys are used up,
        // control comes back here with a value other than zero and the wait is abandoned.
        if (setjmp(keys_used_up))
            return -1;
        return wait_for_acknowledgement();
    }
};

TEST_F(ScreenTest, StatusLineIsCutAndPaddedTo76)
{
    show_status(std::string(80, 'x').c_str());
    EXPECT_EQ(text(23, 3, 78), std::string(76, 'x'));
    EXPECT_EQ(text(23, 79, 80), "  ");
    // An empty text still writes its full width, which wipes out the 76 letters shown before.
    show_status("");
    EXPECT_EQ(text(23, 3, 78), std::string(76, ' '));
    EXPECT_EQ(attr(3, 23), 0x0F);
}

TEST_F(ScreenTest, PromptTitleAndHeadingWidths)
{
    show_prompt("abc");
    EXPECT_EQ(text(25, 2, 79), padded("abc", 78));
    show_prompt(" ");
    EXPECT_EQ(text(25, 2, 79), std::string(78, ' '));
    EXPECT_EQ(attr(2, 25), 0x0F);
    show_title("T");
    EXPECT_EQ(text(2, 3, 78), padded("T", 76));
    show_heading("HEAD", 4);
    EXPECT_EQ(text(5, 4, 73), padded("HEAD", 70));
}

TEST_F(ScreenTest, ClearBodyKeepsTheFrameAndTheForeground)
{
    // Fills the screen with a letter the body never writes, so an untouched cell can be told from
    // a cleared one.
    for (int i = 0; i < 2000; i++)
        pc.video[i] = 0x1E41;
    console_set_attribute(0x1E);
    colour_scheme.screen_background = 2;
    clear_body();
    for (int row = 4; row <= 21; row++) {
        EXPECT_EQ(pc.video[(row - 1) * 80], 0x1E41);
        EXPECT_EQ(pc.video[(row - 1) * 80 + 79], 0x1E41);
        // The foreground E comes from the current attribute and the background 2 from the colour
        // scheme: 0x2E, with a space.
        for (int col = 2; col <= 79; col++)
            ASSERT_EQ(pc.video[(row - 1) * 80 + col - 1], 0x2E20) << col << "," << row;
    }
    // Row 3 and row 22, just outside the body on either side, keep their letters.
    EXPECT_EQ(pc.video[2 * 80 + 5], 0x1E41);
    EXPECT_EQ(pc.video[21 * 80 + 5], 0x1E41);
}

TEST_F(ScreenTest, KeysTypedBeforeThePromptAreDiscarded)
{
    // These two are in the buffer before the call and must not answer the prompt; the b arrives
    // during the wait and does.
    pc_push_key(0x1E61);
    pc_push_key(0x011B);
    EXPECT_EQ(acknowledge({0x3062}), 'b');
    EXPECT_EQ(text(25, 2, 79), std::string(78, ' '));
}

TEST_F(ScreenTest, PromptIsShownWhileWaiting)
{
    // With no key to give, the wait is cut short, which leaves the prompt on the screen to be
    // read.
    EXPECT_EQ(acknowledge({}), -1);
    EXPECT_EQ(text(25, 2, 79), padded("Press any key to continue...", 78));
}

TEST_F(ScreenTest, ExtendedKeyGivesZeroAndLeavesItsCodePending)
{
    EXPECT_EQ(acknowledge({0x4800}), 0);
    EXPECT_TRUE(console_key_available());
    EXPECT_EQ(console_read_key(), 0x48);
    EXPECT_EQ(acknowledge({0x011B}), 27);
}

TEST_F(ScreenTest, FinishConsoleLeavesABlankScreenAndTheNormalCursor)
{
    console_move(40, 12);
    console_write("something");
    hide_cursor();
    finish_console();
    for (int i = 0; i < 2000; i++)
        ASSERT_EQ(pc.video[i], 0x0720);
    EXPECT_EQ(pc.cursor_start, 6);
    EXPECT_EQ(pc.cursor_end, 7);
    EXPECT_EQ(pc.cursor_row, 0);
    EXPECT_EQ(pc.cursor_column, 0);
    EXPECT_EQ(console_column(), 1);
    EXPECT_EQ(console_row(), 1);
}

TEST_F(ScreenTest, ShowLinesStartsAtRow7Column8)
{
    const char *lines[] = {"one", "two", "", "four", 0};
    show_lines(lines);
    EXPECT_EQ(text(7, 8, 10), "one");
    EXPECT_EQ(text(8, 8, 10), "two");
    // The empty string takes up row 9, and the null pointer ends the list.
    EXPECT_EQ(text(10, 8, 11), "four");
    EXPECT_EQ(attr(8, 7), 0x0F);
    EXPECT_EQ(text(7, 7, 7), " ");
}

}  // namespace
