// SPDX-License-Identifier: MIT
// The MS-DOS build's own C library, built for the host and compared with the
// host's C library on tables of cases.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/rtlib.h"

// The comparisons with the host's C library silence some of gcc's warnings
// that clang does not have.
#ifdef __clang__
#pragma clang diagnostic ignored "-Wunknown-warning-option"
#endif

namespace {

// Formats with both libraries into buffers of several sizes and compares the
// text, the bytes after it and the returned length.
template <typename... Args> void expect_same_format(const char *format, Args... args)
{
    // Size 0 must leave the buffer untouched and size 1 has room for the terminator alone. No text
    // formatted here reaches 300 characters, so the last size is the one that is never cut.
    static const size_t sizes[] = {0, 1, 2, 5, 16, 300};
    for (size_t size : sizes) {
        char ours[320];
        char theirs[320];
        // The same filler in both buffers lets the whole arrays be compared: a byte written past
        // the terminator or past the size shows up as a lost Z.
        memset(ours, 'Z', sizeof ours);
        memset(theirs, 'Z', sizeof theirs);
        int n = rt_snprintf(ours, size, format, args...);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-truncation"
        // The host returns the length of the full text even when it is cut: "plain text" at size 5
        // stores "plai" and returns 10. The other library has to return the same number at every
        // size.
        int m = snprintf(theirs, size, format, args...);
#pragma GCC diagnostic pop
        EXPECT_EQ(n, m) << "format \"" << format << "\" size " << size;
        // At size 0 neither buffer gets a terminator, so the message takes the texts through
        // strnlen, bounded by the array.
        EXPECT_EQ(0, memcmp(ours, theirs, sizeof ours))
            << "format \"" << format << "\" size " << size << ": \""
            << std::string(ours, strnlen(ours, sizeof ours)) << "\" against \""
            << std::string(theirs, strnlen(theirs, sizeof theirs)) << "\"";
    }
}

TEST(DosFormat, TextAndPercent)
{
    expect_same_format("");
    expect_same_format("plain text");
    expect_same_format("100%% sure");
    expect_same_format("%%%%");
}

TEST(DosFormat, StringsWithFlagsWidthAndPrecision)
{
    const char *title = "KORVEN III Demonstration Disk";
    expect_same_format("%s", title);
    expect_same_format("[%10s]", "abc");
    expect_same_format("[%-10s]", "abc");
    expect_same_format("[%.2s]", "abc");
    expect_same_format("[%.0s]", "abc");
    // The precision cuts first and the width pads what is left: "abc" becomes "a", then four
    // blanks go before it.
    expect_same_format("[%5.1s]", "abc");
    expect_same_format("[%-5.1s]", "abc");
    expect_same_format("[%2s]", "abcdef");
    expect_same_format("[%-*s]", 76, title);
    expect_same_format("[%-*.*s]", 76, 76, title);
    // Each star takes an int ahead of the string, width first: 10 and 4 give "KORV" and six
    // blanks.
    expect_same_format("[%-*.*s]", 10, 4, title);
    // A negative width from a star means the flag - and the width without its sign, so "left" is
    // followed by four blanks.
    expect_same_format("[%*s]", -8, "left");
    expect_same_format("[%.*s]", -1, "negative precision is none");
    expect_same_format("[%-76.76s]", "");
    expect_same_format("[%s|%s]", "", "two");
}

TEST(DosFormat, IntegersWithFlagsAndWidth)
{
    expect_same_format("%d", 0);
    expect_same_format("%d", 42);
    expect_same_format("%d", -42);
    expect_same_format("%d", INT_MAX);
    // INT_MIN has no positive counterpart in an int, so a conversion that simply negates the
    // number would overflow here.
    expect_same_format("%d", INT_MIN);
    expect_same_format("error %d", 2);
    expect_same_format("Page  %3d", 7);
    // The width is a minimum: 1234 keeps its four digits in a field of three.
    expect_same_format("Page  %3d", 1234);
    expect_same_format("[%5d]", -42);
    expect_same_format("[%-5d]", -42);
    expect_same_format("[%*d]", 6, 12);
    expect_same_format("[%*d]", -6, 12);
    expect_same_format("[%ld]", -123456789L);
    // The value is above INT_MAX for a 32-bit int, so it would come out negative if it were taken
    // as signed.
    expect_same_format("[%u]", 4000000000u);
    expect_same_format("[%5u|%-5u]", 7u, 7u);
    expect_same_format("[%lu]", 4000000000ul);
    expect_same_format("Memory: %lu bytes in %d blocks", 29616ul, 2);
}

TEST(DosFormat, Characters)
{
    expect_same_format("%c", 'A');
    expect_same_format("[%3c]", 'A');
    expect_same_format("[%-3c]", 'A');
    expect_same_format("%c%c%c", 'K', 'O', 'R');
    expect_same_format("%6c%6c    <PgUp>", 24, 25);
    // The value is above 127 but still has to come out as one byte, 0xb1, whether char is signed
    // or not.
    expect_same_format("[%c]", 177);
}

TEST(DosFormat, UnknownConversionsAreShownAsWritten)
{
    char out[32];
    // The C standard leaves unknown conversions undefined, so there is no host result to compare
    // with and the expected text is written out.
    EXPECT_EQ(4, rt_snprintf(out, sizeof out, "a%yb"));
    EXPECT_STREQ("a%yb", out);
    // The format ends inside the conversion: the percent sign is shown and counted, and the scan
    // must stop at the terminator.
    EXPECT_EQ(2, rt_snprintf(out, sizeof out, "a%"));
    EXPECT_STREQ("a%", out);
}

TEST(DosFormat, ConversionsOutsideTheProgramsOwnAreShownAsWritten)
{
    // Hexadecimal, octal, pointers, the flags 0 + blank # and the lengths h
    // and hh are not the program's nor its tools': they show as written, and
    // the text after them goes on.  A precision is for strings: with a
    // number or a character the conversion shows as written too, and takes
    // its argument, so that the conversions after it get theirs.
    struct Case {
        const char *format;
        const char *shown;
    };
    // The last three rows show that a refused conversion still uses up its argument. In
    // "[%.3d|%s]" the 7 belongs to %.3d and %s gets "next"; if the 7 were left over, %s would take
    // it for a pointer.
    const Case cases[] = {
        {"[%x]", "[%x]"},
        {"[%X|%o]", "[%X|%o]"},
        {"[%p]", "[%p]"},
        {"[%+d]", "[%+d]"},
        {"[% d]", "[% d]"},
        {"[%#s]", "[%#s]"},
        {"[%hd]", "[%hd]"},
        {"[%hhd]", "[%hhd]"},
        {"[%i]", "[%i]"},
        {"[%lx]", "[%lx]"},
        {"[%.3d|%s]", "[%.3d|next]"},
        {"[%5.0u|%s]", "[%5.0u|next]"},
        {"[%-.1c|%s]", "[%-.1c|next]"},
    };
    for (const Case &c : cases) {
        char out[32];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
        // All rows get the same two arguments; those a format does not use are ignored.
        int n = rt_snprintf(out, sizeof out, c.format, 7, "next");
#pragma GCC diagnostic pop
        EXPECT_STREQ(c.shown, out) << c.format;
        EXPECT_EQ((int)strlen(c.shown), n) << c.format;
    }
    char stars[32];
    // The refused conversion takes three arguments, 8 and 5 for the stars and -12 for the number,
    // which leaves 9 for the %d after it.
    EXPECT_EQ(9, rt_snprintf(stars, sizeof stars, "[%*.*d|%d]", 8, 5, -12, 9));
    EXPECT_STREQ("[%*.*d|9]", stars);
    // A 0 before the width is one of its digits.
    char out[16];
    // The width 05 is simply 5, padded with blanks. The host would give "[-0042]", so this case
    // cannot go through expect_same_format.
    EXPECT_EQ(7, rt_snprintf(out, sizeof out, "[%05d]", -42));
    EXPECT_STREQ("[  -42]", out);
}

TEST(DosStrings, MatchTheHostLibrary)
{
    // "ab" is a prefix of "abc", and "abc" and "abd" differ in their last letter only. The bytes
    // 0xb1 must sort after "z", which holds only if characters are compared as unsigned.
    static const char *const texts[] = {"", "a", "abc", "abd", "ab", "KORVEN.MGR", "\xb1\xb1", "z"};
    for (const char *a : texts) {
        EXPECT_EQ(strlen(a), rt_strlen(a)) << a;
        for (const char *b : texts) {
            int ours = rt_strcmp(a, b);
            int theirs = strcmp(a, b);
            // C fixes only the sign of a comparison, not its size, so the signs are compared; two
            // equal strings give false in both checks.
            EXPECT_EQ(ours < 0, theirs < 0) << a << " " << b;
            EXPECT_EQ(ours > 0, theirs > 0) << a << " " << b;
            for (size_t n = 0; n < 4; n++) {
                int o = rt_strncmp(a, b, n);
                int t = strncmp(a, b, n);
                EXPECT_EQ(o < 0, t < 0) << a << " " << b << " " << n;
                EXPECT_EQ(o > 0, t > 0) << a << " " << b << " " << n;
            }
            size_t la = strlen(a);
            size_t lb = strlen(b);
            size_t common = la < lb ? la : lb;
            // One byte more than the shorter length takes in its terminator and still stays inside
            // both strings: "ab" against "abc" compares three bytes and is decided by 0 against c.
            int o = rt_memcmp(a, b, common + 1);
            int t = memcmp(a, b, common + 1);
            EXPECT_EQ(o < 0, t < 0) << a << " " << b;
            EXPECT_EQ(o > 0, t > 0) << a << " " << b;
        }
    }
}

TEST(DosStrings, CopiesPadsAndFinds)
{
    struct Case {
        const char *from;
        size_t n;
    };
    // With n up to the length no terminator is written, as for "ab" and 2; beyond it the rest is
    // filled with zeros, five of them for "abc" and 8. The largest n leaves two of the ten bytes
    // as a guard.
    static const Case cases[] = {{"", 0}, {"", 4}, {"ab", 1}, {"ab", 2}, {"ab", 3}, {"abc", 8}};
    for (const Case &c : cases) {
        char ours[10];
        char theirs[10];
        memset(ours, 'Z', sizeof ours);
        memset(theirs, 'Z', sizeof theirs);
        EXPECT_EQ(ours, rt_strncpy(ours, c.from, c.n));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-truncation"
        strncpy(theirs, c.from, c.n);
#pragma GCC diagnostic pop
        EXPECT_EQ(0, memcmp(ours, theirs, sizeof ours)) << c.from << " " << c.n;
    }
    char buffer[16];
    EXPECT_EQ(buffer, rt_strcpy(buffer, "DEMO"));
    EXPECT_STREQ("DEMO", buffer);
    rt_strcat(buffer, ".DOC");
    EXPECT_STREQ("DEMO.DOC", buffer);
    EXPECT_EQ(buffer + 4, rt_strchr(buffer, '.'));
    // The terminator counts as part of the string, so looking for 0 finds the end, at 8 for
    // "DEMO.DOC".
    EXPECT_EQ(buffer + 8, rt_strchr(buffer, 0));
    EXPECT_EQ(nullptr, rt_strchr(buffer, 'x'));
}

TEST(DosMemory, SetCopyAndOverlappingMove)
{
    for (size_t from = 0; from < 6; from++) {
        for (size_t to = 0; to < 6; to++) {
            // The larger offset limits n so that both ranges stay inside the ten bytes. The
            // offsets cover overlap both ways: from 0 to 2 with 8 bytes, a plain forward copy
            // would overwrite bytes it has yet to read.
            for (size_t n = 0; n + (from > to ? from : to) <= 10; n++) {
                char ours[10];
                char theirs[10];
                for (int i = 0; i < 10; i++)
                    ours[i] = theirs[i] = (char)('0' + i);
                rt_memmove(ours + to, ours + from, n);
                memmove(theirs + to, theirs + from, n);
                EXPECT_EQ(0, memcmp(ours, theirs, 10)) << from << " " << to << " " << n;
            }
        }
    }
    char a[8] = "abcdefg";
    char b[8];
    EXPECT_EQ(b, rt_memcpy(b, a, 8));
    EXPECT_STREQ("abcdefg", b);
    // Only the low byte of the value is stored, so 0x1b1 fills with 0xb1.
    EXPECT_EQ(a, rt_memset(a + 0, 0x1b1, 3));
    // The literal is in two pieces because d, e and f are hexadecimal digits and would be read as
    // part of the last escape.
    EXPECT_EQ(0, memcmp(a,
                        "\xb1\xb1\xb1"
                        "defg",
                        8));
}

TEST(DosEnvironment, LooksUpNamesInABlock)
{
    static const char block[] = "COMSPEC=Z:\\COMMAND.COM\0PATH=Z:\\\0VELDRIX=C:\\KORVEN\0"
                                "VELD=short\0EMPTY=\0=odd\0\0AFTER=END\0";
    // The size also covers AFTER=END, which lies behind the empty string, so the lookup has to
    // stop at that string and not at the size.
    size_t size = sizeof block;
    struct Case {
        const char *name;
        const char *value;  // null: unset
    };
    // A name must match whole and in the same case: VELD is not satisfied by VELDRIX, which comes
    // before it. The empty name does not find "=odd", and a value is not found as a name. EMPTY is
    // set, so it gives an empty string and not null.
    static const Case cases[] = {
        {"VELDRIX", "C:\\KORVEN"},
        {"VELD", "short"},
        {"COMSPEC", "Z:\\COMMAND.COM"},
        {"PATH", "Z:\\"},
        {"EMPTY", ""},
        {"veldrix", nullptr},
        {"VELDRI", nullptr},
        {"VELDRIXX", nullptr},
        {"AFTER", nullptr},
        {"", nullptr},
        {"Z:\\COMMAND.COM", nullptr},
    };
    for (const Case &c : cases) {
        const char *v = rt_env_lookup(block, size, c.name);
        if (!c.value)
            EXPECT_EQ(nullptr, v) << c.name;
        else
            EXPECT_STREQ(c.value, v) << c.name;
    }
    // The strings, up to and with the empty string that ends them.
    EXPECT_EQ(74u, rt_env_length(block, size));
    EXPECT_EQ(nullptr, rt_env_lookup(nullptr, 0, "PATH"));
    EXPECT_EQ(0u, rt_env_length(nullptr, 0));
}

TEST(DosEnvironment, ABlockCutShortIsReadOnlyAsFarAsItIsWhole)
{
    static const char block[] = "A=1\0VELDRIX=C:\\DIR\0\0";
    // Cut inside the second string: it is not taken.
    EXPECT_STREQ("1", rt_env_lookup(block, 10, "A"));
    EXPECT_EQ(nullptr, rt_env_lookup(block, 10, "VELDRIX"));
    // The first ten bytes hold "A=1" with its terminator, 4 bytes, and the start of a string that
    // does not count.
    EXPECT_EQ(4u, rt_env_length(block, 10));
    EXPECT_STREQ("C:\\DIR", rt_env_lookup(block, sizeof block, "VELDRIX"));
    // 4 + 15 for the two strings and 1 for the empty one; the literal's own terminator, also in
    // sizeof, is not counted.
    EXPECT_EQ(20u, rt_env_length(block, sizeof block));
    static const char empty[] = "\0";
    EXPECT_EQ(1u, rt_env_length(empty, 1));
    EXPECT_EQ(nullptr, rt_env_lookup(empty, 1, "A"));
}

TEST(DosCommandTail, EachArgumentAfterABlankThenACarriageReturn)
{
    struct Case {
        std::vector<const char *> argv;
        const char *text;
    };
    // The program's name is left out of the tail. An empty argument ends it: in the last row C is
    // dropped although it comes before the null.
    const Case cases[] = {
        {{"PLAYBACK.EXE", "M", "VG", "C", nullptr}, " M VG C"},
        {{"INTERACT.EXE", "M", "VG", nullptr}, " M VG"},
        {{"PLAYBACK.EXE", "\\", "V1", "A", nullptr}, " \\ V1 A"},
        {{"PLAYBACK.EXE", nullptr}, ""},
        {{"PLAYBACK.EXE", "M", "", "C", nullptr}, " M"},
    };
    for (const Case &c : cases) {
        char tail[RT_TAIL_SIZE];
        memset(tail, 'Z', sizeof tail);
        int length = rt_build_tail(c.argv.data(), tail);
        size_t expected = strlen(c.text);
        EXPECT_EQ((int)expected, length) << c.text;
        // The first byte holds the length, the text starts at the second, and the carriage return
        // after it is not counted: " M VG C" gives 7, with the return at index 8.
        EXPECT_EQ((char)expected, tail[0]) << c.text;
        EXPECT_EQ(0, memcmp(tail + 1, c.text, expected)) << c.text;
        EXPECT_EQ('\r', tail[1 + expected]) << c.text;
    }
}

TEST(DosCommandTail, TooLongForATailIsRefused)
{
    // The blank before the word counts too: 125 + 1 = 126 is the longest tail taken, with its
    // carriage return at index 127. One more letter gives -1.
    std::string word(125, 'x');
    const char *fits[] = {"P", word.c_str(), nullptr};
    char tail[RT_TAIL_SIZE];
    EXPECT_EQ(126, rt_build_tail(fits, tail));
    EXPECT_EQ('\r', tail[127]);
    std::string longer(126, 'x');
    const char *too_long[] = {"P", longer.c_str(), nullptr};
    EXPECT_EQ(-1, rt_build_tail(too_long, tail));
}

TEST(DosCommandLine, SplitsAtBlanksAndTabs)
{
    char text[] = "  M\tVG  C ";
    char *words[4];
    // The test stops here on a wrong count, since the words read below might not have been set.
    ASSERT_EQ(3, rt_split_words(text, words, 4));
    EXPECT_STREQ("M", words[0]);
    EXPECT_STREQ("VG", words[1]);
    EXPECT_STREQ("C", words[2]);
    char none[] = " \t ";
    EXPECT_EQ(0, rt_split_words(none, words, 4));
    char many[] = "a b c d e";
    // The limit bounds both the array and the count: two of the five words are stored, and the
    // second is "b" alone, without the rest of the line.
    EXPECT_EQ(2, rt_split_words(many, words, 2));
    EXPECT_STREQ("b", words[1]);
}

TEST(DosErrors, TheNumbersTheLauncherShows)
{
    struct Case {
        int dos;
        int open;
        int exec;
    };
    // Opening and running map the same DOS number separately: 3 becomes 2 and 12 becomes 5 for
    // both, but 7, 9 and 10 stay as they are for opening and become 8 for running, and 11 becomes
    // 21 only for running.
    static const Case cases[] = {
        {2, 2, 2}, {3, 2, 2}, {4, 4, 4},   {5, 5, 5},    {6, 6, 6},  {7, 7, 8},
        {8, 8, 8}, {9, 9, 8}, {10, 10, 8}, {11, 11, 21}, {12, 5, 5},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.open, rt_open_error(c.dos)) << c.dos;
        EXPECT_EQ(c.exec, rt_exec_error(c.dos)) << c.dos;
    }
}

}  // namespace
