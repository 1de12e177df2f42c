// A host's pointer and wheel reports handed to the emulated mouse driver as
// the PC's own driver would have shown them to the program: the pointer is
// always on a cell before a button acts there, it never leaves the range
// the program set, and every change of the buttons is seen.  Shared by the
// hosts that take a user's pointer (the terminal and the web page).
#ifndef PLATFORM_PC_POINTER_REPORTS_H
#define PLATFORM_PC_POINTER_REPORTS_H

#include <stdint.h>

// What one step of a host's input did with a report.
enum {
    REPORT_DONE,  // handed over; the host goes on with its queue
    REPORT_STOP,  // left at the head of the queue for a later step
    REPORT_MOVED_FIRST,  // only the pointer moved there: the step ends
    REPORT_BUTTONS  // the buttons changed: the step ends with the report taken
};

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

// Starts a step of the host's input.
void pc_reports_begin_step(void);

// Hands a report to the driver; `applied` says whether this step handed
// over anything before it.  Motion outside the pointer's range leaves the
// pointer where it is, a press there is never given (nor the rest of that
// button's hold), a release there lets go; a wheel notch there is its key.
int pc_apply_report(const PointerReport &report, int applied);

// The host waits for input for the program (its keyboard wait).
void pc_reports_note_wait(void);

// The program read the buttons and the pointer (INT 33h function 3).  The
// last change of the buttons is answered by two reads before queued input
// goes on: then `hand_over` (when `queued`) gives the next step, or, while
// the program only waits for a button's release, `wait` sleeps until the
// user does something; each returns 2 when the buttons changed.
void pc_reports_buttons_read(int queued, int (*hand_over)(void), int (*wait)(void));

#endif
