// SPDX-License-Identifier: MIT
// Where everything stands on the 80 x 25 text screen: the frame, the fixed
// lines, the body and what the menu and the viewer show in it.  Rows and
// columns are counted from 1.  The program, korven-sim and the tests all
// take their rows and columns from here, and the checks below refuse a
// layout in which a piece would leave its place.
#ifndef CONSOLE_LAYOUT_H
#define CONSOLE_LAYOUT_H

#include "platform/platform.h"

enum {
    SCREEN_COLUMNS = VIDEO_COLUMNS,
    SCREEN_ROWS = VIDEO_ROWS,

    // The frame: full rows at the top, under the title, above and below the
    // status line; the first and the last column of the rows between.
    FRAME_TOP_ROW = 1,
    FRAME_BOTTOM_ROW = 24,
    FRAME_LEFT_COLUMN = 1,
    FRAME_RIGHT_COLUMN = SCREEN_COLUMNS,
    // The character of the frame: code page 437's medium shade.
    FRAME_CHARACTER = 177,

    // The title line.
    TITLE_ROW = 2,
    TITLE_COLUMN = 3,
    TITLE_WIDTH = 76,

    // The body, between the frame rows under the title and above the status
    // line; the mouse pointer stays inside it.
    BODY_TOP_ROW = 4,
    BODY_BOTTOM_ROW = 21,
    BODY_LEFT_COLUMN = 2,
    BODY_RIGHT_COLUMN = 79,
    BODY_ROWS = BODY_BOTTOM_ROW - BODY_TOP_ROW + 1,
    BODY_WIDTH = BODY_RIGHT_COLUMN - BODY_LEFT_COLUMN + 1,

    // The heading line, in the body, from the column its writer is given.
    HEADING_ROW = 5,
    HEADING_WIDTH = 70,

    // The block of lines of the intro screen.
    INTRO_ROW = 7,
    INTRO_COLUMN = 8,
    INTRO_MAX_LINES = BODY_BOTTOM_ROW - INTRO_ROW + 1,

    // The status line, inside the frame below the body.
    STATUS_ROW = 23,
    STATUS_COLUMN = 3,
    STATUS_WIDTH = 76,

    // The prompt line, below the frame.
    PROMPT_ROW = 25,
    PROMPT_COLUMN = 2,
    PROMPT_WIDTH = 78,

    // A list of the menu: every list starts at MENU_COLUMN; a page under a
    // heading shows MENU_PAGE_SIZE rows from MENU_FIRST_LINE, a page
    // without one MENU_BARE_PAGE_SIZE rows from MENU_BARE_FIRST_LINE.
    MENU_COLUMN = 3,
    MENU_FIRST_LINE = 7,
    MENU_PAGE_SIZE = 14,
    MENU_BARE_FIRST_LINE = 5,
    MENU_BARE_PAGE_SIZE = 16,
    MENU_LAST_LINE = MENU_FIRST_LINE + MENU_PAGE_SIZE - 1,

    // The pointer on the body's first or last row turns the menu's page.
    POINTER_PAGE_UP_LINE = BODY_TOP_ROW,
    POINTER_PAGE_DOWN_LINE = BODY_BOTTOM_ROW,

    // The viewer's page: VIEWER_PAGE_ROWS rows of VIEWER_WIDTH characters
    // from VIEWER_FIRST_ROW, VIEWER_COLUMN.
    VIEWER_FIRST_ROW = 5,
    VIEWER_PAGE_ROWS = 16,
    VIEWER_COLUMN = 3,
    VIEWER_WIDTH = 76,
    VIEWER_LAST_ROW = VIEWER_FIRST_ROW + VIEWER_PAGE_ROWS - 1,
};

// The screen line of a row of a list under a heading (rows counted from 1).
constexpr int menu_line(int row)
{
    return MENU_FIRST_LINE + (row - 1) % MENU_PAGE_SIZE;
}

static_assert(TITLE_ROW > FRAME_TOP_ROW && TITLE_ROW + 1 < BODY_TOP_ROW,
              "the title line stands between frame rows, above the body");
static_assert(TITLE_COLUMN > FRAME_LEFT_COLUMN + 1 &&
                  TITLE_COLUMN + TITLE_WIDTH < FRAME_RIGHT_COLUMN,
              "the title line keeps a blank column beside the frame on each side");
static_assert(BODY_LEFT_COLUMN == FRAME_LEFT_COLUMN + 1 &&
                  BODY_RIGHT_COLUMN + 1 == FRAME_RIGHT_COLUMN,
              "the body fills the frame from side to side");
static_assert(BODY_BOTTOM_ROW + 1 < STATUS_ROW,
              "the body ends above the frame row over the status line");
static_assert(STATUS_ROW < FRAME_BOTTOM_ROW && STATUS_COLUMN > FRAME_LEFT_COLUMN &&
                  STATUS_COLUMN + STATUS_WIDTH <= FRAME_RIGHT_COLUMN,
              "the status line stands inside the frame, above its bottom row");
static_assert(PROMPT_ROW > FRAME_BOTTOM_ROW && PROMPT_ROW <= SCREEN_ROWS &&
                  PROMPT_COLUMN + PROMPT_WIDTH - 1 <= SCREEN_COLUMNS,
              "the prompt line stands below the frame, on the screen");
static_assert(HEADING_ROW >= BODY_TOP_ROW && HEADING_ROW <= BODY_BOTTOM_ROW &&
                  MENU_COLUMN + 1 + HEADING_WIDTH - 1 <= BODY_RIGHT_COLUMN,
              "the heading, from the column after the list's, stands inside the body");
static_assert(INTRO_ROW >= BODY_TOP_ROW && INTRO_COLUMN >= BODY_LEFT_COLUMN,
              "the intro's block starts inside the body");
static_assert(MENU_FIRST_LINE > HEADING_ROW && MENU_BARE_FIRST_LINE > POINTER_PAGE_UP_LINE,
              "a menu's page starts below its heading and below the pointer's page-up line");
static_assert(MENU_LAST_LINE < POINTER_PAGE_DOWN_LINE &&
                  MENU_BARE_FIRST_LINE + MENU_BARE_PAGE_SIZE - 1 == MENU_LAST_LINE,
              "both kinds of menu page end on one line, above the pointer's page-down line");
static_assert(MENU_COLUMN >= BODY_LEFT_COLUMN && MENU_COLUMN < BODY_RIGHT_COLUMN,
              "the menu's lines start inside the body");
static_assert(VIEWER_FIRST_ROW >= BODY_TOP_ROW && VIEWER_LAST_ROW <= BODY_BOTTOM_ROW,
              "the viewer's page (VIEWER_FIRST_ROW, VIEWER_PAGE_ROWS) must fit inside the "
              "body, between the frame rows above and below it");
static_assert(VIEWER_COLUMN >= BODY_LEFT_COLUMN &&
                  VIEWER_COLUMN + VIEWER_WIDTH - 1 <= BODY_RIGHT_COLUMN,
              "the viewer's rows (VIEWER_COLUMN, VIEWER_WIDTH) must end inside the body, "
              "before the frame's right column");

#endif
