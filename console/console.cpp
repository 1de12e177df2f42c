#include "console/console.h"

#include <stdarg.h>
#include <stdio.h>

#include "platform/platform.h"

static int cursor_column = 1;
static int cursor_row = 1;
static int current_attribute = 7;
static int pending_extended = -1;
// Set after a write into the last cell of the screen (see write_one).
static int pending_wrap = 0;

void console_move(int column, int row)
{
    if (column < 1 || column > VIDEO_COLUMNS || row < 1 || row > VIDEO_ROWS)
        return;
    cursor_column = column;
    cursor_row = row;
    pending_wrap = 0;
}

void console_set_foreground(int colour)
{
    current_attribute = (current_attribute & 0x70) | (colour & 0x8F);
}

void console_set_background(int colour)
{
    current_attribute = (current_attribute & 0x8F) | ((colour & 7) << 4);
}

void console_set_attribute(int attribute)
{
    current_attribute = attribute & 0xFF;
}

int console_attribute(void)
{
    return current_attribute;
}
int console_column(void)
{
    return cursor_column;
}
int console_row(void)
{
    return cursor_row;
}

static uint16_t blank_cell(void)
{
    return (uint16_t)(' ' | (current_attribute << 8));
}

// Puts the BIOS cursor on the write position, so that it stands where the
// program left off once the screen is handed back.
static void place_hardware_cursor(void)
{
    CpuRegisters regs = {0x0200, 0, 0, 0, 0};
    regs.dx = (uint16_t)(((cursor_row - 1) << 8) | (cursor_column - 1));
    pc_interrupt(0x10, &regs);
}

void console_clear(void)
{
    uint16_t cell = blank_cell();
    for (uint16_t i = 0; i < VIDEO_CELLS; i++)
        video_poke(i, cell);
    cursor_column = 1;
    cursor_row = 1;
    pending_wrap = 0;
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
    cursor_row++;
    if (cursor_row > VIDEO_ROWS) {
        scroll_up();
        cursor_row = VIDEO_ROWS;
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
        pending_wrap = 0;
        if (cursor_column > 1)
            cursor_column--;
        return;
    case CHAR_LINE_FEED:
        pending_wrap = 0;
        line_feed();
        return;
    case CHAR_RETURN:
        pending_wrap = 0;
        cursor_column = 1;
        return;
    default:
        break;
    }
    put_glyph(c);
}

static void put_glyph(unsigned char c)
{
    if (pending_wrap) {
        pending_wrap = 0;
        cursor_column = 1;
        line_feed();
    }
    uint16_t index = (uint16_t)((cursor_row - 1) * VIDEO_COLUMNS + (cursor_column - 1));
    video_poke(index, (uint16_t)(c | (current_attribute << 8)));
    if (cursor_column < VIDEO_COLUMNS) {
        cursor_column++;
    } else if (cursor_row < VIDEO_ROWS) {
        cursor_column = 1;
        cursor_row++;
    } else {
        // Past the last cell of the screen: the scroll waits for the next
        // character, so that a full bottom row stays on the screen.
        pending_wrap = 1;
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
    if (pending_extended >= 0)
        return 1;
    CpuRegisters regs = {0x0100, 0, 0, 0, 0};
    pc_interrupt(0x16, &regs);
    return (regs.flags & CPU_ZERO_FLAG) == 0;
}

int console_read_key(void)
{
    if (pending_extended >= 0) {
        int code = pending_extended;
        pending_extended = -1;
        return code;
    }
    CpuRegisters regs = {0x0000, 0, 0, 0, 0};
    pc_interrupt(0x16, &regs);
    int character = regs.ax & 0xFF;
    if (character == 0) {
        pending_extended = (regs.ax >> 8) & 0xFF;
        return 0;
    }
    return character;
}

void console_reset(void)
{
    cursor_column = 1;
    cursor_row = 1;
    current_attribute = 7;
    pending_extended = -1;
    pending_wrap = 0;
}
