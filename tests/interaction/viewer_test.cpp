// SPDX-License-Identifier: MIT
// The document viewer as the user sees it: DEMO.DOC opened from the main
// menu (row 1), paged with the keys, on small documents written for each test.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "interaction/viewer.h"
#include "platform/keys.h"
#include "platform/pc/machine.h"
#include "tests/support/key_script.h"
#include "tests/support/menu_probe.h"
#include "tests/support/program_reset.h"
#include "tests/support/screen_test.h"

namespace {

const std::string blank_row(VIEWER_WIDTH, ' ');

std::string legend()
{
    std::string s = std::string(5, ' ') + '\x18' + std::string(5, ' ') + '\x19' +
                    "    <PgUp>    <PgDn>    <HOME>    <END>    <ENTER>    <ESC>";
    return padded(s, PROMPT_WIDTH);
}

// What a page of the given lines shows: each padded to the page's width,
// then blank rows.
std::vector<std::string> expected_page(const std::vector<std::string> &lines)
{
    std::vector<std::string> rows;
    for (const std::string &l : lines)
        rows.push_back(padded(l, VIEWER_WIDTH));
    while (rows.size() < VIEWER_PAGE_ROWS)
        rows.push_back(blank_row);
    return rows;
}

// "Line 1" ... "Line n", one a line.
std::vector<std::string> numbered(int from, int to)
{
    // When `to` is less than `from` the loop does not run, so numbered(1, 0) is an empty list and
    // gives an empty document.
    std::vector<std::string> lines;
    for (int i = from; i <= to; i++)
        lines.push_back("Line " + std::to_string(i));
    return lines;
}

// The last line gets its line end too, so a document of 16 lines ends exactly where a full page
// does. No lines give a file of zero bytes.
std::string document(const std::vector<std::string> &lines, const char *line_end = "\n")
{
    std::string bytes;
    for (const std::string &l : lines)
        bytes += l + line_end;
    return bytes;
}

// GoogleTest builds a new fixture for each test, so no DEMO.DOC is left over from another test.
// Within one test, each call of view() replaces the file and starts the program afresh, so a later
// state is reached by giving all the keys again.
class ViewerTest : public ::testing::Test {
  protected:
    TempDir dir;

    // Starts with adapter M, opens DEMO.DOC from the main menu, then the keys.
    SimResult view(const std::string &bytes, const std::string &keys)
    {
        dir.write("DEMO.DOC", bytes);
        return view_existing(keys);
    }
    // Runs without writing DEMO.DOC, which lets a test leave the file out or put something else in
    // its place.
    SimResult view_existing(const std::string &keys)
    {
        SimOptions options;
        options.dir = dir.path();
        SimResult r = run_program("Enter " + keys, {"M"}, options);
        // These are EXPECT and not ASSERT because ASSERT macros return without a value and cannot
        // stand in a function that returns a result. Together they demand that the program still
        // runs and has taken every key, so the screen checked is the one after the last key.
        EXPECT_EQ(r.outcome, SIM_RUNNING) << r.error;
        EXPECT_EQ(r.tokens_left, 0);
        return r;
    }
};

TEST_F(ViewerTest, FirstPageLayoutLegendAndColours)
{
    SimResult r = view(document(numbered(1, 3)), "");
    EXPECT_EQ(page_text(r), expected_page(numbered(1, 3)));
    EXPECT_EQ(status_line(r), viewer_status(1, true));
    EXPECT_EQ(prompt_line(r), legend());
    EXPECT_EQ(status_line(r).substr(0, 9), "Page    1");
    // The body's first and last rows and the heading are blank; the frame
    // stays.
    EXPECT_EQ(r.text(BODY_TOP_ROW, BODY_LEFT_COLUMN, BODY_RIGHT_COLUMN),
              std::string(BODY_WIDTH, ' '));
    EXPECT_EQ(r.text(BODY_BOTTOM_ROW, BODY_LEFT_COLUMN, BODY_RIGHT_COLUMN),
              std::string(BODY_WIDTH, ' '));
    EXPECT_EQ(r.character(BODY_LEFT_COLUMN, HEADING_ROW), ' ');
    EXPECT_EQ(r.character(FRAME_LEFT_COLUMN, VIEWER_FIRST_ROW), FRAME_CHARACTER);
    EXPECT_EQ(r.character(FRAME_RIGHT_COLUMN, VIEWER_LAST_ROW), FRAME_CHARACTER);
    // The text in white on black, as the fixed lines.
    EXPECT_EQ(r.attribute(VIEWER_COLUMN, VIEWER_FIRST_ROW), 0x0F);
    EXPECT_EQ(r.attribute(VIEWER_COLUMN + VIEWER_WIDTH - 1, VIEWER_LAST_ROW), 0x0F);
    EXPECT_EQ(r.attribute(STATUS_COLUMN, STATUS_ROW), 0x0F);
    EXPECT_EQ(r.bells, 0);
}

TEST_F(ViewerTest, LongLinesAreCutAt76AndReadInPiecesOf79)
{
    std::string l76(76, 'a'), l77(77, 'b'), l79(79, 'd'), l80, l200;
    std::string l78 = std::string(76, 'c') + "XY";
    for (int i = 0; i < 80; i++)
        l80 += (char)('A' + i % 26);
    for (int i = 0; i < 200; i++)
        l200 += (char)('0' + i % 10);
    std::string doc = document({l76, l77, l78, l79, l80, l200, "last"}, "\r\n");
    SimResult r = view(doc, "");
    std::vector<std::string> expected = {
        l76,
        l77.substr(0, 76),
        l78.substr(0, 76),
        l79.substr(0, 76),
        "",  // the line end of the 79-character line
        l80.substr(0, 76),
        l80.substr(79),  // the 80th character, then its line end
        l200.substr(0, 76),
        l200.substr(79, 76),
        l200.substr(158),  // characters 159 to 200
        "last",
    };
    EXPECT_EQ(page_text(r), expected_page(expected));
    EXPECT_EQ(status_line(r), viewer_status(1, true));
    // Nothing was written beyond the page's last column: the body's last
    // column and the frame stay.
    for (int row = VIEWER_FIRST_ROW; row <= VIEWER_LAST_ROW; row++) {
        EXPECT_EQ(r.character(BODY_RIGHT_COLUMN, row), ' ') << "row " << row;
        EXPECT_EQ(r.character(FRAME_RIGHT_COLUMN, row), FRAME_CHARACTER) << "row " << row;
    }
}

// The viewer's page never reaches the frame: every cell that showed the
// frame before the document opened shows it still, in its colours, on
// every page of a document whose lines are all longer than a row.
TEST_F(ViewerTest, EveryPageStaysInsideTheFrame)
{
    SimOptions options;
    options.dir = dir.path();
    SimResult before = run_program("", {"M"}, options);
    ASSERT_EQ(before.outcome, SIM_RUNNING) << before.error;
    std::vector<int> frame;
    for (int i = 0; i < VIDEO_CELLS; i++) {
        if ((before.video[i] & 0xFF) == FRAME_CHARACTER)
            frame.push_back(i);
    }
    ASSERT_FALSE(frame.empty());
    std::vector<std::string> lines;
    for (int i = 0; i < 3 * VIEWER_PAGE_ROWS; i++)
        lines.push_back(std::string(200, (char)('A' + i % 26)));
    dir.write("DEMO.DOC", document(lines, "\r\n"));
    for (const char *keys : {"", "Enter", "Enter Enter", "Enter Enter Up", "End Home"}) {
        SCOPED_TRACE(keys);
        SimResult r = view_existing(keys);
        for (int i : frame) {
            ASSERT_EQ(r.video[i], before.video[i])
                << "the viewer's page wrote over the frame at column " << i % SCREEN_COLUMNS + 1
                << ", row " << i / SCREEN_COLUMNS + 1
                << ": VIEWER_FIRST_ROW, VIEWER_PAGE_ROWS, VIEWER_COLUMN and VIEWER_WIDTH "
                   "(console/layout.h) must keep the page inside the body";
        }
    }
}

TEST_F(ViewerTest, FormFeedsAndEmptyLines)
{
    // Form feeds at the start of a line are skipped, and a later one cuts off the rest of its
    // line: "ABC\fDEF" shows ABC. None of them starts a new page, so all six lines stand on page
    // 1.
    std::string doc = "\fAfter a form feed\n"
                      "ABC\fDEF\n"
                      "\n"
                      "\f\n"
                      "\f\f\ftwo words  here\f tail\n"
                      "end\n";
    SimResult r = view(doc, "");
    EXPECT_EQ(page_text(r),
              expected_page({"After a form feed", "ABC", "", "", "two words  here", "end"}));
}

TEST_F(ViewerTest, Character26EndsTheText)
{
    std::string doc = document(numbered(1, 5)) + "six\x1a" + document(numbered(7, 40));
    SimResult r = view(doc, "Enter");
    EXPECT_EQ(page_text(r),
              expected_page({"Line 1", "Line 2", "Line 3", "Line 4", "Line 5", "six"}));
    EXPECT_EQ(status_line(r), viewer_status(1, true));
}

TEST_F(ViewerTest, MissingFileIsReportedAndAcknowledged)
{
    SimResult r = view_existing("");
    EXPECT_EQ(status_line(r), padded("Unable to access DEMO.DOC", STATUS_WIDTH));
    EXPECT_EQ(prompt_line(r), padded("Press any key to continue...", PROMPT_WIDTH));
    for (int row = BODY_TOP_ROW; row <= BODY_BOTTOM_ROW; row++)
        EXPECT_EQ(r.text(row, BODY_LEFT_COLUMN, BODY_RIGHT_COLUMN), std::string(BODY_WIDTH, ' '))
            << "row " << row;

    // After a key the main menu is back with row 2 highlighted.
    SimResult after = view_existing("x");
    EXPECT_EQ(heading(after), "MAIN MENU");
    EXPECT_EQ(bar_columns(after, menu_line(MAIN_SELF_RUNNING)),
              bar_columns_of("SELF-RUNNING DEMONSTRATION PROGRAM"));
    EXPECT_EQ(bar_line(after), menu_line(MAIN_SELF_RUNNING));
    EXPECT_EQ(status_line(after), padded(MENU_HINT, STATUS_WIDTH));
    EXPECT_EQ(after.bells, 0);
}

TEST_F(ViewerTest, ADirectoryInPlaceOfTheFileIsReportedToo)
{
    dir.sub("DEMO.DOC");
    SimResult r = view_existing("");
    EXPECT_EQ(status_line(r), padded("Unable to access DEMO.DOC", STATUS_WIDTH));
}

TEST_F(ViewerTest, EscapeAndLineFeedLeaveToTheMainMenu)
{
    for (const char *key : {"Esc", "LF"}) {
        SCOPED_TRACE(key);
        SimResult r = view(document(numbered(1, 40)), std::string("Enter ") + key);
        EXPECT_EQ(heading(r), "MAIN MENU");
        EXPECT_EQ(bar_line(r), menu_line(MAIN_SELF_RUNNING));
        EXPECT_EQ(r.bells, 0);
    }
}

// Forward moves from page 200 of a longer text: 199 times Enter.
std::string to_page_200()
{
    // The viewer opens on page 1, so 199 moves give 1 + 199 = 200. The string ends in a space, so
    // further keys can be appended directly.
    std::string keys;
    for (int i = 0; i < 199; i++)
        keys += "Enter ";
    return keys;
}

// One document of numbered lines, paged with keys: the lines the page then
// shows, its number and whether it is the end of the text.
struct PageCase {
    const char *what;
    int lines;  // "Line 1" to "Line n"
    const char *line_end;
    // Pressed after the Enter that opens the document. It is a std::string because some cases
    // build their keys at run time, and a pointer into such a temporary would not outlive the
    // table's initialisation.
    std::string keys;
    int first, last;  // the lines shown; 0, 0 for a blank page
    int page;
    // A full last page does not count as the end: with 32 lines page 2 expects false, and only the
    // blank page 3 expects true.
    bool at_end;
    int bells;  // -1: not counted
};

// The rows of a page, the unit of the documents of the cases.
const int P = VIEWER_PAGE_ROWS;

const PageCase page_cases[] = {
    {"an empty file is one blank page at the end", 0, "\n", "Enter Down PgDn End", 0, 0, 1, true,
     0},
    {"a page and four lines: page 1", P + 4, "\n", "", 1, P, 1, false, -1},
    {"a page and four lines: Enter", P + 4, "\n", "Enter", P + 1, P + 4, 2, true, -1},
    {"a page and four lines: Down", P + 4, "\n", "Down", P + 1, P + 4, 2, true, -1},
    {"a page and four lines: PgDn", P + 4, "\n", "PgDn", P + 1, P + 4, 2, true, -1},
    {"a page and four lines: forward from the last page does nothing, silently", P + 4, "\n",
     "Enter Enter Down PgDn P Q", P + 1, P + 4, 2, true, 0},
    {"two full pages: page 2 is full", 2 * P, "\n", "Enter", P + 1, 2 * P, 2, false, -1},
    {"two full pages: a third blank page", 2 * P, "\n", "Enter Enter", 0, 0, 3, true, -1},
    {"two full pages: no fourth", 2 * P, "\n", "Enter Enter Enter", 0, 0, 3, true, 0},
    {"CR LF line ends: page 1", P + 4, "\r\n", "", 1, P, 1, false, -1},
    {"CR LF line ends: page 2", P + 4, "\r\n", "Enter", P + 1, P + 4, 2, true, -1},
    {"CR LF line ends: back", P + 4, "\r\n", "Enter PgUp", 1, P, 1, false, -1},
    {"opened again after Esc, at page 1", 2 * P + 8, "\n", "Enter Esc Up Enter", 1, P, 1, false,
     -1},
    {"moves from the first page that cannot be made", 2 * P + 8, "\n", "Home Up PgUp End", 1, P, 1,
     false, 0},
    {"End on the furthest page", 2 * P + 8, "\n", "Enter End End", P + 1, 2 * P, 2, false, 0},
    {"Home", 3 * P + 12, "\n", "Enter Enter Home", 1, P, 1, false, -1},
    {"Home, End: the furthest page", 3 * P + 12, "\n", "Enter Enter Home End", 2 * P + 1, 3 * P, 3,
     false, -1},
    {"Home, End, on", 3 * P + 12, "\n", "Enter Enter Home End Enter", 3 * P + 1, 3 * P + 12, 4,
     true, -1},
    {"Home, End in a text that ends on page 3", 2 * P + 8, "\n", "Enter Enter Home End", 2 * P + 1,
     2 * P + 8, 3, true, -1},
    {"Home, End, on, back in a text that ends on page 3", 2 * P + 8, "\n",
     "Enter Enter Home End Enter PgUp", P + 1, 2 * P, 2, false, 0},
    {"End goes only as far as the user went", 3 * P + 12, "\n", "Enter Up End", P + 1, 2 * P, 2,
     false, -1},
    {"P is Down", 3 * P + 12, "\n", "P", P + 1, 2 * P, 2, false, 0},
    {"Q is PgDn", 3 * P + 12, "\n", "Q", P + 1, 2 * P, 2, false, 0},
    {"P Q", 3 * P + 12, "\n", "P Q", 2 * P + 1, 3 * P, 3, false, 0},
    {"H is Up", 3 * P + 12, "\n", "P Q H", P + 1, 2 * P, 2, false, 0},
    {"I is PgUp", 3 * P + 12, "\n", "P Q I", P + 1, 2 * P, 2, false, 0},
    {"G is Home", 3 * P + 12, "\n", "P Q G", 1, P, 1, false, 0},
    {"O is End", 3 * P + 12, "\n", "P Q G O", 2 * P + 1, 3 * P, 3, false, 0},
    {"I I O", 3 * P + 12, "\n", "P Q I I O", 2 * P + 1, 3 * P, 3, false, 0},
    {"other keys sound the bell and do nothing", 3 * P + 12, "\n",
     "Enter g x Left F1 Right Ins Del p q", P + 1, 2 * P, 2, false, 9},
    // Alt+F10's extended code is q's character code, Alt+F1's h's, Alt+Enter's
    // the character 28's: neither the letter nor the Alt key acts.
    {"Alt+F10, Alt+F1, Alt+Enter and their letters sound the bell", 3 * P + 12, "\n",
     "Enter AltF10 q AltF1 h AltEnter 0x1C", P + 1, 2 * P, 2, false, 6},
    {"Alt+F10 does not leave", 3 * P + 12, "\n", "AltF10 AltF10 Enter", P + 1, 2 * P, 2, false, 2},
    {"page 10", 12 * P, "\n", "Enter Enter Enter Enter Enter Enter Enter Enter Enter", 9 * P + 1,
     10 * P, 10, false, -1},
    {"a long text stops at page 200", 200 * P + 40, "\n", to_page_200(), 199 * P + 1, 200 * P, 200,
     false, -1},
    {"forward moves from page 200 are ignored silently", 200 * P + 40, "\n",
     to_page_200() + "Enter Down PgDn click:left", 199 * P + 1, 200 * P, 200, false, 0},
    {"back from page 200", 200 * P + 40, "\n", to_page_200() + "Enter Up", 198 * P + 1, 199 * P,
     199, false, -1},
    {"Home from page 200", 200 * P + 40, "\n", to_page_200() + "Enter Home", 1, P, 1, false, -1},
    {"Home, End to page 200", 200 * P + 40, "\n", to_page_200() + "Enter Home End", 199 * P + 1,
     200 * P, 200, false, 0},
};

TEST_F(ViewerTest, PagesShownForTheKeys)
{
    for (const PageCase &c : page_cases) {
        SCOPED_TRACE(c.what);
        SimResult r = view(document(numbered(1, c.lines), c.line_end), c.keys);
        EXPECT_EQ(page_text(r),
                  expected_page(c.first ? numbered(c.first, c.last) : std::vector<std::string>{}));
        EXPECT_EQ(status_line(r), viewer_status(c.page, c.at_end));
        if (c.bells >= 0) {
            EXPECT_EQ(r.bells, c.bells);
        }
    }
}

TEST_F(ViewerTest, ThePageNumberIsRightAlignedInThreeColumns)
{
    struct Case {
        int lines;
        std::string keys;
        const char *shown;
    };
    const Case cases[] = {
        {3, "", "Page    1"},
        {12 * P, "Enter Enter Enter Enter Enter Enter Enter Enter Enter", "Page   10"},
        {200 * P + 40, to_page_200(), "Page  200"},
    };
    for (const Case &c : cases) {
        SimResult r = view(document(numbered(1, c.lines)), c.keys);
        EXPECT_EQ(status_line(r).substr(0, 9), c.shown);
    }
}

// The viewer called directly, with key words no script names.  Its keys
// are one range of codes: an extended code with the number of Enter (13)
// turns the page, those of line feed (10) and Esc (Alt+]'s 27) leave; but a
// letter the viewer does not take is not its Alt key's code either: Alt+F10
// (113, q) and Alt+F1 (104, h) sound the bell and the page stays.
struct ExtendedCodeCase {
    const char *label;
    std::vector<uint16_t> keys;
    int page;
    int leave;
    int bells;
};

TEST(ViewerKeys, ExtendedCodesAreTheCharactersOfTheirNumberOnlyWhereTheViewerTakesThem)
{
    const ExtendedCodeCase cases[] = {
        {"extended 13 as Enter", {key_word(0x0D, 0), KEY_WORD_ALT_F10}, 1, 0, 1},
        {"extended 27 (Alt+]) as Esc", {KEY_WORD_ENTER, key_word(0x1B, 0)}, 1, 1, 0},
        {"extended 10 as line feed", {key_word(0x0A, 0)}, 0, 1, 0},
        {"Alt+F10 and Alt+F1 are not q and h", {KEY_WORD_ALT_F10, KEY_WORD_ALT_F1}, 0, 0, 2},
    };
    for (const ExtendedCodeCase &c : cases) {
        SCOPED_TRACE(c.label);
        reset_program();
        TempDir dir;
        dir.write("DEMO.DOC", document(numbered(1, 3 * VIEWER_PAGE_ROWS)));
        const std::string path = dir.path() + "/DEMO.DOC";
        script_keys(c.keys);
        if (setjmp(keys_used_up) == 0)
            view_document(path.c_str());
        EXPECT_EQ(viewer_state.current_page, c.page);
        EXPECT_EQ(viewer_state.leave, c.leave);
        EXPECT_EQ(pc.bells, c.bells);
    }
}

TEST(ViewerDiskette, DemoDocOpensAtPage1)
{
    SimOptions options;
    options.dir = source_path("diskette");
    SimResult r = run_program("Enter", {"M"}, options);
    ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
    EXPECT_EQ(status_line(r).substr(0, 9), "Page    1");
    EXPECT_EQ(prompt_line(r), legend());
    // The page shows the document's first line on its first row.
    EXPECT_EQ(page_text(r)[0],
              padded(std::string(18, ' ') + "KORVEN III DEMONSTRATION DISKETTE", VIEWER_WIDTH));
    EXPECT_EQ(r.bells, 0);

    // The harness command prints the same screen.
    std::string command =
        std::string(KORVEN_SIM) + " --dir '" + source_path("diskette") + "' --keys Enter -- M";
    int status = 0;
    std::string out = command_output(command, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sim_report(r, false), out);
    EXPECT_NE(out.find("\n\xe2\x96\x92 Page    1 "), std::string::npos) << out;
    EXPECT_NE(out.find("\nrunning\nbells 0\n"), std::string::npos) << out;
}

}  // namespace
