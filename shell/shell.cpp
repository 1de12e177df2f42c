// SPDX-License-Identifier: MIT
#include "shell/shell.h"

#include <string.h>

#include "console/console.h"
#include "console/layout.h"
#include "console/screen.h"
#include "interaction/viewer.h"
#include "platform/platform.h"
#include "shell/launcher.h"

// A row whose code names a file shows that document; the others act as
// run_main_menu_row says.  The header gives each list its size; a list one
// row short would end in a blank row, which the checks after it refuse.
constexpr MenuRow main_menu_rows[] = {
    {0, 0},
    {"INFORMATION ABOUT RUNNING THE DEMO", "DEMO.DOC"},
    {"SELF-RUNNING DEMONSTRATION PROGRAM", 0},
    {"INTERACTIVE DRAWING EDITOR", 0},
    {"SAMPLE POST-PROCESSOR OUTPUT ", 0},
    {"LIST CONVERSION PROGRAMS", "CONV.DOC"},
    {0, 0},
    {"ORDERING INFORMATION", "ORDER.DOC"},
    {0, 0},
    {"SELECT GRAPHICS ADAPTER TYPE", 0},
    {0, 0},
    {"QUIT", 0},
};

// A row's place in this list is data: its number plus 64 is the letter kept in adapter_letter and
// taken from the command line, so row 1 is "A", row 26 "Z" and row 30 "^". A row put in the middle
// shifts the letters of all that follow. The second field is the two-character code that goes into
// adapter_code.
constexpr MenuRow adapter_rows[] = {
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

// The code of each row but EXIT is the file name that browse_samples hands to view_document.
constexpr MenuRow sample_rows[] = {
    {0, 0},
    {"DESIGN RULE CHECK", "DEMO.DRC"},
    {"NET LIST", "DEMO.NET"},
    {"WIRE LIST", "DEMO.WRL"},
    {"BILL OF MATERIALS", "DEMO.BOM"},
    {"EXIT", 0},
};

static_assert(main_menu_rows[MAIN_QUIT].text != 0, "the main menu ends in QUIT");
static_assert(adapter_rows[ADAPTER_EXIT].text != 0, "the adapter list ends in EXIT");
static_assert(sample_rows[SAMPLE_EXIT].text != 0, "the sample outputs end in EXIT");

// The intro's block of lines, up to its null entry.
enum { INTRO_LINE_COUNT = 7 };
// The casts let the constants of two different enumerations be compared as plain numbers.
static_assert((int)INTRO_LINE_COUNT <= (int)INTRO_MAX_LINES,
              "the intro's block ends inside the body");
const char *const intro_lines[INTRO_LINE_COUNT + 1] = {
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

// The main menu's first showing highlights its first row.
static const int16_t FIRST_MAIN_ROW = MAIN_RUNNING_THE_DEMO;

// The chosen adapter in two forms, its letter and its code, which both demonstration programs get
// as arguments. They must name the same row, but are set in separate steps: the code when the row
// is chosen, the letter by the caller through set_adapter_letter.
char adapter_letter[2] = "";
char adapter_code[3] = "";
int16_t next_row = FIRST_MAIN_ROW;

// Cuts a code to what the target holds and always ends it: with a size of 3, two characters and
// the NUL. The code must not be null, so callers check the row's range first.
static void copy_code(char *target, const char *code, size_t size)
{
    strncpy(target, code, size - 1);
    target[size - 1] = 0;
}

// Clears only this file's state; the speed and the failure message are cleared by launcher_reset.
void shell_reset(void)
{
    adapter_letter[0] = 0;
    adapter_code[0] = 0;
    next_row = FIRST_MAIN_ROW;
}

// The way out for QUIT, for Esc at the start and for a break; the console is finished while the
// process still runs.
void quit_program(void)
{
    finish_console();
    process_exit(0);
}

// Takes the adapter from the first character alone and ignores the rest. "C" is 67, so row 3 and
// code "A2"; a lower-case "c" is 99, out of range, and gives -1, as do an empty and a null text. A
// refused text leaves adapter_code as it was.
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
    int r =
        select_ignoring_alt_f1(adapter_rows, ADAPTER_ROW_COUNT, "GRAPHICS ADAPTER SELECTION", 1);
    // The blank row and EXIT have no code to copy, so they must not get here.
    if (r >= 1 && r <= ADAPTER_COUNT)
        copy_code(adapter_code, adapter_rows[r].code, sizeof adapter_code);
    return r;
}

// The sample-outputs submenu, until EXIT.
static void browse_samples(void)
{
    // The bar moves on after each document: after row 2 it stands on row 3, and after the last
    // sample on EXIT. Backing out does not leave the list but puts the bar on EXIT; another result
    // shows it again with the bar's start unchanged.
    int initial = 1;
    for (;;) {
        int r = select_ignoring_alt_f1(sample_rows, SAMPLE_ROW_COUNT,
                                       "POST-PROCESSOR SAMPLE OUTPUTS", initial);
        if (r == SAMPLE_EXIT)
            return;
        if (r == MENU_BACK_OUT) {
            initial = SAMPLE_EXIT;
        } else if (r >= 1 && r <= SAMPLE_COUNT) {
            view_document(sample_rows[r].code);
            initial = r + 1;
        }
    }
}

// The reverse of adapter_from_argument: row 3 gives "C".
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
    // EXIT or backing out returns to the main menu without a launch.
    if (r < 1 || r > SPEED_COUNT)
        return;
    // The list ends in a null entry, and its order is what the started program sees: its own name,
    // letter, code, speed.
    const char *arguments[5] = {"PLAYBACK.EXE", adapter_letter, adapter_code, speed_code, 0};
    launch_demo("PLAYBACK.EXE", "\\PLAYBACK.EXE", arguments,
                "...self-running demonstration call failed...error %d");
}

// Main-menu row 3: the interactive editor, at once.
static void run_interactive_editor(void)
{
    const char *arguments[4] = {"INTERACT.EXE", adapter_letter, adapter_code, 0};
    // Comes back only when neither path could be run; the main menu then goes on.
    launch_demo("INTERACT.EXE", "\\INTERACT.EXE", arguments,
                "...interactive demonstration call failed...error %d");
}

// The action of a main-menu row (1 to MAIN_MENU_ROW_COUNT).
static void run_main_menu_row(int row)
{
    const char *document = main_menu_rows[row].code;
    // Rows with a document are done here, so the switch needs no case for them.
    if (document) {
        view_document(document);
        return;
    }
    switch (row) {
    case MAIN_SELF_RUNNING:
        run_self_running_demo();
        break;
    case MAIN_INTERACTIVE:
        run_interactive_editor();
        break;
    case MAIN_SAMPLES:
        browse_samples();
        break;
    case MAIN_ADAPTER: {
        int r = choose_adapter();
        // Leaving the list without a choice keeps the earlier letter and code, which still match.
        if (r >= 1 && r <= ADAPTER_COUNT)
            set_adapter_letter(r);
        break;
    }
    case MAIN_QUIT:
        quit_program();
    default:
        break;
    }
}

// The row highlighted after a row's action: the next row with text, but the
// first row after the adapter list.
static int16_t row_after(int row)
{
    if (row == MAIN_ADAPTER)
        return FIRST_MAIN_ROW;
    int next = row + 1;
    // Skips blank rows: after row 5 comes 7, as 6 has no text. The bound stops the search at QUIT,
    // inside the table.
    while (next < MAIN_QUIT && !main_menu_rows[next].text)
        next++;
    return (int16_t)next;
}

static void run_main_menu(void)
{
    next_row = FIRST_MAIN_ROW;
    for (;;) {
        // Unlike the other lists, this one takes Alt+F1 as a result of its own, handled below with
        // Esc.
        int r = select_from_menu(main_menu_rows, MAIN_MENU_ROW_COUNT, "MAIN MENU", MENU_COLUMN,
                                 next_row);
        if (r >= 1 && r <= MAIN_MENU_ROW_COUNT) {
            run_main_menu_row(r);
            // Reached after a document, a submenu or a failed launch; QUIT and a launch that works
            // do not return.
            next_row = row_after(r);
        } else {
            // Esc (MENU_BACK_OUT) and Alt+F1 (MENU_ALT_F1) move the bar to
            // QUIT.
            next_row = MAIN_QUIT;
        }
    }
}

void korven_main(int argc, char **argv)
{
    // Set first, so that a break at any later point leaves through quit_program.
    set_break_handler(quit_program);
    start_console();
    show_title(title_banner);
    int row = -1;
    if (argc > 1)
        row = adapter_from_argument(argv[1]);
    // Without a usable argument the intro and the adapter list come first; with one, the main menu
    // follows the title at once.
    if (row < 0) {
        show_lines(intro_lines);
        if (wait_for_acknowledgement() == KEY_ESCAPE)
            quit_program();
        row = choose_adapter();
        if (row == MENU_BACK_OUT || row == ADAPTER_EXIT)
            quit_program();
    }
    // Both ways here have set adapter_code for this row; the letter completes the pair before any
    // program can be launched.
    set_adapter_letter(row);
    run_main_menu();
    process_exit(0);
}
