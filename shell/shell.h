// The demonstration shell: start-up, the adapter list, the main menu, the
// sample-outputs submenu and the exit.  Its entry point, korven_main, is
// declared with the platform's services.
#ifndef SHELL_SHELL_H
#define SHELL_SHELL_H

#include <stdint.h>

#include "interaction/menu.h"

// The main menu's 11 rows and the adapter list's 32 (30 adapters, a blank
// row, EXIT), each after the unused row 0; read by the tests too.
extern const MenuRow main_menu_rows[12];
extern const MenuRow adapter_rows[33];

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

#endif
