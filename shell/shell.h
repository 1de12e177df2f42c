// The demonstration shell: start-up, the adapter list, the main menu, the
// sample-outputs submenu, the launcher and the exit.
#ifndef SHELL_SHELL_H
#define SHELL_SHELL_H

#include <stdint.h>

#include "interaction/menu.h"

extern const MenuRow main_menu_rows[12];
extern const MenuRow adapter_rows[33];
extern const MenuRow sample_rows[6];
extern const MenuRow speed_rows[7];
extern const char *const intro_lines[8];
extern const char title_banner[];

extern char adapter_letter[2];
extern char adapter_code[3];
extern char speed_code[2];
extern int16_t next_row;
extern char message_buffer[80];

// The entry point of the program; it never returns.
[[noreturn]] void korven_main(int argc, char **argv);

[[noreturn]] void quit_program(void);
int adapter_from_argument(const char *text);
int choose_adapter(void);
void browse_samples(void);
int choose_speed(void);
void launch_demo(const char *first_path, const char *second_path,
                 const char *const *arguments, const char *failure_format);
void run_self_running_demo(void);
void run_interactive_editor(void);

// select_from_menu for lists in which Alt+F1 means nothing: the key leaves
// the list as it was.
int select_ignoring_alt_f1(const MenuRow *rows, int n, const char *heading, int initial);

#endif
