// The demonstration shell: start-up, the adapter list, the main menu, the
// sample-outputs submenu, the launcher and the exit.
#ifndef SHELL_SHELL_H
#define SHELL_SHELL_H

#include <stdint.h>

#include "interaction/menu.h"

extern const MenuRow main_menu_rows[12];
extern const MenuRow adapter_rows[33];
extern const MenuRow sample_rows[6];
extern const char *const intro_lines[8];
extern const char title_banner[];

extern char adapter_letter[2];
extern char adapter_code[3];
extern int16_t next_row;

[[noreturn]] void quit_program(void);
int adapter_from_argument(const char *text);
int choose_adapter(void);
void browse_samples(void);
void run_self_running_demo(void);
void run_interactive_editor(void);

#endif
