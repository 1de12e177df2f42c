// SPDX-License-Identifier: MIT
// The document viewer as the user sees it: DEMO.DOC opened from the main
// menu (row 1), paged with the keys, on small documents written for each test.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "tests/support/screen_test.h"

namespace {

// The text area is 76 columns wide, from column 3 to column 78, so an empty row is compared as 76
// spaces and not as an empty string.
const std::string blank_row(76, ' ');

std::string legend()
{
    // The two control codes 18h and 19h are the up and down arrows of the PC character set. They
    // are joined as single characters to a std::string, since adding one to a string literal would
    // move a pointer instead.
    std::string s = std::string(5, ' ') + '\x18' + std::string(5, ' ') + '\x19' +
                    "    <PgUp>    <PgDn>    <HOME>    <END>    <ENTER>    <ESC>";
    return padded(s, 78);
}

// What a page of the given lines shows: each padded to 76, then blank rows.
std::vector<std::string> expected_page(const std::vector<std::string> &lines)
{
    std::vector<std::string> rows;
    for (const std::string &l : lines)
        rows.push_back(padded(l, 76));
    // Rows are only added, never dropped: a caller that passes more than 16 lines gets a longer
    // vector, which cannot equal a page of 16 rows.
    while (rows.size() < 16)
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
    EXPECT_EQ(r.text(23, 3, 78), viewer_status(1, true));
    EXPECT_EQ(r.text(25, 2, 79), legend());
    EXPECT_EQ(r.text(23, 3, 11), "Page    1");
    // Rows 4 and 21 and the heading are blank; the frame stays.
    EXPECT_EQ(r.text(4, 2, 79), std::string(78, ' '));
    EXPECT_EQ(r.text(21, 2, 79), std::string(78, ' '));
    EXPECT_EQ(r.character(2, 5), ' ');
    EXPECT_EQ(r.character(1, 5), 177);
    EXPECT_EQ(r.character(80, 12), 177);
    // The text in white on black, as the fixed lines.
    EXPECT_EQ(r.attribute(3, 5), 0x0F);
    EXPECT_EQ(r.attribute(78, 20), 0x0F);
    EXPECT_EQ(r.attribute(3, 23), 0x0F);
    EXPECT_EQ(r.bells, 0);
}

TEST_F(ViewerTest, LongLinesAreCutAt76AndReadInPiecesOf79)
{
    // The lengths surround both limits. A row shows the first 76 characters of a piece, and the
    // next piece starts 79 characters on, so characters 77 to 79 are not shown at all. The line of
    // 200 splits into 79 + 79 + 42 characters, which makes three rows.
    std::string l76(76, 'a'), l77(77, 'b'), l79(79, 'd'), l80, l200;
    // X and Y would land in columns 79 and 80 if the row were not cut, where the loop at the end
    // of the test looks for a blank and the frame.
    std::string l78 = std::string(76, 'c') + "XY";
    // The repeating letters and digits show where a piece starts: the character at offset 79 is B
    // in the line of 80 and 9 in the line of 200, and at offset 158 it is 8. A piece that began
    // one character off would show a different text.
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
    EXPECT_EQ(r.text(23, 3, 78), viewer_status(1, true));
    // Nothing was written beyond column 78: the frame and column 79 stay.
    for (int row = 5; row <= 20; row++) {
        EXPECT_EQ(r.character(79, row), ' ') << "row " << row;
        EXPECT_EQ(r.character(80, row), 177) << "row " << row;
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
    // The 34 lines after the character would fill further pages if they were read. The Enter that
    // follows must therefore leave page 1 in place, still marked as the end.
    std::string doc = document(numbered(1, 5)) + "six\x1a" + document(numbered(7, 40));
    SimResult r = view(doc, "Enter");
    EXPECT_EQ(page_text(r),
              expected_page({"Line 1", "Line 2", "Line 3", "Line 4", "Line 5", "six"}));
    EXPECT_EQ(r.text(23, 3, 78), viewer_status(1, true));
}

TEST_F(ViewerTest, MissingFileIsReportedAndAcknowledged)
{
    SimResult r = view_existing("");
    EXPECT_EQ(r.text(23, 3, 78), padded("Unable to access DEMO.DOC", 76));
    EXPECT_EQ(r.text(25, 2, 79), padded("Press any key to continue...", 78));
    for (int row = 4; row <= 21; row++)
        EXPECT_EQ(r.text(row, 2, 79), std::string(78, ' ')) << "row " << row;

    // After a key the main menu is back with row 2 highlighted.
    SimResult after = view_existing("x");
    EXPECT_EQ(after.text(5, 4, 12), "MAIN MENU");
    EXPECT_EQ(after.text(8, 3, 76), padded(" SELF-RUNNING DEMONSTRATION PROGRAM", 74));
    EXPECT_EQ(after.attribute(4, 8), 0x74);
    EXPECT_EQ(after.attribute(4, 7), 0x0F);
    EXPECT_EQ(after.text(23, 3, 78), padded(MENU_HINT, 76));
    EXPECT_EQ(after.bells, 0);
}

TEST_F(ViewerTest, ADirectoryInPlaceOfTheFileIsReportedToo)
{
    // The name exists here but is a directory, so a check for existence alone would not lead to
    // the message.
    dir.sub("DEMO.DOC");
    SimResult r = view_existing("");
    EXPECT_EQ(r.text(23, 3, 78), padded("Unable to access DEMO.DOC", 76));
}

TEST_F(ViewerTest, EscapeAndLineFeedLeaveToTheMainMenu)
{
    for (const char *key : {"Esc", "LF"}) {
        SCOPED_TRACE(key);
        // The first Enter goes on to page 2, so both keys are tried away from the page the viewer
        // opens on.
        SimResult r = view(document(numbered(1, 40)), std::string("Enter ") + key);
        EXPECT_EQ(r.text(5, 4, 12), "MAIN MENU");
        EXPECT_EQ(r.attribute(4, 8), 0x74);  // row 2 highlighted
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

const PageCase page_cases[] = {
    {"an empty file is one blank page at the end", 0, "\n", "Enter Down PgDn End", 0, 0, 1, true,
     0},
    {"twenty lines: page 1", 20, "\n", "", 1, 16, 1, false, -1},
    {"twenty lines: Enter", 20, "\n", "Enter", 17, 20, 2, true, -1},
    {"twenty lines: Down", 20, "\n", "Down", 17, 20, 2, true, -1},
    {"twenty lines: PgDn", 20, "\n", "PgDn", 17, 20, 2, true, -1},
    {"twenty lines: forward from the last page does nothing, silently", 20, "\n",
     "Enter Enter Down PgDn P Q", 17, 20, 2, true, 0},
    {"thirty-two lines: page 2 is full", 32, "\n", "Enter", 17, 32, 2, false, -1},
    {"thirty-two lines: a third blank page", 32, "\n", "Enter Enter", 0, 0, 3, true, -1},
    {"thirty-two lines: no fourth", 32, "\n", "Enter Enter Enter", 0, 0, 3, true, 0},
    {"CR LF line ends: page 1", 20, "\r\n", "", 1, 16, 1, false, -1},
    {"CR LF line ends: page 2", 20, "\r\n", "Enter", 17, 20, 2, true, -1},
    {"CR LF line ends: back", 20, "\r\n", "Enter PgUp", 1, 16, 1, false, -1},
    {"opened again after Esc, at page 1", 40, "\n", "Enter Esc Up Enter", 1, 16, 1, false, -1},
    {"moves from the first page that cannot be made", 40, "\n", "Home Up PgUp End", 1, 16, 1, false,
     0},
    {"End on the furthest page", 40, "\n", "Enter End End", 17, 32, 2, false, 0},
    {"Home", 60, "\n", "Enter Enter Home", 1, 16, 1, false, -1},
    {"Home, End: the furthest page", 60, "\n", "Enter Enter Home End", 33, 48, 3, false, -1},
    {"Home, End, on", 60, "\n", "Enter Enter Home End Enter", 49, 60, 4, true, -1},
    {"Home, End in a text that ends on page 3", 40, "\n", "Enter Enter Home End", 33, 40, 3, true,
     -1},
    {"Home, End, on, back in a text that ends on page 3", 40, "\n",
     "Enter Enter Home End Enter PgUp", 17, 32, 2, false, 0},
    {"End goes only as far as the user went", 60, "\n", "Enter Up End", 17, 32, 2, false, -1},
    {"P is PgDn", 60, "\n", "P", 17, 32, 2, false, 0},
    {"Q is Down", 60, "\n", "Q", 17, 32, 2, false, 0},
    {"P Q", 60, "\n", "P Q", 33, 48, 3, false, 0},
    {"H is Up", 60, "\n", "P Q H", 17, 32, 2, false, 0},
    {"I is PgUp", 60, "\n", "P Q I", 17, 32, 2, false, 0},
    {"G is Home", 60, "\n", "P Q G", 1, 16, 1, false, 0},
    {"O is End", 60, "\n", "P Q G O", 33, 48, 3, false, 0},
    {"I I O", 60, "\n", "P Q I I O", 33, 48, 3, false, 0},
    {"other keys sound the bell and do nothing", 60, "\n", "Enter g x Left F1 Right Ins Del p q",
     17, 32, 2, false, 9},
    {"page 10", 16 * 12, "\n", "Enter Enter Enter Enter Enter Enter Enter Enter Enter", 145, 160,
     10, false, -1},
    {"a long text stops at page 200", 16 * 200 + 40, "\n", to_page_200(), 3185, 3200, 200, false,
     -1},
    {"forward moves from page 200 are ignored silently", 16 * 200 + 40, "\n",
     to_page_200() + "Enter Down PgDn click:left", 3185, 3200, 200, false, 0},
    {"back from page 200", 16 * 200 + 40, "\n", to_page_200() + "Enter Up", 3169, 3184, 199, false,
     -1},
    {"Home from page 200", 16 * 200 + 40, "\n", to_page_200() + "Enter Home", 1, 16, 1, false, -1},
    {"Home, End to page 200", 16 * 200 + 40, "\n", to_page_200() + "Enter Home End", 3185, 3200,
     200, false, 0},
};

TEST_F(ViewerTest, PagesShownForTheKeys)
{
    for (const PageCase &c : page_cases) {
        SCOPED_TRACE(c.what);
        SimResult r = view(document(numbered(1, c.lines), c.line_end), c.keys);
        EXPECT_EQ(page_text(r),
                  expected_page(c.first ? numbered(c.first, c.last) : std::vector<std::string>{}));
        EXPECT_EQ(r.text(23, 3, 78), viewer_status(c.page, c.at_end));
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
    // Columns 3 to 11 hold nine characters, and the number ends in column 11 whether it has one,
    // two or three digits. The 192 lines make 12 pages, so page 10 has text after it.
    const Case cases[] = {
        {3, "", "Page    1"},
        {16 * 12, "Enter Enter Enter Enter Enter Enter Enter Enter Enter", "Page   10"},
        {16 * 200 + 40, to_page_200(), "Page  200"},
    };
    for (const Case &c : cases) {
        SimResult r = view(document(numbered(1, c.lines)), c.keys);
        EXPECT_EQ(r.text(23, 3, 11), c.shown);
    }
}

TEST(ViewerDiskette, DemoDocOpensAtPage1)
{
    // This test reads the diskette directory of the source tree instead of a temporary one, so it
    // depends on the DEMO.DOC kept there.
    SimOptions options;
    options.dir = source_path("diskette");
    SimResult r = run_program("Enter", {"M"}, options);
    ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
    EXPECT_EQ(r.text(23, 3, 11), "Page    1");
    EXPECT_EQ(r.text(25, 2, 79), legend());
    // The page shows the document's first line on row 5.
    EXPECT_EQ(r.text(5, 3, 78),
              padded(std::string(18, ' ') + "KORVEN III DEMONSTRATION DISKETTE", 76));
    EXPECT_EQ(r.bells, 0);

    // The harness command prints the same screen.
    std::string command =
        std::string(KORVEN_SIM) + " --dir '" + source_path("diskette") + "' --keys Enter -- M";
    int status = 0;
    std::string out = command_output(command, &status);
    EXPECT_EQ(status, 0);
    // The command runs as a separate process with the same directory, key and argument, so its
    // output must equal the report made from the result above, without the attribute rows.
    EXPECT_EQ(sim_report(r, false), out);
    // The three bytes are the UTF-8 form of the shade character, 177 in the PC character set, that
    // frames column 1. The blank after them is column 2, so "Page" starts in column 3.
    EXPECT_NE(out.find("\n\xe2\x96\x92 Page    1 "), std::string::npos) << out;
    EXPECT_NE(out.find("\nrunning\nbells 0\n"), std::string::npos) << out;
}

}  // namespace
