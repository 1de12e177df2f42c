// SPDX-License-Identifier: MIT
// The demonstration launcher: the speed list and the hand-over of the process
// to a demonstration program.
#ifndef SHELL_LAUNCHER_H
#define SHELL_LAUNCHER_H

#include "interaction/menu.h"

// The speed list: five speeds (rows 1 to 5), then EXIT (row 6).
enum { SPEED_COUNT = 5, SPEED_EXIT = 6 };
extern const MenuRow speed_rows[SPEED_EXIT + 1];
extern char speed_code[2];
extern char message_buffer[80];

// Shows the speed list; for a speed row sets speed_code.  Returns the
// selection result as it came.
int choose_speed(void);
// Shows "Wait...", runs the program from the first path, else from the
// second; when both fail shows the failure with the second error number and
// waits for the acknowledgement.
void launch_demo(const char *first_path, const char *second_path, const char *const *arguments,
                 const char *failure_format);

// No speed chosen and no failure shown, as at the program's start.
void launcher_reset(void);

#endif
