// SPDX-License-Identifier: MIT
// The console's write rules on the emulated PC's video memory.
#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/pc/machine.h"

namespace {

// Drives the console through its own calls, then reads the outcome from the emulated video memory
// with ch and attr and from the cursor queries. The machine is shared by the tests, so SetUp
// clears the screen in attribute 0x1E and brings the cursor home before each one.
class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        console_set_attribute(0x1E);
        console_clear();
    }
    // A cell is one 16-bit word, the character in the low byte and the attribute in the high one.
    // Columns and rows count from 1, so column 1 of row 4 is word 240.
    int ch(int column, int row) { return pc.video[(row - 1) * 80 + column - 1] & 0xFF; }
    int attr(int column, int row) { return pc.video[(row - 1) * 80 + column - 1] >> 8; }
};

TEST_F(ConsoleTest, ClearFillsEveryCellInTheCurrentAttributeAndHomesTheCursor)
{
    for (int i = 0; i < 2000; i++)
        ASSERT_EQ(pc.video[i], 0x1E20);
    EXPECT_EQ(console_column(), 1);
    EXPECT_EQ(console_row(), 1);
}

TEST_F(ConsoleTest, MovesOutsideTheScreenAreIgnored)
{
    console_move(10, 5);
    console_move(81, 5);
    console_move(10, 26);
    console_move(0, 3);
    // Of the five moves only the first is inside 80 by 25; the other four each have one coordinate
    // out of range and change neither.
    console_move(3, 0);
    EXPECT_EQ(console_column(), 10);
    EXPECT_EQ(console_row(), 5);
}

TEST_F(ConsoleTest, WriteWrapsAfterColumn80)
{
    console_move(79, 3);
    console_write("abc");
    EXPECT_EQ(ch(79, 3), 'a');
    EXPECT_EQ(ch(80, 3), 'b');
    EXPECT_EQ(ch(1, 4), 'c');
    EXPECT_EQ(console_column(), 2);
    EXPECT_EQ(console_row(), 4);
}

TEST_F(ConsoleTest, EightyCharactersOnRow24EndAtRow25WithoutScrolling)
{
    console_move(1, 1);
    console_write("top");
    console_move(1, 24);
    console_write(std::string(80, 'x').c_str());
    EXPECT_EQ(console_column(), 1);
    EXPECT_EQ(console_row(), 25);
    // The wrap after column 80 reaches row 25 without passing it, so "top" is still on row 1.
    EXPECT_EQ(ch(1, 1), 't');
}

TEST_F(ConsoleTest, WritingPastRow25ScrollsUpWithABlankRowInTheCurrentAttribute)
{
    console_move(1, 1);
    console_write("first");
    console_move(1, 2);
    console_write("second");
    console_move(80, 25);
    // A fills the last cell and the wrap after it scrolls, which leaves A on row 24 and B at the
    // start of row 25.
    console_write("AB");
    EXPECT_EQ(ch(1, 1), 's');  // row 2 moved up to row 1
    EXPECT_EQ(ch(80, 24), 'A');
    EXPECT_EQ(ch(1, 25), 'B');
    EXPECT_EQ(attr(2, 25), 0x1E);
    EXPECT_EQ(ch(2, 25), ' ');
}

TEST_F(ConsoleTest, ControlCharacters)
{
    long bells = pc.bells;
    console_move(5, 10);
    // The literal is split because a hex escape takes in every hex digit after it: "\x07c" would
    // be the one character 0x7C.
    console_write("ab\x07"
                  "c\x08"
                  "d\x0A"
                  "e\x0D"
                  "f");
    EXPECT_EQ(pc.bells, bells + 1);
    EXPECT_EQ(ch(5, 10), 'a');
    EXPECT_EQ(ch(6, 10), 'b');
    EXPECT_EQ(ch(7, 10), 'd');  // c written, then back one column, overwritten
    EXPECT_EQ(ch(8, 11), 'e');  // line feed keeps the column
    EXPECT_EQ(ch(1, 11), 'f');  // carriage return goes to column 1
    console_move(1, 12);
    console_write("\x08x");
    EXPECT_EQ(ch(1, 12), 'x');  // backspace stops at column 1
}

TEST_F(ConsoleTest, OtherControlCodesShowAsGlyphs)
{
    console_move(1, 1);
    console_write("\x01\x1B\x0C\xB1");
    EXPECT_EQ(ch(1, 1), 1);
    EXPECT_EQ(ch(2, 1), 27);
    EXPECT_EQ(ch(3, 1), 12);
    EXPECT_EQ(ch(4, 1), 177);
}

TEST_F(ConsoleTest, ColourSetters)
{
    console_set_attribute(0x00);
    console_set_foreground(0x8C);
    EXPECT_EQ(console_attribute(), 0x8C);
    console_set_background(9);
    // 9 & 7 = 1 gives 0x10, and the blink bit of 0x8C is kept.
    EXPECT_EQ(console_attribute(), 0x9C);
    console_set_foreground(0x3F);  // only bits 0-3 and 7 of the colour
    EXPECT_EQ(console_attribute(), 0x1F);
}

TEST_F(ConsoleTest, ExtendedKeysReadAsZeroThenTheirCode)
{
    // The low byte is the character and the high byte the scan code. A zero character marks an
    // extended key, which takes two reads.
    pc_push_key(0x4800);
    pc_push_key(0x1E61);
    EXPECT_TRUE(console_key_available());
    EXPECT_EQ(console_read_key(), 0);
    EXPECT_TRUE(console_key_available());
    EXPECT_EQ(console_read_key(), 0x48);
    EXPECT_EQ(console_read_key(), 'a');
    EXPECT_FALSE(console_key_available());
}

}  // namespace
