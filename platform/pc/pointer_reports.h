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

// Set when the report at the head of the queue waits for the program to
// read the pointer; cleared at the start of each step.
extern int pc_report_held;

// One item of a host's input for the program: a key, or a pointer report.
struct PcInput {
    int is_key;
    uint16_t key;
    PointerReport report;
};

// Hands a host's queued input to the emulated PC, one step at a time: keys
// and motion as they come, and a change of the buttons only as the first
// thing of a step, and then alone, so that the program sees every press and
// every release; motion outside the pointer's range moves nothing, a press
// there is never given, a release there lets go, a wheel notch there is its
// key.  `next` puts the item at the head of the host's queue into
// *item (0 when the queue is empty); `take` removes that item.  Returns 0
// when nothing was handed over, 2 for a change of the buttons, else 1.
int pc_input_step(int (*next)(PcInput *item), void (*take)(void));

// The host waits for input for the program (its keyboard wait).
void pc_reports_note_wait(void);

// The program read the buttons and the pointer (INT 33h function 3).  The
// last change of the buttons is answered by two reads before queued input
// goes on: then `hand_over` (when `queued`) gives the next step, or, while
// the program only waits for a button's release, `wait` sleeps until the
// user does something; each returns 2 when the buttons changed.
void pc_reports_buttons_read(int queued, int (*hand_over)(void), int (*wait)(void));

#endif
