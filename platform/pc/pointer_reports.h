// SPDX-License-Identifier: MIT
// A host's pointer and wheel reports handed to the emulated mouse driver as
// the PC's own driver would have shown them to the program: the pointer is
// always on a cell before a button acts there, it never leaves the range
// the program set, and every change of the buttons is seen.  Shared by the
// hosts that take a user's pointer (the terminal and the web page).
#ifndef PLATFORM_PC_POINTER_REPORTS_H
#define PLATFORM_PC_POINTER_REPORTS_H

#include <stdint.h>

// One report of the user's pointer or wheel.
struct PointerReport {
    int on_screen;  // 0 when the user's pointer is off the PC's screen
    int column, row;  // the cell under it, from 0
    int buttons;  // held now: bit 0 left, 1 right, 2 middle
    int wheel;  // a wheel notch, typed as `key`
    uint16_t key;
};

// One item of a host's input for the program: a key, or a pointer report.
struct PcInput {
    int is_key;
    uint16_t key;
    PointerReport report;
};

// What a host that takes a user's keys and pointer gives the emulated PC.
struct PcInputHost {
    // Puts the item at the head of the host's queue into *item; 0 when the
    // queue is empty.
    int (*next)(PcInput *item);
    // Removes that item.
    void (*take)(void);
    // Shows the screen as the program has left it.
    void (*show)(void);
    // Waits until the user does something (or a wait of the host's own ends)
    // and queues it.
    void (*sleep)(void);
};

// Makes `host` the source of the program's input: its keyboard waits and
// reads of the mouse go through it from now on.  The host's queued input
// is handed over one step at a time: keys and motion as they come, and a
// change of the buttons only as the first thing of a step, and then alone,
// so that the program sees every press and every release; motion outside
// the pointer's range moves nothing, a press there is never given, a
// release there lets go, a wheel notch there is its key.  A wheel notch
// moves the pointer to the user's only when the user's pointer moved since
// the last report: N notches in one place are N keys from wherever the
// program has put its pointer meanwhile.
void pc_attach_input(const PcInputHost &input);

#endif
