// SPDX-License-Identifier: MIT
// The demonstration shell: start-up, the adapter list, the main menu, the
// sample-outputs submenu and the exit.  Its entry point, korven_main, is
// declared with the platform's services.
#ifndef SHELL_SHELL_H
#define SHELL_SHELL_H

#include <stdint.h>

#include "interaction/menu.h"

// The main menu's rows that act: the three documents (whose rows name them),
// the two demonstration programs, the sample outputs, the adapter list and
// QUIT, the last row.  The rows between them are blank.
enum MainMenuRow {
    MAIN_RUNNING_THE_DEMO = 1,
    MAIN_SELF_RUNNING = 2,
    MAIN_INTERACTIVE = 3,
    MAIN_SAMPLES = 4,
    MAIN_CONVERSION = 5,
    MAIN_ORDERING = 7,
    MAIN_ADAPTER = 9,
    MAIN_QUIT = 11
};
enum { MAIN_MENU_ROW_COUNT = MAIN_QUIT };
// The adapter list: 30 adapters, a blank row, EXIT.
enum { ADAPTER_COUNT = 30, ADAPTER_EXIT = 32, ADAPTER_ROW_COUNT = ADAPTER_EXIT };
// The sample outputs: four documents (each row names its file), then EXIT.
enum { SAMPLE_COUNT = 4, SAMPLE_EXIT = 5, SAMPLE_ROW_COUNT = SAMPLE_EXIT };

// The lists, each after the unused row 0; read by the tests too.
extern const MenuRow main_menu_rows[MAIN_MENU_ROW_COUNT + 1];
extern const MenuRow adapter_rows[ADAPTER_ROW_COUNT + 1];
extern const MenuRow sample_rows[SAMPLE_ROW_COUNT + 1];

// The adapter chosen, as its letter (64 plus its row) and its code; read by
// the launcher.
extern char adapter_letter[2];
extern char adapter_code[3];
// The row the main menu highlights when it is shown next.
extern int16_t next_row;

// Ends the program as QUIT does: the screen handed back, exit status 0.
[[noreturn]] void quit_program(void);
// The adapter row that the first command-line argument names (its first
// character, "A" to "Z" and 91 to 94), with adapter_code set; -1 for none.
int adapter_from_argument(const char *text);
// No adapter chosen and the main menu's first row to highlight, as at the
// program's start.
void shell_reset(void);

#endif
