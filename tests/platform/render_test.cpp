// SPDX-License-Identifier: MIT
// The pictures of the text mode: cells with known pixels, read back from the
// PNG file, and korven-sim's screenshots decoded cell by cell against the
// screen it prints.
#include <gtest/gtest.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness/screenshot.h"
#include "platform/pc/machine.h"
#include "platform/pc/render.h"
#include "tests/support/screen_test.h"

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

const Rgb BLACK = {0, 0, 0};
const Rgb WHITE = {255, 255, 255};
const Rgb LIGHT_GREY = {0xAA, 0xAA, 0xAA};
const Rgb BROWN = {0xAA, 0x55, 0x00};
const Rgb BLUE = {0, 0, 0xAA};
const Rgb RED = {0xAA, 0, 0};

// A PNG file read back through libpng as 8-bit RGB.
struct Picture {
    bool read = false;
    bool indexed = false;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Rgb at(int x, int y) const
    {
        const unsigned char *p = &rgb[((size_t)y * (size_t)width + (size_t)x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Picture read_png(const std::string &path)
{
    Picture picture;
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    picture.indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    image.format = PNG_FORMAT_RGB;
    picture.width = (int)image.width;
    picture.height = (int)image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    picture.read = png_image_finish_read(&image, 0, picture.rgb.data(), 0, 0) != 0;
    return picture;
}

bool file_exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// What must hold for the pixels of one cell.
enum CellCheck {
    ALL_BACKGROUND,  // every pixel, ninth column too, is the background
    ALL_FOREGROUND,  // every pixel is the foreground
    NINTH_REPEATS,  // the ninth column equals the eighth on every line
    NINTH_BACKGROUND,  // the ninth column is background, the glyph is not empty
    CURSOR_LINES,  // lines 13 and 14 foreground, all nine columns; the rest background
    UNDERLINE  // line 14 foreground, all nine columns; the rest background
};

struct CellCase {
    const char *what;
    int mode;
    uint8_t character, attribute;
    bool cursor;
    CellCheck check;
    Rgb foreground, background;
};

// clang-format off
const CellCase cell_cases[] = {
    {"space in 07h is all black", 3, ' ', 0x07, false, ALL_BACKGROUND, LIGHT_GREY, BLACK},
    {"full block in 0Fh is all white", 3, 0xDB, 0x0F, false, ALL_FOREGROUND, WHITE, BLACK},
    {"line drawing: ninth = eighth", 3, 0xC4, 0x07, false, NINTH_REPEATS, LIGHT_GREY, BLACK},
    {"double corner: ninth = eighth", 3, 0xC9, 0x1F, false, NINTH_REPEATS, WHITE, BLUE},
    {"upper half block: ninth = eighth", 3, 0xDF, 0x07, false, NINTH_REPEATS, LIGHT_GREY, BLACK},
    {"letter: ninth is background", 3, 'M', 0x07, false, NINTH_BACKGROUND, LIGHT_GREY, BLACK},
    {"shade: ninth is background", 3, 0xB1, 0x04, false, NINTH_BACKGROUND, RED, BLACK},
    {"blink bit: 8Fh on black", 3, 'A', 0x8F, false, NINTH_BACKGROUND, WHITE, BLACK},
    {"blink bit: F0h on light grey", 3, ' ', 0xF0, false, ALL_BACKGROUND, BLACK, LIGHT_GREY},
    {"attribute 6 is brown", 3, 0xDB, 0x06, false, ALL_FOREGROUND, BROWN, BLACK},
    {"background 6 is brown", 3, ' ', 0x60, false, ALL_BACKGROUND, BLACK, BROWN},
    {"the cursor in the colour modes", 3, ' ', 0x07, true, CURSOR_LINES, LIGHT_GREY, BLACK},
    {"mode 2 shows brown as its grey", 2, ' ', 0x60, false, ALL_BACKGROUND, BLACK, {101, 101, 101}},
    {"mode 2 rounds blue's grey", 2, ' ', 0x10, false, ALL_BACKGROUND, BLACK, {19, 19, 19}},
    {"mode 7: 70h is reverse video", 7, 'A', 0x70, false, NINTH_BACKGROUND, BLACK, LIGHT_GREY},
    {"mode 7: 0Fh is intense", 7, 0xDB, 0x0F, false, ALL_FOREGROUND, WHITE, BLACK},
    {"mode 7: background 4 is black", 7, ' ', 0x47, false, ALL_BACKGROUND, LIGHT_GREY, BLACK},
    {"mode 7: foreground 1 is underlined", 7, ' ', 0x01, false, UNDERLINE, LIGHT_GREY, BLACK},
    {"mode 7: 71h is underlined, not reverse", 7, ' ', 0x71, false, UNDERLINE, LIGHT_GREY, BLACK},
    {"mode 7: 00h is not shown", 7, 0xDB, 0x00, false, ALL_BACKGROUND, BLACK, BLACK},
};
// clang-format on

TEST(Render, CellsWithKnownPixelsReadBackFromThePng)
{
    TempDir dir;
    for (const CellCase &c : cell_cases) {
        SCOPED_TRACE(c.what);
        uint16_t cells[2000];
        for (uint16_t &cell : cells)
            cell = 0x0720;
        // The cell under test at column 11, row 6; the cursor there too.
        cells[5 * 80 + 10] = (uint16_t)(c.attribute << 8 | c.character);
        RenderScreen screen = {cells, c.mode, 9, 10, 5, c.cursor ? 6 : 15, c.cursor ? 7 : 0, -1};
        std::string path = dir.path() + "/cell.png";
        std::string error;
        ASSERT_TRUE(screenshot_write(path.c_str(), screen, &error)) << error;
        Picture p = read_png(path);
        ASSERT_TRUE(p.read);
        EXPECT_TRUE(p.indexed);
        ASSERT_EQ(p.width, 720);
        ASSERT_EQ(p.height, 400);
        int x0 = 10 * 9, y0 = 5 * 16;
        int foreground = 0, wrong = 0;
        std::string first_wrong;
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x < 9; x++) {
                Rgb pixel = p.at(x0 + x, y0 + y);
                foreground += pixel == c.foreground && !(c.foreground == c.background);
                Rgb expected = pixel;
                switch (c.check) {
                case ALL_BACKGROUND:
                    expected = c.background;
                    break;
                case ALL_FOREGROUND:
                    expected = c.foreground;
                    break;
                case NINTH_REPEATS:
                    if (x == 8)
                        expected = p.at(x0 + 7, y0 + y);
                    break;
                case NINTH_BACKGROUND:
                    if (x == 8)
                        expected = c.background;
                    break;
                case CURSOR_LINES:
                    expected = y == 13 || y == 14 ? c.foreground : c.background;
                    break;
                case UNDERLINE:
                    expected = y == 14 ? c.foreground : c.background;
                    break;
                }
                if (!(pixel == expected) || !(pixel == c.foreground || pixel == c.background)) {
                    if (wrong++ == 0)
                        first_wrong = std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "first wrong pixel " << first_wrong;
        if (c.check == NINTH_REPEATS || c.check == NINTH_BACKGROUND) {
            EXPECT_GT(foreground, 0);
        }
        // The neighbours are untouched blanks.
        EXPECT_TRUE(p.at(x0 - 1, y0) == BLACK);
        EXPECT_TRUE(p.at(x0 + 9, y0 + 15) == BLACK);
    }
}

// The BIOS's cursor shape as the picture draws it: off when bit 5 of its
// first line is set or its first line is below its last, else its lines
// in the 16-line cell.
TEST(Render, TheCursorShapeGivesItsScanLinesOrNone)
{
    struct Case {
        int mode, start, end, shown, first, last;
    } cases[] = {
        {3, 6, 7, 1, 13, 14},   {3, 0x26, 7, 0, 0, 0},  {3, 15, 0, 0, 0, 0},
        {7, 11, 12, 1, 12, 13}, {7, 0x2B, 12, 0, 0, 0}, {3, 0, 7, 1, 0, 14},
    };
    for (const Case &c : cases) {
        int first = 0, last = 0;
        EXPECT_EQ(render_cursor_lines(c.mode, c.start, c.end, &first, &last), c.shown)
            << c.mode << " " << c.start << " " << c.end;
        if (c.shown) {
            EXPECT_EQ(first, c.first) << c.start;
            EXPECT_EQ(last, c.last) << c.end;
        }
    }
}

TEST(Render, EightPixelCellsGiveA640PixelPicture)
{
    TempDir dir;
    uint16_t cells[2000];
    for (uint16_t &cell : cells)
        cell = 0x0FDB;
    RenderScreen screen = {cells, 3, 8, 0, 0, 15, 0, -1};
    std::string error;
    ASSERT_TRUE(screenshot_write((dir.path() + "/a.png").c_str(), screen, &error)) << error;
    Picture p = read_png(dir.path() + "/a.png");
    ASSERT_TRUE(p.read);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 400);
    EXPECT_TRUE(p.at(639, 399) == WHITE);
}

TEST(Render, PointerCellIsTheDriversInvertedCell)
{
    pc_power_on(3, 1);
    pc.mouse.hide_count = 0;
    for (int attribute = 0; attribute < 256; attribute++) {
        uint16_t cell = (uint16_t)(attribute << 8 | 'x');
        pc.video[pc.mouse.y / 8 * 80 + pc.mouse.x / 8] = cell;
        EXPECT_EQ(render_pointer_cell(cell), pc_visible_cell(pc.mouse.y / 8 * 80 + pc.mouse.x / 8))
            << attribute;
    }
}

// The 16 colours of the text palette, for decoding.
Rgb palette_colour(int index, int mode)
{
    const RenderRgb &c = render_palette(mode)[index];
    return {c.red, c.green, c.blue};
}

// Decodes the cell at (column, row) from 1: the lowest character whose glyph,
// in the two colours of `attribute` (colour modes, blink bit in its visible
// phase), gives exactly the 9x16 block; -1 when none does.  A `cursor` cell
// has the usual underline cursor over it: scan lines 13 and 14 filled.
int decode_cell(const Picture &p, int column, int row, int attribute, bool cursor)
{
    Rgb fg = palette_colour(attribute & 0x0F, 3);
    Rgb bg = palette_colour((attribute >> 4) & 0x07, 3);
    int x0 = (column - 1) * 9, y0 = (row - 1) * 16;
    for (int ch = 0; ch < 256; ch++) {
        bool match = true;
        for (int y = 0; y < 16 && match; y++) {
            for (int x = 0; x < 9 && match; x++) {
                bool on = x < 8 ? (render_font[ch][y] >> (7 - x)) & 1
                                : ch >= 0xC0 && ch <= 0xDF && (render_font[ch][y] & 1);
                on = on || (cursor && (y == 13 || y == 14));
                match = p.at(x0 + x, y0 + y) == (on ? fg : bg);
            }
        }
        if (match)
            return ch;
    }
    return -1;
}

// The attribute rows korven-sim prints with --attrs: rows 26 to 50 of its
// output.
std::vector<std::string> attribute_rows(const std::string &out)
{
    std::vector<std::string> lines;
    size_t p = 0;
    while (p < out.size()) {
        size_t e = out.find('\n', p);
        if (e == std::string::npos)
            e = out.size();
        lines.push_back(out.substr(p, e - p));
        p = e + 1;
    }
    if (lines.size() < 50)
        return {};
    return std::vector<std::string>(lines.begin() + 25, lines.begin() + 50);
}

// Expects every cell of the picture to decode to the character and the
// attribute of the screen.
void expect_picture_shows(const Picture &p, const SimResult &r,
                          const std::vector<std::string> &attrs)
{
    ASSERT_TRUE(p.read);
    ASSERT_EQ(p.width, 720);
    ASSERT_EQ(p.height, 400);
    ASSERT_EQ(attrs.size(), 25u);
    // The underline cursor of the colour modes, or none.
    bool cursor_shown = r.cursor_start == 6 && r.cursor_end == 7;
    if (!cursor_shown) {
        ASSERT_GT(r.cursor_start, r.cursor_end);
    }
    int mismatches = 0;
    for (int row = 1; row <= 25; row++) {
        for (int column = 1; column <= 80; column++) {
            int attribute = (int)strtol(
                attrs[(size_t)(row - 1)].substr((size_t)(column - 1) * 2, 2).c_str(), 0, 16);
            uint16_t cell = r.visible[(row - 1) * 80 + column - 1];
            EXPECT_EQ(attribute, cell >> 8);
            bool cursor = cursor_shown && r.cursor_row == row - 1 && r.cursor_column == column - 1;
            int decoded = decode_cell(p, column, row, attribute, cursor);
            // Glyphs that look alike (blank, 00h, FFh) decode to the first.
            bool same =
                decoded >= 0 && memcmp(render_font[decoded], render_font[cell & 0xFF], 16) == 0;
            if (!same && mismatches++ < 5)
                ADD_FAILURE() << "cell " << column << "," << row << " shows " << decoded
                              << ", the screen holds " << (cell & 0xFF);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Render, KorvenSimPngOfTheIntroMatchesItsTextAndAttributes)
{
    TempDir dir;
    std::string png = dir.path() + "/intro.png";
    std::string command = std::string(KORVEN_SIM) + " --dir '" + source_path("diskette") +
                          "' --attrs --keys '' --png '" + png + "'";
    int status = 0;
    std::string out = command_output(command, &status);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    SimOptions options;
    options.dir = source_path("diskette");
    SimResult r = run_program("", {}, options);
    ASSERT_EQ(sim_report(r, true), out);
    // The intro shows the mouse pointer; its inverted cell is in the picture.
    ASSERT_EQ(r.mouse.hide_count, 0);
    expect_picture_shows(read_png(png), r, attribute_rows(out));
}

TEST(Render, KorvenSimPngEveryWritesOneScreenPerTokenUpToTheEnd)
{
    TempDir dir;
    std::string prefix = dir.path() + "/run-";
    // Enter leaves the intro for the adapter list; Esc there ends the
    // program, so the last token is never used.
    const std::string keys = "Enter Esc Enter";
    std::string command = std::string(KORVEN_SIM) + " --dir '" + source_path("diskette") +
                          "' --keys '" + keys + "' --png-every '" + prefix + "' > /dev/null";
    int status = 0;
    command_output(command, &status);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const char *frame_keys[] = {"", "Enter", "Enter Esc"};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(frame_keys[i]);
        char name[32];
        snprintf(name, sizeof name, "%03d.png", i);
        SimOptions options;
        options.dir = source_path("diskette");
        SimResult r = run_program(frame_keys[i], {}, options);
        std::string report = sim_report(r, true);
        expect_picture_shows(read_png(prefix + name), r, attribute_rows(report));
    }
    EXPECT_FALSE(file_exists(prefix + "003.png"));
}

// Where a picture cannot be written: what korven-sim is given.
struct BadPathCase {
    const char *what;
    const char *option;
    const char *target;  // under the test's directory
};

const BadPathCase bad_path_cases[] = {
    {"missing directory", "--png", "missing/shot.png"},
    {"the path is a directory", "--png", "folder"},
    {"prefix in a missing directory", "--png-every", "missing/run-"},
    {"one of the pictures is a directory", "--png-every", "run-"},
};

TEST(Render, KorvenSimPngPathThatCannotBeWritten)
{
    for (const BadPathCase &c : bad_path_cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.sub("folder");
        // A directory where the second picture of a sequence would go.
        dir.sub("run-001.png");
        std::string errors = dir.path() + "/errors.txt";
        std::string command = std::string(KORVEN_SIM) + " --dir '" + source_path("diskette") +
                              "' --keys 'Enter' " + c.option + " '" + dir.path() + "/" + c.target +
                              "' 2> '" + errors + "'";
        int status = 0;
        std::string out = command_output(command, &status);
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_EQ(out, "");
        std::string listing = command_output("cd '" + dir.path() + "' && find . | sort", &status);
        // Nothing is left behind but the folders and the error message.
        EXPECT_EQ(listing, ".\n./errors.txt\n./folder\n./run-001.png\n");
        FILE *f = fopen(errors.c_str(), "r");
        ASSERT_NE(f, nullptr);
        std::string message;
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
            message.append(buffer, n);
        fclose(f);
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_EQ(message.compare(0, 11, "korven-sim:"), 0) << message;
    }
}

TEST(Render, ScreenshotScriptMakesEveryPictureOfTheReadme)
{
    TempDir dir;
    std::string command = "sh '" + source_path("docs/screenshots.sh") + "' '" + KORVEN_SIM + "' '" +
                          dir.path() + "/docs' 2>&1";
    int status = 0;
    std::string out = command_output(command, &status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_EQ(out, "");
    const char *names[] = {"intro",  "adapters",      "main-menu",  "document",   "samples",
                           "speeds", "launch-failed", "monochrome", "typical-run"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        std::string path = dir.path() + "/docs/" + name + ".png";
        Picture p = read_png(path);
        ASSERT_TRUE(p.read);
        EXPECT_TRUE(p.indexed);
        EXPECT_EQ(p.width, 720);
        EXPECT_EQ(p.height, 400);
    }
    // The typical run is an animation: its file has an animation control
    // chunk.
    std::string listing =
        command_output("grep -c acTL '" + dir.path() + "/docs/typical-run.png'", &status);
    EXPECT_EQ(listing, "1\n");
    // The script leaves nothing else behind.
    listing = command_output("ls '" + dir.path() + "/docs' | wc -l", &status);
    EXPECT_EQ(listing, "9\n");
}

}  // namespace
