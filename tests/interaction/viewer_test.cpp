// The document viewer as the user sees it: DEMO.DOC opened from the main
// menu (row 1), paged with the keys, on small documents written for each test.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "tests/support/screen_test.h"

namespace {

const std::string blank_row(76, ' ');

std::string footer(int page, bool at_end)
{
    char text[80];
    snprintf(text, sizeof text,
             at_end ? "Page  %3d                                                 ...end of text..."
                    : "Page  %3d                                                        ...more...",
             page);
    return padded(text, 76);
}

std::string legend()
{
    std::string s = std::string(5, ' ') + '\x18' + std::string(5, ' ') + '\x19' +
                    "    <PgUp>    <PgDn>    <HOME>    <END>    <ENTER>    <ESC>";
    return padded(s, 78);
}

// The 16 rows of the page on screen, columns 3 to 78.
std::vector<std::string> page_rows(const SimResult &r)
{
    std::vector<std::string> rows;
    for (int row = 5; row <= 20; row++)
        rows.push_back(r.text(row, 3, 78));
    return rows;
}

// What a page of the given lines shows: each padded to 76, then blank rows.
std::vector<std::string> expected_page(const std::vector<std::string> &lines)
{
    std::vector<std::string> rows;
    for (const std::string &l : lines)
        rows.push_back(padded(l, 76));
    while (rows.size() < 16)
        rows.push_back(blank_row);
    return rows;
}

// "Line 1" ... "Line n", one a line.
std::vector<std::string> numbered(int from, int to)
{
    std::vector<std::string> lines;
    for (int i = from; i <= to; i++)
        lines.push_back("Line " + std::to_string(i));
    return lines;
}

std::string document(const std::vector<std::string> &lines, const char *line_end = "\n")
{
    std::string bytes;
    for (const std::string &l : lines)
        bytes += l + line_end;
    return bytes;
}

class ViewerTest : public ::testing::Test {
protected:
    TempDir dir;

    // Starts with adapter M, opens DEMO.DOC from the main menu, then the keys.
    SimResult view(const std::string &bytes, const std::string &keys)
    {
        dir.write("DEMO.DOC", bytes);
        return view_existing(keys);
    }
    SimResult view_existing(const std::string &keys)
    {
        SimOptions options;
        options.dir = dir.path();
        SimResult r = run_program("Enter " + keys, {"M"}, options);
        EXPECT_EQ(r.outcome, SIM_RUNNING) << r.error;
        EXPECT_EQ(r.tokens_left, 0);
        return r;
    }
};

TEST_F(ViewerTest, FirstPageLayoutLegendAndColours)
{
    SimResult r = view(document(numbered(1, 3)), "");
    EXPECT_EQ(page_rows(r), expected_page(numbered(1, 3)));
    EXPECT_EQ(r.text(23, 3, 78), footer(1, true));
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

TEST_F(ViewerTest, EmptyFileShowsOneBlankPageAtTheEnd)
{
    SimResult r = view("", "Enter Down PgDn End");
    EXPECT_EQ(page_rows(r), expected_page({}));
    EXPECT_EQ(r.text(23, 3, 78), footer(1, true));
    EXPECT_EQ(r.bells, 0);
}

TEST_F(ViewerTest, TwentyLinesMakeTwoPagesAndNoThird)
{
    std::string doc = document(numbered(1, 20));
    SimResult first = view(doc, "");
    EXPECT_EQ(page_rows(first), expected_page(numbered(1, 16)));
    EXPECT_EQ(first.text(23, 3, 78), footer(1, false));

    for (const char *keys : {"Enter", "Down", "PgDn"}) {
        SCOPED_TRACE(keys);
        SimResult second = view(doc, keys);
        EXPECT_EQ(page_rows(second), expected_page(numbered(17, 20)));
        EXPECT_EQ(second.text(23, 3, 78), footer(2, true));
    }
    // Forward from the last page does nothing and sounds nothing.
    SimResult stays = view(doc, "Enter Enter Down PgDn P Q");
    EXPECT_EQ(page_rows(stays), expected_page(numbered(17, 20)));
    EXPECT_EQ(stays.text(23, 3, 78), footer(2, true));
    EXPECT_EQ(stays.bells, 0);
}

TEST_F(ViewerTest, ExactlyThirtyTwoLinesGiveAThirdBlankPage)
{
    std::string doc = document(numbered(1, 32));
    SimResult second = view(doc, "Enter");
    EXPECT_EQ(page_rows(second), expected_page(numbered(17, 32)));
    EXPECT_EQ(second.text(23, 3, 78), footer(2, false));

    SimResult third = view(doc, "Enter Enter");
    EXPECT_EQ(page_rows(third), expected_page({}));
    EXPECT_EQ(third.text(23, 3, 78), footer(3, true));

    SimResult stays = view(doc, "Enter Enter Enter");
    EXPECT_EQ(page_rows(stays), expected_page({}));
    EXPECT_EQ(stays.text(23, 3, 78), footer(3, true));
    EXPECT_EQ(stays.bells, 0);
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
        "",                      // the line end of the 79-character line
        l80.substr(0, 76),
        l80.substr(79),          // the 80th character, then its line end
        l200.substr(0, 76),
        l200.substr(79, 76),
        l200.substr(158),        // characters 159 to 200
        "last",
    };
    EXPECT_EQ(page_rows(r), expected_page(expected));
    EXPECT_EQ(r.text(23, 3, 78), footer(1, true));
    // Nothing was written beyond column 78: the frame and column 79 stay.
    for (int row = 5; row <= 20; row++) {
        EXPECT_EQ(r.character(79, row), ' ') << "row " << row;
        EXPECT_EQ(r.character(80, row), 177) << "row " << row;
    }
}

TEST_F(ViewerTest, FormFeedsAndEmptyLines)
{
    std::string doc = "\fAfter a form feed\n"
                      "ABC\fDEF\n"
                      "\n"
                      "\f\n"
                      "\f\f\ftwo words  here\f tail\n"
                      "end\n";
    SimResult r = view(doc, "");
    EXPECT_EQ(page_rows(r),
              expected_page({"After a form feed", "ABC", "", "", "two words  here", "end"}));
}

TEST_F(ViewerTest, Character26EndsTheText)
{
    std::string doc = document(numbered(1, 5)) + "six\x1a" + document(numbered(7, 40));
    SimResult r = view(doc, "Enter");
    EXPECT_EQ(page_rows(r), expected_page({"Line 1", "Line 2", "Line 3", "Line 4", "Line 5",
                                           "six"}));
    EXPECT_EQ(r.text(23, 3, 78), footer(1, true));
}

TEST_F(ViewerTest, CrLfLineEndsShowAsPlainLines)
{
    std::string doc = document(numbered(1, 20), "\r\n");
    SimResult first = view(doc, "");
    EXPECT_EQ(page_rows(first), expected_page(numbered(1, 16)));
    SimResult second = view(doc, "Enter");
    EXPECT_EQ(page_rows(second), expected_page(numbered(17, 20)));
    SimResult back = view(doc, "Enter PgUp");
    EXPECT_EQ(page_rows(back), expected_page(numbered(1, 16)));
    EXPECT_EQ(back.text(23, 3, 78), footer(1, false));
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
    EXPECT_EQ(after.text(23, 3, 78),
              padded("Highlight the desired item and press <ENTER>.", 76));
    EXPECT_EQ(after.bells, 0);
}

TEST_F(ViewerTest, ADirectoryInPlaceOfTheFileIsReportedToo)
{
    dir.sub("DEMO.DOC");
    SimResult r = view_existing("");
    EXPECT_EQ(r.text(23, 3, 78), padded("Unable to access DEMO.DOC", 76));
}

TEST_F(ViewerTest, EscapeAndLineFeedLeaveToTheMainMenu)
{
    for (const char *key : {"Esc", "LF"}) {
        SCOPED_TRACE(key);
        SimResult r = view(document(numbered(1, 40)), std::string("Enter ") + key);
        EXPECT_EQ(r.text(5, 4, 12), "MAIN MENU");
        EXPECT_EQ(r.attribute(4, 8), 0x74);  // row 2 highlighted
        EXPECT_EQ(r.bells, 0);
    }
    // And the same document opens again at page 1.
    SimResult again = view(document(numbered(1, 40)), "Enter Esc Up Enter");
    EXPECT_EQ(page_rows(again), expected_page(numbered(1, 16)));
    EXPECT_EQ(again.text(23, 3, 78), footer(1, false));
}

TEST_F(ViewerTest, MovesThatCannotBeMadeAreIgnoredWithoutABell)
{
    std::string doc = document(numbered(1, 40));
    SimResult on_first = view(doc, "Home Up PgUp End");
    EXPECT_EQ(page_rows(on_first), expected_page(numbered(1, 16)));
    EXPECT_EQ(on_first.text(23, 3, 78), footer(1, false));
    EXPECT_EQ(on_first.bells, 0);

    SimResult on_furthest = view(doc, "Enter End End");
    EXPECT_EQ(page_rows(on_furthest), expected_page(numbered(17, 32)));
    EXPECT_EQ(on_furthest.bells, 0);
}

TEST_F(ViewerTest, HomeThenEndReturnsToTheFurthestPageVisited)
{
    // The text goes on beyond page 3.
    std::string longer = document(numbered(1, 60));
    SimResult r = view(longer, "Enter Enter Home");
    EXPECT_EQ(page_rows(r), expected_page(numbered(1, 16)));
    EXPECT_EQ(r.text(23, 3, 78), footer(1, false));
    r = view(longer, "Enter Enter Home End");
    EXPECT_EQ(page_rows(r), expected_page(numbered(33, 48)));
    EXPECT_EQ(r.text(23, 3, 78), footer(3, false));
    r = view(longer, "Enter Enter Home End Enter");
    EXPECT_EQ(page_rows(r), expected_page(numbered(49, 60)));
    EXPECT_EQ(r.text(23, 3, 78), footer(4, true));

    // The text ends on page 3.
    std::string shorter = document(numbered(1, 40));
    r = view(shorter, "Enter Enter Home End");
    EXPECT_EQ(page_rows(r), expected_page(numbered(33, 40)));
    EXPECT_EQ(r.text(23, 3, 78), footer(3, true));
    r = view(shorter, "Enter Enter Home End Enter PgUp");
    EXPECT_EQ(page_rows(r), expected_page(numbered(17, 32)));
    EXPECT_EQ(r.text(23, 3, 78), footer(2, false));
    EXPECT_EQ(r.bells, 0);

    // End goes only as far as the user went, not to the end of the file.
    r = view(longer, "Enter Up End");
    EXPECT_EQ(page_rows(r), expected_page(numbered(17, 32)));
    EXPECT_EQ(r.text(23, 3, 78), footer(2, false));
}

TEST_F(ViewerTest, CapitalLettersActAsTheirKeyCodesOthersSoundTheBell)
{
    std::string doc = document(numbered(1, 60));
    struct Case {
        const char *keys;
        int page;
    };
    const Case cases[] = {
        {"P", 2}, {"Q", 2}, {"P Q", 3}, {"P Q H", 2}, {"P Q I", 2},
        {"P Q G", 1}, {"P Q G O", 3}, {"P Q I I O", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        SimResult r = view(doc, c.keys);
        EXPECT_EQ(page_rows(r), expected_page(numbered(16 * c.page - 15, 16 * c.page)));
        EXPECT_EQ(r.text(23, 3, 78), footer(c.page, false));
        EXPECT_EQ(r.bells, 0);
    }
    SimResult bells = view(doc, "Enter g x Left F1 Right Ins Del p q");
    EXPECT_EQ(page_rows(bells), expected_page(numbered(17, 32)));
    EXPECT_EQ(bells.text(23, 3, 78), footer(2, false));
    EXPECT_EQ(bells.bells, 9);
}

TEST_F(ViewerTest, LongDocumentStopsAtPage200)
{
    std::string doc = document(numbered(1, 16 * 200 + 40));
    std::string forward;
    for (int i = 0; i < 199; i++)
        forward += "Enter ";
    SimResult at200 = view(doc, forward);
    EXPECT_EQ(page_rows(at200), expected_page(numbered(3185, 3200)));
    EXPECT_EQ(at200.text(23, 3, 78), footer(200, false));
    EXPECT_EQ(at200.text(23, 3, 11), "Page  200");

    // Forward moves from page 200 are ignored without a sound.
    SimResult beyond = view(doc, forward + "Enter Down PgDn click:left");
    EXPECT_EQ(page_rows(beyond), expected_page(numbered(3185, 3200)));
    EXPECT_EQ(beyond.text(23, 3, 78), footer(200, false));
    EXPECT_EQ(beyond.bells, 0);

    // The table of page starts is intact: back, home and end still land.
    SimResult back = view(doc, forward + "Enter Up");
    EXPECT_EQ(page_rows(back), expected_page(numbered(3169, 3184)));
    SimResult home = view(doc, forward + "Enter Home");
    EXPECT_EQ(page_rows(home), expected_page(numbered(1, 16)));
    SimResult end = view(doc, forward + "Enter Home End");
    EXPECT_EQ(page_rows(end), expected_page(numbered(3185, 3200)));
    EXPECT_EQ(end.text(23, 3, 78), footer(200, false));
    EXPECT_EQ(end.bells, 0);
}

TEST_F(ViewerTest, ThePageNumberIsRightAlignedInThreeColumns)
{
    std::string doc = document(numbered(1, 16 * 12));
    std::string keys;
    for (int i = 0; i < 9; i++)
        keys += "Enter ";
    SimResult r = view(doc, keys);
    EXPECT_EQ(r.text(23, 3, 11), "Page   10");
    EXPECT_EQ(r.text(23, 3, 78), footer(10, false));
}

TEST(ViewerDiskette, DemoDocOpensAtPage1)
{
    SimOptions options;
    options.dir = source_path("diskette");
    SimResult r = run_program("Enter", {"M"}, options);
    ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
    EXPECT_EQ(r.text(23, 3, 11), "Page    1");
    EXPECT_EQ(r.text(25, 2, 79), legend());
    // The page shows the document's first line (its first token) on row 5.
    FILE *f = fopen(source_path("diskette/DEMO.DOC").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char line[80] = {0};
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    fclose(f);
    std::string first = line;
    size_t start = first.find_first_not_of("\r\n\f");
    std::string token = start == std::string::npos ? "" : first.substr(start);
    token = token.substr(0, token.find_first_of("\r\n\f"));
    EXPECT_EQ(r.text(5, 3, 78), padded(token.substr(0, 76), 76));
    EXPECT_EQ(r.bells, 0);

    // The harness command prints the same screen.
    std::string command = std::string(KORVEN_SIM) + " --dir '" + source_path("diskette") +
                          "' --keys Enter -- M";
    int status = 0;
    std::string out = command_output(command, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sim_report(r, false), out);
    EXPECT_NE(out.find("\n\xe2\x96\x92 Page    1 "), std::string::npos) << out;
    EXPECT_NE(out.find("\nrunning\nbells 0\n"), std::string::npos) << out;
}

}  // namespace
