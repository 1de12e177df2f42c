// SPDX-License-Identifier: MIT
// Fuzz target: the document viewer on the emulated PC, with a document of
// any bytes and any sequence of the user's keys and mouse clicks.
//
// Input: a flags byte (bit 0: a mouse driver is loaded), two bytes giving
// the length of the script (low byte first), the script, then the document.
// Each script byte is one action of the user:
//   0 to 15    a key or click of the table below
//   16 to 127  the key with that character code
//   128 to 255 an extended key (character 0) with scan code byte - 128
// When the script is used up the user presses Esc, and the viewer must leave.
//
// Every time the viewer waits for the user with a screen or a state it has
// not had at the last check, the screen is checked: the page shown is the
// one its footer names, row by row as a DOS text reader gives it (a read
// of at most 79 characters a row; each row at most the page's width of the
// document's own bytes, every byte as its glyph, then blanks), and
// 0 <= current_page <= furthest_page < 200.  The target allocates nothing,
// so that libFuzzer never runs an input again to look for a leak.
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "config/config.h"
#include "console/console.h"
#include "console/layout.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "harness/scripted_user.h"
#include "interaction/menu.h"
#include "interaction/viewer.h"
#include "platform/keys.h"
#include "platform/pc/machine.h"
#include "tests/fuzz/fuzz_host.h"
#include "tests/support/viewer_status.h"

namespace {

const char document_name[] = "DEMO.DOC";

// The actions of script bytes 0 to 15.
const UserAction action_table[16] = {
    {USER_KEY, KEY_WORD_ENTER, 0},
    {USER_KEY, KEY_WORD_DOWN, 0},
    {USER_KEY, KEY_WORD_PAGE_DOWN, 0},
    {USER_KEY, KEY_WORD_UP, 0},
    {USER_KEY, KEY_WORD_PAGE_UP, 0},
    {USER_KEY, KEY_WORD_HOME, 0},
    {USER_KEY, KEY_WORD_END, 0},
    {USER_KEY, KEY_WORD_ESCAPE, 0},
    {USER_KEY, KEY_WORD_LINE_FEED, 0},
    {USER_KEY, KEY_WORD_F1, 0},
    {USER_KEY, KEY_WORD_LEFT, 0},
    {USER_CLICK, 1, 0},
    {USER_CLICK, 2, 0},
    {USER_CLICK, 3, 0},
    {USER_CLICK, 4, 0},
    {USER_KEY, key_word(0x22, 'G'), 0},
};

const uint8_t *script = 0;
size_t script_size = 0;
size_t script_next = 0;
int escapes_pushed = 0;
jmp_buf stuck;

// The rows a document may give: enough for the pages the viewer may show
// and one more.
enum {
    MAX_ROWS = (VIEWER_MAX_PAGES + 1) * VIEWER_PAGE_ROWS,
    ROW_WIDTH = VIEWER_WIDTH,
    MAX_DOCUMENT = 16384
};

// The rows the document gives, in the order a DOS text reader reads them,
// each as the viewer shows it: cut after ROW_WIDTH characters, blanks after.
char rows[MAX_ROWS][ROW_WIDTH];
size_t row_count = 0;

// The document's bytes before any Ctrl+Z, carriage returns dropped.
char document[MAX_DOCUMENT];
size_t document_size = 0;

bool is_delimiter(char c)
{
    return c == '\r' || c == '\n' || c == '\f';
}

void split_rows(const uint8_t *data, size_t size)
{
    document_size = 0;
    for (size_t i = 0; i < size && data[i] != 26 && document_size < MAX_DOCUMENT; i++) {
        if (data[i] != '\r')
            document[document_size++] = (char)data[i];
    }
    row_count = 0;
    size_t pos = 0;
    while (pos < document_size && row_count < MAX_ROWS) {
        // One read: up to 79 characters, ending after a line feed.
        size_t n = 0;
        while (n < 79 && pos + n < document_size) {
            n++;
            if (document[pos + n - 1] == '\n')
                break;
        }
        const char *read = document + pos;
        pos += n;
        // The first token, with CR, LF and FF as its delimiters; a NUL ends
        // the read as it ends the string.
        size_t end = 0;
        while (end < n && read[end] != '\0')
            end++;
        size_t start = 0;
        while (start < end && is_delimiter(read[start]))
            start++;
        size_t stop = start;
        while (stop < end && !is_delimiter(read[stop]))
            stop++;
        char *row = rows[row_count++];
        size_t length = stop - start < ROW_WIDTH ? stop - start : ROW_WIDTH;
        memcpy(row, read + start, length);
        memset(row + length, ' ', ROW_WIDTH - length);
    }
}

// Whether a screen row shows the `width` characters of `want` from a
// column.
bool row_shows(int row, int column, const char *want, int width = ROW_WIDTH)
{
    const uint16_t *cells = pc.video + (row - 1) * SCREEN_COLUMNS + column - 1;
    for (int i = 0; i < width; i++) {
        if ((char)(cells[i] & 0xFF) != want[i])
            return false;
    }
    return true;
}

// Whether columns `from` to `to` of a screen row are all blank.
bool row_blank(int row, int from, int to)
{
    for (int c = from; c <= to; c++) {
        if ((pc.video[(row - 1) * SCREEN_COLUMNS + c - 1] & 0xFF) != ' ')
            return false;
    }
    return true;
}

// The characters of a screen row from one column to another, for a finding.
const char *screen_text(int row, int from, int to)
{
    static char text[81];
    int n = 0;
    for (int c = from; c <= to; c++)
        text[n++] = (char)(pc.video[(row - 1) * SCREEN_COLUMNS + c - 1] & 0xFF);
    text[n] = 0;
    return text;
}

// Whether the document holds the bytes, anywhere.
bool document_holds(const char *bytes, size_t size)
{
    for (size_t at = 0; at + size <= document_size; at++) {
        if (memcmp(document + at, bytes, size) == 0)
            return true;
    }
    return false;
}

const char blank_row[ROW_WIDTH + 1] =
    "                                                                            ";

// What the last check saw: the rules hold for a screen and viewer state that
// have not changed since.
unsigned long checked_generation = 0;
uint16_t checked_video[2000];
ViewerState checked_state;

bool same_as_checked(void)
{
    return memcmp(checked_video, pc.video, sizeof checked_video) == 0 &&
           memcmp(&checked_state, &viewer_state, sizeof checked_state) == 0;
}

void check_screen(void)
{
    const ViewerState &v = viewer_state;
    // Nothing has changed on the screen since the last check.
    if (pc.generation == checked_generation)
        return;
    checked_generation = pc.generation;
    if (same_as_checked())
        return;
    memcpy(checked_video, pc.video, sizeof checked_video);
    memcpy(&checked_state, &viewer_state, sizeof checked_state);
    if (v.current_page < 0 || v.current_page > v.furthest_page)
        fuzz_finding("current_page is outside 0 to furthest_page");
    if (v.furthest_page >= VIEWER_MAX_PAGES)
        fuzz_finding("furthest_page is beyond the entries of page_starts");
    // The frame first: a page that reaches it is told as that.
    for (int row = FRAME_TOP_ROW; row <= FRAME_BOTTOM_ROW; row++) {
        if ((pc.video[(row - 1) * SCREEN_COLUMNS + FRAME_LEFT_COLUMN - 1] & 0xFF) !=
                FRAME_CHARACTER ||
            (pc.video[(row - 1) * SCREEN_COLUMNS + FRAME_RIGHT_COLUMN - 1] & 0xFF) !=
                FRAME_CHARACTER)
            fuzz_finding("the frame was written over");
    }
    for (int c = FRAME_LEFT_COLUMN; c <= FRAME_RIGHT_COLUMN; c++) {
        if ((pc.video[(STATUS_ROW - 2) * SCREEN_COLUMNS + c - 1] & 0xFF) != FRAME_CHARACTER)
            fuzz_finding("the frame's row above the status line was written over");
    }
    const int last_column = VIEWER_COLUMN + VIEWER_WIDTH - 1;
    size_t first = (size_t)v.current_page * VIEWER_PAGE_ROWS;
    bool full = row_count >= first + VIEWER_PAGE_ROWS;
    for (int r = 0; r < VIEWER_PAGE_ROWS; r++) {
        const char *want = first + (size_t)r < row_count ? rows[first + (size_t)r] : blank_row;
        if (row_shows(VIEWER_FIRST_ROW + r, VIEWER_COLUMN, want))
            continue;  // the expected row is a piece of the document itself
        const char *shown = screen_text(VIEWER_FIRST_ROW + r, VIEWER_COLUMN, last_column);
        size_t length = ROW_WIDTH;
        while (length > 0 && shown[length - 1] == ' ')
            length--;
        if (length > 0 && !document_holds(shown, length))
            fuzz_finding("a row shows characters that are not the document's own");
        fprintf(stderr, "page %d row %d shows [%s]\nexpected [%.76s]\n", v.current_page + 1, r + 1,
                shown, want);
        fuzz_finding("a row of the page is not the document's row");
    }
    const std::string want_footer = viewer_status(v.current_page + 1, !full);
    const int status_end = STATUS_COLUMN + STATUS_WIDTH - 1;
    if (!row_shows(STATUS_ROW, STATUS_COLUMN, want_footer.c_str(), STATUS_WIDTH)) {
        fprintf(stderr, "footer [%s]\nexpected [%s]\n",
                screen_text(STATUS_ROW, STATUS_COLUMN, status_end), want_footer.c_str());
        fuzz_finding("the footer does not match the page shown");
    }
    if (!row_blank(BODY_TOP_ROW, BODY_LEFT_COLUMN, BODY_RIGHT_COLUMN) ||
        !row_blank(BODY_BOTTOM_ROW, BODY_LEFT_COLUMN, BODY_RIGHT_COLUMN))
        fuzz_finding("the body's first or last row, above and below the page, is not blank");
}

void wait_hook(void)
{
    if (user_let_go_of_held_click())
        return;
    check_screen();
    if (script_next >= script_size) {
        // The user has nothing more to do than leave.
        if (escapes_pushed >= 2)
            longjmp(stuck, 1);
        escapes_pushed++;
        user_act({USER_KEY, KEY_WORD_ESCAPE, 0});
        return;
    }
    uint8_t b = script[script_next++];
    if (b < 16)
        user_act(action_table[b]);
    else
        user_act({USER_KEY, b < 128 ? b : (b - 128) << 8, 0});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    bool mouse = data[0] & 1;
    size_t length = (size_t)data[1] | (size_t)data[2] << 8;
    data += 3;
    size -= 3;
    if (length > size)
        length = size;
    script = data;
    script_size = length;
    script_next = 0;
    escapes_pushed = 0;
    checked_generation = 0;
    memset(checked_video, 0, sizeof checked_video);
    memset(&checked_state, 0xFF, sizeof checked_state);
    const uint8_t *doc = data + length;
    size_t doc_size = size - length;
    split_rows(doc, doc_size);

    fuzz_host_reset();
    fuzz_host_add_file(document_name, doc, doc_size);
    pc_power_on(3, mouse ? 1 : 0);
    pc.wait_for_input = wait_hook;
    user_start();
    config_reset();
    menu_reset();
    start_console();
    int hide_count = pc.mouse.hide_count;

    if (setjmp(stuck) != 0)
        fuzz_finding("the viewer did not leave on Esc");
    view_document(document_name);

    if (fuzz_host_open_handles() != 0)
        fuzz_finding("the document was left open");
    if (fuzz_host_open_attempts(document_name) != 1)
        fuzz_finding("the document was not opened exactly once");
    if (pc.mouse.hide_count != hide_count)
        fuzz_finding("the mouse pointer was not shown again as it was");
    if (!row_blank(STATUS_ROW, STATUS_COLUMN, STATUS_COLUMN + STATUS_WIDTH - 1))
        fuzz_finding("the status line was not blanked on leaving");
    return 0;
}
