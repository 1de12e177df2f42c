// SPDX-License-Identifier: MIT
// The terminal back end's pure parts: the input decoder, the glyph table,
// attributes to SGR, cursor moves and frame differences.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/pc/cp437.h"
#include "platform/posix/terminal_input.h"
#include "platform/posix/terminal_output.h"
#include "platform/posix/terminfo.h"
#include "tests/posix/compiled_entries.h"
#include "tests/support/temporary.h"

namespace {

// ---------------------------------------------------------------- decoder

const char TIMEOUT = '\xFF';  // in the test input: no byte for the wait the decoder asks for

// Writes one event as the short text the case tables hold: a key as four hex digits (Up is 4800),
// a mouse report as column, row and button bits in decimal (m10,12,1), a wheel notch as its key
// and place (w4800@1,2). A kind with no form of its own comes out as its number, so a test that
// expects INPUT_REFUSED has to name it before it calls this.
std::string describe(const InputEvent &e)
{
    char text[32];
    if (e.kind == INPUT_KEY)
        snprintf(text, sizeof text, "%04X", e.key);
    else if (e.kind == INPUT_MOUSE)
        snprintf(text, sizeof text, "m%d,%d,%d", e.column, e.row, e.buttons);
    else if (e.kind == INPUT_WHEEL)
        snprintf(text, sizeof text, "w%04X@%d,%d", e.key, e.column, e.row);
    else if (e.kind == INPUT_REDRAW)
        snprintf(text, sizeof text, "redraw");
    else if (e.kind == INPUT_PASTE)
        snprintf(text, sizeof text, "paste");
    else
        snprintf(text, sizeof text, "kind%d", e.kind);
    return text;
}

// Runs the input through a fresh decoder one byte at a time and joins what comes out with single
// spaces. One byte may give no event or several, so each call's count is walked through. The
// marker 0xFF becomes a call of decoder_timeout and is not fed as a byte; UTF-8 has no such byte,
// which leaves it free for this use.
std::string decode(const std::string &input)
{
    InputDecoder decoder;
    decoder_start(&decoder);
    std::string result;
    InputEvent events[DECODER_MAX_EVENTS];
    for (char c : input) {
        // The byte and the marker are both plain char, so they compare equal whether char is
        // signed or not. The cast matters for the decoder's side: without it 0x9B could reach it
        // as a negative number where char is signed.
        int n = c == TIMEOUT ? decoder_timeout(&decoder, events)
                             : decoder_byte(&decoder, (uint8_t)c, events);
        for (int i = 0; i < n; i++)
            result += (result.empty() ? "" : " ") + describe(events[i]);
    }
    return result;
}

// The input is a std::string and not a C string because one case feeds a NUL byte, which would end
// a C string before it began. The expected events are in the form describe gives, an empty string
// where nothing may come out.
struct DecoderCase {
    const char *what;
    std::string input;
    const char *events;
};

// Keys are a BIOS scan code in the high byte and a character in the low one: Enter is 1C0D, and
// Up, which has no character, 4800. Mouse buttons add up as bits: left gives 1, right makes it 3,
// and letting go of left leaves 2. Some literals are cut in two after a hex escape, as "\x9B" "A",
// because the escape would otherwise take the following hex digit into itself. Two tests read this
// table, so a new row must also hold when its input is split, unless it has a timeout in it.
const DecoderCase decoder_cases[] = {
    {"Up, CSI", "\033[A", "4800"},
    {"Up, SS3 (application mode)", "\033OA", "4800"},
    {"Down, Right, Left", "\033[B\033[C\033[D", "5000 4D00 4B00"},
    {"Home, xterm", "\033[H", "4700"},
    {"Home, xterm application mode and VTE", "\033OH", "4700"},
    {"Home, tmux and Linux console", "\033[1~", "4700"},
    {"Home, rxvt", "\033[7~", "4700"},
    {"End, xterm", "\033[F", "4F00"},
    {"End, SS3", "\033OF", "4F00"},
    {"End, tmux and Linux console", "\033[4~", "4F00"},
    {"End, rxvt", "\033[8~", "4F00"},
    {"PgUp, PgDn", "\033[5~\033[6~", "4900 5100"},
    {"Ins, Del", "\033[2~\033[3~", "5200 5300"},
    {"F1 to F4, xterm and VTE", "\033OP\033OQ\033OR\033OS", "3B00 3C00 3D00 3E00"},
    {"F1 to F5, rxvt and VT220", "\033[11~\033[12~\033[13~\033[14~\033[15~",
     "3B00 3C00 3D00 3E00 3F00"},
    {"F1 to F5, Linux console", "\033[[A\033[[B\033[[C\033[[D\033[[E", "3B00 3C00 3D00 3E00 3F00"},
    {"F6 to F10", "\033[17~\033[18~\033[19~\033[20~\033[21~", "4000 4100 4200 4300 4400"},
    {"F11, F12", "\033[23~\033[24~", "8500 8600"},
    {"Shift+F11, Ctrl+F12, Alt+F11, Alt+F12", "\033[23;2~\033[24;5~\033[23;3~\033[24;3~",
     "8700 8A00 8B00 8C00"},
    {"Alt+F1, xterm", "\033[1;3P", "6800"},
    {"Alt+F1, older xterm", "\033O3P", "6800"},
    {"Meta+F1 is Alt+F1", "\033[1;9P", "6800"},
    {"Meta+Up, Meta+Shift+F10, Meta+Ctrl+F2: the Alt keys", "\033[1;9A\033[21;10~\033[1;13Q",
     "9800 7100 6900"},
    {"an 8-bit CSI is no introducer in UTF-8",
     "\x9B"
     "A",
     "0041"},
    {"Alt+F1, Esc before the key (rxvt)", "\033\033[11~", "6800"},
    {"Alt+F1, Esc before SS3", "\033\033OP", "6800"},
    {"Shift+F1, Ctrl+F1", "\033[1;2P\033[1;5P", "5400 5E00"},
    {"Shift+F10, Ctrl+F5, Alt+F10", "\033[21;2~\033[15;5~\033[21;3~", "5D00 6200 7100"},
    {"Ctrl+Alt+F2: Alt wins", "\033[1;7Q", "6900"},
    {"rxvt Ctrl+F1, Shift+F3, Ctrl+Shift+F2", "\033[11^\033[13$\033[12@", "5E00 5600 5F00"},
    {"Ctrl+Home, Ctrl+End, Ctrl+PgUp, Ctrl+PgDn", "\033[1;5H\033[1;5F\033[5;5~\033[6;5~",
     "7700 7500 8400 7600"},
    {"Alt+Up, Ctrl+Left, Shift+Down", "\033[1;3A\033[1;5D\033[1;2B", "9800 7300 5000"},
    {"rxvt Shift+Up, Ctrl+Up", "\033[a\033Oa", "4800 8D00"},
    {"Shift+Tab", "\033[Z", "0F00"},
    {"the keypad in application mode: * + - 0 9 and Enter", "\033Oj\033Ok\033Om\033Op\033Oy\033OM",
     "002A 002B 002D 0030 0039 1C0D"},
    {"Enter is 13, Ctrl+J is 10", "\r\n", "1C0D 1C0A"},
    {"Tab, Backspace (DEL and BS)", "\t\x7F\b", "0F09 0E08 0E08"},
    {"Ctrl+@ gives NUL as 0 and 3", std::string("\0", 1), "0300"},
    {"letters and digits", "aZ9 ", "0061 005A 0039 0020"},
    {"a lone Esc after the timeout", "\033\xFF", "011B"},
    {"two Esc keys", "\033\033\xFF", "011B 011B"},
    {"three Esc keys", "\033\033\033\xFF", "011B 011B 011B"},
    {"the rest of an arrow just after a lone Esc is dropped", "\033\xFF[A", "011B"},
    {"the rest of an SS3 arrow just after a lone Esc is dropped", "\033\xFFOB", "011B"},
    {"the rest of a mouse report just after a lone Esc is dropped", "\033\xFF[<0;3;4M", "011B"},
    {"[ alone just after a lone Esc is typed", "\033\xFF[\xFF", "011B 005B"},
    {"a key just after a lone Esc is typed", "\033\xFFx", "011B 0078"},
    {"an arrow just after a lone Esc is the arrow", "\033\xFF\033[B", "011B 5000"},
    {"Esc, a longer pause, then [A typed", "\033\xFF\xFF[A", "011B 005B 0041"},
    {"Alt+[, told from CSI by the timeout", "\033[\xFF", "1A00"},
    {"Alt+x", "\033x", "2D00"},
    {"Alt+Shift+x is Alt+x", "\033X\xFF", "2D00"},
    {"Alt+O, told from SS3 by the timeout", "\033O\xFF", "1800"},
    {"Alt+P and Alt+], told from a string by the timeout", "\033P\xFF\033]\xFF", "1900 1B00"},
    {"Alt+1, Alt+0, Alt+-, Alt+=", "\0331\0330\033-\033=", "7800 8100 8200 8300"},
    {"Alt+Shift+1 is Alt+1", "\033!", "7800"},
    {"Alt with punctuation", "\033,\033.\033/\033;\033'\033`\033\\\033]\xFF",
     "3300 3400 3500 2700 2800 2900 2B00 1B00"},
    {"Alt+Enter, Alt+Tab, Alt+Backspace, Alt+Space", "\033\r\033\t\033\x7F\033 ",
     "1C00 A500 0E00 3920"},
    {"Esc and a byte no key types with Alt: both dropped",
     "\033\x01\033\xC3\xA9"
     "a",
     "0061"},
    {"Esc, Esc and a letter", "\033\033q", "011B 1000"},
    {"Ctrl+L redraws", "\x0C", "redraw"},
    {"an OSC colour reply ended by BEL",
     "\033]11;rgb:0000/0000/0000\x07"
     "a",
     "0061"},
    {"an OSC reply ended by ST",
     "\033]10;rgb:ffff/ffff/ffff\033\\"
     "a",
     "0061"},
    {"a DCS reply",
     "\033P1$r0m\033\\"
     "a",
     "0061"},
    {"APC, PM and SOS strings",
     "\033_x\x07\033^y\x07\033Xz\033\\"
     "a",
     "0061"},
    {"Esc, then a string",
     "\033\033]11;x\x07"
     "a",
     "011B 0061"},
    {"a string cut off by a key's Esc", "\033]11;rgb\033[B", "5000"},
    {"a string cancelled by CAN",
     "\033]11\x18"
     "a",
     "0061"},
    {"a string cut short by a pause is dropped",
     "\033]11;rg\xFF"
     "a",
     "0061"},
    {"a string too long is given up", "\033]" + std::string(DECODER_STRING_MAX, '1') + "ab",
     "0062"},
    {"a bracketed paste is dropped, the bell once",
     "\033[200~ls\r\033[Bx\033[201~"
     "a",
     "paste 0061"},
    {"a paste's end mark after an Esc in it",
     "\033[200~\033\033[201~"
     "a",
     "paste 0061"},
    {"a paste without its end is over after a pause",
     "\033[200~ab\xFF"
     "c",
     "paste 0063"},
    {"nothing pending after a whole sequence", "\033[A\xFF", "4800"},
    {"UTF-8 e acute is 130", "\xC3\xA9", "0082"},
    {"UTF-8 medium shade is 177", "\xE2\x96\x92", "00B1"},
    {"UTF-8 smiling face is 1", "\xE2\x98\xBA", "0001"},
    {"UTF-8 without a PC character is dropped",
     "\xE2\x82\xAC"
     "a",
     "0061"},
    {"UTF-8 four bytes, dropped",
     "\xF0\x9F\x98\x80"
     "b",
     "0062"},
    {"a broken UTF-8 character is dropped",
     "\xC3"
     "A",
     "0041"},
    {"bytes that start no character are dropped",
     "\xC0\x80\xFE"
     "A",
     "0041"},
    {"mouse: left press and release", "\033[<0;10;12M\033[<0;10;12m", "m10,12,1 m10,12,0"},
    {"mouse: right and middle buttons", "\033[<2;5;6M\033[<1;5;6M", "m5,6,2 m5,6,6"},
    {"mouse: release of one of two", "\033[<0;1;1M\033[<2;1;1M\033[<0;1;1m",
     "m1,1,1 m1,1,3 m1,1,2"},
    {"mouse: motion with no button", "\033[<35;3;4M", "m3,4,0"},
    {"mouse: motion clears a lost release", "\033[<0;3;4M\033[<35;3;5M", "m3,4,1 m3,5,0"},
    {"mouse: dragging with the left button", "\033[<0;3;4M\033[<32;4;4M", "m3,4,1 m4,4,1"},
    {"mouse: modifiers do not change the button", "\033[<16;7;8M", "m7,8,1"},
    {"mouse: big coordinates", "\033[<35;200;100M", "m200,100,0"},
    {"a sideways wheel notch moves nothing", "\033[<66;1;2M\033[<67;3;4M\033[<98;1;2M", ""},
    {"wheel up and down act as arrows where the pointer is", "\033[<64;1;2M\033[<65;3;4M",
     "w4800@1,2 w5000@3,4"},
    {"unknown sequences are dropped", "\033[210~x\033[I\033[O\033[?1;2cy", "0078 0079"},
    {"an over-long sequence is dropped whole", "\033[" + std::string(60, '1') + "~a", "0061"},
    {"Esc breaks a sequence off and starts another", "\033[1\033[B", "5000"},
    {"CAN cancels a sequence", "\033[1\030a", "0061"},
    {"X10 mouse prefix without reports enabled", "\033[Mq", "0071"},
};

// Runs the whole table through decode, each row with a decoder of its own, so that nothing one row
// leaves pending can change the next. The row's description is printed with a failure, as the raw
// bytes would say little.
TEST(TerminalDecoder, TurnsSequencesIntoBiosKeysAndMouseReports)
{
    for (const DecoderCase &c : decoder_cases)
        EXPECT_EQ(decode(c.input), c.events) << c.what;
}

// The same bytes mean other things here than in the main table. There 0x9B is dropped and the A
// after it is typed (0041); here the pair is a whole arrow sequence and gives 4800. The character
// type is set to the C locale first, and that setting is the whole process's, not the decoder's
// alone.
TEST(TerminalDecoder, InALocaleNotUtf8BytesAreItsCharactersAndC1Introducers)
{
    ASSERT_TRUE(setlocale(LC_CTYPE, "C"));
    struct Case {
        const char *what;
        std::string input;
        const char *events;
    } cases[] = {
        {"a Latin-1 byte the C locale has not: refused (a bell)", "\xE9", "refused"},
        {"ASCII as ever", "a\r", "0061 1C0D"},
        {"0x9B is CSI",
         "\x9B"
         "A\x9B"
         "6~",
         "4800 5100"},
        {"0x8F is SS3", "\x8FP", "3B00"},
        {"an 8-bit OSC string is dropped to its 8-bit ST",
         "\x9D"
         "0;x\x9C"
         "b",
         "0062"},
        {"an 8-bit DCS string is dropped to BEL",
         "\x90"
         "1$r\a"
         "c",
         "0063"},
        {"an 8-bit mouse report", "\x9B<0;3;4M", "m3,4,1"},
        {"Esc and a byte from 0x80: dropped",
         "\033\xE9"
         "d",
         "0064"},
        {"other C1 controls type nothing",
         "\x85\x9C"
         "e",
         "0065"},
    };
    // This loop does by hand what decode does, as decode has no place for the call of
    // decoder_use_locale between the start and the first byte. It also knows no timeout marker: a
    // 0xFF in one of these inputs would be fed as a byte.
    for (const Case &c : cases) {
        InputDecoder decoder;
        decoder_start(&decoder);
        decoder_use_locale(&decoder);
        std::string result;
        InputEvent events[DECODER_MAX_EVENTS];
        for (char byte : c.input) {
            int n = decoder_byte(&decoder, (uint8_t)byte, events);
            for (int i = 0; i < n; i++)
                result += (result.empty() ? "" : " ") + (events[i].kind == INPUT_REFUSED
                                                             ? std::string("refused")
                                                             : describe(events[i]));
        }
        EXPECT_EQ(result, c.events) << c.what;
    }
}

TEST(TerminalDecoder, GivesTheSameWhereverTheInputIsSplitBetweenReads)
{
    // The decoder keeps its state between reads: any split without a pause
    // gives the same events as the whole.
    for (const DecoderCase &c : decoder_cases) {
        // A marker stands for a pause, and this test is about splits without one, so rows that
        // hold it are left out.
        if (c.input.find(TIMEOUT) != std::string::npos)
            continue;
        // The split runs from after the first byte to before the last, so neither part is empty:
        // ESC [ A is tried as 1 + 2 and as 2 + 1 bytes. An input of one byte or none has no such
        // place and the loop does not run for it.
        for (size_t at = 1; at < c.input.size(); at++) {
            InputDecoder decoder;
            decoder_start(&decoder);
            std::string result;
            InputEvent events[DECODER_MAX_EVENTS];
            // Both parts go to the one decoder started above. Starting it again for the second
            // part would lose the half sequence that the test is about.
            for (size_t part = 0; part < 2; part++) {
                size_t from = part ? at : 0, to = part ? c.input.size() : at;
                for (size_t i = from; i < to; i++) {
                    int n = decoder_byte(&decoder, (uint8_t)c.input[i], events);
                    for (int k = 0; k < n; k++)
                        result += (result.empty() ? "" : " ") + describe(events[k]);
                }
            }
            EXPECT_EQ(result, c.events) << c.what << ", split after byte " << at;
        }
    }
}

// The wait tells the caller how long to hold on before it calls decoder_timeout. After a bare Esc
// a wait is needed, as the byte may be the key or the start of a sequence. After half a UTF-8
// character there is none, as no pause could make a key of it.
TEST(TerminalDecoder, WaitsOnlyWhereTheNextByteMayChangeWhatCame)
{
    // Each row: the bytes so far, and the wait the decoder then asks for.
    const struct {
        // The rows with a lone Esc follow one path through three states. The first timeout
        // delivers the Esc and leaves DECODER_WAIT_LATE_REST, in which the tail of a slow sequence
        // may still be caught. A [ then turns that into a key's wait, and a second timeout instead
        // ends it with DECODER_WAIT_NONE.
        const char *what;
        std::string input;
        int wait;
    } cases[] = {
        {"nothing", "", DECODER_WAIT_NONE},
        {"Esc", "\033", DECODER_WAIT_KEY},
        {"Esc [", "\033[", DECODER_WAIT_KEY},
        {"half an arrow", "\033[1;", DECODER_WAIT_KEY},
        {"a whole arrow", "\033[A", DECODER_WAIT_NONE},
        {"half a UTF-8 character", "\xC3", DECODER_WAIT_NONE},
        {"an OSC string", "\033]11;", DECODER_WAIT_KEY},
        {"a whole OSC string", "\033]11;x\x07", DECODER_WAIT_NONE},
        {"a lone Esc delivered", "\033\xFF", DECODER_WAIT_LATE_REST},
        {"the rest's [ after a lone Esc", "\033\xFF[", DECODER_WAIT_KEY},
        {"the time for the rest gone", "\033\xFF\xFF", DECODER_WAIT_NONE},
        {"inside a paste", "\033[200~abc", DECODER_WAIT_PASTE},
        {"a whole paste", "\033[200~abc\033[201~", DECODER_WAIT_NONE},
    };
    // The events themselves are thrown away here, since the other tests check them; the array is
    // still needed because the decoder writes to it.
    for (const auto &c : cases) {
        InputDecoder decoder;
        decoder_start(&decoder);
        InputEvent events[DECODER_MAX_EVENTS];
        for (char b : c.input) {
            if (b == TIMEOUT)
                decoder_timeout(&decoder, events);
            else
                decoder_byte(&decoder, (uint8_t)b, events);
        }
        EXPECT_EQ(decoder_waiting(&decoder), c.wait) << c.what;
    }
    // A timeout where nothing waits gives nothing.
    InputDecoder decoder;
    // 0xC3 opens a character of two bytes, so the decoder does hold something when the timeout
    // comes. It must still report zero events, as it asked for no wait.
    decoder_start(&decoder);
    InputEvent events[DECODER_MAX_EVENTS];
    decoder_byte(&decoder, 0xC3, events);
    EXPECT_EQ(decoder_timeout(&decoder, events), 0);
}

// ------------------------------------------------------------ glyph table

TEST(GlyphTable, ShowsEveryByteAsItsCodePage437Glyph)
{
    // The code is an int and not a uint8_t so that a failure prints it as a number rather than as
    // a character. The rows take in bytes below 32, which are controls in ASCII but have pictures
    // on the PC, and the two that look blank: 0 gives a plain space and 255 a no-break space.
    struct {
        int code;
        const char *utf8;
    } cases[] = {
        {0, " "},        {1, "\u263A"},   {7, "\u2022"},   {8, "\u25D8"},   {10, "\u25D9"},
        {13, "\u266A"},  {24, "\u2191"},  {25, "\u2193"},  {27, "\u2190"},  {31, "\u25BC"},
        {32, " "},       {65, "A"},       {126, "~"},      {127, "\u2302"}, {128, "\u00C7"},
        {177, "\u2592"}, {196, "\u2500"}, {219, "\u2588"}, {224, "\u03B1"}, {255, "\u00A0"},
    };
    for (const auto &c : cases) {
        char out[4];
        // The length comes from the return value, and the string is built with it, so nothing here
        // relies on a terminating NUL in the four bytes. The smiling face takes three of them.
        int n = cp437_to_utf8((uint8_t)c.code, out);
        EXPECT_EQ(std::string(out, (size_t)n), c.utf8) << "byte " << c.code;
    }
}

// In a 7-bit locale every box-drawing character of code page 437 is drawn
// with the line-drawing character of the terminal's alternate set (VT100's)
// that has the same arms, double lines as single ones; the shades, the full
// block and the few symbols that set has stand for themselves.
TEST(GlyphTable, SevenBitLineDrawingHasTheArmsOfEachBoxCharacter)
{
    // The arms of the box-drawing characters: Up, Down, Left, Right.
    struct Box {
        // The arms are compared as text with those of the VT100 characters below, so both tables
        // must spell them in the one order Up, Down, Left, Right: "RD" for a corner would match
        // nothing. Single and double forms share their arms, so 0x250C and 0x2554 are both "DR"
        // and both end up as 'l'.
        uint16_t unicode;
        const char *arms;
    } boxes[] = {
        {0x2500, "LR"},   {0x2502, "UD"},  {0x250C, "DR"},   {0x2510, "DL"},   {0x2514, "UR"},
        {0x2518, "UL"},   {0x251C, "UDR"}, {0x2524, "UDL"},  {0x252C, "DLR"},  {0x2534, "ULR"},
        {0x253C, "UDLR"}, {0x2550, "LR"},  {0x2551, "UD"},   {0x2552, "DR"},   {0x2553, "DR"},
        {0x2554, "DR"},   {0x2555, "DL"},  {0x2556, "DL"},   {0x2557, "DL"},   {0x2558, "UR"},
        {0x2559, "UR"},   {0x255A, "UR"},  {0x255B, "UL"},   {0x255C, "UL"},   {0x255D, "UL"},
        {0x255E, "UDR"},  {0x255F, "UDR"}, {0x2560, "UDR"},  {0x2561, "UDL"},  {0x2562, "UDL"},
        {0x2563, "UDL"},  {0x2564, "DLR"}, {0x2565, "DLR"},  {0x2566, "DLR"},  {0x2567, "ULR"},
        {0x2568, "ULR"},  {0x2569, "ULR"}, {0x256A, "UDLR"}, {0x256B, "UDLR"}, {0x256C, "UDLR"},
    };
    // The VT100 line-drawing characters by their arms.
    struct Line {
        char vt100;
        const char *arms;
    } lines[] = {
        {'j', "UL"},  {'k', "DL"},  {'l', "DR"},  {'m', "UR"},  {'n', "UDLR"}, {'q', "LR"},
        {'t', "UDR"}, {'u', "UDL"}, {'v', "ULR"}, {'w', "DLR"}, {'x', "UD"},
    };
    // The others the set has: shades, the block, bullets and symbols.
    struct Other {
        uint16_t unicode;
        char vt100;
    } others[] = {
        {0x2591, 'a'}, {0x2592, 'a'}, {0x2593, 'a'}, {0x2588, '0'}, {0x2022, '~'},
        {0x2219, '~'}, {0x00B7, '~'}, {0x00B0, 'f'}, {0x00B1, 'g'}, {0x2264, 'y'},
        {0x2265, 'z'}, {0x03C0, '{'}, {0x00A3, '}'},
    };
    // Counts the bytes whose character is in the box table. Without the count at the end, a box
    // character absent from the code page table would simply not be met in the loop, and the test
    // would pass without having looked at it. The table has 40 rows, one for each byte counted.
    int boxes_found = 0;
    for (int code = 0; code < 256; code++) {
        uint16_t unicode = cp437_unicode[code];
        // Zero means that the alternate set has nothing for this byte, which is what
        // view_line_drawing_of has to return for letters, digits and the rest. The loops below put
        // another value there only for a character in one of the tables.
        char expected = 0;
        for (const Box &b : boxes) {
            if (b.unicode != unicode)
                continue;
            boxes_found++;
            // Double vertical 0x2551, for example, has the arms "UD"; the row of 'x' has the same,
            // so 'x' is expected for it, as it is for the single vertical 0x2502.
            for (const Line &l : lines)
                if (strcmp(l.arms, b.arms) == 0)
                    expected = l.vt100;
        }
        for (const Other &o : others)
            if (o.unicode == unicode)
                expected = o.vt100;
        EXPECT_EQ(view_line_drawing_of(code), expected) << "byte " << code;
    }
    EXPECT_EQ(boxes_found, 40);
}

// Only a result of one byte can be a control character, because the bytes of a longer UTF-8
// sequence are all 0x80 or more. The count is asserted before that, as with no byte written the
// first one would hold nothing to check. 0x7F is refused along with the codes below 0x20.
TEST(GlyphTable, NoByteReachesTheTerminalAsAControlCharacter)
{
    for (int code = 0; code < 256; code++) {
        char out[4];
        int n = cp437_to_utf8((uint8_t)code, out);
        ASSERT_GE(n, 1);
        if (n == 1) {
            EXPECT_GE((unsigned char)out[0], 0x20) << "byte " << code;
            EXPECT_LT((unsigned char)out[0], 0x7F) << "byte " << code;
        }
    }
}

// The way back from a typed character to its PC byte. Byte 0 is left out because it shows as a
// space just as 32 does, and a space can come back as only one of them: 32. A character outside
// the code page gives -1, which no byte can be mistaken for.
TEST(GlyphTable, TypedGlyphsComeBackAsTheirBytes)
{
    for (int code = 1; code < 256; code++)
        EXPECT_EQ(cp437_from_unicode(cp437_unicode[code]), code) << "byte " << code;
    EXPECT_EQ(cp437_from_unicode(0x20AC), -1);  // the euro sign
}

// ------------------------------------------------------- attribute to SGR

// What the writer sends to write one letter in `to` after one in `from`
// (VIEW_UNKNOWN: the terminal's state is not known), the cursor already in
// place, with the common ECMA-48 set: the attribute change and the letter.
std::string sgr(int from, int to, int monochrome = 0)
{
    // The view and the buffer are static to keep them off the stack. view_start sets the view up
    // anew on each call, so no case sees the state of the one before.
    static TerminalView view;
    view_start(&view, monochrome, 80, 0);
    static char out[VIEW_FRAME_MAX];
    uint16_t cells[VIDEO_CELLS];
    // The screen is filled with x in the old attribute and drawn once, so that the view's record
    // of what is shown agrees with these cells. With the state unknown, attribute 0 is used for
    // the fill, as VIEW_UNKNOWN is no attribute a cell could hold.
    for (uint16_t &cell : cells)
        cell = (uint16_t)('x' | (from == VIEW_UNKNOWN ? 0 : from) << 8);
    view_render(&view, cells, 0, 0, 0, out);
    // The drawing has left the cursor and the attribute wherever the last cell took them, so they
    // are set by hand: the attribute under test, the cursor on the first cell, no wrap pending.
    // The next frame then needs no cursor move, and what stands before its letter is the attribute
    // change alone.
    view.attribute = from;
    view.row = 0;
    view.column = 0;
    view.wrap_pending = 0;
    // The letter differs from the x below it, so the cell counts as changed even when both
    // attributes are the same. That is how the row from 0x07 to 0x07 can expect an empty string:
    // the frame is just the y, which is cut off below.
    cells[0] = (uint16_t)('y' | to << 8);
    std::string frame(out, view_render(&view, cells, 0, 0, 0, out));
    return frame.empty() ? frame : frame.substr(0, frame.size() - 1);
}

// PC and ANSI colour numbers have the bits of red and blue in each other's place: PC 4 is red and
// goes out as 31, PC 1 is blue and goes out as 34. Attribute 0xCE shows all the parts: the top bit
// gives 5 for blink, the background 4 gives 41, and the text colour 14 gives 93. Where blink goes
// off there is a full reset, which loses the colours too, so both are sent again even if they did
// not change.
TEST(AttributeToSgr, MapsThePcColoursToAnsiWithRedAndBlueSwapped)
{
    struct {
        int from, to;
        const char *sgr;
    } cases[] = {
        {VIEW_UNKNOWN, 0x04, "\033[m\033[31m\033[40m"},  // red on black
        {VIEW_UNKNOWN, 0x70, "\033[m\033[30m\033[47m"},  // black on light grey
        {0x04, 0x0F, "\033[97m"},  // white: bright via 90-97
        {0x00, 0x01, "\033[34m"},  // blue
        {0x00, 0x03, "\033[36m"},  // cyan
        {0x00, 0x06, "\033[33m"},  // brown
        {0x00, 0x08, "\033[90m"},  // dark grey
        {0x00, 0x09, "\033[94m"},  // light blue
        {0x00, 0x0C, "\033[91m"},  // light red
        {0x00, 0x0E, "\033[93m"},  // yellow
        {0x07, 0x17, "\033[44m"},  // blue background
        {0x07, 0x47, "\033[41m"},  // red background
        {0x07, 0x67, "\033[43m"},  // brown background
        {0x07, 0x87, "\033[5m"},  // blink
        {0x87, 0x07, "\033[m\033[37m\033[40m"},  // blink off: a reset, as the entries have it
        {0x1E, 0x9E, "\033[5m"},
        {0x0F, 0x70, "\033[30m\033[47m"},
        {0x07, 0xCE, "\033[5m\033[93m\033[41m"},
        {0x07, 0x07, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sgr(c.from, c.to), c.sgr) << std::hex << c.from << " to " << c.to;
}

// The PC attribute is mapped by view_effective_attribute before it is given to sgr, on both sides,
// because the view's record of a monochrome terminal holds mapped attributes. The third argument
// then starts the view as monochrome.
TEST(AttributeToSgr, MonochromeUsesBoldReverseAndBlinkOnly)
{
    auto mono = [](int attribute) { return view_effective_attribute(attribute, 1); };
    EXPECT_EQ(sgr(VIEW_UNKNOWN, mono(0x07), 1), "\033[m");
    EXPECT_EQ(sgr(VIEW_UNKNOWN, mono(0x70), 1), "\033[m\033[7m");
    EXPECT_EQ(sgr(VIEW_UNKNOWN, mono(0x0F), 1), "\033[m\033[1m");
    EXPECT_EQ(sgr(mono(0x07), mono(0x0F), 1), "\033[1m");
    EXPECT_EQ(sgr(mono(0x0F), mono(0x07), 1), "\033[m");  // shorter than 22
    // Bold has to go and reverse has to come. The reset takes everything off, and only what the
    // new attribute needs is set after it. From 0x07 to 0x0F nothing has to go, so the bold alone
    // is enough.
    EXPECT_EQ(sgr(mono(0x0F), mono(0x70), 1), "\033[m\033[7m");
    EXPECT_EQ(sgr(mono(0x8F), mono(0x0F), 1), "\033[m\033[1m");
    EXPECT_EQ(sgr(mono(0xFF), mono(0x07), 1), "\033[m");  // a reset is shorter
    EXPECT_EQ(mono(0x04), mono(0x07));  // colours all show as white
    EXPECT_EQ(mono(0x0C), mono(0x0F));
    EXPECT_EQ(mono(0x17), mono(0x70));  // any background shows reversed
}

// ---------------------------------------------------------- cursor moves

std::string move(int row, int column, int to_row, int to_column)
{
    // Sets only the position the view believes the cursor to have and asks for the bytes of one
    // move; no screen is drawn. Rows and columns count from 0 here, and VIEW_UNKNOWN stands for a
    // position that is not known.
    TerminalView view;
    view_start(&view, 0, 80, 0);
    view.row = row;
    view.column = column;
    char out[512];
    size_t n = view_move(&view, to_row, to_column, out);
    return std::string(out, n);
}

TEST(CursorMoves, TakeTheShortestForm)
{
    // The sequences count from 1 and leave a 1 out, so row 4, column 0 is ESC [ 5 H. The choice
    // goes by length: two rows down are two line feeds, but six rows would be six bytes against
    // the four of ESC [ 6 B. Three columns right from 10 take ESC [ 3 C, as the absolute ESC [ 14
    // G is a byte longer. With the column unknown only a form that does not depend on it will do,
    // hence the carriage return in the row that starts there.
    struct {
        int row, column, to_row, to_column;
        const char *bytes;
    } cases[] = {
        {VIEW_UNKNOWN, VIEW_UNKNOWN, 0, 0, "\033[H"},
        {VIEW_UNKNOWN, VIEW_UNKNOWN, 4, 0, "\033[5H"},
        {VIEW_UNKNOWN, VIEW_UNKNOWN, 0, 4, "\033[;5H"},
        {VIEW_UNKNOWN, VIEW_UNKNOWN, 9, 19, "\033[10;20H"},
        {3, 7, 3, 7, ""},
        {3, 10, 4, 0, "\n\r"},
        {3, 10, 5, 10, "\n\n"},
        {3, 10, 9, 10, "\033[6B"},
        {5, 10, 5, 8, "\b\b"},
        {5, 10, 5, 4, "\033[5G"},
        {5, 10, 2, 10, "\033[3d"},
        {15, 10, 14, 10, "\033[A"},
        {5, 10, 5, 11, "\033[C"},
        {5, 10, 5, 40, "\033[41G"},
        {5, 10, 5, 13, "\033[3C"},
        {5, 40, 5, 2, "\033[3G"},
        {5, 40, 5, 0, "\r"},
        {5, VIEW_UNKNOWN, 6, 0, "\r\n"},
        {20, 70, 3, 5, "\033[4;6H"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(move(c.row, c.column, c.to_row, c.to_column), c.bytes)
            << c.row << "," << c.column << " to " << c.to_row << "," << c.to_column;
}

// ------------------------------------------------------------ frame diff

// A small terminal that understands what the renderer sends, so that a
// frame can be checked by what it shows.
struct Shown {
    // Unicode code points, not PC bytes, since that is what arrives in UTF-8. Both arrays are
    // indexed from 0 by row and then column.
    uint32_t glyph[25][80];
    int attribute[25][80];  // PC attribute as the SGR state gives it
    // The colours are kept as PC numbers. A value of -1 means that the terminal's own colour is in
    // force, which matches no PC colour. The cursor starts out shown, so a renderer that wants it
    // hidden has to say so.
    int row = 0, column = 0, fg = -1, bg = -1, blink = 0, cursor = 1;
    // The glyph just written, which CSI count b repeats; 0 once anything
    // else came after it (a repeat is only trusted right after its glyph).
    uint32_t last = 0;
    // Lets a test see that a view started without repeats sent none, and that one started with
    // them did use them.
    int repeats = 0;  // CSI b sequences read
    // Empty as long as all the bytes were understood. feed stops once it is set, so a test should
    // look at it before it trusts the cells.
    std::string error;

    // No cell starts out matching a screen: the attribute of -1 makes shows return false until the
    // cell has been erased or written in known colours. A cell the renderer forgot is therefore
    // found even if it should have been blank.
    Shown()
    {
        for (int r = 0; r < 25; r++)
            for (int c = 0; c < 80; c++) {
                glyph[r][c] = '?';
                attribute[r][c] = -1;
            }
    }

    // Exchanges bits 0 and 2 and keeps bit 1. ANSI 1, red, becomes 4; ANSI 3, yellow, is 011 in
    // binary and becomes 110, the PC's 6, brown; 0, 2, 5 and 7 stay as they are.
    static int pc_colour(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

    void sgr(const std::vector<int> &p)
    {
        // A sequence without parameters, ESC [ m, means the same as one with a 0, a reset, so it
        // is given that value and takes the same path.
        std::vector<int> params = p.empty() ? std::vector<int>{0} : p;
        for (int v : params) {
            // A reset goes back to the terminal's own colours, not to light grey on black, so both
            // become unknown here. A renderer that sends a reset and then sets only one of the two
            // is found out, as the cells it writes next have no PC attribute.
            if (v == 0) {
                fg = bg = -1;
                blink = 0;
            } else if (v >= 30 && v <= 37)
                fg = pc_colour(v - 30);
            else if (v >= 90 && v <= 97)
                fg = 8 | pc_colour(v - 90);
            else if (v >= 40 && v <= 47)
                bg = pc_colour(v - 40);
            else if (v == 5)
                blink = 1;
            else if (v == 25)
                blink = 0;
            else if (v == 1 || v == 22 || v == 7 || v == 27)
                continue;  // monochrome
            else
                error = "unexpected SGR " + std::to_string(v);
        }
    }

    // Puts the state together as a PC attribute byte: text colour 14, background 1 and blink give
    // 0x0E, 0x10 and 0x80, together 0x9E. Both colours must have been set since the last reset, or
    // the result is -1.
    int current() const
    {
        if (fg < 0 || bg < 0)
            return -1;
        return fg | bg << 4 | (blink ? 0x80 : 0);
    }

    // Writes a glyph at the cursor; after the last column the cursor waits
    // to wrap, and where it is then is not to be relied on.
    void put(uint32_t cp)
    {
        // The waiting position after the last column is outside this range as well, so a glyph
        // that counts on the terminal to wrap by itself is an error here and not a write to the
        // next row.
        if (row < 0 || row >= 25 || column < 0 || column >= 80) {
            error = "write outside the screen";
            return;
        }
        glyph[row][column] = cp;
        attribute[row][column] = current();
        // The value is far outside the screen on purpose. Backspaces or short relative moves from
        // there stay outside, so the next glyph is refused unless a carriage return or an absolute
        // move came first.
        if (column < 79)
            column++;
        else
            column = 1000;
    }

    // Reads a whole frame. Position, colours and the last glyph stay in the object from one call
    // to the next, but a sequence may not be cut between two calls: what is half read at the end
    // counts as an error. Any byte or sequence not known here is an error too, so a renderer that
    // starts to send a new one needs it added.
    void feed(const std::string &bytes)
    {
        size_t i = 0;
        while (i < bytes.size() && error.empty()) {
            unsigned char b = (unsigned char)bytes[i];
            if (b == 0x1B) {
                // Only CSI sequences are understood. The switches into and out of a line-drawing
                // set begin ESC ( and would be refused, so frames drawn with 7-bit glyphs are
                // compared as bytes and not fed to this terminal.
                if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
                    error = "ESC not followed by [";
                    return;
                }
                size_t j = i + 2;
                std::string text;
                // Takes the digits and the characters from : to ?, which covers the semicolon
                // between parameters and the ? that opens a private mode. The first byte outside
                // that range is the one that names the function.
                while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '?')))
                    text += bytes[j++];
                if (j >= bytes.size()) {
                    error = "unfinished CSI";
                    return;
                }
                char final = bytes[j];
                std::vector<int> params;
                bool is_private = !text.empty() && text[0] == '?';
                std::string body = is_private ? text.substr(1) : text;
                size_t k = 0;
                // Splits at the semicolons and keeps empty parameters as 0. The condition lets k
                // equal the length so that an empty last parameter counts too. For ";5" the first
                // turn finds the semicolon at 0 and stores 0, the second stores 5, and k is then 3
                // and past the end.
                while (!body.empty() && k <= body.size()) {
                    size_t e = body.find(';', k);
                    if (e == std::string::npos)
                        e = body.size();
                    params.push_back(e > k ? atoi(body.substr(k, e - k).c_str()) : 0);
                    k = e + 1;
                }
                // Gives parameter n, or the default when it is absent or 0. ESC [ ; 5 H therefore
                // means row 1, column 5, and ESC [ C a single step.
                auto at = [&](size_t n, int d) {
                    return n < params.size() && params[n] ? params[n] : d;
                };
                if (is_private) {
                    // Showing and hiding the cursor is the only private mode a frame may use here:
                    // h shows it and another final byte hides it.
                    if (params == std::vector<int>{25})
                        cursor = final == 'h';
                    else
                        error = "unexpected private mode";
                } else {
                    switch (final) {
                    case 'H':
                        // The sequence counts from 1 and the arrays from 0.
                        row = at(0, 1) - 1;
                        column = at(1, 1) - 1;
                        break;
                    // Unlike a real terminal, which stops at its edges, the relative moves are
                    // taken as they are. A row outside the screen is reported at the end of this
                    // turn of the loop; a column outside it is reported once something is written
                    // there.
                    case 'A':
                        row -= at(0, 1);
                        break;
                    case 'B':
                        row += at(0, 1);
                        break;
                    case 'C':
                        column += at(0, 1);
                        break;
                    case 'D':
                        column -= at(0, 1);
                        break;
                    case 'G':
                        column = at(0, 1) - 1;
                        break;
                    case 'd':
                        row = at(0, 1) - 1;
                        break;
                    case 'm':
                        sgr(params);
                        break;
                    case 'b': {
                        // Repeat: never past the right margin, never
                        // without the glyph just before it.
                        if (!last) {
                            error = "repeat without a glyph before it";
                            break;
                        }
                        int count = at(0, 1);
                        // The column is already one past the glyph when the repeat arrives. A
                        // glyph in column 0 leaves it at 1, so 79 copies just fill the row and 80
                        // are too many. After a glyph in the last column the position is the
                        // waiting one, and no repeat passes.
                        if (column + count > 80) {
                            error = "repeat past the right margin";
                            break;
                        }
                        repeats++;
                        for (int n = 0; n < count && error.empty(); n++)
                            put(last);
                        break;
                    }
                    case 'J':
                        // Clears the whole screen without looking at the parameter, and paints it
                        // in the colours in force, as a terminal with back colour erase does. If
                        // they are the terminal's own, the attribute is -1 and each blank has to
                        // be written before it counts as shown.
                        for (int r = 0; r < 25; r++)
                            for (int c = 0; c < 80; c++) {
                                glyph[r][c] = ' ';
                                attribute[r][c] = current();
                            }
                        break;
                    default:
                        error = std::string("unexpected CSI final ") + final;
                    }
                }
                i = j + 1;
            } else if (b == '\r') {
                column = 0;
                i++;
            } else if (b == '\n') {
                // Goes straight down and keeps the column, so a new line needs a carriage return
                // as well. Nothing scrolls: a line feed on the last row leads to the error about
                // the cursor below.
                row++;
                i++;
            } else if (b == '\b') {
                if (column > 0)
                    column--;
                i++;
            } else if (b < 0x20 || b == 0x7F) {
                error = "raw control byte " + std::to_string(b);
                return;
            } else {
                // Puts a UTF-8 character together. The first byte tells how many follow, and the
                // mask drops its length bits. For the shade E2 96 92 two bytes follow and the mask
                // is 0x0F: 2 is kept, the next six bits make it 0x96, and the last six 0x2592.
                uint32_t cp = b;
                int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
                if (extra)
                    cp = b & (0x3F >> extra);
                for (int e = 0; e < extra; e++)
                    cp = (cp << 6) | ((unsigned char)bytes[i + 1 + (size_t)e] & 0x3F);
                i += 1 + (size_t)extra;
                put(cp);
                last = cp;
                // Skips the line below that forgets the last glyph, so that it is still there for
                // a repeat coming right after it. That also means that one repeat cannot follow
                // another, since the first ends with the glyph forgotten.
                continue;
            }
            last = 0;
            if (row < 0 || row >= 25)
                error = "cursor left the screen";
        }
    }

    // True when the cell shows the PC cell (a blank: its background only).
    bool shows(int index, uint16_t cell) const
    {
        // The index counts cells row by row, so 163 is row 2, column 3. A cell whose colours were
        // not known when it was written or erased fails whatever its glyph.
        int r = index / 80, c = index % 80;
        if (glyph[r][c] != cp437_unicode[cell & 0xFF] || attribute[r][c] < 0)
            return false;
        // Compares the three background bits only. Text colour and blink cannot be seen on a
        // blank, and the renderer is free not to send a change of them. Byte 0 shows as a space
        // too and is treated alike, while 255 is a no-break space and is compared in full.
        if (cp437_unicode[cell & 0xFF] == ' ')
            return ((attribute[r][c] >> 4) & 7) == ((cell >> 12) & 7);
        return attribute[r][c] == (cell >> 8);
    }
};

// Draws the cells and returns the bytes as a string of its own, so a test can keep one frame while
// the shared buffer is used for the next. The cursor is off unless asked for, and its row and
// column count from 0.
std::string render(TerminalView *view, const uint16_t *cells, int cursor_on = 0, int row = 0,
                   int column = 0)
{
    static char out[VIEW_FRAME_MAX];
    size_t n = view_render(view, cells, cursor_on, row, column, out);
    return std::string(out, n);
}

std::string erase(TerminalView *view)
{
    char out[64];
    size_t n = view_erase(view, out);
    return std::string(out, n);
}

// A PC text screen as the renderer reads it: 25 rows of 80 cells one after another, the character
// in the low byte and the attribute in the high one. The fill of 0x0720 is a space in light grey
// on black.
struct Screen {
    uint16_t cells[2000];
    explicit Screen(uint16_t fill = 0x0720)
    {
        for (uint16_t &c : cells)
            c = fill;
    }
    // Rows and columns count from 1 here, unlike the cursor position given to render. Row 3,
    // column 4 is cell 2 * 80 + 3 = 163. The text ends at its NUL, so byte 0 cannot be put this
    // way, and a text too long for its row goes on in the next one.
    void put(int row, int column, const char *text, int attribute)
    {
        for (int i = 0; text[i]; i++)
            cells[(row - 1) * 80 + column - 1 + i] =
                (uint16_t)((unsigned char)text[i] | attribute << 8);
    }
};

// One view is carried through the whole test, and each expected string depends on where the frame
// before it left the cursor and the colours. A step put in or taken out changes what the later
// ones must expect.
TEST(FrameDiff, SendsOnlyTheCellsThatChanged)
{
    TerminalView view;
    view_start(&view, 0, 80, 0);
    Screen screen;
    EXPECT_EQ(erase(&view), "\033[m\033[37m\033[40m\033[H\033[2J");
    EXPECT_EQ(render(&view, screen.cells), "\033[?25l");  // blank already
    EXPECT_EQ(render(&view, screen.cells), "");
    screen.put(3, 4, "A", 0x1E);
    // From the top-left, where the erase left the cursor: down two rows,
    // and the blanks written again rather than moved over.
    EXPECT_EQ(render(&view, screen.cells), "\n\n   \033[93m\033[44mA");
    screen.put(3, 6, "B", 0x1E);
    // The cursor stands right after the A, with one unchanged blank before the B. That blank has a
    // black background and the colours in force have a blue one, so writing it again would cost a
    // colour change. The short move right is cheaper, and the B then needs no colours.
    EXPECT_EQ(render(&view, screen.cells), "\033[CB");
    // A word with one letter changed: the letter alone.
    screen.put(10, 20, "MENU", 0x0F);
    render(&view, screen.cells);
    screen.put(10, 20, "MANU", 0x0F);
    // After MENU the cursor is in column 24 and the changed letter in 21. Three backspaces are
    // three bytes, where the absolute move ESC [ 21 G would take five.
    EXPECT_EQ(render(&view, screen.cells), "\b\b\bA");
    // A blank shows only its background: a new foreground sends nothing.
    screen.put(12, 1, " ", 0x0C);
    EXPECT_EQ(render(&view, screen.cells), "");
    // Next row, first column: carriage return and line feed.
    screen.put(11, 1, "x", 0x0F);
    EXPECT_EQ(render(&view, screen.cells), "\n\rx");
    screen.put(12, 1, "y", 0x0F);
    EXPECT_EQ(render(&view, screen.cells), "\n\by");
    // Two changes with unchanged cells in the same colours between: the
    // cells between are written again when that is shorter than a move.
    screen.put(12, 2, "ab", 0x0F);
    render(&view, screen.cells);
    screen.put(12, 4, "Z", 0x0F);
    screen.put(12, 1, "Y", 0x0F);
    EXPECT_EQ(render(&view, screen.cells), "\rYabZ");
}

TEST(FrameDiff, DrawsGlyphsAndTheCursor)
{
    TerminalView view;
    view_start(&view, 0, 80, 0);
    Screen screen;
    erase(&view);
    render(&view, screen.cells);
    // The three bytes are the shade, 177, and two that would be controls if sent raw: 27 is Esc
    // and 7 is the bell. They must arrive as a left arrow and a bullet. The background stays black
    // as the erase set it, so only the red is sent.
    screen.cells[0] = 177 | 0x04 << 8;
    screen.cells[1] = 27 | 0x04 << 8;
    screen.cells[2] = 7 | 0x04 << 8;
    EXPECT_EQ(render(&view, screen.cells), "\033[31m\u2592\u2190\u2022");
    // The row given as 24 goes out as 25. The move comes before the cursor is shown, and hiding it
    // in the next frame needs no move at all.
    EXPECT_EQ(render(&view, screen.cells, 1, 24, 0), "\033[25H\033[?25h");
    EXPECT_EQ(render(&view, screen.cells, 0, 24, 0), "\033[?25l");
}

// A row of `count` copies of one cell from (row, column), from 1.
Screen with_run(Screen screen, int row, int column, int count, uint16_t cell)
{
    // The screen comes by value, so the caller's stays as it was and calls can be nested to build
    // up a picture. The cells lie in one array, so a count that passes the end of the row goes on
    // in the next: 80 cells from column 41 cover half of each row. The run must end within the
    // 2000 cells.
    for (int i = 0; i < count; i++)
        screen.cells[(row - 1) * 80 + column - 1 + i] = cell;
    return screen;
}

// Defined further down with the tests of styles; the next test needs it for a terminal with a
// line-drawing set.
ViewStyle seven_bit_style(bool line_drawing);

TEST(FrameDiff, RepeatsARunOfLikeCellsWhereTheTerminalCan)
{
    // A repeat costs four bytes after its glyph, or five from a count of ten. Six letters are
    // therefore sent as x and ESC [ 5 b, five bytes in place of six, while for five letters both
    // forms have the same length and the plain one stays.
    const uint16_t shade = '=' | 0x04 << 8, frame = 177 | 0x04 << 8, x = 'x' | 0x0F << 8,
                   blue = ' ' | 0x17 << 8;
    Screen blank;
    Screen shaded_row = with_run(blank, 1, 1, 80, shade);
    Screen holes = with_run(blank, 3, 2, 18, shade);  // cells 2 to 19 already drawn
    // Each row is drawn twice, by a view that repeats and by one that does not. A null in the last
    // field means that the bytes without repeats are not compared, only that no repeat was among
    // them. In the row with the holes, cells 1 and 20 alone have changed: writing over all twenty
    // takes 7 bytes, writing the two and moving between them 8.
    struct {
        const char *what;
        Screen before, after;
        int cursor_on, cursor_row, cursor_column;
        const char *with_repeat, *without;
    } cases[] = {
        {"a run of one character: its glyph and a repeat", blank, with_run(blank, 1, 1, 78, shade),
         0, 0, 0, "\033[31m=\033[77b", 0},
        {"two of them: a repeat is not shorter", blank, with_run(blank, 1, 1, 2, shade), 0, 0, 0,
         "\033[31m==", "\033[31m=="},
        {"three: the characters are shorter", blank, with_run(blank, 5, 10, 3, shade), 0, 0, 0,
         "\033[5;10H\033[31m===", "\033[5;10H\033[31m==="},
        {"five letters: the letters are shorter", blank, with_run(blank, 2, 1, 5, x), 0, 0, 0,
         "\n\033[97mxxxxx", 0},
        {"six letters", blank, with_run(blank, 2, 1, 6, x), 0, 0, 0, "\n\033[97mx\033[5b", 0},
        {"a run to the last column, then the next row: the cursor waits to wrap, and a line "
         "feed takes it to the next row whichever way it wraps",
         blank, with_run(with_run(blank, 1, 1, 80, shade), 2, 1, 1, x), 0, 0, 0,
         "\033[31m=\033[79b\n\r\033[97mx", 0},
        {"a run to the last column, the cursor shown after it", blank, shaded_row, 1, 0, 79,
         "\033[31m=\033[79b\033[;80H\033[?25h", 0},
        {"a run ends at the row's end: the next row starts anew", blank,
         with_run(blank, 1, 41, 80, shade), 0, 0, 0, "\033[41G\033[31m=\033[39b\n\r=\033[39b", 0},
        {"unchanged cells inside a run are repeated over", holes, with_run(holes, 3, 1, 20, shade),
         0, 0, 0, "\r=\033[19b", "\r=\033[20G="},
        {"a run broken by a colour", blank,
         with_run(with_run(blank, 1, 1, 8, shade), 1, 9, 8, '=' | 0x01 << 8), 0, 0, 0,
         "\033[31m=\033[7b\033[34m=\033[7b", 0},
        {"a run of shades: written out, as only ASCII is repeated", blank,
         with_run(blank, 1, 1, 6, frame), 0, 0, 0, "\033[31m\u2592\u2592\u2592\u2592\u2592\u2592",
         "\033[31m\u2592\u2592\u2592\u2592\u2592\u2592"},
        {"blanks in a new background", blank, with_run(blank, 25, 1, 80, blue), 0, 0, 0,
         "\033[25H\033[44m \033[79b", 0},
        {"blanks of any foreground are one run", blank,
         with_run(with_run(blank, 25, 1, 40, blue), 25, 41, 40, ' ' | 0x1E << 8), 0, 0, 0,
         "\033[25H\033[44m \033[79b", 0},
    };
    for (const auto &c : cases) {
        for (int repeat = 0; repeat < 2; repeat++) {
            TerminalView view;
            view_start(&view, 0, 80, repeat);
            Shown shown;
            // The erase and the earlier screen go through the small terminal too, though only the
            // last frame is under test. Its bytes rely on the cursor and colours those two left
            // behind, and cells it does not send must already be there.
            shown.feed(erase(&view));
            shown.feed(render(&view, c.before.cells));
            std::string drawn =
                render(&view, c.after.cells, c.cursor_on, c.cursor_row, c.cursor_column);
            shown.feed(drawn);
            // Both draw the screen; the bytes are the expected ones.
            EXPECT_EQ(shown.error, "") << c.what;
            for (int i = 0; i < 2000; i++)
                ASSERT_TRUE(shown.shows(i, c.after.cells[i]))
                    << c.what << " repeat " << repeat << " cell " << i;
            if (c.cursor_on) {
                EXPECT_EQ(shown.row, c.cursor_row) << c.what;
                EXPECT_EQ(shown.column, c.cursor_column) << c.what;
            }
            if (repeat)
                EXPECT_EQ(drawn, c.with_repeat) << c.what;
            else if (c.without)
                EXPECT_EQ(drawn, c.without) << c.what;
            else
                EXPECT_EQ(shown.repeats, 0) << c.what;
        }
    }
    // A line of the line-drawing set is one byte a cell too, yet it is
    // written out: only ASCII is repeated.
    TerminalView view;
    view_start(&view, 0, 80, 1);
    ViewStyle style = seven_bit_style(true);
    // seven_bit_style builds on the common style with its last argument 0, so the string for
    // repeats is put in by hand. It sends the character once and then a count one less, so the run
    // of eight below could have gone out as a q and ESC [ 7 b.
    strcpy(style.capability[CAP_REP], "%p1%c\033[%p2%{1}%-%db");
    view_set_style(&view, &style);
    Screen screen;
    static char out[VIEW_FRAME_MAX];
    view_erase(&view, out);
    render(&view, screen.cells);
    EXPECT_EQ(render(&view, with_run(screen, 1, 1, 8, 196 | 0x07 << 8).cells),
              "\033(0qqqqqqqq\033(B");
}

TEST(FrameDiff, AnyChangeOfAnyScreenShowsExactlyTheNewScreen)
{
    // Random screens, each drawn over the previous one, read back through a
    // small terminal: every cell shows the screen, and the cursor is where
    // it is asked to be, whatever came before.  Each is drawn by two views,
    // one for a terminal that repeats characters and one for a terminal
    // that does not; the repeats never make a frame longer.
    srand(4);
    // The seed above is fixed, so a failure comes back at the same round on the next run. Colour
    // and monochrome each start with new views and new terminals, and views[1] is the one that
    // repeats.
    for (int mono = 0; mono < 2; mono++) {
        TerminalView views[2];
        Shown shown[2];
        for (int repeat = 0; repeat < 2; repeat++) {
            view_start(&views[repeat], mono, 80, repeat);
            char out[64];
            shown[repeat].feed(std::string(out, view_erase(&views[repeat], out)));
        }
        Screen screen;
        for (int round = 0; round < 300; round++) {
            // Rounds 0, 7, 14 and so on redraw much of the screen, the others change fewer than 60
            // places, so both full frames and small differences are covered. The screen is not
            // cleared between rounds.
            int changes = round % 7 == 0 ? 2000 : rand() % 60;
            for (int k = 0; k < changes; k++) {
                int i = rand() % 2000;
                // Three cells in four get one of two attributes and the fourth any of the 256.
                // With attributes all at random, neighbours would hardly ever share one, and runs
                // or cheap rewrites would not come up. Blanks are made common in the same way.
                int attribute = rand() % 4 == 0 ? rand() % 256 : (rand() % 2 ? 0x0F : 0x04);
                int code = rand() % 3 == 0 ? ' ' : rand() % 256;
                screen.cells[i] = (uint16_t)(code | attribute << 8);
                // The copy to the next cell makes pairs. The longer runs below are filled from
                // their far end back, so one that would pass the last cell is not written at all,
                // and no index leaves the array.
                if (rand() % 5 == 0 && i + 1 < 2000)
                    screen.cells[i + 1] = screen.cells[i];
                // Runs of one cell, some to the end of a row or past it.
                if (rand() % 8 == 0)
                    for (int n = rand() % 90; n > 0 && i + n < 2000; n--)
                        screen.cells[i + n] = screen.cells[i];
            }
            int cursor_on = rand() % 3 == 0, cursor_row = rand() % 25, cursor_column = rand() % 80;
            std::string frames[2];
            for (int repeat = 0; repeat < 2; repeat++) {
                frames[repeat] =
                    render(&views[repeat], screen.cells, cursor_on, cursor_row, cursor_column);
                shown[repeat].feed(frames[repeat]);
            }
            EXPECT_LE(frames[1].size(), frames[0].size()) << "round " << round;
            for (int repeat = 0; repeat < 2; repeat++) {
                const Shown &s = shown[repeat];
                const TerminalView &view = views[repeat];
                // These are assertions and not expectations because each frame builds on the one
                // before. Once a terminal and its screen have parted, the later rounds would only
                // repeat the same failure.
                ASSERT_EQ(s.error, "") << "round " << round << " repeat " << repeat;
                if (!repeat) {
                    ASSERT_EQ(s.repeats, 0);
                }
                ASSERT_EQ(s.cursor, cursor_on) << "round " << round;
                if (cursor_on) {
                    ASSERT_EQ(s.row, cursor_row) << "round " << round << " repeat " << repeat;
                    ASSERT_EQ(s.column, cursor_column) << "round " << round << " repeat " << repeat;
                }
                for (int i = 0; i < 2000; i++) {
                    uint16_t cell = screen.cells[i];
                    // The small terminal takes in bold and reverse without recording them, so its
                    // attributes say nothing here. The glyphs are still read from it, and the
                    // attribute from view.shown, the view's own record. Blanks are left out of the
                    // attribute check.
                    if (mono) {
                        int a = view_effective_attribute(cell >> 8, 1);
                        // The test terminal reads SGR as colours: compare the
                        // monochrome mapping through the view's own record.
                        ASSERT_EQ(s.glyph[i / 80][i % 80], cp437_unicode[cell & 0xFF]);
                        if (cp437_unicode[cell & 0xFF] != ' ') {
                            ASSERT_EQ(view.shown[i] >> 8, a);
                        }
                    } else {
                        ASSERT_TRUE(s.shows(i, cell))
                            << "round " << round << " repeat " << repeat << " cell " << i
                            << std::hex << " wanted " << cell << " shown "
                            << s.glyph[i / 80][i % 80] << "/" << s.attribute[i / 80][i % 80];
                    }
                }
            }
        }
        // The runs were there to repeat.
        EXPECT_GT(shown[1].repeats, 100) << "mono " << mono;
    }
}

// view_print writes the screen as 25 lines of ordinary output, for handing it to a terminal that
// is not being drawn on. The view is only started here: there is no erase and no frame before it.
TEST(FrameDiff, ScreenHandedOverPrintsAsLines)
{
    Screen screen;
    screen.put(1, 1, "Wait...", 0x0F);
    static char out[VIEW_FRAME_MAX];
    TerminalView view;
    view_start(&view, 0, 80, 0);
    std::string printed(out, view_print(&view, screen.cells, out));
    // Twenty bytes are the reset with 3, the two colours with 5 each and the text with 7. The
    // other check takes the last five: a reset, so that no colour leaks into what is printed next,
    // and the end of the line.
    EXPECT_EQ(printed.substr(0, 20), "\033[m\033[97m\033[40mWait...");
    EXPECT_EQ(printed.substr(printed.size() - 5), "\033[m\r\n");
    size_t lines = 0;
    for (char c : printed)
        lines += c == '\n';
    EXPECT_EQ(lines, 25u);
}

// ------------------------------------------------- terminals and placement

// A style for a terminal of eight colours, no bce, 7-bit glyphs with the
// VT100 line-drawing set entered by ESC ( 0, as xterm's description has it.
ViewStyle seven_bit_style(bool line_drawing)
{
    // The common style fills in all the fields first, and only what differs is changed after it.
    // Called the other way round it would undo the changes.
    ViewStyle style;
    view_common_style(&style, 0);
    style.glyphs = GLYPHS_7BIT;
    if (line_drawing) {
        for (const char *c = "aqxlkmjtuvwn"; *c; c++)
            style.line_drawing[(unsigned char)*c] = *c;
        strcpy(style.enter_alternate, "\033(0");
        strcpy(style.leave_alternate, "\033(B");
    }
    return style;
}

// Each case goes through two steps. The code page gives a character and view_line_drawing_of its
// VT100 letter: byte 201, a double corner, has the arms down and right and so gives 'l'. The style
// then tells whether the terminal has that letter; if so it is sent between the two switches, if
// not an ASCII character takes its place.
TEST(TerminalStyle, SevenBitGlyphsUseTheLineDrawingSetElseAsciiStandIns)
{
    struct {
        const char *what;
        uint8_t code;
        bool line_drawing;
        const char *bytes;
    } cases[] = {
        {"the shade is the checkerboard", 177, true, "\033(0a\033(B"},
        {"the light shade too", 176, true, "\033(0a\033(B"},
        {"a double corner is a single one", 201, true, "\033(0l\033(B"},
        {"without the set: a stand-in", 177, false, "#"},
        {"a corner's stand-in", 201, false, "+"},
        {"a double line's stand-in", 205, false, "="},
        {"an accented letter", 130, true, "e"},
        {"a smiling face", 1, true, "o"},
        {"the house", 127, true, "^"},
        {"a full block the set lacks here", 219, true, "#"},
        {"ASCII as it is", 'K', true, "K"},
    };
    for (const auto &c : cases) {
        TerminalView view;
        view_start(&view, 0, 80, 0);
        ViewStyle style = seven_bit_style(c.line_drawing);
        view_set_style(&view, &style);
        Screen screen;
        static char out[VIEW_FRAME_MAX];
        view_erase(&view, out);
        // The blank screen is drawn first so that the hiding of the cursor is out of the way. The
        // cell then changed has the colours the erase set and lies where it left the cursor, so
        // the frame is the glyph and its switches alone.
        render(&view, screen.cells);
        screen.cells[0] = (uint16_t)(c.code | 0x07 << 8);
        std::string frame = render(&view, screen.cells);
        EXPECT_EQ(frame, c.bytes) << c.what;  // the erase left the cursor there
    }
    // Every PC character has a printable 7-bit stand-in.
    for (int code = 0; code < 256; code++) {
        char a = view_ascii_of(code);
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "byte " << code;
        if (code >= 0x20 && code < 0x7F) {
            EXPECT_EQ(a, (char)code);
        }
    }
    // A run of shades stays in the set and leaves it once, at the end.
    TerminalView view;
    view_start(&view, 0, 80, 1);
    ViewStyle style = seven_bit_style(true);
    view_set_style(&view, &style);
    Screen screen;
    static char out[VIEW_FRAME_MAX];
    view_erase(&view, out);
    render(&view, screen.cells);
    for (int c = 0; c < 6; c++)
        screen.cells[c] = 177 | 0x04 << 8;
    // The colour is sent before the switch into the set. The view was started with repeats, but
    // the style put in after that has none, and the six shades are written out.
    EXPECT_EQ(render(&view, screen.cells), "\033[31m\033(0aaaaaa\033(B");
}

// A terminal without back colour erase clears to its own colours, so the clear cannot be counted
// as having drawn a single blank. The erase sends no colours for that reason, and the first frame
// has to write the whole screen.
TEST(TerminalStyle, EightColoursShowBrightAsBoldAndNoBceWritesTheBlanks)
{
    TerminalView view;
    view_start(&view, 0, 80, 0);
    ViewStyle style;
    view_common_style(&style, 0);
    style.colours = 8;
    style.bright_as_bold = 1;
    style.erases_in_colour = 0;
    view_set_style(&view, &style);
    static char out[VIEW_FRAME_MAX];
    // The erase in the default colours, then every blank in its colour.
    EXPECT_EQ(std::string(out, view_erase(&view, out)), "\033[m\033[H\033[2J");
    Screen screen;
    screen.put(1, 1, "K", 0x0F);
    screen.put(1, 2, "M", 0x0E);
    screen.put(1, 3, "e", 0x06);
    std::string frame = render(&view, screen.cells);
    // Bright white K is bold and 37. The yellow M keeps the bold and changes only to 33. The brown
    // e has the same colour number but no bold, which goes off only by a reset, and that takes the
    // colours along, so both are sent again.
    const std::string start =
        "\033[?25l\033[m\033[1m\033[37m\033[40mK\033[33mM\033[m\033[33m\033[40me";
    EXPECT_EQ(frame.substr(0, start.size()), start);
    EXPECT_EQ(frame.find("\033[9"), std::string::npos);
    size_t blanks = 0;
    for (char c : frame)
        blanks += c == ' ';
    // All 2000 cells less the three letters.
    EXPECT_EQ(blanks, 1997u);
}

// A terminal that takes colours as RGB values gets each of the PC's 16
// text colours as the PC shows it, foreground and background alike.
TEST(TerminalStyle, ADirectColourTerminalGetsThePcsSixteenColours)
{
    // In the order of the PC's colour numbers. The eight dark ones use 170 for a channel that is
    // on, and the bright ones add 85 to all three. Number 6 is the exception: its green is 85 and
    // not 170, which makes it brown instead of a dark yellow.
    static const char *const rgb[16] = {"0:0:0",     "0:0:170",    "0:170:0",    "0:170:170",
                                        "170:0:0",   "170:0:170",  "170:85:0",   "170:170:170",
                                        "85:85:85",  "85:85:255",  "85:255:85",  "85:255:255",
                                        "255:85:85", "255:85:255", "255:255:85", "255:255:255"};
    TerminalView view;
    view_start(&view, 0, 80, 0);
    // The number of bits for red, green and blue, a byte each: eight of each here. The view needs
    // it to pack a colour into the one number that the strings below take apart again.
    view.style.direct_colour = 0x080808;
    // Divides by 65536 for red, divides by 256 and keeps the low byte for green, and keeps the low
    // byte for blue. Brown is packed as 0xAA5500 and comes out as 170:85:0.
    strcpy(view.style.capability[CAP_SETAF],
           "\033[38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%dm");
    strcpy(view.style.capability[CAP_SETAB],
           "\033[48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%dm");
    char out[VIEW_CAPABILITY_MAX];
    for (int colour = 0; colour < 16; colour++) {
        EXPECT_EQ(std::string(out, view_colour(&view, 0, colour, out)),
                  "\033[38:2::" + std::string(rgb[colour]) + "m")
            << "colour " << colour;
        EXPECT_EQ(std::string(out, view_colour(&view, 1, colour, out)),
                  "\033[48:2::" + std::string(rgb[colour]) + "m")
            << "colour " << colour;
    }
}

// What one entry's flags and strings change in the bytes: each case a
// style made from the common one and the screen it draws.
TEST(TerminalStyle, TheEntrysFlagsAndStringsDecideTheBytes)
{
    // Each change starts from a fresh common style and touches only the fields its row is about.
    // The lambdas capture nothing, which is what lets them be plain function pointers. A null
    // frame marks the row of the larger terminal, which has checks of its own below.
    struct Case {
        const char *what;
        void (*change)(ViewStyle *);
        int monochrome, width, height;
        int row, column;  // the cell changed, from 1
        uint16_t cell;
        const char *frame;  // the bytes after the erase and a blank screen
    } cases[] = {
        {"sgr alone sets the attributes",
         [](ViewStyle *s) {
             // An empty string means that the terminal lacks the capability. With bold, reverse,
             // blink and reset all gone, sgr is the only way left. It takes reverse as its third
             // parameter, blink as the fourth and bold as the sixth, so 0x70, which shows
             // reversed, gives 0;7.
             s->capability[CAP_BOLD][0] = s->capability[CAP_REV][0] = 0;
             s->capability[CAP_BLINK][0] = s->capability[CAP_SGR0][0] = 0;
             strcpy(s->capability[CAP_SGR], "\033[0%?%p3%t;7%;%?%p4%t;5%;%?%p6%t;1%;m");
             s->sgr_attributes = VIDEO_BOLD | VIDEO_REVERSE | VIDEO_BLINK;
         },
         1, 80, 25, 1, 1, 'x' | 0x70 << 8, "\033[0;7mx"},
        {"sgr and bold: what sgr cannot set comes after it",
         [](ViewStyle *s) {
             // Here sgr can set reverse only, as sgr_attributes says. It begins with a 0, which
             // clears everything, so the bold has to come after it; sent before, it would be lost
             // at once.
             s->capability[CAP_REV][0] = s->capability[CAP_SGR0][0] = 0;
             strcpy(s->capability[CAP_SGR], "\033[0%?%p3%t;7%;m");
             s->sgr_attributes = VIDEO_REVERSE;
         },
         1, 80, 25, 1, 1, 'x' | 0x78 << 8, "\033[0;7m\033[1mx"},
        {"direct colour: the PC's RGB values",
         [](ViewStyle *s) {
             s->direct_colour = 0x080808;
             strcpy(s->capability[CAP_SETAF],
                    "\033[38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%dm");
             strcpy(s->capability[CAP_SETAB],
                    "\033[48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%dm");
         },
         0, 80, 25, 1, 1, 'x' | 0x1E << 8, "\033[38:2::255:255:85m\033[48:2::0:0:170mx"},
        {"direct colour with 5 bits a channel",
         [](ViewStyle *s) {
             // With five bits a channel 255 becomes 31, 170 becomes 21 and 85 becomes 10. Light
             // red is 31 * 1024 + 10 * 32 + 10 = 32074, and the red behind it 21 * 1024 = 21504.
             s->direct_colour = 0x050505;
             strcpy(s->capability[CAP_SETAF], "\033[38;%p1%dm");
             strcpy(s->capability[CAP_SETAB], "\033[48;%p1%dm");
         },
         0, 80, 25, 1, 1, 'x' | 0x4C << 8, "\033[38;32074m\033[48;21504mx"},
        {"ncv: no bold with colours, so bright is lost on eight",
         [](ViewStyle *s) {
             // Bright white would be bold and 37 on eight colours. The entry says that bold does
             // not go with colours, so it is left out, and what remains is the light grey already
             // in force: only the letter is sent.
             s->colours = 8;
             s->bright_as_bold = 1;
             s->no_colour_video = VIDEO_BOLD;
         },
         0, 80, 25, 1, 1, 'x' | 0x0F << 8, "x"},
        {"no msgr: the attribute off before a move (the same cell at the top-left first)",
         [](ViewStyle *s) { s->moves_in_attributes = 0; }, 1, 80, 25, 3, 5, 'x' | 0x0F << 8,
         "\033[1mx\033[m\033[3;5H\033[1mx"},
        {"a Hazeltine's ~ is a -", [](ViewStyle *s) { s->no_tilde = 1; }, 0, 80, 25, 1, 1,
         '~' | 0x07 << 8, "-"},
        {"wrapping at once: the last cell written one to the left and the one before it "
         "inserted",
         [](ViewStyle *s) {
             // Writing in the last cell would wrap at once and scroll the screen. So the x is
             // written in column 79, the cursor steps back onto it, and one inserted cell pushes
             // it to column 80. The blank that belongs in 79 is then written into the gap.
             s->eats_newline = 0;
             strcpy(s->capability[CAP_ICH], "\033[%p1%d@");
         },
         0, 80, 25, 25, 80, 'x' | 0x07 << 8, "\033[25;79Hx\b\033[1@ "},
        {"wrapping at once, nothing to insert with: the last cell left as it is",
         [](ViewStyle *s) { s->eats_newline = 0; }, 0, 80, 25, 25, 80, 'x' | 0x07 << 8, ""},
        {"wrapping at once, margins that go off",
         [](ViewStyle *s) {
             // With automatic margins off the last cell can be written directly. They are switched
             // on again straight after it, so the terminal is left as it was found.
             s->eats_newline = 0;
             strcpy(s->capability[CAP_RMAM], "\033[?7l");
             strcpy(s->capability[CAP_SMAM], "\033[?7h");
         },
         0, 80, 25, 25, 80, 'x' | 0x07 << 8, "\033[25;80H\033[?7lx\033[?7h"},
        {"a larger terminal: the margins keep the terminal's own colours, so the screen's "
         "blanks are written",
         [](ViewStyle *) {}, 0, 82, 25, 1, 1, ' ' | 0x07 << 8, 0},
    };
    for (const Case &c : cases) {
        // The order counts: the style is complete before the view takes it, and the view is
        // started, styled and placed before the erase, whose bytes depend on all three. The view
        // is static and used again by each case, with view_start clearing away the last one.
        ViewStyle style;
        view_common_style(&style, 0);
        c.change(&style);
        static TerminalView view;
        view_start(&view, c.monochrome, c.width, 0);
        view_set_style(&view, &style);
        view_place(&view, c.width, c.height);
        static char out[VIEW_FRAME_MAX];
        std::string erased(out, view_erase(&view, out));
        Screen screen;
        std::string first = render(&view, screen.cells);
        if (!c.frame) {
            // The erase paints nothing: a reset and the clear, then every
            // blank of the screen written, none outside it.
            EXPECT_EQ(erased, "\033[m\033[H\033[2J") << c.what;
            size_t blanks = 0;
            for (char ch : first)
                blanks += ch == ' ';
            EXPECT_EQ(blanks, 2000u) << c.what;
            EXPECT_EQ(first.find("\033[;1H"), std::string::npos) << c.what;
            continue;
        }
        screen.cells[(c.row - 1) * 80 + c.column - 1] = c.cell;
        // One row needs a second changed cell, and it is picked out by the words in its
        // description, so those must stay when the text is edited. The x in the corner turns bold
        // on; the move to the other x then has to be preceded by a reset and followed by the bold
        // again.
        if (strstr(c.what, "top-left"))
            screen.cells[0] = c.cell;
        EXPECT_EQ(render(&view, screen.cells), c.frame) << c.what;
    }
    // The bell: bel, else flash, else nothing.
    TerminalView view;
    view_start(&view, 0, 80, 0);
    char bell[VIEW_CAPABILITY_MAX];
    EXPECT_EQ(std::string(bell, view_bell(&view, bell)), "\a");
    strcpy(view.style.capability[CAP_FLASH], "\033[?5h\033[?5l");
    // An empty first byte takes the bell away, and the flash is used in its place. With that gone
    // too the length returned is 0, and the buffer is not looked at.
    view.style.capability[CAP_BEL][0] = 0;
    EXPECT_EQ(std::string(bell, view_bell(&view, bell)), "\033[?5h\033[?5l");
    view.style.capability[CAP_FLASH][0] = 0;
    EXPECT_EQ(view_bell(&view, bell), 0u);
}

// Half of what is left over goes to the left and the top, rounded down. At 120 x 40 that is 20
// columns and 7 rows, so the first cell is at row 8, column 21; at 81 x 26 it is nothing, and at
// 83 x 28 one of each. At 24 rows the PC's first row is left out, and cell 80 is the first shown.
TEST(TerminalPlacement, TheScreenIsCentredOrLosesItsFirstRowAt24)
{
    struct {
        int width, height;
        const char *first_cell_move;  // where the first shown cell is drawn
        int first_index;  // the first PC cell shown
    } cases[] = {
        {80, 25, "\033[H", 0}, {80, 24, "\033[H", 80},   {120, 40, "\033[8;21H", 0},
        {81, 26, "\033[H", 0}, {83, 28, "\033[2;2H", 0},
    };
    for (const auto &c : cases) {
        TerminalView view;
        view_start(&view, 0, c.width, 0);
        view_place(&view, c.width, c.height);
        Screen screen(0x1741);  // an A on blue in every cell
        screen.cells[0] = 0x1742;  // a B on the PC's first row
        static char out[VIEW_FRAME_MAX];
        view_erase(&view, out);
        // After the erase the view knows where the cursor is and could leave out the first move or
        // shorten it. Forgetting that makes it send the absolute position the table expects.
        view_forget(&view);  // the first cell placed absolutely
        std::string frame = render(&view, screen.cells);
        std::string where = std::to_string(c.width) + " x " + std::to_string(c.height);
        // The first six bytes hide the cursor, ESC [ ? 2 5 l, and the move comes straight after
        // them.
        EXPECT_EQ(frame.substr(6, strlen(c.first_cell_move)), c.first_cell_move) << where;
        EXPECT_EQ(frame.find('B') != std::string::npos, c.first_index == 0) << where;
        size_t letters = 0;
        for (char ch : frame)
            letters += ch == 'A' || ch == 'B';
        // The whole screen is letters, so counting them shows how many cells were drawn: 2000, or
        // 1920 when a row of 80 is left out.
        EXPECT_EQ(letters, 2000u - (size_t)c.first_index) << where;
    }
}

// The way back from a mouse report to a PC cell, with the same margins as for drawing. Terminal
// positions count from 1 and PC cells from 0: at 120 x 40 column 21 is PC column 0, column 100 is
// 79, and 101 is in the margin. At 24 rows the terminal's first row is PC row 1.
TEST(TerminalPlacement, TerminalPositionsMapToTheCellsShownThere)
{
    struct {
        int width, height, term_column, term_row;
        int inside, pc_column, pc_row;
    } cases[] = {
        {80, 25, 1, 1, 1, 0, 0},   {80, 25, 80, 25, 1, 79, 24},   {80, 25, 81, 1, 0, 0, 0},
        {80, 24, 1, 1, 1, 0, 1},   {80, 24, 80, 24, 1, 79, 24},   {80, 24, 1, 25, 0, 0, 0},
        {120, 40, 21, 8, 1, 0, 0}, {120, 40, 100, 32, 1, 79, 24}, {120, 40, 20, 8, 0, 0, 0},
        {120, 40, 21, 7, 0, 0, 0}, {120, 40, 101, 20, 0, 0, 0},   {120, 40, 50, 33, 0, 0, 0},
        {80, 25, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        TerminalView view;
        view_start(&view, 0, c.width, 0);
        view_place(&view, c.width, c.height);
        // Preset to -1, which is no cell, so a call that says the position is inside but does not
        // store one is noticed. For a position outside, the two are not looked at.
        int column = -1, row = -1;
        int inside = view_to_screen(&view, c.term_column, c.term_row, &column, &row);
        EXPECT_EQ(inside, c.inside)
            << c.width << "x" << c.height << " at " << c.term_column << "," << c.term_row;
        if (inside) {
            EXPECT_EQ(column, c.pc_column);
            EXPECT_EQ(row, c.pc_row);
        }
    }
}

// The cursor shows where the PC has it; on the PC's first row, which a
// terminal of 24 rows leaves out, it is hidden.
TEST(TerminalPlacement, TheCursorShowsOnlyOnARowTheTerminalShows)
{
    struct {
        int height, cursor_row;
        bool shown;
    } cases[] = {{25, 0, true}, {24, 1, true}, {24, 0, false}, {24, 24, true}};
    for (const auto &c : cases) {
        TerminalView view;
        view_start(&view, 0, 80, 0);
        view_place(&view, 80, c.height);
        Screen screen;
        // The first frame of a newly started view says in either case what the cursor is to do, so
        // both sequences are looked for: exactly one of them has to be there, and it has to be the
        // right one.
        std::string frame = render(&view, screen.cells, 1, c.cursor_row, 5);
        bool on = frame.find("\033[?25h") != std::string::npos;
        bool off = frame.find("\033[?25l") != std::string::npos;
        EXPECT_EQ(on, c.shown) << c.height << " rows, cursor on row " << c.cursor_row;
        EXPECT_EQ(off, !c.shown) << c.height << " rows, cursor on row " << c.cursor_row;
    }
}

// ------------------------------------------------------------- terminfo

TEST(Terminfo, TakesRepeatsOnlyInTheCsiForm)
{
    // Only a string in the form ESC [ ... b counts, since that is the sequence whose effect the
    // renderer works with. A different way to repeat, a plain letter, an empty string and a null
    // all count as having none.
    struct {
        const char *rep;
        int csi;
    } cases[] = {
        {"%p1%c\033[%p2%{1}%-%db", 1}, {"%p1%c%p2%d*", 0}, {"\033[b", 1}, {"b", 0}, {"", 0}, {0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(repeat_is_csi_form(c.rep), c.csi) << (c.rep ? c.rep : "(none)");
}

TEST(Terminfo, LeavesOutPaddingAndReadsTheLineDrawingPairs)
{
    // Eight bytes with the terminating NUL. The first string fits once its padding, $<2>, is gone.
    // The long one has eleven bytes and is refused as a whole, not cut short, as half a sequence
    // would do harm on a terminal.
    char out[8];
    ASSERT_TRUE(copy_without_padding("\033(0$<2>", out, sizeof out));
    EXPECT_STREQ(out, "\033(0");
    ASSERT_TRUE(copy_without_padding("\016", out, sizeof out));
    EXPECT_STREQ(out, "\016");
    EXPECT_FALSE(copy_without_padding("\033[12345678m", out, sizeof out));
    char drawing[128];
    // Pairs; a byte that does not print or is not 7-bit is not taken.
    read_line_drawing("aaqqx\001j\200``", drawing);
    EXPECT_EQ(drawing[(unsigned char)'a'], 'a');
    EXPECT_EQ(drawing[(unsigned char)'q'], 'q');
    EXPECT_EQ(drawing[(unsigned char)'x'], 0);
    EXPECT_EQ(drawing[(unsigned char)'j'], 0);
    EXPECT_EQ(drawing[(unsigned char)'`'], '`');
    EXPECT_EQ(drawing[(unsigned char)'l'], 0);
    // A null, for an entry without the capability, has to empty the table: the 'a' stored by the
    // call before must not be left standing.
    read_line_drawing(0, drawing);
    EXPECT_EQ(drawing[(unsigned char)'a'], 0);
}

// A private terminfo directory compiled from source entries by tic, which
// TERMINFO names for the object's life.
struct PrivateTerminfo {
    // Held as a member, so the entries stay on disk as long as this object lives. Terminals have
    // to be described within that time.
    TemporaryDirectory directory{"korven-terminfo"};
    explicit PrivateTerminfo(const std::string &source)
    {
        // The directory is checked, filled and only then named in the environment, so the library
        // does not get to look into it before the entries are there.
        EXPECT_FALSE(directory.path().empty()) << "no temporary directory for the terminfo entries";
        EXPECT_TRUE(compile_entries(source, directory.path()))
            << "tic could not compile the entries";
        setenv("TERMINFO", directory.path().c_str(), 1);
    }
    // This body runs before the members are destroyed, so TERMINFO stops naming the directory
    // before the directory's own object goes.
    ~PrivateTerminfo() { unsetenv("TERMINFO"); }
};

TEST(Terminfo, DescribesATerminalFromItsEntry)
{
    // The backslashes are doubled so that tic, and not the C++ compiler, reads the \E. The last
    // two entries try the length limit: the addressing string has 16 bytes once \E is a single
    // one, and the added x's bring it to exactly 511 and 512.
    PrivateTerminfo terminfo(
        "k-full|all the writer uses,\n"
        "\tbce, colors#256, cup=\\E[%i%p1%d;%p2%dH, smcup=\\E[?1049h, rmcup=\\E[?1049l,\n"
        "\tsetaf=\\E[38;5;%p1%dm, setab=\\E[48;5;%p1%dm,\n"
        "\trep=%p1%c\\E[%p2%{1}%-%db, acsc=aaqqxx, smacs=\\E(0$<2>, rmacs=\\E(B, enacs=\\E)0,\n"
        "k-plain|no extras,\n"
        "\tcup=\\E[%i%p1%d;%p2%dH, colors#8, setf=\\E[3%p1%dm, setb=\\E[4%p1%dm,\n"
        "k-nosetaf|colours it cannot set,\n"
        "\tcup=\\E[%i%p1%d;%p2%dH, colors#8, setaf=\\E[3%p1%dm,\n"
        "k-mixed|foregrounds in ANSI numbers, backgrounds in the PC's: no one way for both,\n"
        "\tcup=\\E[%i%p1%d;%p2%dH, colors#8, setaf=\\E[3%p1%dm, setb=\\E[4%p1%dm,\n"
        "k-nocup|no cursor addressing,\n"
        "\tcolors#8, clear=\\E[H\\E[J,\n"
        "k-halfacs|a line-drawing set but no way into it,\n"
        "\tcup=\\E[%i%p1%d;%p2%dH, acsc=aaqq, smacs=^N,\n"
        "k-hc|a printer,\n\thc, cup=\\E[%i%p1%d;%p2%dH,\n"
        "k-gn|no terminal in particular,\n\tgn, cup=\\E[%i%p1%d;%p2%dH, clear=\\E[H\\E[J,\n"
        "k-gn0|no terminal in particular, which the library reports as no entry,\n\tgn, am,\n"
        "k-direct|colours as RGB values,\n"
        "\tRGB, colors#0x1000000, cup=\\E[%i%p1%d;%p2%dH,\n"
        "\tsetaf=\\E[38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%dm,\n"
        "\tsetab=\\E[48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%dm,\n"
        "k-cookie|attributes that take a cell,\n"
        "\txmc#1, colors#8, cup=\\E[%i%p1%d;%p2%dH, setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm,\n"
        "\tbold=\\E[1m, sgr0=\\E[m,\n"
        "k-cup511|cursor addressing as long as it may be,\n"
        "\tcup=\\E[%i%p1%d;%p2%dH" +
        std::string(511 - 16, 'x') +
        ",\n"
        "k-cup512|cursor addressing a byte too long,\n"
        "\tcup=\\E[%i%p1%d;%p2%dH" +
        std::string(512 - 16, 'x') + ",\n");
    // Where colours cannot be set both ways by one method, 0 are expected: k-nosetaf has no
    // background string, k-mixed has one of another numbering, and k-cookie's attributes would
    // take up cells. k-halfacs has a way into its set but none out of it, so it counts as having
    // no set. Where there is no entry to go by, the row expects the common values: 16 colours, the
    // alternate screen and back colour erase.
    struct {
        const char *term;
        int kind, colours, bold, repeats, alternate_screen, bce;
        const char *enter;
        char shade;
    } cases[] = {
        {"k-full", TERMINAL_DESCRIBED, 256, 0, 1, 1, 1, "\033(0", 'a'},
        {"k-plain", TERMINAL_DESCRIBED, 8, 1, 0, 0, 0, "", 0},
        {"k-nocup", TERMINAL_CANNOT_ADDRESS, 8, 0, 0, 1, 1, "", 0},
        {"k-nosetaf", TERMINAL_DESCRIBED, 0, 1, 0, 0, 0, "", 0},
        {"k-mixed", TERMINAL_DESCRIBED, 0, 1, 0, 0, 0, "", 0},
        {"k-halfacs", TERMINAL_DESCRIBED, 0, 1, 0, 0, 0, "", 0},
        {"k-hc", TERMINAL_NOT_A_SCREEN, 0, 0, 0, 0, 0, "", 0},
        {"k-gn", TERMINAL_NOT_A_SCREEN, 0, 0, 0, 0, 0, "", 0},
        {"k-gn0", TERMINAL_NOT_A_SCREEN, 0, 0, 0, 0, 0, "", 0},
        {"k-direct", TERMINAL_DESCRIBED, 0x1000000, 0, 0, 0, 0, "", 0},
        {"k-cookie", TERMINAL_DESCRIBED, 0, 1, 0, 0, 0, "", 0},
        {"k-cup511", TERMINAL_DESCRIBED, 0, 1, 0, 0, 0, "", 0},
        {"k-cup512", TERMINAL_ADDRESS_TOO_LONG, 0, 0, 0, 0, 0, "", 0},
        {"no-such-terminal-here", TERMINAL_UNKNOWN, 16, 0, 0, 1, 1, "", 0},
        {"dumb", TERMINAL_DUMB, 16, 0, 0, 1, 1, "", 0},
        {"", TERMINAL_EMPTY, 16, 0, 0, 1, 1, "", 0},
        {0, TERMINAL_NOT_SET, 16, 0, 0, 1, 1, "", 0},
    };
    for (const auto &c : cases) {
        const char *name = c.term ? c.term : "(unset)";
        TerminalDescription d;
        EXPECT_EQ(describe_terminal(c.term, &d), c.kind) << name;
        EXPECT_EQ(d.kind, c.kind) << name;
        // Relies on the order of the kinds: those up to and including TERMINAL_UNKNOWN may be used
        // and have no message, those after it are refused with one. A new kind has to be put on
        // the proper side.
        EXPECT_EQ(terminal_refusal(c.kind) == 0, c.kind <= TERMINAL_UNKNOWN) << name;
        // Of the kinds past TERMINAL_UNKNOWN, only these three have their fields compared. For the
        // others the values in the table are not looked at.
        if (c.kind > TERMINAL_UNKNOWN && c.kind != TERMINAL_NOT_SET && c.kind != TERMINAL_EMPTY &&
            c.kind != TERMINAL_DUMB)
            continue;
        EXPECT_EQ(d.colours, c.colours) << name;
        EXPECT_EQ(d.bright_as_bold, c.bold) << name;
        EXPECT_EQ(d.repeats, c.repeats) << name;
        EXPECT_EQ(d.alternate_screen, c.alternate_screen) << name;
        EXPECT_EQ(d.erases_in_colour, c.bce) << name;
        EXPECT_STREQ(d.enter_alternate, c.enter) << name;
        // k-full is the only row with a way into a set, and the only entry with a string to enable
        // it. The others must not send such a string.
        EXPECT_STREQ(d.enable_alternate, c.enter[0] ? "\033)0" : "") << name;
        EXPECT_EQ(d.line_drawing[(unsigned char)'a'], c.shade) << name;
        EXPECT_EQ(d.direct_colour, strcmp(name, "k-direct") == 0 ? 0x080808 : 0) << name;
    }
    // A cursor addressing string of exactly the longest length is taken
    // whole and sent as the library makes it.
    TerminalDescription longest;
    ASSERT_EQ(describe_terminal("k-cup511", &longest), TERMINAL_DESCRIBED);
    EXPECT_EQ(strlen(longest.capability[CAP_CUP]), (size_t)VIEW_CAPABILITY_MAX - 1);
    char made[VIEW_CAPABILITY_MAX];
    // Row 4 and column 9 are sent as 5 and 10, so the addressing itself has 7 bytes, and the 495
    // x's follow it unchanged.
    EXPECT_EQ(view_format(longest.capability[CAP_CUP], 4, 9, made, sizeof made), 7u + 495u);
    EXPECT_EQ(std::string(made, 6), "\033[5;10");
    // Magic cookies: no attributes in the style, no colours.
    TerminalDescription cookie;
    ASSERT_EQ(describe_terminal("k-cookie", &cookie), TERMINAL_DESCRIBED);
    EXPECT_EQ(cookie.colours, 0);
    ViewStyle style;
    // The entry does have strings for bold and reset. They must not get as far as the style,
    // because on such a terminal each change of attribute would take a cell and push the rest of
    // the row aside.
    style_of_terminal(&cookie, 1, &style);
    EXPECT_STREQ(style.capability[CAP_BOLD], "");
    EXPECT_STREQ(style.capability[CAP_SGR0], "");
}

// This reads the machine's own entries, not compiled ones, so a failure here may come from a
// different terminfo database and not from the code. Bright shows as bold in the rows of 0 and 8
// colours and has colours of its own in those of 256.
TEST(Terminfo, TheInstalledDatabaseDescribesTheCommonTerminals)
{
    // Debian's ncurses-base and ncurses-term hold these entries.
    struct {
        const char *term;
        int colours, bold, repeats, alternate_screen, bce, line_drawing;
    } cases[] = {
        {"xterm", 8, 1, 1, 1, 1, 1},           {"xterm-256color", 256, 0, 1, 1, 1, 1},
        {"tmux-256color", 256, 0, 0, 1, 0, 1}, {"screen", 8, 1, 0, 1, 0, 1},
        {"linux", 8, 1, 0, 0, 1, 1},           {"vt100", 0, 1, 0, 0, 0, 1},
        {"vt220", 0, 1, 0, 0, 0, 1},
    };
    for (const auto &c : cases) {
        TerminalDescription d;
        ASSERT_EQ(describe_terminal(c.term, &d), TERMINAL_DESCRIBED)
            << c.term << " has no entry here";
        EXPECT_EQ(d.colours, c.colours) << c.term;
        EXPECT_EQ(d.bright_as_bold, c.bold) << c.term;
        EXPECT_EQ(d.repeats, c.repeats) << c.term;
        EXPECT_EQ(d.alternate_screen, c.alternate_screen) << c.term;
        EXPECT_EQ(d.erases_in_colour, c.bce) << c.term;
        // Both halves are needed for drawing lines: the shade in the table and a string that
        // enters the set. The letters alone would come out as plain text.
        EXPECT_EQ(d.line_drawing[(unsigned char)'a'] == 'a' && d.enter_alternate[0] != 0,
                  c.line_drawing == 1)
            << c.term;
    }
}

}  // namespace
