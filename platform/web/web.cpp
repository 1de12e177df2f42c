// SPDX-License-Identifier: MIT
// korven in a web browser: the emulated PC on a page.  The page's keys and
// pointer become the BIOS keyboard and the INT 33h driver; the video memory
// is drawn on a canvas, in the PC's font and palette, whenever the program
// waits for input.  The program's wait suspends the module into the
// browser's event loop (the module is built with Asyncify) until the page
// hands it an event, so an idle page runs no code at all.
#include <emscripten.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pc/cp437.h"
#include "platform/pc/disk.h"
#include "platform/pc/input_ring.h"
#include "platform/pc/machine.h"
#include "platform/pc/pointer_reports.h"
#include "platform/pc/render.h"
#include "platform/platform.h"
#include "platform/web/web_files.h"

// The page's side (the module's pre-js code).  page_sleep returns when the
// page has queued an event; page_stop never returns.
EM_JS(void, page_sleep, (void),
      { Asyncify.handleSleep(function(wake) { korvenPage.sleeping(wake); }); });
EM_JS(void, page_stop, (void), { Asyncify.handleSleep(function(){}); });
EM_JS(void, page_frame, (int left, int top, int width, int height, int rows, int blinking),
      { korvenPage.frame(left, top, width, height, rows, blinking); });
EM_JS(void, page_bell, (int count), { korvenPage.bell(count); });
EM_JS(void, page_handed_over, (const char *report, const char *environment),
      { korvenPage.handedOver(UTF8ToString(report), UTF8ToString(environment)); });
EM_JS(void, page_ended, (int status), { korvenPage.ended(status); });

namespace {

// The DOS error number of a program file that cannot be found.
const int DOS_FILE_NOT_FOUND = 2;

enum EventKind { EVENT_KEY, EVENT_POINTER, EVENT_WHEEL };

// One thing the user did, waiting for the program.
struct WebEvent {
    int kind;
    uint16_t key;  // EVENT_KEY, EVENT_WHEEL: the BIOS key word
    int column, row;  // EVENT_POINTER, EVENT_WHEEL: the text cell, from 0
    int buttons;  // EVENT_POINTER: held now; bit 0 left, 1 right, 2 middle
};

enum { QUEUE_SIZE = 1024 };
InputRing<WebEvent, QUEUE_SIZE> queue;

// The picture: 720 x 400 pixels of red, green, blue and alpha bytes.
enum { PICTURE_WIDTH = RENDER_COLUMNS * RENDER_WIDE_CELL, PICTURE_HEIGHT = RENDER_HEIGHT };
uint8_t picture[PICTURE_HEIGHT][PICTURE_WIDTH][4];

// The video memory as last drawn, and whether anything has been drawn yet.
uint16_t shown[VIDEO_CELLS];
int drawn = 0;
// What each cell of the picture shows: the cell, bit 16 the cursor drawn in
// it, bit 17 its character hidden by the blink.
uint32_t painted[VIDEO_CELLS];
// The blink's phases: the cursor's, and the blink bit's at half its pace.
int blink_tick = 0;
// The bells the page has rung.
long bells_rung = 0;

enum { LOOK_CURSOR = 1 << 16, LOOK_HIDDEN = 1 << 17 };

// The environment the page gives the program: NAME=VALUE entries.
enum { ENVIRONMENT_MAX = 8 };
const char *environment[ENVIRONMENT_MAX];
int environment_count = 0;

// Draws one cell into the picture.
void paint_cell(int index, uint32_t look)
{
    uint8_t character = (uint8_t)(look & 0xFF);
    uint8_t attribute = (uint8_t)((look >> 8) & 0xFF);
    if (look & LOOK_HIDDEN)
        character = ' ';
    int first = 0, last = 0;
    int cursor = (look & LOOK_CURSOR) &&
                 render_cursor_lines(pc.video_mode, pc.cursor_start, pc.cursor_end, &first, &last);
    uint8_t indices[RENDER_CELL_HEIGHT][RENDER_WIDE_CELL];
    render_cell(character, attribute, pc.video_mode, RENDER_WIDE_CELL, cursor, first, last,
                &indices[0][0], RENDER_WIDE_CELL);
    const RenderRgb *palette = render_palette(pc.video_mode);
    int top = index / VIDEO_COLUMNS * RENDER_CELL_HEIGHT;
    int left = index % VIDEO_COLUMNS * RENDER_WIDE_CELL;
    for (int y = 0; y < RENDER_CELL_HEIGHT; y++) {
        for (int x = 0; x < RENDER_WIDE_CELL; x++) {
            const RenderRgb &c = palette[indices[y][x] & 0x0F];
            uint8_t *p = picture[top + y][left + x];
            p[0] = c.red;
            p[1] = c.green;
            p[2] = c.blue;
            p[3] = 0xFF;
        }
    }
}

// Brings the picture up to date with the video memory, the cursor and the
// blink, and hands the changed part to the page.
void draw(void)
{
    int first = 0, last = 0;
    int cursor_shown =
        render_cursor_lines(pc.video_mode, pc.cursor_start, pc.cursor_end, &first, &last) &&
        pc.cursor_row >= 0 && pc.cursor_row < VIDEO_ROWS && pc.cursor_column >= 0 &&
        pc.cursor_column < VIDEO_COLUMNS;
    int cursor_cell = cursor_shown ? pc.cursor_row * VIDEO_COLUMNS + pc.cursor_column : -1;
    int cursor_phase = (blink_tick & 1) == 0;
    int blink_phase = (blink_tick & 2) == 0;
    int blinking = cursor_shown;
    int top = VIDEO_ROWS, bottom = -1, left = VIDEO_COLUMNS, right = -1;
    uint32_t rows = 0;
    for (int i = 0; i < VIDEO_CELLS; i++) {
        uint16_t cell = pc.video[i];
        if (!drawn || cell != shown[i]) {
            if (!drawn || (cell & 0xFF) != (shown[i] & 0xFF))
                rows |= 1u << (i / VIDEO_COLUMNS);
            shown[i] = cell;
        }
        uint32_t look = cell;
        if (cell & 0x8000) {
            blinking = 1;
            if (!blink_phase)
                look |= LOOK_HIDDEN;
        }
        if (i == cursor_cell && cursor_phase)
            look |= LOOK_CURSOR;
        if (drawn && look == painted[i])
            continue;
        painted[i] = look;
        paint_cell(i, look);
        int row = i / VIDEO_COLUMNS, column = i % VIDEO_COLUMNS;
        if (row < top)
            top = row;
        if (row > bottom)
            bottom = row;
        if (column < left)
            left = column;
        if (column > right)
            right = column;
    }
    drawn = 1;
    if (pc.bells != bells_rung) {
        // Every bell since the last picture: the page rings each of them.
        page_bell((int)(pc.bells - bells_rung));
        bells_rung = pc.bells;
    }
    if (bottom < 0)
        page_frame(0, 0, 0, 0, (int)rows, blinking);
    else
        page_frame(left * RENDER_WIDE_CELL, top * RENDER_CELL_HEIGHT,
                   (right - left + 1) * RENDER_WIDE_CELL, (bottom - top + 1) * RENDER_CELL_HEIGHT,
                   (int)rows, blinking);
}

// The head of the queue as input for the program.
int next_input(PcInput *item)
{
    const WebEvent *head = queue.first();
    if (!head)
        return 0;
    const WebEvent &e = *head;
    item->is_key = e.kind == EVENT_KEY;
    item->key = e.key;
    item->report = {1, e.column, e.row, e.buttons, e.kind == EVENT_WHEEL, e.key};
    return 1;
}

// Drops the event at the head of the queue.
void take_input(void)
{
    queue.take();
}

// Adds an event to the queue; a pointer motion replaces a motion queued
// just before it with the same buttons.
void enqueue(const WebEvent &event)
{
    WebEvent *previous = queue.last();
    if (event.kind == EVENT_POINTER && previous && previous->kind == EVENT_POINTER &&
        previous->buttons == event.buttons) {
        *previous = event;
        return;
    }
    queue.put(event);
}

int clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// Removes a file of the diskette (a plain name in the root directory).
void leave_off(const char *name)
{
    if (!*name || strchr(name, '/') || strchr(name, '\\') || !strcmp(name, ".") ||
        !strcmp(name, ".."))
        return;
    char path[300];
    if (snprintf(path, sizeof path, "/%s", name) >= (int)sizeof path)
        return;
    struct stat st;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode))
        unlink(path);
}

// Turns text the page gives as UTF-8 into the PC's code page 437, in place
// (never longer); a character the PC has not is dropped.
void to_code_page(char *text)
{
    const unsigned char *in = (const unsigned char *)text;
    char *out = text;
    while (*in) {
        uint32_t code_point = *in++;
        int more = code_point >= 0xF0 ? 3 : code_point >= 0xE0 ? 2 : code_point >= 0xC0 ? 1 : 0;
        if (more)
            code_point &= 0x3F >> more;
        for (; more > 0 && (*in & 0xC0) == 0x80; more--)
            code_point = (code_point << 6) | (*in++ & 0x3F);
        int byte = more ? -1 : cp437_from_unicode(code_point);
        if (byte > 0)
            *out++ = (char)byte;
    }
    *out = 0;
}

// Appends code page 437 text to out as UTF-8 (line feeds kept), as far as
// it fits; *used counts the bytes written.
void append_glyphs(char *out, size_t size, size_t *used, const char *text)
{
    for (; *text; text++) {
        char glyph[4];
        int n = *text == '\n' ? 1 : cp437_to_utf8((uint8_t)*text, glyph);
        if (*text == '\n')
            glyph[0] = '\n';
        if (*used + (size_t)n + 1 > size)
            break;
        memcpy(out + *used, glyph, (size_t)n);
        *used += (size_t)n;
    }
    out[*used] = 0;
}

[[noreturn]] void stop(void)
{
    for (;;)
        page_stop();
}

}  // namespace

// What the page calls.
extern "C" {

EMSCRIPTEN_KEEPALIVE void web_key(int word)
{
    enqueue({EVENT_KEY, (uint16_t)word, 0, 0, 0});
}

EMSCRIPTEN_KEEPALIVE void web_pointer(int column, int row, int buttons)
{
    enqueue({EVENT_POINTER, 0, clamp(column, 0, VIDEO_COLUMNS - 1), clamp(row, 0, VIDEO_ROWS - 1),
             buttons & 7});
}

// A notch of the wheel over a cell: its key (Up or Down) where the pointer is.
EMSCRIPTEN_KEEPALIVE void web_wheel(int column, int row, int buttons, int word)
{
    enqueue({EVENT_WHEEL, (uint16_t)word, clamp(column, 0, VIDEO_COLUMNS - 1),
             clamp(row, 0, VIDEO_ROWS - 1), buttons & 7});
}

// The blink held in its shown phase: the cursor and the blinking
// characters drawn, for a user who asked for less motion.
EMSCRIPTEN_KEEPALIVE void web_blink_steady(void)
{
    blink_tick = 0;
    if (drawn)
        draw();
}

// The next phase of the cursor's and the characters' blink.
EMSCRIPTEN_KEEPALIVE void web_blink(void)
{
    blink_tick++;
    if (drawn)
        draw();
}

// The video memory as last drawn (2000 cells), or 0 before the first screen.
EMSCRIPTEN_KEEPALIVE const uint16_t *web_shown(void)
{
    return drawn ? shown : 0;
}

// The Unicode code point of each byte's glyph (256 entries).
EMSCRIPTEN_KEEPALIVE const uint16_t *web_glyphs(void)
{
    return cp437_unicode;
}

// The byte of the PC's character set for a typed character, or -1.
EMSCRIPTEN_KEEPALIVE int web_from_unicode(int code_point)
{
    return cp437_from_unicode((uint32_t)code_point);
}

// The picture's pixels, 720 x 400, four bytes each.
EMSCRIPTEN_KEEPALIVE const uint8_t *web_picture(void)
{
    return &picture[0][0][0];
}

}  // extern "C"

void web_draw_now(void)
{
    if (drawn)
        draw();
}

const char *environment_lookup(const char *name)
{
    size_t n = strlen(name);
    for (int i = 0; i < environment_count; i++) {
        if (strncmp(environment[i], name, n) == 0 && environment[i][n] == '=')
            return environment[i] + n + 1;
    }
    return 0;
}

void process_exit(int status)
{
    draw();
    page_ended(status);
    stop();
}

// A launch succeeds when the program file is on the diskette: the page then
// shows what was run, with its arguments and environment, instead of
// running it.
int replace_process(const char *path, const char *const *argv)
{
    char resolved[4096];
    struct stat st;
    if (!resolve_dos_name(path, resolved, sizeof resolved) || stat(resolved, &st) != 0 ||
        !S_ISREG(st.st_mode))
        return DOS_FILE_NOT_FOUND;
    static char report[2048];
    static char environment_text[4096];
    size_t used = 0;
    append_glyphs(report, sizeof report, &used, "replaced ");
    append_glyphs(report, sizeof report, &used, path);
    for (int i = 0; argv && argv[i]; i++) {
        append_glyphs(report, sizeof report, &used, " ");
        append_glyphs(report, sizeof report, &used, argv[i]);
    }
    used = 0;
    environment_text[0] = 0;
    for (int i = 0; i < environment_count; i++) {
        append_glyphs(environment_text, sizeof environment_text, &used, environment[i]);
        append_glyphs(environment_text, sizeof environment_text, &used, "\n");
    }
    draw();
    page_handed_over(report, environment_text);
    stop();
}

// The page starts the module with: [--mode N] [--no-mouse] [--env NAME=VALUE]...
// [--omit NAME]... [-- ARGUMENTS...]
int main(int argc, char **argv)
{
    int mode = 3, mouse = 1;
    enum { ARGUMENTS_MAX = 64 };
    char *arguments[ARGUMENTS_MAX + 2];
    int count = 0;
    arguments[count++] = const_cast<char *>("KORVEN.COM");
    int i = 1;
    for (; i < argc; i++) {
        if (!strcmp(argv[i], "--mode") && i + 1 < argc) {
            mode = (int)strtol(argv[++i], 0, 10) & 0xFF;
        } else if (!strcmp(argv[i], "--no-mouse")) {
            mouse = 0;
        } else if (!strcmp(argv[i], "--env") && i + 1 < argc) {
            i++;
            to_code_page(argv[i]);
            if (environment_count < ENVIRONMENT_MAX && strchr(argv[i], '=') && argv[i][0] != '=')
                environment[environment_count++] = argv[i];
        } else if (!strcmp(argv[i], "--omit") && i + 1 < argc) {
            leave_off(argv[++i]);
        } else if (!strcmp(argv[i], "--")) {
            i++;
            break;
        }
    }
    for (; i < argc && count < ARGUMENTS_MAX + 1; i++) {
        to_code_page(argv[i]);
        arguments[count++] = argv[i];
    }
    arguments[count] = 0;
    if (chdir("/") != 0)
        return 1;
    pc_power_on(mode, mouse);
    pc_attach_input({next_input, take_input, draw, page_sleep});
    korven_main(count, arguments);
}
