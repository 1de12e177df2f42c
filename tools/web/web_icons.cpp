// SPDX-License-Identifier: MIT
// The page's icons, drawn in the PC's own font and palette: the letter K and
// the digit 3, white on red (the red of the program's frame), two text cells
// side by side scaled by whole pixels onto a square of the screen's black.
// A maskable icon (one a system may cut to a circle or any other shape) is
// red to its edges, the letters inside the circle of 40 % of its size that
// every mask keeps.  A host tool of the web build: writes one PNG a size
// named on its command line.
//
//   korven-web-icons OUT_DIR SIZE...   writes OUT_DIR/icon-SIZE.png; a size
//                                      written maskable-SIZE makes
//                                      OUT_DIR/icon-maskable-SIZE.png
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/pc/render.h"

namespace {

enum { CELLS = 2, WIDTH = CELLS * RENDER_NARROW_CELL, HEIGHT = RENDER_CELL_HEIGHT };

// The two cells: character and attribute.
const uint8_t CELL_CHARACTERS[CELLS] = {'K', '3'};
const uint8_t CELL_ATTRIBUTE = 0x4F;  // white on red
const uint8_t CELL_BACKGROUND = CELL_ATTRIBUTE >> 4;
// The screen's black around the letters of a plain icon.
const uint8_t SCREEN_BLACK = 0;
// The share of a maskable icon's side that the letters' square may take: its
// corners then lie on the circle of 40 % of the side (0.4 x 2 / sqrt 2).
const double MASKABLE_SQUARE = 0.565;

// The 16 x 16 picture as palette indices.
void draw(uint8_t picture[HEIGHT][WIDTH])
{
    for (int i = 0; i < CELLS; i++)
        render_cell(CELL_CHARACTERS[i], CELL_ATTRIBUTE, 3, RENDER_NARROW_CELL, 0, 0, 0,
                    &picture[0][i * RENDER_NARROW_CELL], WIDTH);
}

int write_icon(const char *path, int size, int maskable, const uint8_t picture[HEIGHT][WIDTH])
{
    FILE *out = fopen(path, "wb");
    if (!out)
        return 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);
    png_infop info = png ? png_create_info_struct(png) : 0;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(out);
        return 0;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, (png_uint_32)size, (png_uint_32)size, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The picture fills the square (a maskable icon's safe square) at the
    // largest whole scale; the rest is the screen's black (the cells' red).
    int room = maskable ? (int)(size * MASKABLE_SQUARE) : size;
    int scale = room / WIDTH;
    if (scale < 1)
        scale = 1;
    int margin = (size - scale * WIDTH) / 2;
    const RenderRgb *palette = render_palette(3);
    const RenderRgb &outside = palette[maskable ? CELL_BACKGROUND : SCREEN_BLACK];
    static png_byte row[3 * 4096];
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            int px = (x - margin) / scale, py = (y - margin) / scale;
            RenderRgb c = outside;
            if (x >= margin && y >= margin && px < WIDTH && py < HEIGHT)
                c = palette[picture[py][px] & 0x0F];
            row[3 * x] = c.red;
            row[3 * x + 1] = c.green;
            row[3 * x + 2] = c.blue;
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return fclose(out) == 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: korven-web-icons OUT_DIR SIZE...\n");
        return 2;
    }
    static uint8_t picture[HEIGHT][WIDTH];
    draw(picture);
    for (int i = 2; i < argc; i++) {
        const char *maskable_prefix = "maskable-";
        int maskable = strncmp(argv[i], maskable_prefix, strlen(maskable_prefix)) == 0;
        int size = atoi(argv[i] + (maskable ? strlen(maskable_prefix) : 0));
        if (size < 16 || size > 4096) {
            fprintf(stderr, "korven-web-icons: %s: a size from 16 to 4096\n", argv[i]);
            return 2;
        }
        char path[4096];
        snprintf(path, sizeof path, "%s/icon-%s%d.png", argv[1], maskable ? maskable_prefix : "",
                 size);
        if (!write_icon(path, size, maskable, picture)) {
            fprintf(stderr, "korven-web-icons: %s cannot be written\n", path);
            return 1;
        }
    }
    return 0;
}
