// SPDX-License-Identifier: MIT
// KORVEN.MGR as the user sees its effect: the colours of the frame, the text
// and the highlighted bar of the main menu, and the speed handed to the mouse
// driver.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/menu_probe.h"
#include "tests/support/screen_test.h"

namespace {

// Writes a settings file into a temporary run directory, starts the whole program there and
// compares the attributes on its main menu and the mouse ratios with six expected numbers.
// ConfigTest::start makes the run and expect_values does the comparing. The fields stand in the
// order of the numbers in the file, so 1,14,11,3,8,8 reads straight into a Values.
struct Values {
    int screen_background, bar_foreground, text_foreground, bar_background;
    int ratio_x, ratio_y;
};

const Values built_in = {0, 4, 15, 7, 4, 4};
// Expected when a section line is found but six numbers do not follow it. It differs from built_in
// only in the bar's background, so the bar alone tells them apart: 0x74 for built_in, 0x04 here.
const Values fallback = {0, 4, 15, 8, 4, 4};
const Values sample = {1, 14, 11, 3, 8, 8};

// The attribute byte for a foreground and a background colour number.
int attribute(int foreground, int background)
{
    // The background keeps three bits and the foreground its low four plus bit 7, the blink bit.
    // Foreground 142 on background 9 gives 0x10 | 0x8E = 0x9E.
    return ((background & 7) << 4) | (foreground & 0x8F);
}

// Checks what the main menu shows (adapter M, row 1 highlighted) against
// the six values.
void expect_values(const SimResult &r, const Values &v, bool monochrome = false)
{
    ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
    int frame = monochrome ? 0x07 : attribute(v.bar_foreground, v.screen_background);
    int text = monochrome ? 0x0F : attribute(v.text_foreground, v.screen_background);
    int bar = monochrome ? 0x70 : attribute(v.bar_foreground, v.bar_background);
    int row = monochrome ? 0x07 : text;
    const int first = menu_line(MAIN_RUNNING_THE_DEMO), second = menu_line(MAIN_SELF_RUNNING);
    EXPECT_EQ(r.attribute(FRAME_LEFT_COLUMN, FRAME_TOP_ROW), frame) << "frame";
    EXPECT_EQ(r.attribute(FRAME_RIGHT_COLUMN, FRAME_BOTTOM_ROW), frame) << "frame";
    EXPECT_EQ(r.attribute(TITLE_COLUMN, TITLE_ROW), text) << "title";
    EXPECT_EQ(r.attribute(STATUS_COLUMN, STATUS_ROW), text) << "status line";
    EXPECT_EQ(r.attribute(MENU_COLUMN + 1, HEADING_ROW), text) << "heading";
    EXPECT_EQ(r.attribute(MENU_COLUMN + 1, first), bar) << "highlighted row";
    EXPECT_EQ(r.attribute(BAR_LAST_COLUMN, first), bar) << "highlighted row";
    EXPECT_EQ(r.attribute(BAR_LAST_COLUMN + 1, first), row) << "after the bar";
    EXPECT_EQ(r.attribute(MENU_COLUMN + 1, second), row) << "row not highlighted";
    EXPECT_EQ(list_line(r, first), list_line_of("INFORMATION ABOUT RUNNING THE DEMO"));
    EXPECT_EQ(r.mouse.ratio_x, v.ratio_x < 1 ? 1 : v.ratio_x) << "horizontal ratio";
    EXPECT_EQ(r.mouse.ratio_y, v.ratio_y < 1 ? 1 : v.ratio_y) << "vertical ratio";
}

class ConfigTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Must stay declared after dir, since members are initialised in that order and this one calls
    // dir.sub.
    std::string run_dir = dir.sub("RUN");

    SimResult start(std::vector<std::string> env = {}, int mode = 3)
    {
        SimOptions options;
        options.dir = run_dir;
        options.env = env;
        options.mode = mode;
        // The argument M passes over the introduction and the adapter list (row 77 - 64 = 13), and
        // with no keys given the main menu stays on the screen.
        return run_program("", {"M"}, options);
    }
};

struct FileCase {
    const char *name;
    std::string bytes;
    Values expected;
};

TEST_F(ConfigTest, EachFileGivesItsSixValues)
{
    const std::string long_free(79, 'x');
    const std::vector<FileCase> cases = {
        {"the example", "KORVEN III settings\n[colours]\n0,4,15,7,4,4\n", built_in},
        {"another set", "title\n[colours]\n1,14,11,3,8,8\n", sample},
        {"CR LF line ends", "title\r\n[colours]\r\n1,14,11,3,8,8\r\n", sample},
        {"no line end at the end", "[colours]\n1,14,11,3,8,8", sample},
        {"section line first, bare bracket", "[\n1,14,11,3,8,8\n", sample},
        {"blanks after the commas", "[s]\n1, 14, 11, 3, 8, 8\n", sample},
        {"numbers spread over lines", "[s]\n\n  1,\n14,\t11,\r\n3,8,\n\n8\n", sample},
        {"signed numbers", "[s]\n+1,+14,11,3,+8,8\n", sample},
        {"anything after the sixth", "[s]\n1,14,11,3,8,8,99 junk\n[t]\n2,2,2,2,2,2\n", sample},
        {"empty file", "", built_in},
        {"no section line", "title\n1,14,11,3,8,8\n", built_in},
        {"blank before the bracket", "title\n [s]\n1,14,11,3,8,8\n", built_in},
        {"26 before the section line", "title\n\x1a[s]\n1,14,11,3,8,8\n", built_in},
        {"section line at the very end", "title\n[s]", fallback},
        {"section line then end of file", "title\n[s]\n", fallback},
        {"only three numbers", "[s]\n1,2,3\n", fallback},
        {"only five numbers", "[s]\n1,14,11,3,8\n", fallback},
        {"five numbers and a comma", "[s]\n1,14,11,3,8,\n", fallback},
        {"blank in front of a comma", "[s]\n1 ,14,11,3,8,8\n", fallback},
        {"letters", "[s]\nred,blue\n", fallback},
        {"a second section line instead", "[s]\n[t]\n1,14,11,3,8,8\n", fallback},
        {"26 inside the values", "[s]\n1,14,11\x1a,3,8,8\n", fallback},
        {"section line of 100 characters", "[" + std::string(99, 's') + "\n1,14,11,3,8,8\n",
         fallback},
        {"values in the rest of a long section line",
         "[" + std::string(78, 's') + "1,14,11,3,8,8\n", sample},
        {"bracket at character 80 of a free line", long_free + "[tail\n1,14,11,3,8,8\n", sample},
        {"zero and negative ratios", "[s]\n1,14,11,3,0,-3\n", {1, 14, 11, 3, 0, -3}},
        {"blink bit and backgrounds above 7", "[s]\n9,142,31,12,2,3\n", {9, 142, 31, 12, 2, 3}},
        {"background 8 shows as black", "[s]\n8,4,15,15,4,4\n", {8, 4, 15, 15, 4, 4}},
    };
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("RUN/KORVEN.MGR", c.bytes);
        expect_values(start(), c.expected);
    }
}

TEST_F(ConfigTest, WithoutAFileTheBuiltInValuesStand)
{
    expect_values(start(), built_in);
    expect_values(start({"VELDRIX=" + dir.path() + "/NOWHERE"}), built_in);
}

TEST_F(ConfigTest, TheCurrentDirectoryComesBeforeVeldrix)
{
    std::string other = dir.sub("OTHER");
    dir.write("OTHER/KORVEN.MGR", "[s]\n1,14,11,3,8,8\n");
    dir.write("RUN/KORVEN.MGR", "[s]\n2,13,10,5,6,7\n");
    // The two files differ in all six numbers, so a mixture of both would show as well as the
    // wrong file.
    expect_values(start({"VELDRIX=" + other}), {2, 13, 10, 5, 6, 7});
}

TEST_F(ConfigTest, TheDirectoryOfVeldrixIsReadWhenTheCurrentOneHasNoFile)
{
    std::string other = dir.sub("OTHER");
    dir.write("OTHER/KORVEN.MGR", "[s]\n1,14,11,3,8,8\n");
    expect_values(start({"VELDRIX=" + other}), sample);
    // Not set: the file there is not looked for.
    expect_values(start({"VELDRAX=" + other}), built_in);
    // A longer name that begins with VELDRIX is another variable, even where
    // what follows its eighth character names a directory with the file.
    dir.sub("RUN/=OTHER");
    dir.write("RUN/=OTHER/KORVEN.MGR", "[s]\n2,13,10,5,6,7\n");
    expect_values(start({"VELDRIXX=OTHER"}), built_in);
    expect_values(start(), built_in);
    // Even a bad file there gives the fallback values.
    dir.write("OTHER/KORVEN.MGR", "[s]\n1,2\n");
    expect_values(start({"VELDRIX=" + other}), fallback);
}

TEST_F(ConfigTest, ACurrentEntryThatCannotBeReadSendsTheSearchOnToVeldrix)
{
    dir.sub("RUN/KORVEN.MGR");  // a directory of that name
    std::string other = dir.sub("OTHER");
    dir.write("OTHER/KORVEN.MGR", "[s]\n1,14,11,3,8,8\n");
    // An entry that cannot be read counts as missing, not as empty: an empty file would end the
    // search and give built_in.
    expect_values(start({"VELDRIX=" + other}), sample);
}

// A directory whose path has exactly `length` characters, holding the
// sample file.
std::string directory_of_length(const TempDir &dir, size_t length)
{
    // The 1 is the separator. With a temporary path of 20 characters and a length of 68, the name
    // gets 68 - 21 = 47 letters.
    size_t base = dir.path().size() + 1;
    EXPECT_GT(length, base);
    std::string name(length - base, 'd');
    std::string path = dir.sub(name);
    EXPECT_EQ(path.size(), length);
    dir.write(name + "/KORVEN.MGR", "[s]\n1,14,11,3,8,8\n");
    return path;
}

TEST_F(ConfigTest, APathOfMoreThan79CharactersCountsAsNoFile)
{
    // 68 characters, the separator and KORVEN.MGR: 79, read.
    std::string fits = directory_of_length(dir, 68);
    expect_values(start({"VELDRIX=" + fits}), sample);
    // 69 characters: 80, not read.
    std::string too_long = directory_of_length(dir, 69);
    // The directory and its file do exist here, so the built-in values come from the length of the
    // path and not from a missing file.
    expect_values(start({"VELDRIX=" + too_long}), built_in);
    // Very long values are refused the same way.
    expect_values(start({"VELDRIX=" + std::string(300, 'v')}), built_in);
    expect_values(start({"VELDRIX=" + too_long + "/" + std::string(4000, 'w')}), built_in);
}

TEST_F(ConfigTest, AValueEndingInASeparatorGetsNoSecondOne)
{
    // 69 characters ending in the separator and KORVEN.MGR: 79, read.
    std::string dir68 = directory_of_length(dir, 68);
    // A second separator would make the path 80 characters long and the file would not be read, so
    // the sample values prove that none was added.
    expect_values(start({"VELDRIX=" + dir68 + "/"}), sample);
    // 70 characters ending in the separator: 80, not read.
    std::string dir69 = directory_of_length(dir, 69);
    expect_values(start({"VELDRIX=" + dir69 + "/"}), built_in);
}

TEST_F(ConfigTest, MonochromeDisplaysKeepOnlyTheMouseRatiosOfTheFile)
{
    dir.write("RUN/KORVEN.MGR", "[s]\n1,14,11,3,8,2\n");
    for (int mode : {2, 7}) {
        SCOPED_TRACE(mode);
        SimResult r = start({}, mode);
        // With the monochrome flag expect_values leaves the four colour numbers unused; only the
        // ratios 8 and 2 are compared.
        expect_values(r, {0, 15, 15, 8, 8, 2}, true);
    }
    // The same through VELDRIX, with ratios that are raised to 1.
    std::string other = dir.sub("OTHER");
    dir.write("OTHER/KORVEN.MGR", "[s]\n1,14,11,3,-1,0\n");
    dir.write("RUN/KORVEN.MGR", "");
    expect_values(start({"VELDRIX=" + other}, 7), built_in, true);  // the empty file wins
    // The empty file has to go first, or it would still end the search before VELDRIX is looked
    // at.
    remove((run_dir + "/KORVEN.MGR").c_str());
    expect_values(start({"VELDRIX=" + other}, 7), {0, 15, 15, 8, 1, 1}, true);
}

TEST_F(ConfigTest, DocumentsShowInTheConfiguredColoursEveryTimeTheyOpen)
{
    dir.write("RUN/KORVEN.MGR", "[s]\n1,14,11,3,8,8\n");
    dir.write("RUN/DEMO.DOC", "first line\n");
    SimOptions options;
    options.dir = run_dir;
    SimResult r = run_program("Enter Esc Up Enter Esc Up Enter", {"M"}, options);
    ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
    EXPECT_EQ(page_text(r)[0], padded("first line", VIEWER_WIDTH));
    EXPECT_EQ(r.attribute(VIEWER_COLUMN, VIEWER_FIRST_ROW), attribute(11, 1));
    EXPECT_EQ(r.attribute(STATUS_COLUMN, STATUS_ROW), attribute(11, 1));
    EXPECT_EQ(r.attribute(FRAME_LEFT_COLUMN, FRAME_TOP_ROW), attribute(14, 1));
}

}  // namespace
