// SPDX-License-Identifier: MIT
// Documents with bytes that the console would not show as characters.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_test.h"

namespace {

SimResult view(const std::string &document, const std::string &keys)
{
    TempDir dir;
    dir.write("DEMO.DOC", document);
    SimOptions options;
    options.dir = dir.path();
    return run_program("Enter " + keys, {"M"}, options);
}

// Backspaces and bells in a document copied from some other diskette: the
// console would take them as a move back and a beep.  Without the mend, a
// row of backspaces backed the writing out of the page into the frame and
// shifted the rest of the line over it, and every bell character in a page
// rang each time the page was drawn.  Now each shows as its glyph, as every
// other byte does: the frame and the line's text stay where they belong,
// and nothing rings.
TEST(DocumentBytes, BackspacesAndBellsShowAsGlyphsInTheirColumns)
{
    std::string row1 = std::string(8, '\b') + "after backspaces";
    std::string row2 = "bell\a\a\aend";
    SimResult r = view(row1 + "\r\n" + row2 + "\r\n", "");
    ASSERT_EQ(r.outcome, SIM_RUNNING);
    EXPECT_EQ(page_text(r)[0], padded(row1, VIEWER_WIDTH));
    EXPECT_EQ(page_text(r)[1], padded(row2, VIEWER_WIDTH));
    for (int row = FRAME_TOP_ROW; row <= FRAME_BOTTOM_ROW; row++) {
        EXPECT_EQ(r.character(FRAME_LEFT_COLUMN, row), FRAME_CHARACTER) << "row " << row;
        EXPECT_EQ(r.character(FRAME_RIGHT_COLUMN, row), FRAME_CHARACTER) << "row " << row;
    }
    EXPECT_EQ(r.text(VIEWER_FIRST_ROW, VIEWER_COLUMN - 1, VIEWER_COLUMN - 1), " ");
    EXPECT_EQ(r.bells, 0);
}

}  // namespace
