// SPDX-License-Identifier: MIT
// The PC keyboard's keys as the keyboard BIOS gives them (interrupt 16h):
// a key word holds the key's scan code in its high byte and its character
// in its low byte, 0 for a key without a character, which the program
// reads as a 0 followed by the scan code, its extended code.
//
// The one table of them: the program's keys, the terminal's decoder, the
// scripts' key names (korven-sim, FEED.COM), the tests and the page for web
// browsers (a table written from this one when the page is built) all take
// their key words from here.  Constants only, so that every build, the
// freestanding MS-DOS one too, compiles it.
#ifndef PLATFORM_KEYS_H
#define PLATFORM_KEYS_H

#include <stdint.h>

// The key word of a scan code and a character.
constexpr uint16_t key_word(int scan, int character)
{
    return (uint16_t)((scan & 0xFF) << 8 | (character & 0xFF));
}
// The scan code of a key word: a key's extended code when it has no
// character.
constexpr int key_scan(uint16_t word)
{
    return word >> 8;
}
// The character of a key word, 0 for a key without one.
constexpr int key_character(uint16_t word)
{
    return word & 0xFF;
}

// The words of the keys that have a name.
enum KeyWord : uint16_t {
    KEY_WORD_ESCAPE = 0x011B,
    KEY_WORD_CTRL_AT = 0x0300,
    KEY_WORD_BACKSPACE = 0x0E08,
    KEY_WORD_ALT_BACKSPACE = 0x0E00,
    KEY_WORD_TAB = 0x0F09,
    KEY_WORD_SHIFT_TAB = 0x0F00,
    KEY_WORD_ENTER = 0x1C0D,
    KEY_WORD_LINE_FEED = 0x1C0A,  // Ctrl+Enter, Ctrl+J
    KEY_WORD_ALT_ENTER = 0x1C00,
    KEY_WORD_CTRL_C = 0x2E03,
    KEY_WORD_SPACE = 0x3920,
    KEY_WORD_F1 = 0x3B00,
    KEY_WORD_F2 = 0x3C00,
    KEY_WORD_F3 = 0x3D00,
    KEY_WORD_F4 = 0x3E00,
    KEY_WORD_F5 = 0x3F00,
    KEY_WORD_F6 = 0x4000,
    KEY_WORD_F7 = 0x4100,
    KEY_WORD_F8 = 0x4200,
    KEY_WORD_F9 = 0x4300,
    KEY_WORD_F10 = 0x4400,
    KEY_WORD_HOME = 0x4700,
    KEY_WORD_UP = 0x4800,
    KEY_WORD_PAGE_UP = 0x4900,
    KEY_WORD_LEFT = 0x4B00,
    KEY_WORD_RIGHT = 0x4D00,
    KEY_WORD_END = 0x4F00,
    KEY_WORD_DOWN = 0x5000,
    KEY_WORD_PAGE_DOWN = 0x5100,
    KEY_WORD_INSERT = 0x5200,
    KEY_WORD_DELETE = 0x5300,
    KEY_WORD_SHIFT_F1 = 0x5400,
    KEY_WORD_CTRL_F1 = 0x5E00,
    KEY_WORD_ALT_F1 = 0x6800,
    KEY_WORD_ALT_F10 = 0x7100,
    KEY_WORD_F11 = 0x8500,
    KEY_WORD_F12 = 0x8600,
};

// The codes the program reads: the characters of Enter, line feed and Esc,
// and the extended codes of the keys without a character that it acts on.
enum {
    KEY_LINE_FEED = key_character(KEY_WORD_LINE_FEED),
    KEY_ENTER = key_character(KEY_WORD_ENTER),
    KEY_ESCAPE = key_character(KEY_WORD_ESCAPE),
    KEY_HOME = key_scan(KEY_WORD_HOME),
    KEY_UP = key_scan(KEY_WORD_UP),
    KEY_PAGE_UP = key_scan(KEY_WORD_PAGE_UP),
    KEY_END = key_scan(KEY_WORD_END),
    KEY_DOWN = key_scan(KEY_WORD_DOWN),
    KEY_PAGE_DOWN = key_scan(KEY_WORD_PAGE_DOWN),
    KEY_ALT_F1 = key_scan(KEY_WORD_ALT_F1),
};

// One key by the name the scripts and the page give it.
struct KeyName {
    const char *name;
    uint16_t word;
};

// Every key the scripts name: korven-sim's and FEED.COM's tokens, and the
// key words of the page.
constexpr KeyName KEY_NAMES[] = {
    {"Enter", KEY_WORD_ENTER},
    {"Esc", KEY_WORD_ESCAPE},
    {"LF", KEY_WORD_LINE_FEED},
    {"Tab", KEY_WORD_TAB},
    {"BS", KEY_WORD_BACKSPACE},
    {"Space", KEY_WORD_SPACE},
    {"Up", KEY_WORD_UP},
    {"Down", KEY_WORD_DOWN},
    {"Left", KEY_WORD_LEFT},
    {"Right", KEY_WORD_RIGHT},
    {"PgUp", KEY_WORD_PAGE_UP},
    {"PgDn", KEY_WORD_PAGE_DOWN},
    {"Home", KEY_WORD_HOME},
    {"End", KEY_WORD_END},
    {"Ins", KEY_WORD_INSERT},
    {"Del", KEY_WORD_DELETE},
    {"F1", KEY_WORD_F1},
    {"F2", KEY_WORD_F2},
    {"F3", KEY_WORD_F3},
    {"F4", KEY_WORD_F4},
    {"F5", KEY_WORD_F5},
    {"F6", KEY_WORD_F6},
    {"F7", KEY_WORD_F7},
    {"F8", KEY_WORD_F8},
    {"F9", KEY_WORD_F9},
    {"F10", KEY_WORD_F10},
    {"AltF1", KEY_WORD_ALT_F1},
    {"AltF10", KEY_WORD_ALT_F10},
    {"AltEnter", KEY_WORD_ALT_ENTER},
    {"CtrlC", KEY_WORD_CTRL_C},
};

// How many names KEY_NAMES holds.
enum { KEY_NAME_COUNT = sizeof KEY_NAMES / sizeof KEY_NAMES[0] };

// The keys without a character that a terminal or a browser reports with
// Shift, Ctrl or Alt: the cursor keys and the function keys.
enum SpecialKey {
    SPECIAL_UP,
    SPECIAL_DOWN,
    SPECIAL_RIGHT,
    SPECIAL_LEFT,
    SPECIAL_HOME,
    SPECIAL_END,
    SPECIAL_PAGE_UP,
    SPECIAL_PAGE_DOWN,
    SPECIAL_INSERT,
    SPECIAL_DELETE,
    SPECIAL_F1,
    SPECIAL_F2,
    SPECIAL_F3,
    SPECIAL_F4,
    SPECIAL_F5,
    SPECIAL_F6,
    SPECIAL_F7,
    SPECIAL_F8,
    SPECIAL_F9,
    SPECIAL_F10,
    SPECIAL_F11,
    SPECIAL_F12,
    SPECIAL_KEY_COUNT
};

// The scan codes the BIOS gives one of those keys alone and with Shift,
// Ctrl and Alt.
struct SpecialScans {
    uint8_t alone, shift, ctrl, alt;
};

// The scan codes of each special key, by SpecialKey.
constexpr SpecialScans SPECIAL_SCANS[SPECIAL_KEY_COUNT] = {
    {key_scan(KEY_WORD_UP), key_scan(KEY_WORD_UP), 0x8D, 0x98},
    {key_scan(KEY_WORD_DOWN), key_scan(KEY_WORD_DOWN), 0x91, 0xA0},
    {key_scan(KEY_WORD_RIGHT), key_scan(KEY_WORD_RIGHT), 0x74, 0x9D},
    {key_scan(KEY_WORD_LEFT), key_scan(KEY_WORD_LEFT), 0x73, 0x9B},
    {key_scan(KEY_WORD_HOME), key_scan(KEY_WORD_HOME), 0x77, 0x97},
    {key_scan(KEY_WORD_END), key_scan(KEY_WORD_END), 0x75, 0x9F},
    {key_scan(KEY_WORD_PAGE_UP), key_scan(KEY_WORD_PAGE_UP), 0x84, 0x99},
    {key_scan(KEY_WORD_PAGE_DOWN), key_scan(KEY_WORD_PAGE_DOWN), 0x76, 0xA1},
    {key_scan(KEY_WORD_INSERT), key_scan(KEY_WORD_INSERT), 0x92, 0xA2},
    {key_scan(KEY_WORD_DELETE), key_scan(KEY_WORD_DELETE), 0x93, 0xA3},
    {key_scan(KEY_WORD_F1), key_scan(KEY_WORD_SHIFT_F1), key_scan(KEY_WORD_CTRL_F1),
     key_scan(KEY_WORD_ALT_F1)},
    {key_scan(KEY_WORD_F2), 0x55, 0x5F, 0x69},
    {key_scan(KEY_WORD_F3), 0x56, 0x60, 0x6A},
    {key_scan(KEY_WORD_F4), 0x57, 0x61, 0x6B},
    {key_scan(KEY_WORD_F5), 0x58, 0x62, 0x6C},
    {key_scan(KEY_WORD_F6), 0x59, 0x63, 0x6D},
    {key_scan(KEY_WORD_F7), 0x5A, 0x64, 0x6E},
    {key_scan(KEY_WORD_F8), 0x5B, 0x65, 0x6F},
    {key_scan(KEY_WORD_F9), 0x5C, 0x66, 0x70},
    {key_scan(KEY_WORD_F10), 0x5D, 0x67, key_scan(KEY_WORD_ALT_F10)},
    {key_scan(KEY_WORD_F11), 0x87, 0x89, 0x8B},
    {key_scan(KEY_WORD_F12), 0x88, 0x8A, 0x8C},
};

#endif
