#include "shell/shell.h"

#include <string.h>

#include "console/console.h"
#include "console/screen.h"
#include "interaction/viewer.h"
#include "platform/platform.h"
#include "shell/launcher.h"

const MenuRow main_menu_rows[12] = {
    {0, 0},
    {"INFORMATION ABOUT RUNNING THE DEMO", 0},
    {"SELF-RUNNING DEMONSTRATION PROGRAM", 0},
    {"INTERACTIVE DRAWING EDITOR", 0},
    {"SAMPLE POST-PROCESSOR OUTPUT ", 0},
    {"LIST CONVERSION PROGRAMS", 0},
    {0, 0},
    {"ORDERING INFORMATION", 0},
    {0, 0},
    {"SELECT GRAPHICS ADAPTER TYPE", 0},
    {0, 0},
    {"QUIT", 0},
};

const MenuRow adapter_rows[33] = {
    {0, 0},
    {"AT&T 6300 Hi-Res Graphics    640x400", "AT"},
    {"ATI VGA Wonder               800x600", "A1"},
    {"ATI VGA Wonder 512K         1024x768", "A2"},
    {"Genoa SuperEGA               640x480", "G1"},
    {"Genoa SuperEGA               800x600", "G2"},
    {"Genoa SuperVGA              1024x768", "G3"},
    {"Hercules Monochrome          720x348", "HE"},
    {"HP Vectra Hi-Res Graphics    640x400", "VE"},
    {"IBM CGA (or compatible)      640x200", "CG"},
    {"IBM EGA with 64K RAM         640x350", "64"},
    {"IBM EGA with 128K/256K RAM   640x350", "EG"},
    {"IBM MCGA (or compatible)     640x480", "MC"},
    {"IBM VGA (or compatible)      640x480", "VG"},
    {"NEC GB-1 EGA                 640x480", "NE"},
    {"Orchid ProDesigner           800x600", "O1"},
    {"Orchid ProDesigner VGA Plus 1024x768", "O2"},
    {"Paradise AutoSwitch EGA 480  640x480", "P1"},
    {"Paradise VGA                 800x600", "P2"},
    {"Paradise VGA1024 512K       1024x768", "P3"},
    {"Sigma Designs Color 400      640x400", "SI"},
    {"STB VGA EM-16 Plus           800x600", "S1"},
    {"STB VGA EM-16 Plus          1024x768", "S2"},
    {"Tecmar Graphics Master       640x400", "T1"},
    {"Tecmar VGA/AD                800x600", "T2"},
    {"Tecmar VGA/AD               1024x768", "T3"},
    {"Toshiba T3100                640x400", "31"},
    {"VEGA VIDEO7                  720x540", "V1"},
    {"VEGA VIDEO7                  800x600", "V2"},
    {"VEGA VIDEO7 VRAM            1024x768", "V3"},
    {"WYSE WY-700                 1280x800", "WY"},
    {0, 0},
    {"EXIT", 0},
};

const MenuRow sample_rows[6] = {
    {0, 0},
    {"DESIGN RULE CHECK", "DEMO.DRC"},
    {"NET LIST", "DEMO.NET"},
    {"WIRE LIST", "DEMO.WRL"},
    {"BILL OF MATERIALS", "DEMO.BOM"},
    {"EXIT", 0},
};

const char *const intro_lines[8] = {
    "KORVEN III DEMONSTRATION PROGRAM",
    " ",
    "This program demonstrates the capabilities and ease of use of",
    "KORVEN III Schematic Capture software.",
    " ",
    " ",
    "",
    0,
};

const char title_banner[] =
    "KORVEN III Demonstration Disk       Version 1.10       VELDRIX Systems  1989";

enum { ADAPTER_COUNT = 30, ADAPTER_EXIT = 32, SAMPLE_EXIT = 5 };

char adapter_letter[2] = "";
char adapter_code[3] = "";
int16_t next_row = 1;

static void copy_code(char *target, const char *code, size_t size)
{
    strncpy(target, code, size - 1);
    target[size - 1] = 0;
}

void quit_program(void)
{
    finish_console();
    process_exit(0);
}

int adapter_from_argument(const char *text)
{
    if (!text)
        return -1;
    unsigned c = (unsigned char)text[0];
    if (c < 65 || c > 94)
        return -1;
    copy_code(adapter_code, adapter_rows[c - 64].code, sizeof adapter_code);
    return (int)(c - 64);
}

// The adapter list; for an adapter row sets adapter_code.  Returns the
// selection result.
static int choose_adapter(void)
{
    int r = select_ignoring_alt_f1(adapter_rows, 32, "GRAPHICS ADAPTER SELECTION", 1);
    if (r >= 1 && r <= ADAPTER_COUNT)
        copy_code(adapter_code, adapter_rows[r].code, sizeof adapter_code);
    return r;
}

// The sample-outputs submenu, until EXIT.
static void browse_samples(void)
{
    int initial = 1;
    for (;;) {
        int r = select_ignoring_alt_f1(sample_rows, 5, "POST-PROCESSOR SAMPLE OUTPUTS", initial);
        if (r == SAMPLE_EXIT)
            return;
        if (r == MENU_BACK_OUT) {
            initial = SAMPLE_EXIT;
        } else if (r >= 1 && r <= 4) {
            view_document(sample_rows[r].code);
            initial = r + 1;
        }
    }
}

static void set_adapter_letter(int row)
{
    adapter_letter[0] = (char)(64 + row);
    adapter_letter[1] = 0;
}

// Main-menu row 2: the speed list, then for a speed the self-running
// demonstration.
static void run_self_running_demo(void)
{
    int r = choose_speed();
    if (r < 1 || r > SPEED_COUNT)
        return;
    const char *arguments[5] = {"PLAYBACK.EXE", adapter_letter, adapter_code, speed_code, 0};
    launch_demo("PLAYBACK.EXE", "\\PLAYBACK.EXE", arguments,
                "...self-running demonstration call failed...error %d");
}

// Main-menu row 3: the interactive editor, at once.
static void run_interactive_editor(void)
{
    const char *arguments[4] = {"INTERACT.EXE", adapter_letter, adapter_code, 0};
    launch_demo("INTERACT.EXE", "\\INTERACT.EXE", arguments,
                "...interactive demonstration call failed...error %d");
}

static void run_main_menu(void)
{
    next_row = 1;
    for (;;) {
        int r = select_from_menu(main_menu_rows, 11, "MAIN MENU", 3, next_row);
        switch (r) {
        case MENU_BACK_OUT:
            next_row = 11;
            break;
        case 1:
            view_document("DEMO.DOC");
            next_row = 2;
            break;
        case 2:
            run_self_running_demo();
            next_row = 3;
            break;
        case 3:
            run_interactive_editor();
            next_row = 4;
            break;
        case 4:
            browse_samples();
            next_row = 5;
            break;
        case 5:
            view_document("CONV.DOC");
            next_row = 7;
            break;
        case 7:
            view_document("ORDER.DOC");
            next_row = 9;
            break;
        case 9: {
            int r9 = choose_adapter();
            if (r9 >= 1 && r9 <= ADAPTER_COUNT)
                set_adapter_letter(r9);
            next_row = 1;
            break;
        }
        case 11:
            quit_program();  // never returns: no fall-through into default
        default:
            next_row = (int16_t)(r + 1);
            break;
        }
    }
}

void korven_main(int argc, char **argv)
{
    set_break_handler(quit_program);
    start_console();
    show_title(title_banner);
    int row = -1;
    if (argc > 1)
        row = adapter_from_argument(argv[1]);
    if (row < 0) {
        show_lines(intro_lines);
        if (wait_for_acknowledgement() == KEY_ESCAPE)
            quit_program();
        row = choose_adapter();
        if (row == MENU_BACK_OUT || row == ADAPTER_EXIT)
            quit_program();
    }
    set_adapter_letter(row);
    run_main_menu();
    process_exit(0);
}
