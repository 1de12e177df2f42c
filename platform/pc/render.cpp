// SPDX-License-Identifier: MIT
#include "platform/pc/render.h"

#include <stddef.h>

constexpr RenderRgb render_colour_palette[RENDER_PALETTE_SIZE] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// A colour as the grey-scale summing shows it: 30% red, 59% green and 11%
// blue, rounded.
static constexpr RenderRgb grey_of(RenderRgb c)
{
    int level = (30 * c.red + 59 * c.green + 11 * c.blue + 50) / 100;
    return {(uint8_t)level, (uint8_t)level, (uint8_t)level};
}

// The colour palette in shades of grey, for video mode 2.
static constexpr RenderRgb grey_palette[RENDER_PALETTE_SIZE] = {
    grey_of(render_colour_palette[0]),  grey_of(render_colour_palette[1]),
    grey_of(render_colour_palette[2]),  grey_of(render_colour_palette[3]),
    grey_of(render_colour_palette[4]),  grey_of(render_colour_palette[5]),
    grey_of(render_colour_palette[6]),  grey_of(render_colour_palette[7]),
    grey_of(render_colour_palette[8]),  grey_of(render_colour_palette[9]),
    grey_of(render_colour_palette[10]), grey_of(render_colour_palette[11]),
    grey_of(render_colour_palette[12]), grey_of(render_colour_palette[13]),
    grey_of(render_colour_palette[14]), grey_of(render_colour_palette[15]),
};

// Monochrome indices into the colour palette: dark, normal and intense.
enum { MONO_BLACK = 0, MONO_NORMAL = 7, MONO_INTENSE = 15 };

// The scan line of the underline in mode 7.
enum { UNDERLINE_LINE = 14 };

const RenderRgb *render_palette(int video_mode)
{
    return video_mode == 2 ? grey_palette : render_colour_palette;
}

int render_width(int cell_width)
{
    return RENDER_COLUMNS *
           (cell_width == RENDER_NARROW_CELL ? RENDER_NARROW_CELL : RENDER_WIDE_CELL);
}

// A scan line of the BIOS's cell of `height` lines in the 16-line cell: lines
// in the upper half stay, lines in the lower half keep their distance from
// the last line, so the usual underline cursor sits just above the foot.
static int cursor_line(int line, int height)
{
    if (line >= height)
        line = height - 1;
    int mapped = line < height / 2 ? line : line + RENDER_CELL_HEIGHT - height - 1;
    return mapped > RENDER_CELL_HEIGHT - 1 ? RENDER_CELL_HEIGHT - 1 : mapped;
}

int render_cursor_lines(int video_mode, int bios_start, int bios_end, int *first, int *last)
{
    if (bios_start & 0x20)
        return 0;
    int start = bios_start & 0x1F, end = bios_end & 0x1F;
    if (start > end)
        return 0;
    int height = video_mode == 7 ? 14 : 8;
    *first = cursor_line(start, height);
    *last = cursor_line(end, height);
    return 1;
}

uint16_t render_pointer_cell(uint16_t cell)
{
    unsigned attribute = ((cell >> 8) & 0x77) ^ 0x77;
    return (uint16_t)((cell & 0xFF) | (attribute << 8));
}

void render_cell(uint8_t character, uint8_t attribute, int video_mode, int cell_width, int cursor,
                 int cursor_first, int cursor_last, uint8_t *out, int stride)
{
    int foreground = attribute & 0x0F;
    // The blink bit in its visible phase: only the low three bits of the
    // background are a colour.
    int background = (attribute >> 4) & 0x07;
    int underline = 0;
    if (video_mode == 7) {
        // The monochrome adapter's attributes: 00h is not shown, 70h is
        // reverse video, foreground 1 is underlined; the intensity bit
        // brightens the foreground.
        int ink = attribute & 0x07;
        if (background == 7 && ink == 0) {
            foreground = MONO_BLACK;
            background = MONO_NORMAL;
        } else if (ink == 0) {
            foreground = MONO_BLACK;
            background = MONO_BLACK;
        } else {
            foreground = attribute & 0x08 ? MONO_INTENSE : MONO_NORMAL;
            background = MONO_BLACK;
            underline = ink == 1;
        }
    }
    int wide = cell_width != RENDER_NARROW_CELL;
    // The ninth column repeats the eighth for the line-drawing characters.
    int repeat_eighth = character >= 0xC0 && character <= 0xDF;
    for (int line = 0; line < RENDER_CELL_HEIGHT; line++) {
        // The cursor and the underline fill their scan lines, all nine
        // columns wide.
        int filled = (cursor && line >= cursor_first && line <= cursor_last) ||
                     (underline && line == UNDERLINE_LINE);
        unsigned bits = filled ? 0xFF : render_font[character][line];
        uint8_t *pixel = out + (ptrdiff_t)line * stride;
        for (int x = 0; x < 8; x++)
            pixel[x] = (uint8_t)(bits & (0x80 >> x) ? foreground : background);
        if (wide) {
            int ninth = (filled || repeat_eighth) && (bits & 1);
            pixel[8] = (uint8_t)(ninth ? foreground : background);
        }
    }
}

void render_screen(const RenderScreen *screen, uint8_t *out, int stride)
{
    int width = screen->cell_width == RENDER_NARROW_CELL ? RENDER_NARROW_CELL : RENDER_WIDE_CELL;
    int first = 0, last = 0;
    int cursor_shown = render_cursor_lines(screen->video_mode, screen->cursor_start,
                                           screen->cursor_end, &first, &last);
    int cursor_cell = screen->cursor_row * RENDER_COLUMNS + screen->cursor_column;
    for (int row = 0; row < RENDER_ROWS; row++) {
        for (int column = 0; column < RENDER_COLUMNS; column++) {
            int index = row * RENDER_COLUMNS + column;
            uint16_t cell = screen->cells[index];
            if (index == screen->pointer_cell)
                cell = render_pointer_cell(cell);
            render_cell((uint8_t)(cell & 0xFF), (uint8_t)(cell >> 8), screen->video_mode, width,
                        cursor_shown && index == cursor_cell, first, last,
                        out + (ptrdiff_t)row * RENDER_CELL_HEIGHT * stride +
                            (ptrdiff_t)column * width,
                        stride);
        }
    }
}
