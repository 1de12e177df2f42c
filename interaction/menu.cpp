// SPDX-License-Identifier: MIT
#include "interaction/menu.h"

#include <stdio.h>

#include "console/console.h"
#include "console/layout.h"
#include "console/mouse.h"
#include "console/screen.h"

// Nothing shown yet: every field zero.
static constexpr MenuState MENU_START = {};
MenuState menu_state = MENU_START;

const char menu_legend[65] =
    "         \x18         \x19     <PgUp>     <PgDn>     <ENTER>     <ESC>";

static const char menu_hint[] = "Highlight the desired item and press <ENTER>.";

// How paint_menu_row paints a row: as a row or as the highlighted bar.
enum { NORMAL_ATTRIBUTE = MONOCHROME_ROW_ATTRIBUTE, BAR_ATTRIBUTE = MONOCHROME_BAR_ATTRIBUTE };

// The text of a row, or null for a blank row or a number that names no row.
static const char *row_text(int row)
{
    if (row < 1 || row > menu_state.row_count)
        return 0;
    return menu_state.row_table[row].text;
}

static int line_selectable(int line)
{
    if (line < 0 || line >= (int)sizeof menu_state.selectable)
        return 0;
    return menu_state.selectable[line];
}

// Paints one row at a line of the list, as a row (NORMAL_ATTRIBUTE) or as
// the bar (BAR_ATTRIBUTE); a blank row (null text) is left as it is.
static void paint_menu_row(int column, int line, const char *text, int width, int attribute)
{
    hide_pointer();
    if (text) {
        if (attribute == NORMAL_ATTRIBUTE)
            set_row_colours();
        else
            set_bar_colours();
        console_move(column, line);
        console_printf(" %-*s ", width, text);
    }
    show_pointer();
}

static void paint_bar(void)
{
    MenuState &m = menu_state;
    paint_menu_row(m.list_column, m.bar_line, row_text(m.current_row), m.bar_width, BAR_ATTRIBUTE);
    if (mouse_present())
        mouse_place(m.list_column, m.bar_line);
}

static void draw_menu_page(int page_count)
{
    MenuState &m = menu_state;
    hide_pointer();
    set_row_colours();
    m.bar_line = m.first_line;
    for (int line = 0; line < m.first_line; line++)
        m.selectable[line] = 0;
    m.page_first_row = (int16_t)(((m.current_row - 1) / m.page_size) * m.page_size + 1);
    int page_last = m.page_first_row + m.page_size - 1;
    int last = m.row_count < page_last ? m.row_count : page_last;
    for (int i = m.page_first_row; i <= page_last; i++) {
        const char *text = i <= last ? m.row_table[i].text : 0;
        console_move(m.list_column, m.bar_line);
        console_printf(" %-*s ", m.text_width, text ? text : " ");
        m.selectable[m.bar_line] = text ? 1 : 0;
        m.bar_line++;
    }
    if (page_count != 0) {
        char status[BODY_WIDTH];
        snprintf(status, sizeof status, "%s  Page  %d  of  %d...", menu_hint,
                 (m.page_first_row - 1) / m.page_size + 1, page_count);
        show_status(status);
    } else {
        show_status(menu_hint);
    }
    show_prompt(menu_legend);
    m.bar_line = (int16_t)(m.first_line + m.current_row - m.page_first_row);
    mouse_place(m.list_column, m.bar_line);
    show_pointer();
    paint_menu_row(m.list_column, m.bar_line, row_text(m.current_row), m.bar_width, BAR_ATTRIBUTE);
    m.needs_redraw = 0;
}

static void menu_page_up(void)
{
    MenuState &m = menu_state;
    if (m.page_first_row > 1) {
        m.current_row = (int16_t)(m.page_first_row - 1);
        m.needs_redraw = 1;
    }
}

static void menu_page_down(void)
{
    MenuState &m = menu_state;
    if (m.page_first_row + m.page_size - 1 < m.row_count) {
        m.current_row = (int16_t)(m.page_first_row + m.page_size);
        m.needs_redraw = 1;
    }
}

static void menu_move_up(void)
{
    MenuState &m = menu_state;
    m.current_row--;
    if (m.current_row < m.page_first_row) {
        if (m.current_row < 1) {
            m.current_row = 1;
            m.bar_line = m.first_line;
        } else {
            m.current_row = (int16_t)(m.page_first_row - 1);
            m.needs_redraw = 1;
            return;
        }
    } else {
        if (line_selectable(m.bar_line))
            paint_menu_row(m.list_column, m.bar_line, row_text(m.current_row + 1), m.bar_width,
                           NORMAL_ATTRIBUTE);
        // Past blank rows in one move, but never above the page.
        do {
            m.bar_line--;
        } while (m.bar_line > m.first_line && !line_selectable(m.bar_line));
        m.current_row = (int16_t)(m.bar_line - m.first_line + m.page_first_row);
    }
    paint_bar();
}

static void menu_move_down(void)
{
    MenuState &m = menu_state;
    m.current_row++;
    if (m.current_row > m.row_count) {
        m.current_row = m.row_count;
        m.bar_line = (int16_t)(m.first_line + m.row_count - m.page_first_row);
    } else if (m.current_row >= m.page_first_row + m.page_size) {
        m.needs_redraw = 1;
        return;
    } else if (m.current_row <= m.page_first_row) {
        m.current_row = m.page_first_row;
        m.bar_line = m.first_line;
    } else {
        if (line_selectable(m.bar_line))
            paint_menu_row(m.list_column, m.bar_line, row_text(m.current_row - 1), m.bar_width,
                           NORMAL_ATTRIBUTE);
        // Past blank rows in one move, but never below the page.
        int last_line = m.first_line + m.page_size - 1;
        do {
            m.bar_line++;
        } while (m.bar_line < last_line && !line_selectable(m.bar_line));
        m.current_row = (int16_t)(m.bar_line - m.first_line + m.page_first_row);
    }
    paint_bar();
}

static void menu_track_pointer(void)
{
    MenuState &m = menu_state;
    int line = 0;
    if (!mouse_moved(&line))
        return;
    if (line != m.bar_line) {
        if (line_selectable(m.bar_line))
            paint_menu_row(m.list_column, m.bar_line, row_text(m.current_row), m.bar_width,
                           NORMAL_ATTRIBUTE);
        m.bar_line = (int16_t)line;
        m.current_row = (int16_t)(line - m.first_line + m.page_first_row);
        if (line_selectable(line))
            paint_menu_row(m.list_column, line, row_text(m.current_row), m.bar_width,
                           BAR_ATTRIBUTE);
    }
    if (m.bar_line == POINTER_PAGE_UP_LINE)
        menu_page_up();
    else if (m.bar_line == POINTER_PAGE_DOWN_LINE)
        menu_page_down();
}

// The row under the bar of the last call, or the first row of its page when
// the pointer had taken the bar off the rows.
static int16_t menu_bar_row(void)
{
    const MenuState &m = menu_state;
    return line_selectable(m.bar_line) ? m.current_row : m.page_first_row;
}

// Enter, line feed or the left button: the row under the bar, if it has text.
static int16_t choose_bar_row(void)
{
    MenuState &m = menu_state;
    if (line_selectable(m.bar_line)) {
        show_status(row_text(m.current_row));
        return m.current_row;
    }
    console_put_char(CHAR_BELL);
    return 0;
}

// Takes on a list: its rows, where it shows and the row the bar starts on.
// Returns the number of pages, 0 when the list fits on one.
static int start_menu(const MenuRow *rows, int n, const char *heading, int column, int initial)
{
    MenuState &m = menu_state;
    m.needs_redraw = 1;
    m.page_first_row = 1;
    m.row_count = (int16_t)n;
    m.row_table = rows;
    m.list_column = (int16_t)column;
    // The bar's text: the body's width less twice the list's column.
    m.bar_width = (int16_t)(BODY_WIDTH - 2 * column);
    if (rows != m.last_rows_shown) {
        clear_body();
        m.last_rows_shown = rows;
    }
    m.current_row = (int16_t)(initial > n ? n : (initial < 1 ? 1 : initial));
    if (heading) {
        show_heading(heading, column + 1);
        m.first_line = MENU_FIRST_LINE;
        m.page_size = MENU_PAGE_SIZE;
    } else {
        m.first_line = MENU_BARE_FIRST_LINE;
        m.page_size = MENU_BARE_PAGE_SIZE;
    }
    // A line " text " from the list's column to the body's right end.
    m.text_width = (int16_t)(BODY_WIDTH - column);
    return n <= m.page_size ? 0 : (n + m.page_size - 1) / m.page_size;
}

// Acts on a key with a character: Enter and line feed choose, Esc backs
// out, every other character sounds the bell.  Returns the menu's result,
// or 0 while it goes on.
static int16_t menu_character_key(int character)
{
    switch (character) {
    case KEY_ENTER:
    case KEY_LINE_FEED:
        return choose_bar_row();
    case KEY_ESCAPE:
        return MENU_BACK_OUT;
    default:
        console_put_char(CHAR_BELL);
        return 0;
    }
}

// Acts on a key without a character, by its extended code: the moves, the
// page turns and Alt+F1; every other such key does nothing.  Returns the
// menu's result, or 0 while it goes on.
static int16_t menu_extended_key(int code)
{
    switch (code) {
    case KEY_UP:
        menu_move_up();
        break;
    case KEY_DOWN:
        menu_move_down();
        break;
    case KEY_PAGE_UP:
        menu_page_up();
        break;
    case KEY_PAGE_DOWN:
        menu_page_down();
        break;
    case KEY_ALT_F1:
        return MENU_ALT_F1;
    default:
        break;
    }
    return 0;
}

// Acts on one key the user has typed.  Returns the menu's result, or 0 while
// it goes on.
static int16_t menu_key_step(void)
{
    int key = console_read_key();
    if (key == 0)
        return menu_extended_key(console_read_key());
    return menu_character_key(key);
}

// Acts on the mouse: a press of the left button chooses, of the right one
// backs out, once every button is let go; without a press the bar follows the
// pointer.  Returns the menu's result, or 0 while it goes on.
static int16_t menu_mouse_step(void)
{
    int16_t result = 0;
    if (mouse_buttons()) {
        int16_t button = mouse_click_button();
        if (button == MOUSE_LEFT)
            result = choose_bar_row();
        else if (button == MOUSE_RIGHT)
            result = MENU_BACK_OUT;
        mouse_wait_release();
    } else {
        menu_track_pointer();
    }
    return result;
}

int16_t select_from_menu(const MenuRow *rows, int n, const char *heading, int column, int initial)
{
    int page_count = start_menu(rows, n, heading, column, initial);
    int16_t result = 0;
    // Each pass: what is pending drawn, one key, then the mouse.
    while (result == 0) {
        if (menu_state.needs_redraw)
            draw_menu_page(page_count);
        if (console_key_available()) {
            result = menu_key_step();
            if (result == MENU_ALT_F1)
                return result;
        }
        if (mouse_present()) {
            int16_t clicked = menu_mouse_step();
            if (clicked)
                result = clicked;
        }
    }
    return result;
}

int select_ignoring_alt_f1(const MenuRow *rows, int n, const char *heading, int initial)
{
    for (;;) {
        int r = select_from_menu(rows, n, heading, MENU_COLUMN, initial);
        if (r != MENU_ALT_F1)
            return r;
        // Back on the same page, the bar where it stood.
        initial = menu_bar_row();
    }
}

void menu_reset(void)
{
    menu_state = MENU_START;
}
