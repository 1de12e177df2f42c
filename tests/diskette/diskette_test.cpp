// SPDX-License-Identifier: MIT
// The diskette's files against the rules of the README's "adding a document"
// checklist: every document an MS-DOS text file the viewer shows whole,
// every file of the folder on the diskette's one list, and every row of the
// main menu and of the sample outputs opening the document it names.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/layout.h"
#include "interaction/viewer.h"
#include "shell/shell.h"
#include "tests/support/file_contents.h"
#include "tests/support/screen_test.h"

namespace {

// Checks the diskette folder from three sides: the bytes of the documents against
// checklist_faults, the folder's entries against the build's list, and the menus by pressing the
// keys that open each document. The checklist is itself tried on small made-up texts, so that an
// empty list of faults for a real document carries weight. The two macros expand to the lists of
// file names.
const std::vector<std::string> documents = {KORVEN_DISKETTE_DOCUMENTS};
const std::vector<std::string> files = {KORVEN_DISKETTE_FILES};

// A document's limits are the viewer's: the width of a row, the rows of a
// page, the pages it can reach.
enum {
    LINE_WIDTH = VIEWER_WIDTH,
    PAGE_ROWS = VIEWER_PAGE_ROWS,
    MAX_PAGES = VIEWER_MAX_PAGES,
    TEXT_END = 26
};

bool is_dos_name(const std::string &name)
{
    size_t dot = name.find('.');
    // The first dot must follow 1 to 8 characters and be followed by 1 to 3. DEMO.DOC has its dot
    // at 4 and 8 - 4 - 1 = 3 after it.
    if (dot == std::string::npos || dot == 0 || dot > 8 || name.size() - dot - 1 > 3 ||
        name.size() == dot + 1)
        return false;
    for (size_t i = 0; i < name.size(); i++) {
        char c = name[i];
        // A dot passes only at the place found above, so a second one, as in A.B.C, is refused
        // here.
        bool ok =
            (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || (i == dot);
        if (!ok)
            return false;
    }
    return true;
}

// Whether the bytes from i on start a character of UTF-8 of two to four
// bytes: text written in UTF-8 rather than in code page 437.
bool utf8_sequence_at(const std::string &bytes, size_t i)
{
    unsigned char lead = (unsigned char)bytes[i];
    // The lead byte tells the length. C0, C1 and the bytes from F5 up start no valid UTF-8
    // character and give 0, as do the continuation bytes 80 to BF.
    size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || i + length > bytes.size())
        return false;
    // Continuation bytes have 10 as their top two bits. C3 A9 passes, while E9 before a CR, as in
    // a word ending in code page 437, does not.
    for (size_t k = 1; k < length; k++)
        if (((unsigned char)bytes[i + k] & 0xC0) != 0x80)
            return false;
    return true;
}

// What is wrong with a document by the checklist, one line each; empty when
// nothing is.
std::vector<std::string> checklist_faults(const std::string &bytes)
{
    std::vector<std::string> faults;
    std::string text = bytes;
    // Just one closing 26 is taken off; another one before it is reported as a control character.
    if (!text.empty() && (unsigned char)text.back() == TEXT_END)
        text.pop_back();  // character 26 may end the text
    // A file holding nothing but character 26 counts as empty too. The size test in the next
    // branch keeps text.size() - 2 from wrapping below zero.
    if (text.empty())
        faults.push_back("it is empty");
    else if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
        faults.push_back("its last line is not ended by CR LF");
    int line = 1;
    size_t width = 0;
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = (unsigned char)text[i];
        std::string where = "line " + std::to_string(line) + ": ";
        if (c == '\r') {
            if (i + 1 >= text.size() || text[i + 1] != '\n')
                faults.push_back(where + "a CR without its LF");
        } else if (c == '\n') {
            // Looks back for the CR, while the branch above looks ahead for the LF, so a proper CR
            // LF pair passes both and adds nothing to the width.
            if (i == 0 || text[i - 1] != '\r')
                faults.push_back(where + "a line ended by LF alone, not CR LF");
            line++;
            width = 0;
        } else if (c == '\t') {
            faults.push_back(where + "a tab");
        } else if (c == '\f') {
            faults.push_back(where + "a form feed");
        } else if (c < 32 || c == 127) {
            faults.push_back(where + "the control character " + std::to_string(c));
        } else {
            // Compares for equality, so a line is reported once, at its 77th character, however
            // long it runs on.
            if (++width == LINE_WIDTH + 1)
                faults.push_back(where + "longer than " + std::to_string(LINE_WIDTH) +
                                 " characters");
            // Only the lead byte matches, since the bytes after it cannot start a sequence; a
            // two-byte letter is one fault, not two.
            if (c >= 0x80 && utf8_sequence_at(text, i))
                faults.push_back(where + "UTF-8, not code page 437");
        }
    }
    // line starts at 1 and grows with each LF, so line - 1 is the number of ended lines. 3200
    // lines (200 pages of 16) pass and 3201 do not.
    if (line - 1 > PAGE_ROWS * MAX_PAGES)
        faults.push_back("more than " + std::to_string(MAX_PAGES) + " pages of " +
                         std::to_string(PAGE_ROWS) + " lines");
    return faults;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string all;
    for (const std::string &l : lines)
        all += l + "\n";
    return all;
}

TEST(DisketteFiles, TheChecklistCatchesEachBrokenRule)
{
    const std::string line = "A line.\r\n";
    struct {
        const char *what;
        std::string bytes;
        const char *fault;  // a part of the one fault expected; null for none
    } cases[] = {
        {"a good document", line + line, 0},
        {"ended by character 26", line + "\x1a", 0},
        {"76 characters", std::string(76, 'x') + "\r\n", 0},
        {"code page 437", "\xb0\xb1\xb2 \x82t\xe9\r\n", 0},
        {"LF alone", "A line.\n" + line, "LF alone"},
        {"a CR alone", "A\rline.\r\n", "CR without"},
        {"a tab", "A\tline.\r\n", "a tab"},
        {"a form feed", line + "\f\r\n", "form feed"},
        {"a bell", "A\x07line.\r\n", "control character 7"},
        {"77 characters", std::string(77, 'x') + "\r\n", "longer than 76"},
        {"UTF-8", "caf\xc3\xa9\r\n", "UTF-8"},
        {"no line end at the end", "A line.", "last line"},
        {"empty", "", "empty"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> faults = checklist_faults(c.bytes);
        if (!c.fault) {
            EXPECT_TRUE(faults.empty()) << c.what << ":\n" << joined(faults);
        } else {
            ASSERT_EQ(faults.size(), 1u) << c.what << ":\n" << joined(faults);
            EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.what << ": " << faults[0];
        }
    }
    std::string long_text;
    for (int i = 0; i < PAGE_ROWS * MAX_PAGES + 1; i++)
        long_text += line;
    ASSERT_EQ(checklist_faults(long_text).size(), 1u);
    EXPECT_NE(checklist_faults(long_text)[0].find(std::to_string(MAX_PAGES) + " pages"),
              std::string::npos);
}

// The manual page names the documents the user can read: its DESCRIPTION
// and its FILES list every document of the diskette.
TEST(DisketteFiles, TheManualPageNamesEveryDocument)
{
    const std::string page = file_contents(source_path("docs/man/korven.1"));
    ASSERT_FALSE(page.empty());
    const size_t at = page.find(".SH FILES");
    ASSERT_NE(at, std::string::npos);
    const std::string description = page.substr(0, at), section = page.substr(at);
    for (const std::string &name : documents) {
        EXPECT_NE(description.find(name), std::string::npos)
            << "docs/man/korven.1's DESCRIPTION does not name " << name;
        EXPECT_NE(section.find(name), std::string::npos)
            << "docs/man/korven.1's FILES does not name " << name;
    }
}

// The README tells a writer of documents and a user the viewer's page: its
// checklist and its description of the viewer must say what the viewer
// does, so a change of the page's size says here which sentences follow.
TEST(DisketteFiles, TheReadmeStatesTheViewersPage)
{
    const std::string readme = file_contents(source_path("README.md"));
    ASSERT_FALSE(readme.empty());
    // The README wraps and indents its lines: read it as one line of words.
    std::string words;
    for (char c : readme) {
        bool blank = c == ' ' || c == '\n';
        if (!blank)
            words += c;
        else if (!words.empty() && words.back() != ' ')
            words += ' ';
    }
    const std::string page = std::to_string(PAGE_ROWS), width = std::to_string(LINE_WIDTH);
    const struct {
        std::string sentence, where;
    } sentences[] = {
        {"a document, " + page + " lines a page", "\"Using it\", the viewer (4.)"},
        {"at most " + width + " characters a line (the viewer shows " + width + " columns",
         "\"Adding a document to the diskette\", step 1"},
        {"at most " + std::to_string(MAX_PAGES) + " pages of " + page + " lines",
         "\"Adding a document to the diskette\", step 1"},
    };
    for (const auto &s : sentences)
        EXPECT_NE(words.find(s.sentence), std::string::npos)
            << "README.md, " << s.where << ", must say \"" << s.sentence
            << "\": the viewer's page is VIEWER_PAGE_ROWS rows of VIEWER_WIDTH characters "
               "(console/layout.h) and VIEWER_MAX_PAGES pages (interaction/viewer.h)";
}

TEST(DisketteFiles, EveryDocumentKeepsTheChecklist)
{
    for (const std::string &name : documents) {
        EXPECT_TRUE(is_dos_name(name)) << name << " is not an MS-DOS name (8.3, capitals)";
        std::string bytes = file_contents(source_path("diskette/" + name));
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the faults.
        EXPECT_EQ(checklist_faults(bytes), std::vector<std::string>()) << "diskette/" << name;
    }
}

TEST(DisketteFiles, EveryFileOfTheFolderIsOnTheDiskettesList)
{
    std::vector<std::string> found;
    DIR *dir = opendir(source_path("diskette").c_str());
    ASSERT_TRUE(dir);
    while (struct dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        // diskette.cmake lives in the folder but holds the list itself, so it is not expected on
        // it.
        if (name != "." && name != ".." && name != "diskette.cmake")
            found.push_back(name);
    }
    closedir(dir);
    for (const std::string &name : found)
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end())
            << "diskette/" << name << " is not listed in diskette/diskette.cmake, so it ships "
            << "nowhere";
    // The other direction: a name still listed after its file was removed or renamed.
    for (const std::string &name : files)
        EXPECT_NE(std::find(found.begin(), found.end(), name), found.end())
            << name << " is listed in diskette/diskette.cmake but is not in diskette/";
}

// The keys that move the bar from a list's first row to `row`: one Down for
// each row with text after the first, blank rows being passed over.
std::string downs_to(const MenuRow *rows, int row)
{
    std::string keys;
    // The bar starts on row 1, so counting begins at 2. ORDERING INFORMATION on row 7 needs five
    // Downs: rows 2 to 5 and 7, with blank row 6 left out.
    for (int r = 2; r <= row; r++)
        if (rows[r].text)
            keys += "Down ";
    return keys;
}

// The first page's top row as the viewer shows it: the document's first
// line, padded to the page's width, as character codes.
std::string first_row_of(const std::string &name)
{
    std::string bytes = file_contents(source_path("diskette/" + name));
    // Without a line end find_first_of gives npos, and substr then takes the whole text.
    std::string first = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (first.empty())
        first = " ";
    // Cuts a longer line as well as padding a shorter one, so the result has 76 characters to
    // match shown_row.
    first.resize(LINE_WIDTH, ' ');
    return first;
}

std::string shown_row(const SimResult &r, int row)
{
    std::string codes;
    for (int column = VIEWER_COLUMN; column < VIEWER_COLUMN + LINE_WIDTH; column++)
        codes += (char)r.character(column, row);
    return codes;
}

TEST(DisketteFiles, EachRowOpensTheDocumentItNames)
{
    SimOptions options;
    options.mouse = false;
    options.dir = source_path("diskette");
    struct Opening {
        std::string name, keys;
    };
    std::vector<Opening> openings;
    int main_rows_with_documents = 0;
    for (int row = 1; row <= MAIN_MENU_ROW_COUNT; row++) {
        if (main_menu_rows[row].code) {
            openings.push_back({main_menu_rows[row].code, downs_to(main_menu_rows, row) + "Enter"});
            main_rows_with_documents++;
        }
    }
    // The reference: which document each row shows.
    const char *const reference[][2] = {
        {"INFORMATION ABOUT RUNNING THE DEMO", "DEMO.DOC"},
        {"LIST CONVERSION PROGRAMS", "CONV.DOC"},
        {"ORDERING INFORMATION", "ORDER.DOC"},
        {"DESIGN RULE CHECK", "DEMO.DRC"},
        {"NET LIST", "DEMO.NET"},
        {"WIRE LIST", "DEMO.WRL"},
        {"BILL OF MATERIALS", "DEMO.BOM"},
    };
    EXPECT_EQ(main_rows_with_documents, 3)
        << "the main menu opens three documents: a new one's row goes into the reference above, "
           "and README.md's \"Using it\" says how many there are";
    const std::string to_samples = downs_to(main_menu_rows, MAIN_SAMPLES) + "Enter ";
    for (int row = 1; row <= SAMPLE_COUNT; row++)
        openings.push_back(
            {sample_rows[row].code, to_samples + downs_to(sample_rows, row) + "Enter"});
    std::vector<std::string> named;
    for (int row = 1; row <= MAIN_MENU_ROW_COUNT; row++)
        if (main_menu_rows[row].code)
            named.push_back(std::string(main_menu_rows[row].text) + " " + main_menu_rows[row].code);
    for (int row = 1; row <= SAMPLE_COUNT; row++)
        named.push_back(std::string(sample_rows[row].text) + " " + sample_rows[row].code);
    std::vector<std::string> expected;
    for (const auto &pair : reference)
        expected.push_back(std::string(pair[0]) + " " + pair[1]);
    EXPECT_EQ(named, expected) << "each row that opens a document, with the document, in the "
                                  "reference above";
    for (const Opening &o : openings) {
        SCOPED_TRACE(o.name + " (keys " + o.keys + ")");
        EXPECT_NE(std::find(documents.begin(), documents.end(), o.name), documents.end())
            << "not on the diskette's list of documents";
        SimResult r = run_program(o.keys, {"M"}, options);
        ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
        EXPECT_EQ(status_line(r).substr(0, viewer_page_label(1).size()), viewer_page_label(1))
            << status_line(r);
        EXPECT_EQ(shown_row(r, VIEWER_FIRST_ROW), first_row_of(o.name));
    }
}

}  // namespace
