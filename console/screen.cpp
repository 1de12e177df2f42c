// SPDX-License-Identifier: MIT
#include "console/screen.h"

#include "config/config.h"
#include "console/console.h"
#include "console/layout.h"
#include "console/mouse.h"
#include "platform/platform.h"

// The scan lines of the normal text cursor, shown again at the end: 6 and 7,
// or 11 and 12 in video mode 7.
struct CursorShape {
    int16_t start_line;
    int16_t end_line;
};

static constexpr CursorShape COLOUR_CURSOR = {6, 7};
static constexpr CursorShape MONOCHROME_CURSOR = {11, 12};
static CursorShape normal_cursor = COLOUR_CURSOR;

// One band of the frame: count rows, each a left character, 78 fill
// characters and a right character.
struct FrameBand {
    int16_t count;
    int16_t left;
    int16_t fill;
    int16_t right;
};

// The frame from its top row to its bottom row: the full row above the
// title, the title's row, the full row under it, the body, the full row
// above the status line, the status line's row and the frame's bottom row.
enum { FRAME_BAND_COUNT = 7 };
static constexpr FrameBand frame_bands[FRAME_BAND_COUNT] = {
    {TITLE_ROW - FRAME_TOP_ROW, FRAME_CHARACTER, FRAME_CHARACTER, FRAME_CHARACTER},
    {1, FRAME_CHARACTER, ' ', FRAME_CHARACTER},
    {BODY_TOP_ROW - TITLE_ROW - 1, FRAME_CHARACTER, FRAME_CHARACTER, FRAME_CHARACTER},
    {BODY_ROWS, FRAME_CHARACTER, ' ', FRAME_CHARACTER},
    {STATUS_ROW - BODY_BOTTOM_ROW - 1, FRAME_CHARACTER, FRAME_CHARACTER, FRAME_CHARACTER},
    {1, FRAME_CHARACTER, ' ', FRAME_CHARACTER},
    {FRAME_BOTTOM_ROW - STATUS_ROW, FRAME_CHARACTER, FRAME_CHARACTER, FRAME_CHARACTER},
};

static constexpr int frame_rows(void)
{
    int rows = 0;
    for (const FrameBand &band : frame_bands)
        rows += band.count;
    return rows;
}
static_assert(frame_rows() == FRAME_BOTTOM_ROW - FRAME_TOP_ROW + 1,
              "the frame's bands fill its rows, one after the other");

// One line of the screen and its NUL.
static char line_buffer[SCREEN_COLUMNS + 1];

// The colours of one kind of text: on a monochrome display a fixed
// attribute, else a foreground and a background of the scheme.
static void set_colours(int monochrome_attribute, int foreground, int background)
{
    if (colour_scheme.monochrome) {
        console_set_attribute(monochrome_attribute);
    } else {
        console_set_foreground(foreground);
        console_set_background(background);
    }
}

void set_row_colours(void)
{
    set_colours(MONOCHROME_ROW_ATTRIBUTE, colour_scheme.text_foreground,
                colour_scheme.screen_background);
}

void set_bar_colours(void)
{
    set_colours(MONOCHROME_BAR_ATTRIBUTE, colour_scheme.bar_foreground,
                colour_scheme.bar_background);
}

// Unlike set_colours, this uses the scheme on a monochrome display too, where start_console has
// put 15 on 0 into it: the fixed lines get attribute 15 while menu rows get 7.
static void set_text_colours(void)
{
    console_set_foreground(colour_scheme.text_foreground);
    console_set_background(colour_scheme.screen_background);
}

static void set_cursor_shape(int start_line, int end_line)
{
    CpuRegisters regs = {0x0100, 0, 0, 0, 0};
    regs.cx = (uint16_t)(((start_line & 0xFF) << 8) | (end_line & 0xFF));
    pc_interrupt(0x10, &regs);
}

void hide_cursor(void)
{
    set_cursor_shape(15, 0);
}

static void show_cursor(void)
{
    set_cursor_shape(normal_cursor.start_line, normal_cursor.end_line);
}

static int get_video_mode(void)
{
    CpuRegisters regs = {0x0F00, 0, 0, 0, 0};
    pc_interrupt(0x10, &regs);
    // The mode is in AL; AH holds the number of columns and is masked off.
    return regs.ax & 0xFF;
}

static void draw_band(int count, int left, int fill, int right)
{
    line_buffer[0] = (char)left;
    for (int i = 1; i < SCREEN_COLUMNS - 1; i++)
        line_buffer[i] = (char)fill;
    line_buffer[SCREEN_COLUMNS - 1] = (char)right;
    line_buffer[SCREEN_COLUMNS] = 0;
    for (int i = 0; i < count; i++)
        console_write(line_buffer);
}

void start_console(void)
{
    read_config();
    int mode = get_video_mode();
    if (mode == 7)
        normal_cursor = MONOCHROME_CURSOR;
    if (mode == 2 || mode == 7) {
        colour_scheme.monochrome = 1;
        colour_scheme.screen_background = 0;
        colour_scheme.bar_foreground = 15;
        colour_scheme.text_foreground = 15;
        colour_scheme.bar_background = 8;
    } else {
        colour_scheme.monochrome = 0;
    }
    hide_cursor();
    console_move(FRAME_LEFT_COLUMN, FRAME_TOP_ROW);
    // The frame's colours.
    set_colours(MONOCHROME_ROW_ATTRIBUTE, colour_scheme.bar_foreground,
                colour_scheme.screen_background);
    console_clear();
    for (int i = 0; i < FRAME_BAND_COUNT; i++)
        draw_band(frame_bands[i].count, frame_bands[i].left, frame_bands[i].fill,
                  frame_bands[i].right);
    start_mouse();
}

void finish_console(void)
{
    // The reset also takes the pointer off the screen, so it goes before the clearing. Attribute 7
    // must be set before console_clear, which fills the cells with the current attribute.
    mouse_reset();
    console_set_attribute(7);
    console_clear();
    show_cursor();
}

void screen_reset(void)
{
    normal_cursor = COLOUR_CURSOR;
}

void show_title(const char *text)
{
    set_text_colours();
    console_move(TITLE_COLUMN, TITLE_ROW);
    console_printf("%-*s", TITLE_WIDTH, text);
}

void show_status(const char *text)
{
    set_text_colours();
    console_move(STATUS_COLUMN, STATUS_ROW);
    console_printf("%-*.*s", STATUS_WIDTH, STATUS_WIDTH, text);
}

void show_prompt(const char *text)
{
    set_text_colours();
    console_move(PROMPT_COLUMN, PROMPT_ROW);
    console_printf("%-*s", PROMPT_WIDTH, text);
}

void show_heading(const char *text, int column)
{
    set_text_colours();
    console_move(column, HEADING_ROW);
    console_printf("%-*s", HEADING_WIDTH, text);
}

void clear_body(void)
{
    console_set_background(colour_scheme.screen_background);
    for (int i = 0; i < BODY_WIDTH; i++)
        line_buffer[i] = ' ';
    line_buffer[BODY_WIDTH] = 0;
    hide_pointer();
    for (int row = BODY_TOP_ROW; row <= BODY_BOTTOM_ROW; row++) {
        console_move(BODY_LEFT_COLUMN, row);
        console_write(line_buffer);
    }
    show_pointer();
}

void show_lines(const char *const *lines)
{
    set_text_colours();
    hide_pointer();
    int row = INTRO_ROW;
    for (int i = 0; lines[i]; i++) {
        console_move(INTRO_COLUMN, row);
        console_write(lines[i]);
        row++;
    }
    show_pointer();
}

int wait_for_acknowledgement(void)
{
    // Drops keys typed ahead, including a waiting extended code, so that they cannot answer a
    // prompt the user has not seen.
    while (console_key_available())
        console_read_key();
    show_prompt("Press any key to continue...");
    for (;;) {
        if (console_key_available()) {
            show_prompt(" ");
            // A key without a character returns 0 here, and its extended code stays waiting for
            // the next console_read_key.
            return console_read_key();
        }
        if (mouse_present() && mouse_buttons()) {
            // Only the right button is tested: any other click is Enter.
            int code = mouse_right_pressed() ? KEY_ESCAPE : KEY_ENTER;
            // The button is read before this wait, since nothing is down afterwards. Without the
            // wait the same click could also answer whatever polls the mouse next.
            mouse_wait_release();
            show_prompt(" ");
            return code;
        }
    }
}
