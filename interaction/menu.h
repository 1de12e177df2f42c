// The paged selection menu through which every choice of the program is made.
#ifndef INTERACTION_MENU_H
#define INTERACTION_MENU_H

#include <stdint.h>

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
    uint8_t selectable[25];
    const MenuRow *last_rows_shown;
};

enum { MENU_BACK_OUT = -1, MENU_ALT_F1 = 100 };

extern MenuState menu_state;
extern const char menu_legend[65];

int16_t select_from_menu(const MenuRow *rows, int n, const char *heading, int column,
                         int initial);

// select_from_menu at column 3 for lists in which Alt+F1 means nothing: the
// key leaves the list as it was, the bar where it stood.
int select_ignoring_alt_f1(const MenuRow *rows, int n, const char *heading, int initial);

void paint_menu_row(int column, int line, const char *text, int width, int attribute);
void menu_page_up(void);
void menu_page_down(void);
void menu_move_up(void);
void menu_move_down(void);
void menu_track_pointer(void);
// The row under the bar of the last call, or the first row of its page when
// the pointer had taken the bar off the rows.
int16_t menu_bar_row(void);

#endif
