// SPDX-License-Identifier: MIT
// MS-DOS text streams read from real files: carriage returns dropped,
// character 26 ending the text, line reads with a length limit, positions
// that can be sought back to, and the reading of comma-separated integers.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/screen_test.h"
#include "textstream/textstream.h"

namespace {

// The reader has only two stream slots, shared by the whole process, so a stream left open would
// take one away from later tests. The fixture therefore tracks the stream it opened and closes it
// in TearDown, which also runs after a failed ASSERT.
class TextStreamTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Null while there is nothing for TearDown to close; a test that closes the stream itself has
    // to reset it.
    TextStream *stream = nullptr;

    // Each call uses the same file name and overwrites the pointer, so a loop over cases closes
    // one stream before it opens the next.
    TextStream *open(const std::string &bytes)
    {
        dir.write("T.TXT", bytes);
        stream = text_open((dir.path() + "/T.TXT").c_str());
        return stream;
    }
    void TearDown() override
    {
        if (stream)
            text_close(stream);
    }
    // Every read of at most size - 1 characters until the text ends.
    std::vector<std::string> lines(int size)
    {
        std::vector<std::string> out;
        // The filler is not zero, so a string ends only where text_gets put its terminator; the 8
        // extra bytes are slack beyond the limit.
        std::vector<char> buffer((size_t)size + 8, 'Z');
        // The guard ends the loop even if text_gets never reports the end of the text.
        for (int guard = 0; guard < 10000; guard++) {
            char *got = text_gets(buffer.data(), size, stream);
            if (!got)
                break;
            EXPECT_EQ(got, buffer.data());
            out.push_back(buffer.data());
        }
        return out;
    }
};

// size is the whole buffer with its terminator, so one read returns at most size - 1 characters.
// expected lists the reads in order up to the first null.
struct LineCase {
    const char *name;
    std::string bytes;
    int size;
    std::vector<std::string> expected;
};

TEST_F(TextStreamTest, LineReadsDropCarriageReturnsStopAtCharacter26AndKeepTheLimit)
{
    // Literals are split after \x1a where a hexadecimal digit follows, since the escape would
    // otherwise take in the e of "ef" or the a of "ab". With size 5, "abcdefgh\n" gives "abcd",
    // "efgh" and then the line end alone. Carriage returns are dropped before characters are
    // counted, so "ab\r\r\rcd\n" still fills one read with "abcd".
    const std::vector<LineCase> cases = {
        {"empty file", "", 80, {}},
        {"CR LF line ends", "ab\r\ncd\r\n", 80, {"ab\n", "cd\n"}},
        {"LF line ends", "ab\ncd\n", 80, {"ab\n", "cd\n"}},
        {"lone CR inside a line", "a\rb\r\r\n", 80, {"ab\n"}},
        {"no line end at the end", "ab\nxyz", 80, {"ab\n", "xyz"}},
        {"empty lines", "\n\r\n\n", 80, {"\n", "\n", "\n"}},
        {"26 ends the text",
         "ab\ncd\x1a"
         "ef\ngh\n",
         80,
         {"ab\n", "cd"}},
        {"26 at the start",
         "\x1a"
         "ab\n",
         80,
         {}},
        {"26 after a CR", "ab\r\x1a\n", 80, {"ab"}},
        {"longer line in pieces", "abcdefgh\n", 5, {"abcd", "efgh", "\n"}},
        {"exactly the limit, then its line end", "abcd\nx\n", 5, {"abcd", "\n", "x\n"}},
        {"one below the limit", "abc\n", 5, {"abc\n"}},
        {"CR does not count against the limit", "ab\r\r\rcd\n", 5, {"abcd", "\n"}},
        {"79 characters and a line end",
         std::string(79, 'q') + "\r\n",
         80,
         {std::string(79, 'q'), "\n"}},
        {"200 characters",
         std::string(200, 'r') + "\n",
         80,
         {std::string(79, 'r'), std::string(79, 'r'), std::string(42, 'r') + "\n"}},
        {"limit of 2", "ab\n", 2, {"a", "b", "\n"}},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(open(c.bytes), nullptr);
        EXPECT_EQ(lines(c.size), c.expected);
        // Once the text has ended, it stays ended.
        char buffer[8];
        EXPECT_EQ(text_gets(buffer, sizeof buffer, stream), nullptr);
        // With two slots in all, the third case could not open its file if the earlier streams
        // stayed open.
        text_close(stream);
        stream = nullptr;
    }
}

// With size 1 there is room for the terminator only: buffer[0] becomes 0 and the result is null.
// With size 0 nothing is written at all, which the call at buffer + 1 shows by leaving the 'x'
// there.
TEST_F(TextStreamTest, ALimitOfOneOrLessReadsNothingAndWritesNoFurther)
{
    ASSERT_NE(open("abc\n"), nullptr);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(text_gets(buffer, 1, stream), nullptr);
    EXPECT_EQ(buffer[1], 'x');
    EXPECT_EQ(text_gets(buffer + 1, 0, stream), nullptr);
    EXPECT_EQ(buffer[1], 'x');
    char line[8];
    // The two refused reads consumed nothing, so the whole line is still to come.
    ASSERT_NE(text_gets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "abc\n");
}

// text_open passes on the refusal of file_open_read and marks a slot as used only after the file
// has opened, so these failures take up no slot.
TEST_F(TextStreamTest, MissingFilesAndDirectoriesDoNotOpen)
{
    EXPECT_EQ(text_open((dir.path() + "/NONE.TXT").c_str()), nullptr);
    dir.sub("SUB");
    EXPECT_EQ(text_open((dir.path() + "/SUB").c_str()), nullptr);
}

TEST_F(TextStreamTest, ClosingFreesTheStreamForTheNextOpen)
{
    dir.write("A.TXT", "first\n");
    std::string name = dir.path() + "/A.TXT";
    // Ten rounds are more than the two slots, so a slot that was not freed would make the open
    // with i = 2 fail. Reading "first" every time also shows that a reused slot starts without its
    // old buffer or position.
    for (int i = 0; i < 10; i++) {
        TextStream *s = text_open(name.c_str());
        ASSERT_NE(s, nullptr) << "open number " << i;
        char line[16];
        ASSERT_NE(text_gets(line, sizeof line, s), nullptr);
        EXPECT_STREQ(line, "first\n");
        text_close(s);
    }
}

TEST_F(TextStreamTest, TwoStreamsOpenAtOnceEachReadTheirOwnFileAndAThirdDoesNotOpen)
{
    dir.write("A.TXT", "a1\na2\n");
    dir.write("B.TXT", "b1\nb2\n");
    std::string a_name = dir.path() + "/A.TXT";
    std::string b_name = dir.path() + "/B.TXT";
    TextStream *a = text_open(a_name.c_str());
    TextStream *b = text_open(b_name.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Both slots are taken, so this open fails although the file exists.
    EXPECT_EQ(text_open(a_name.c_str()), nullptr);
    char line[16];
    // The reads alternate between a and b, so a buffer or position shared by the two streams would
    // mix up the lines.
    const char *expected[] = {"a1\n", "b1\n", "a2\n", "b2\n"};
    for (int i = 0; i < 4; i++) {
        ASSERT_NE(text_gets(line, sizeof line, i % 2 ? b : a), nullptr) << i;
        EXPECT_STREQ(line, expected[i]);
    }
    text_close(a);
    text_close(b);
}

TEST_F(TextStreamTest, PositionsAreFileOffsetsAndSeekBackAcrossTheBuffer)
{
    // About 3,000 bytes: several fills of the stream's buffer, with CR LF
    // line ends falling on every offset.
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; i < 150; i++) {
        // The 0 to 12 dots vary the line length, which moves the line ends relative to the
        // 512-byte fills.
        std::string line = "line " + std::to_string(i) + std::string((size_t)(i % 13), '.');
        expected.push_back(line + "\n");
        bytes += line + "\r\n";
    }
    ASSERT_NE(open(bytes), nullptr);
    std::vector<int32_t> starts;
    char buffer[80];
    int32_t offset = 0;
    for (size_t i = 0; i < expected.size(); i++) {
        int32_t at = text_tell(stream);
        EXPECT_EQ(at, offset) << "line " << i;
        starts.push_back(at);
        ASSERT_NE(text_gets(buffer, sizeof buffer, stream), nullptr);
        ASSERT_EQ(expected[i], buffer);
        offset += (int32_t)expected[i].size() + 1;  // the dropped CR counts
    }
    EXPECT_EQ(text_gets(buffer, sizeof buffer, stream), nullptr);
    EXPECT_EQ(text_tell(stream), (int32_t)bytes.size());

    // Back from the end, to every line in an order that jumps across fills.
    for (size_t k = 0; k < starts.size(); k++) {
        // 37 shares no factor with the 150 lines, so each line comes up exactly once: 0, 37, 74,
        // 111, 148, 35 and so on. A step of 37 lines spans more than the 512 bytes held, so the
        // seeks have to go to the file.
        size_t i = (k * 37) % starts.size();
        ASSERT_EQ(text_seek(stream, starts[i]), 0);
        EXPECT_EQ(text_tell(stream), starts[i]);
        ASSERT_NE(text_gets(buffer, sizeof buffer, stream), nullptr) << "line " << i;
        EXPECT_EQ(expected[i], buffer) << "line " << i;
        // Reading on into the next line shows that the stream continues normally after a seek; the
        // last line has no successor.
        if (i + 1 < starts.size()) {
            EXPECT_EQ(text_tell(stream), starts[i + 1]);
            ASSERT_NE(text_gets(buffer, sizeof buffer, stream), nullptr);
            EXPECT_EQ(expected[i + 1], buffer);
        }
    }
}

TEST_F(TextStreamTest, ALineEndSplitByTheBufferEdgeIsOneLineEnd)
{
    // The CR is the 512th byte, its LF the 513th.
    std::string bytes = std::string(511, 'a') + "\r\nbc\r\n";
    ASSERT_NE(open(bytes), nullptr);
    // The CR is the last byte of the first fill. The reader skips it, refills and returns the LF,
    // all within one peek. The limit of 1024 keeps the long line in one piece.
    std::vector<std::string> got = lines(1024);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::string(511, 'a') + "\n");
    EXPECT_EQ(got[1], "bc\n");
}

TEST_F(TextStreamTest, Character26AtTheStartOfASecondFillEndsTheText)
{
    // 511 letters and the LF fill the buffer exactly, so character 26 is the first byte of the
    // next fill and must be checked there as well.
    std::string bytes = std::string(511, 'a') + "\n" + "\x1a" + "after\n";
    ASSERT_NE(open(bytes), nullptr);
    std::vector<std::string> got = lines(1024);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::string(511, 'a') + "\n");
}

TEST_F(TextStreamTest, SeekingBackBeforeCharacter26ReadsUpToItAgain)
{
    ASSERT_NE(open("one\ntwo\x1athree\n"), nullptr);
    int32_t start = text_tell(stream);
    std::vector<std::string> first = lines(80);
    // The whole text fits in one fill, so this seek stays within the bytes held and only moves the
    // index and clears the end mark. The second reading then stops at offset 7 again.
    ASSERT_EQ(text_seek(stream, start), 0);
    EXPECT_EQ(lines(80), first);
    EXPECT_EQ(first, (std::vector<std::string>{"one\n", "two"}));
}

struct ScanCase {
    const char *text;
    // -1 when the text ends before any integer, 0 when something other than an integer comes
    // first.
    int converted;
    std::vector<int16_t> values;  // the first `converted` values
    // Null means that the test does not look at what follows, not that nothing is left.
    const char *rest;  // the next line read afterwards, or null
};

TEST_F(TextStreamTest, IntegerScannerReadsLikeSixCommaSeparatedConversions)
{
    // White space may stand before a number but not before a comma, so "0 ,4" stops after one
    // value. A sign without a digit ends the scan, so "1,2,-,4" gives 2. After the sixth value the
    // scanner skips white space across line ends, which is why "tail" loses its indent. For -32768
    // the digits give 32768, whose 16-bit negation is the same bit pattern and reads as -32768.
    const std::vector<ScanCase> cases = {
        {"0,4,15,7,4,4\n", 6, {0, 4, 15, 7, 4, 4}, nullptr},
        {"1,14,11,3,8,8\r\nnext\r\n", 6, {1, 14, 11, 3, 8, 8}, "next\n"},
        {"0, 4, 15, 7, 4, 4\n", 6, {0, 4, 15, 7, 4, 4}, nullptr},
        {"\n  \t 1,\n2,\r\n\t3,4,  5,\n\n6", 6, {1, 2, 3, 4, 5, 6}, nullptr},
        {"-1,+2,-0,32767,-32768,007\n", 6, {-1, 2, 0, 32767, -32768, 7}, nullptr},
        {"1,2,3,4,5,6,7,8\n", 6, {1, 2, 3, 4, 5, 6}, ",7,8\n"},
        {"1,2,3,4,5,6   \n\n  tail\n", 6, {1, 2, 3, 4, 5, 6}, "tail\n"},
        {"1,2,3,4,5,6x\n", 6, {1, 2, 3, 4, 5, 6}, "x\n"},
        {"1,2,3\n", 3, {1, 2, 3}, nullptr},
        {"0 ,4,15,7,4,4\n", 1, {0}, nullptr},
        {"1,2,x,4,5,6\n", 2, {1, 2}, nullptr},
        {"1,2,-,4,5,6\n", 2, {1, 2}, nullptr},
        {"1;2;3;4;5;6\n", 1, {1}, nullptr},
        {"abc\n", 0, {}, nullptr},
        {"[second section\n1,2,3,4,5,6\n", 0, {}, nullptr},
        {"1,2,3\x1a,4,5,6\n", 3, {1, 2, 3}, nullptr},
        {"", -1, {}, nullptr},
        {"  \r\n\t\n", -1, {}, nullptr},
    };
    for (const ScanCase &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        ASSERT_NE(open(c.text), nullptr);
        // 111 is in none of the expected lists, so an element left unwritten cannot pass for a
        // converted one.
        int16_t values[6] = {111, 111, 111, 111, 111, 111};
        int converted = text_scan_integers(stream, values, 6);
        EXPECT_EQ(converted, c.converted);
        for (size_t i = 0; i < c.values.size(); i++)
            EXPECT_EQ(values[i], c.values[i]) << "value " << i + 1;
        if (c.rest) {
            char line[80];
            ASSERT_NE(text_gets(line, sizeof line, stream), nullptr);
            EXPECT_STREQ(line, c.rest);
        }
        text_close(stream);
        stream = nullptr;
    }
}

// Line reads and the scanner share one buffer and position, so they can be mixed freely on a
// stream. After two line reads the scan begins at the 3 of the third line.
TEST_F(TextStreamTest, IntegerScannerStartsWhereTheLastLineReadEnded)
{
    ASSERT_NE(open("title\r\n[section]\r\n3,2,1,0,-1,-2\r\n"), nullptr);
    char line[80];
    ASSERT_NE(text_gets(line, sizeof line, stream), nullptr);
    ASSERT_NE(text_gets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "[section]\n");
    int16_t values[6] = {0};
    EXPECT_EQ(text_scan_integers(stream, values, 6), 6);
    EXPECT_EQ(values[0], 3);
    EXPECT_EQ(values[5], -2);
    // The scanner also consumed the CR LF after the sixth value, so no empty line remains.
    EXPECT_EQ(text_gets(line, sizeof line, stream), nullptr);
}

}  // namespace
