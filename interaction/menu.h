// SPDX-License-Identifier: MIT
// The paged selection menu through which every choice of the program is made.
#ifndef INTERACTION_MENU_H
#define INTERACTION_MENU_H

#include <stdint.h>

#include "console/layout.h"

// One row of a list: a text (null for a blank separator row) and a code that
// only the owner of the list reads.  Lists are numbered from 1; row 0 is never
// shown.
struct MenuRow {
    const char *text;
    const char *code;
};

struct MenuState {
    const MenuRow *row_table;
    int16_t row_count;
    int16_t list_column;
    int16_t first_line;
    int16_t page_size;
    int16_t text_width;
    int16_t bar_width;
    int16_t current_row;
    int16_t bar_line;
    int16_t page_first_row;
    int16_t needs_redraw;
    uint8_t selectable[SCREEN_ROWS];
    const MenuRow *last_rows_shown;
};

enum { MENU_BACK_OUT = -1, MENU_ALT_F1 = 100 };

// The menu's state: kept between calls only to know whether the body must
// be cleared (last_rows_shown); visible to the tests, which reset it.
extern MenuState menu_state;
// The prompt line's legend of the menu's keys.
extern const char menu_legend[65];

// Shows rows 1 to n of a list (with a heading above it, unless null) and lets
// the user choose: the row chosen, MENU_BACK_OUT or MENU_ALT_F1.
int16_t select_from_menu(const MenuRow *rows, int n, const char *heading, int column, int initial);

// select_from_menu at column 3 for lists in which Alt+F1 means nothing: the
// key leaves the list as it was, the bar where it stood.
int select_ignoring_alt_f1(const MenuRow *rows, int n, const char *heading, int initial);

// Forgets the list shown last, as at the program's start.
void menu_reset(void);

#endif
