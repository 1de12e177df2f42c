// SPDX-License-Identifier: MIT
#include "interaction/viewer.h"

#include <stdio.h>

#include "console/console.h"
#include "console/layout.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "textstream/textstream.h"

ViewerState viewer_state = ViewerState();

// One read of the document (at most 79 characters and the NUL), or a
// message for the status line; the prompt line's legend; one row of a page.
static char viewer_line[SCREEN_COLUMNS];
static char viewer_legend[SCREEN_COLUMNS];
static char viewer_row[VIEWER_WIDTH + 1];

static const char *const more_footer =
    "Page  %3d                                                        ...more...";
static const char *const end_footer =
    "Page  %3d                                                 ...end of text...";

static int is_delimiter(char c)
{
    return c == '\r' || c == '\n' || c == '\f';
}

// The first token of a read, cut at the delimiter that ends it; null when the
// read holds only delimiters.
static const char *first_token(char *line)
{
    char *start = line;
    while (*start && is_delimiter(*start))
        start++;
    if (!*start)
        return 0;
    char *end = start;
    while (*end && !is_delimiter(*end))
        end++;
    *end = 0;
    return start;
}

static void draw_document_page(TextStream *stream)
{
    ViewerState &v = viewer_state;
    show_status("Wait...");
    hide_pointer();
    int count = 0;
    int row = VIEWER_FIRST_ROW;
    while (count < VIEWER_PAGE_ROWS && text_gets(viewer_line, (int)sizeof viewer_line, stream)) {
        count++;
        console_move(VIEWER_COLUMN, row);
        row++;
        const char *token = first_token(viewer_line);
        // Every byte of the document shows as its glyph: a bell or a
        // backspace in it neither rings nor moves the row over the frame.
        snprintf(viewer_row, sizeof viewer_row, "%-*.*s", VIEWER_WIDTH, VIEWER_WIDTH,
                 token ? token : " ");
        console_write_glyphs(viewer_row);
    }
    for (; count < VIEWER_PAGE_ROWS; count++) {
        v.at_end = 1;
        console_move(VIEWER_COLUMN, row);
        row++;
        console_printf("%-*.*s", VIEWER_WIDTH, VIEWER_WIDTH, " ");
    }
    show_pointer();
    snprintf(viewer_line, sizeof viewer_line, v.at_end ? end_footer : more_footer,
             v.current_page + 1);
    show_status(viewer_line);
}

// Each move to another page goes there only when the stream could be put at
// the page's start: after a disk error the page shown stays, and its footer
// keeps telling the truth.

static void next_page(TextStream *stream)
{
    ViewerState &v = viewer_state;
    // The table of page starts ends at page 200: a longer text stops there.
    if (v.at_end || v.current_page + 1 >= VIEWER_MAX_PAGES)
        return;
    int32_t start = text_tell(stream);
    if (text_seek(stream, start) != 0)
        return;
    v.current_page++;
    v.page_starts[v.current_page] = start;
    if (v.furthest_page < v.current_page)
        v.furthest_page = v.current_page;
    v.redraw = 1;
}

static void previous_page(TextStream *stream)
{
    ViewerState &v = viewer_state;
    if (v.current_page > 0 && text_seek(stream, v.page_starts[v.current_page - 1]) == 0) {
        v.current_page--;
        v.at_end = 0;
        v.redraw = 1;
    }
}

static void first_page(TextStream *stream)
{
    ViewerState &v = viewer_state;
    if (v.current_page > 0 && text_seek(stream, v.page_starts[0]) == 0) {
        v.current_page = 0;
        v.at_end = 0;
        v.redraw = 1;
    }
}

static void furthest_page(TextStream *stream)
{
    ViewerState &v = viewer_state;
    if (v.furthest_page > v.current_page &&
        text_seek(stream, v.page_starts[v.furthest_page]) == 0) {
        v.current_page = v.furthest_page;
        v.redraw = 1;
    }
}

// What a key asks of the viewer.  A key's character and its extended code
// are read apart, so that a letter taken into one reading never binds the
// Alt key whose extended code has its number.  The viewer's keys are still
// one range of codes: the six capital letters whose codes are the paging
// keys' extended codes page as those keys do, and an extended code with
// the number of Esc, line feed or Enter (Alt+] has Esc's 27) acts as that
// key.  The two readings are comparisons rather than
// switches: over codes from 10 to 81 a switch would take a table of 72
// bytes in the MS-DOS program.
enum ViewerAction {
    VIEWER_BELL,
    VIEWER_LEAVE,
    VIEWER_NEXT_PAGE,
    VIEWER_PREVIOUS_PAGE,
    VIEWER_FIRST_PAGE,
    VIEWER_FURTHEST_PAGE
};

// The action of a key with a character.  The capital letters whose codes
// are the extended codes of the paging keys page as those keys do: G as
// Home, H as Up, I as PgUp, O as End, P as Down, Q as PgDn.
static ViewerAction character_action(int character)
{
    if (character == KEY_ESCAPE || character == KEY_LINE_FEED)
        return VIEWER_LEAVE;
    if (character == KEY_ENTER || character == 'P' || character == 'Q')
        return VIEWER_NEXT_PAGE;
    if (character == 'H' || character == 'I')
        return VIEWER_PREVIOUS_PAGE;
    if (character == 'G')
        return VIEWER_FIRST_PAGE;
    if (character == 'O')
        return VIEWER_FURTHEST_PAGE;
    return VIEWER_BELL;
}

// The action of a key without a character, by its extended code: the
// paging keys, and the codes of Esc, line feed and Enter as those keys.
static ViewerAction extended_action(int code)
{
    if (code == KEY_ESCAPE || code == KEY_LINE_FEED)
        return VIEWER_LEAVE;
    if (code == KEY_ENTER || code == KEY_DOWN || code == KEY_PAGE_DOWN)
        return VIEWER_NEXT_PAGE;
    if (code == KEY_UP || code == KEY_PAGE_UP)
        return VIEWER_PREVIOUS_PAGE;
    if (code == KEY_HOME)
        return VIEWER_FIRST_PAGE;
    if (code == KEY_END)
        return VIEWER_FURTHEST_PAGE;
    return VIEWER_BELL;
}

static void act_on_key(TextStream *stream)
{
    int key = console_read_key();
    ViewerAction action = key ? character_action(key) : extended_action(console_read_key());
    switch (action) {
    case VIEWER_LEAVE:
        viewer_state.leave = 1;
        break;
    case VIEWER_NEXT_PAGE:
        next_page(stream);
        break;
    case VIEWER_PREVIOUS_PAGE:
        previous_page(stream);
        break;
    case VIEWER_FIRST_PAGE:
        first_page(stream);
        break;
    case VIEWER_FURTHEST_PAGE:
        furthest_page(stream);
        break;
    default:
        console_put_char(CHAR_BELL);
        break;
    }
}

void view_document(const char *path)
{
    ViewerState &v = viewer_state;
    snprintf(viewer_legend, sizeof viewer_legend,
             "%6c%6c    <PgUp>    <PgDn>    <HOME>    <END>    <ENTER>    <ESC>", 24, 25);
    clear_body();
    show_status(" ");
    show_heading(" ", 2);
    show_prompt(viewer_legend);

    TextStream *stream = text_open(path);
    if (!stream) {
        snprintf(viewer_line, sizeof viewer_line, "Unable to access %s", path);
        show_status(viewer_line);
        wait_for_acknowledgement();
        clear_body();
        show_status(" ");
        return;
    }
    v.current_page = 0;
    v.furthest_page = 0;
    v.at_end = 0;
    v.redraw = 1;
    v.leave = 0;
    v.page_starts[0] = text_tell(stream);

    while (!v.leave) {
        if (v.redraw) {
            draw_document_page(stream);
            v.redraw = 0;
        }
        if (console_key_available())
            act_on_key(stream);
        if (mouse_present() && mouse_buttons()) {
            int16_t button = mouse_click_button();
            if (button == MOUSE_LEFT)
                next_page(stream);
            else if (button == MOUSE_RIGHT)
                v.leave = 1;
            mouse_wait_release();
        }
    }
    text_close(stream);
    clear_body();
    show_status(" ");
}

void viewer_reset(void)
{
    viewer_state = ViewerState();
}
