// SPDX-License-Identifier: MIT
// The emulated PC: text video memory, the video BIOS, the BIOS keyboard
// buffer, the speaker and an INT 33h mouse driver.  The test harness and the
// terminal back end drive it from outside through this interface.
#ifndef PLATFORM_PC_MACHINE_H
#define PLATFORM_PC_MACHINE_H

#include <stdint.h>

enum { PC_KEY_BUFFER = 32 };

struct PcMouse {
    int installed;  // a driver answers the reset
    int x, y;  // pointer position in driver pixels
    int x_min, x_max, y_min, y_max;
    int ratio_x, ratio_y;  // mickeys per 8 pixels
    int hide_count;  // 0: pointer shown; below 0: hidden
    int buttons;  // bit 0 left, bit 1 right, bit 2 middle
    int resets;  // how many times the driver was reset
    // Writes into the cell under the shown pointer: on a real PC the driver
    // puts its saved cell back when the pointer moves, undoing such a write.
    long writes_under_pointer;
};

struct PcMachine {
    uint16_t video[2000];
    int video_mode;
    int cursor_start, cursor_end;  // cursor shape scan lines
    int cursor_column, cursor_row;  // BIOS cursor, from 0
    uint16_t keys[PC_KEY_BUFFER];
    int key_head, key_count;
    long bells;
    PcMouse mouse;
    // Counts every change the program makes to what the user sees or to the
    // driver; a key poll that finds nothing new since the last empty poll
    // means the program is waiting for the user.
    unsigned long generation;
    unsigned long idle_generation;
    // The generation at the program's last read of the buttons, and whether
    // that read found a button down and nothing changed since the one before.
    unsigned long button_read_generation;
    int awaits_release;
    // Called when the program waits for input; may add keys or move the mouse.
    void (*wait_for_input)(void);
    // Called before the driver answers function 3 or 5.
    void (*mouse_polled)(int function);
    // The program's action for Ctrl+Break: the emulated keyboard has no such
    // key, so it is only kept.
    void (*break_action)(void);
};

extern PcMachine pc;

// Powers the machine on as a DOS prompt hands it to the program: blanks in
// attribute 7 with the starting command "A:\>KORVEN" on row 24, the cursor
// at the start of row 25; the video mode, an empty keyboard, a mouse driver
// present or not.
void pc_power_on(int video_mode, int mouse_installed);

// Puts a BIOS key word (scan code in the high byte, character in the low
// byte) into the keyboard buffer; 0 when it is full.
int pc_push_key(uint16_t key);

// Moves the pointer as the user's hand does, clamped to the driver's ranges.
void pc_mouse_move(int x, int y);
void pc_mouse_set_buttons(int buttons);

// True during a read of the buttons (function 3) when a button is down and
// the program has changed nothing since its previous read: it is only
// waiting for the user to let go.
int pc_program_awaits_release(void);

// True when the pointer is drawn over video memory now.
int pc_pointer_visible(void);
// A cell as the user sees it: video memory with the pointer over it.
uint16_t pc_visible_cell(int index);

#endif
