#include <stdio.h>
#include <string.h>

#include "console/screen.h"
#include "platform/platform.h"
#include "shell/shell.h"

const MenuRow speed_rows[7] = {
    {0, 0},
    {"NO DELAY", "A"},
    {"PC XT", "B"},
    {"PC AT", "C"},
    {"PC 386", "D"},
    {"MAX DELAY", "E"},
    {"EXIT", 0},
};

char speed_code[2] = "";
char message_buffer[80];

enum { SPEED_COUNT = 5, SPEED_EXIT = 6 };

int choose_speed(void)
{
    int r = select_ignoring_alt_f1(speed_rows, 6, "DEMO SPEED SELECTION", 1);
    if (r >= 1 && r <= SPEED_COUNT) {
        speed_code[0] = speed_rows[r].code[0];
        speed_code[1] = 0;
    }
    return r;
}

void launch_demo(const char *first_path, const char *second_path,
                 const char *const *arguments, const char *failure_format)
{
    show_status("Wait...");
    replace_process(first_path, arguments);
    int error = replace_process(second_path, arguments);
    snprintf(message_buffer, sizeof message_buffer, failure_format, error);
    show_status(message_buffer);
    wait_for_acknowledgement();
}

void run_self_running_demo(void)
{
    int r = choose_speed();
    if (r < 1 || r > SPEED_COUNT)
        return;
    const char *arguments[5] = {"PLAYBACK.EXE", adapter_letter, adapter_code, speed_code, 0};
    launch_demo("PLAYBACK.EXE", "\\PLAYBACK.EXE", arguments,
                "...self-running demonstration call failed...error %d");
}

void run_interactive_editor(void)
{
    const char *arguments[4] = {"INTERACT.EXE", adapter_letter, adapter_code, 0};
    launch_demo("INTERACT.EXE", "\\INTERACT.EXE", arguments,
                "...interactive demonstration call failed...error %d");
}
