// SPDX-License-Identifier: MIT
#include "console/console.h"

#include <stdarg.h>
#include <stdio.h>

#include "platform/platform.h"

// The write position, the current attribute, the extended code of the last
// key read that is still to be returned, and whether a write into the last
// cell of the screen left a wrap pending (see put_glyph).
struct ConsoleState {
    int column;
    int row;
    int attribute;
    int pending_extended;
    int pending_wrap;
};

static constexpr ConsoleState CONSOLE_START = {1, 1, 7, -1, 0};
static ConsoleState state = CONSOLE_START;

void console_move(int column, int row)
{
    if (column < 1 || column > VIDEO_COLUMNS || row < 1 || row > VIDEO_ROWS)
        return;
    state.column = column;
    state.row = row;
    state.pending_wrap = 0;
}

void console_set_foreground(int colour)
{
    state.attribute = (state.attribute & 0x70) | (colour & 0x8F);
}

void console_set_background(int colour)
{
    state.attribute = (state.attribute & 0x8F) | ((colour & 7) << 4);
}

void console_set_attribute(int attribute)
{
    state.attribute = attribute & 0xFF;
}

int console_attribute(void)
{
    return state.attribute;
}
int console_column(void)
{
    return state.column;
}
int console_row(void)
{
    return state.row;
}

static uint16_t blank_cell(void)
{
    return (uint16_t)(' ' | (state.attribute << 8));
}

// Puts the BIOS cursor on the write position, so that it stands where the
// program left off once the screen is handed back.
static void place_hardware_cursor(void)
{
    CpuRegisters regs = {0x0200, 0, 0, 0, 0};
    regs.dx = (uint16_t)(((state.row - 1) << 8) | (state.column - 1));
    pc_interrupt(0x10, &regs);
}

void console_clear(void)
{
    uint16_t cell = blank_cell();
    for (uint16_t i = 0; i < VIDEO_CELLS; i++)
        video_poke(i, cell);
    state.column = 1;
    state.row = 1;
    state.pending_wrap = 0;
    place_hardware_cursor();
}

static void scroll_up(void)
{
    for (uint16_t i = 0; i < VIDEO_CELLS - VIDEO_COLUMNS; i++)
        video_poke(i, video_peek((uint16_t)(i + VIDEO_COLUMNS)));
    uint16_t cell = blank_cell();
    for (uint16_t i = VIDEO_CELLS - VIDEO_COLUMNS; i < VIDEO_CELLS; i++)
        video_poke(i, cell);
}

// A move to the next row that goes past row 25 scrolls the screen.  The
// position may stand just past column 80 of row 25 after a write there; the
// scroll happens only when the next character is written.
static void line_feed(void)
{
    state.row++;
    if (state.row > VIDEO_ROWS) {
        scroll_up();
        state.row = VIDEO_ROWS;
    }
}

static void put_glyph(unsigned char c);

static void write_one(unsigned char c)
{
    switch (c) {
    case CHAR_BELL:
        sound_bell();
        return;
    case CHAR_BACKSPACE:
        state.pending_wrap = 0;
        if (state.column > 1)
            state.column--;
        return;
    case CHAR_LINE_FEED:
        state.pending_wrap = 0;
        line_feed();
        return;
    case CHAR_RETURN:
        state.pending_wrap = 0;
        state.column = 1;
        return;
    default:
        break;
    }
    put_glyph(c);
}

static void put_glyph(unsigned char c)
{
    if (state.pending_wrap) {
        state.pending_wrap = 0;
        state.column = 1;
        line_feed();
    }
    uint16_t index = (uint16_t)((state.row - 1) * VIDEO_COLUMNS + (state.column - 1));
    video_poke(index, (uint16_t)(c | (state.attribute << 8)));
    if (state.column < VIDEO_COLUMNS) {
        state.column++;
    } else if (state.row < VIDEO_ROWS) {
        state.column = 1;
        state.row++;
    } else {
        // Past the last cell of the screen: the scroll waits for the next
        // character, so that a full bottom row stays on the screen.
        state.pending_wrap = 1;
    }
}

void console_write(const char *text)
{
    const unsigned char *p = (const unsigned char *)text;
    while (*p)
        write_one(*p++);
}

void console_printf(const char *format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    console_write(buffer);
}

void console_write_glyphs(const char *text)
{
    const unsigned char *p = (const unsigned char *)text;
    while (*p)
        put_glyph(*p++);
}

void console_put_char(int code)
{
    write_one((unsigned char)code);
}

int console_key_available(void)
{
    if (state.pending_extended >= 0)
        return 1;
    CpuRegisters regs = {0x0100, 0, 0, 0, 0};
    pc_interrupt(0x16, &regs);
    return (regs.flags & CPU_ZERO_FLAG) == 0;
}

int console_read_key(void)
{
    if (state.pending_extended >= 0) {
        int code = state.pending_extended;
        state.pending_extended = -1;
        return code;
    }
    CpuRegisters regs = {0x0000, 0, 0, 0, 0};
    pc_interrupt(0x16, &regs);
    int character = regs.ax & 0xFF;
    if (character == 0) {
        state.pending_extended = (regs.ax >> 8) & 0xFF;
        return 0;
    }
    return character;
}

void console_reset(void)
{
    state = CONSOLE_START;
}
