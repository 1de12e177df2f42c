// SPDX-License-Identifier: MIT
#include "shell/launcher.h"

#include <stdio.h>

#include "console/screen.h"
#include "platform/platform.h"

const MenuRow speed_rows[] = {
    {0, 0},          {"NO DELAY", "A"},  {"PC XT", "B"}, {"PC AT", "C"},
    {"PC 386", "D"}, {"MAX DELAY", "E"}, {"EXIT", 0},
};

char speed_code[2] = "";
char message_buffer[80];

int choose_speed(void)
{
    int r = select_ignoring_alt_f1(speed_rows, SPEED_EXIT, "DEMO SPEED SELECTION", 1);
    if (r >= 1 && r <= SPEED_COUNT) {
        speed_code[0] = speed_rows[r].code[0];
        speed_code[1] = 0;
    }
    return r;
}

void launch_demo(const char *first_path, const char *second_path, const char *const *arguments,
                 const char *failure_format)
{
    show_status("Wait...");
    // Where the first place holds the file but it cannot be run, its error
    // is the one that tells; the second place's counts only when the first
    // has no such file.
    int error = replace_process(first_path, arguments);
    int second_error = replace_process(second_path, arguments);
    if (error == 2)
        error = second_error;
    snprintf(message_buffer, sizeof message_buffer, failure_format, error);
    show_status(message_buffer);
    wait_for_acknowledgement();
}

void launcher_reset(void)
{
    speed_code[0] = 0;
    message_buffer[0] = 0;
}
