// SPDX-License-Identifier: MIT
// Disk errors while a document or KORVEN.MGR is read: the emulated PC's disk
// fails one read or one seek, and the user sees what stands before the
// error; the next file opened reads as usual.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "tests/support/screen_test.h"

namespace {

// A line of a document: "<name> line NN" padded with dots to 38
// characters, 40 bytes with its line end, so that a 512-byte read of the
// disk ends inside line 13, 26, 39...
std::string document_line(const char *name, int number)
{
    char text[64];
    snprintf(text, sizeof text, "%s line %02d", name, number);
    std::string line = text;
    line.resize(38, '.');
    return line;
}

std::string document(const char *name, int lines)
{
    std::string bytes;
    for (int i = 1; i <= lines; i++)
        bytes += document_line(name, i) + "\r\n";
    return bytes;
}

// The viewer's footer on the status line, "...more..." when more follows.
std::string footer(int page, bool more)
{
    return viewer_status(page, !more);
}

// The first n characters of line k of DEMO.DOC, as a row of the page shows it.
std::string shown(int k, size_t n = 38)
{
    return padded(document_line("demo", k).substr(0, n), 76);
}

const std::string blank_row(76, ' ');

// The rows of a page of the viewer.
const int P = VIEWER_PAGE_ROWS;

// Runs the program from the main menu (adapter M) in a directory with
// DEMO.DOC and CONV.DOC of 40 lines each.
SimResult run_with_documents(const std::string &keys, int fail_read, int fail_seek,
                             const std::string &config = "")
{
    TempDir dir;
    dir.write("DEMO.DOC", document("demo", 40));
    dir.write("CONV.DOC", document("conv", 40));
    if (!config.empty())
        dir.write("KORVEN.MGR", config);
    SimOptions options;
    options.dir = dir.path();
    options.fail_read = fail_read;
    options.fail_seek = fail_seek;
    return run_program(keys, {"M"}, options);
}

struct ViewerCase {
    const char *name;
    int fail_read;  // which read of the disk fails (0: none)
    int fail_seek;  // which seek fails (0: none)
    const char *keys;  // after Enter has opened DEMO.DOC
    int row;  // a row of the page (from 1) ...
    std::string text;  // ... and what it shows
    std::string first_row;  // the page's first row
    std::string status;
};

void PrintTo(const ViewerCase &c, std::ostream *out)
{
    *out << c.name;
}

class ViewerDiskFaults : public ::testing::TestWithParam<ViewerCase> {};

TEST_P(ViewerDiskFaults, ThePageShowsTheTextBeforeTheErrorAndTheNextDocumentReadsWhole)
{
    const ViewerCase &c = GetParam();
    ASSERT_TRUE(P >= 14 && P <= 25 && 2 * P < 40 && 3 * P >= 40)
        << "the cases want the second read's failure (in line 13) on page 1, the third's (line "
           "26) on page 2 and the 40 lines to end on page 3: with pages of "
        << P << " rows, the document and the cases must change";
    SimResult r = run_with_documents(std::string("Enter ") + c.keys, c.fail_read, c.fail_seek);
    ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
    EXPECT_EQ(page_text(r)[0], c.first_row);
    EXPECT_EQ(page_text(r)[(size_t)c.row - 1], c.text) << "row " << c.row;
    EXPECT_EQ(status_line(r), c.status);

    // Esc, then row 5 of the main menu: CONV.DOC, in the slot DEMO.DOC had.
    SimResult next = run_with_documents(
        std::string("Enter ") + c.keys + " Esc Down Down Down Enter", c.fail_read, c.fail_seek);
    ASSERT_EQ(next.outcome, SIM_RUNNING) << next.error;
    EXPECT_EQ(page_text(next)[0], padded(document_line("conv", 1), 76));
    EXPECT_EQ(page_text(next)[VIEWER_PAGE_ROWS - 1],
              padded(document_line("conv", VIEWER_PAGE_ROWS), 76));
    EXPECT_EQ(status_line(next), footer(1, true));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ViewerDiskFaults,
    ::testing::Values(
        ViewerCase{"NoFault", 0, 0, "", P, shown(P), shown(1), footer(1, true)},
        // The document's first read fails: an empty page, the end of the text.
        ViewerCase{"FirstRead", 1, 0, "", 2, blank_row, blank_row, footer(1, false)},
        // The second read fails inside line 13: its first 32 characters show.
        ViewerCase{"ReadInsidePageOne", 2, 0, "", 13, shown(13, 32), shown(1), footer(1, false)},
        ViewerCase{"ReadInsidePageOneRowsAfterAreBlank", 2, 0, "", 14, blank_row, shown(1),
                   footer(1, false)},
        // The third read fails inside line 26, on page 2.
        ViewerCase{"ReadInsidePageTwo", 3, 0, "PgDn", 26 - P, shown(26, 24), shown(P + 1),
                   footer(2, false)},
        // Back to page 1 and on again: the disk reads page 2 whole this time.
        ViewerCase{"ReadInsidePageTwoThenBackAndOn", 3, 0, "PgDn PgUp PgDn", P, shown(2 * P),
                   shown(P + 1), footer(2, true)},
        ViewerCase{"ReadInsidePageTwoThenBack", 3, 0, "PgDn PgUp", P, shown(P), shown(1),
                   footer(1, true)},
        // The seek back to page 1 fails: page 2 stays, as it was shown.
        ViewerCase{"SeekBack", 0, 1, "PgDn PgUp", P, shown(2 * P), shown(P + 1), footer(2, true)},
        // ... and the next page after it is page 3, which ends the text.
        ViewerCase{"SeekBackThenOn", 0, 1, "PgDn PgUp PgDn", 40 - 2 * P, shown(40),
                   shown(2 * P + 1), footer(3, false)},
        // Home and End fail the same way: the page shown stays.
        ViewerCase{"SeekHome", 0, 1, "PgDn PgDn Home", 40 - 2 * P, shown(40), shown(2 * P + 1),
                   footer(3, false)},
        ViewerCase{"SeekEnd", 0, 2, "PgDn PgDn Home End", P, shown(P), shown(1), footer(1, true)}),
    [](const ::testing::TestParamInfo<ViewerCase> &c) { return std::string(c.param.name); });

// Lines of 33 bytes: the disk's second read begins inside line 16, the last
// of page 1.  When that read fails, the page is full, its last row cut;
// the next page needs the text put back where the page ended, and while
// that seek fails too, the page shown stays with its number.
TEST(ViewerPageEndFault, AFailedSeekAfterAFullPageKeepsThePage)
{
    std::string bytes;
    for (int i = 1; i <= 40; i++) {
        std::string line = document_line("demo", i);
        line.resize(31, '.');
        bytes += line + "\r\n";
    }
    TempDir dir;
    dir.write("DEMO.DOC", bytes);
    SimOptions options;
    options.dir = dir.path();
    options.fail_read = 2;
    options.fail_seek = 1;
    const std::string line_16 = bytes.substr(15 * 33, 31);
    SimResult stays = run_program("Enter PgDn", {"M"}, options);
    ASSERT_EQ(stays.outcome, SIM_RUNNING) << stays.error;
    EXPECT_EQ(stays.text(5, 3, 78), padded(bytes.substr(0, 31), 76));
    EXPECT_EQ(stays.text(20, 3, 78), padded(line_16.substr(0, 512 - 15 * 33), 76));
    EXPECT_EQ(stays.text(23, 3, 78), footer(1, true));
    // The next try seeks: page 2 begins with the rest of line 16.
    SimResult on = run_program("Enter PgDn PgDn", {"M"}, options);
    ASSERT_EQ(on.outcome, SIM_RUNNING) << on.error;
    EXPECT_EQ(on.text(5, 3, 78), padded(line_16.substr(512 - 15 * 33), 76));
    EXPECT_EQ(on.text(6, 3, 78), padded(bytes.substr(16 * 33, 31), 76));
    EXPECT_EQ(on.text(23, 3, 78), footer(2, true));
}

// KORVEN.MGR of 512 bytes up to and including its section line, so that the
// value line comes with the disk's second read.
std::string config_with_values_in_second_read(void)
{
    std::string bytes;
    for (int i = 0; i < 12; i++)
        bytes += std::string(38, '-') + "\r\n";
    bytes += std::string(16, '-') + "\r\n";
    bytes += "[KORVEN III]\r\n";
    bytes += "1,14,11,3,8,8\r\n";
    return bytes;
}

struct ConfigCase {
    const char *name;
    int fail_read;
    int frame_attribute;  // of the frame, at column 1, row 1
    int bar_attribute;  // of the main menu's highlighted row 1
};

void PrintTo(const ConfigCase &c, std::ostream *out)
{
    *out << c.name;
}

class ConfigDiskFaults : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigDiskFaults, AReadErrorCountsAsNoFileOrABadValueLineAndDocumentsStillRead)
{
    const ConfigCase &c = GetParam();
    std::string config = config_with_values_in_second_read();
    ASSERT_EQ(config.find('[') + 14, 512u);
    SimResult r = run_with_documents("", c.fail_read, 0, config);
    ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
    EXPECT_EQ(r.attribute(FRAME_LEFT_COLUMN, FRAME_TOP_ROW), c.frame_attribute);
    EXPECT_EQ(r.attribute(5, menu_line(1)), c.bar_attribute);

    SimResult next = run_with_documents("Enter", c.fail_read, 0, config);
    ASSERT_EQ(next.outcome, SIM_RUNNING) << next.error;
    EXPECT_EQ(page_text(next)[0], shown(1));
    EXPECT_EQ(status_line(next), footer(1, true));
}

INSTANTIATE_TEST_SUITE_P(Table, ConfigDiskFaults,
                         ::testing::Values(
                             // Blue screen, yellow frame; the bar yellow on cyan.
                             ConfigCase{"NoFault", 0, 0x1E, 0x3E},
                             // The first read fails: no section line, the built-in colours.
                             ConfigCase{"FirstRead", 1, 0x04, 0x74},
                             // The read of the value line fails: the fallback colours, whose bar
                             // background 8 shows as black.
                             ConfigCase{"ValueLine", 2, 0x04, 0x04}),
                         [](const ::testing::TestParamInfo<ConfigCase> &c) {
                             return std::string(c.param.name);
                         });

}  // namespace
