// SPDX-License-Identifier: MIT
#include "platform/pc/pointer_reports.h"

#include "platform/pc/machine.h"
#include "platform/platform.h"

namespace {

PcInputHost host;

// Set when the report at the head of the queue waits for the program to
// read the pointer; cleared at the start of each step.
int report_held = 0;

// What one step of a host's input did with a report.
enum {
    REPORT_DONE,  // handed over; the host goes on with its queue
    REPORT_STOP,  // left at the head of the queue for a later step
    REPORT_MOVED_FIRST,  // only the pointer moved there: the step ends
    REPORT_BUTTONS  // the buttons changed: the step ends with the report taken
};

// A change of the buttons waits until the program has read the pointer
// where it happens, and is then answered by two reads of the buttons before
// the next change may come.
int answered_cell = -1;  // the pointer's cell in the program's last read
int answers_left = 0;  // reads the last change of the buttons still needs
int waits_since_poll = 0;  // waits for input since the program last read the mouse
int ignored_buttons = 0;  // pressed outside the pointer's range: never given
// The cell of the last report taken (-1 before any, and off the screen):
// a wheel notch with the user's pointer still there moves nothing.
int reported_cell = -1;

int clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// Where the driver puts its pointer for the user's pointer on a PC cell: the
// cell's top-left pixel, or the nearest pixel of the cell inside the range
// the program set (INT 33h functions 7 and 8).  0 when no pixel of the cell
// lies inside that range: on the PC the pointer cannot be there.
int pointer_target(int column, int row, int *x, int *y)
{
    const PcMouse &m = pc.mouse;
    int left = column * 8, top = row * 8;
    if (left + 7 < m.x_min || left > m.x_max || top + 7 < m.y_min || top > m.y_max)
        return 0;
    *x = clamp(left, m.x_min, m.x_max);
    *y = clamp(top, m.y_min, m.y_max);
    return 1;
}

// The index of the screen cell under a driver pixel.
int cell_of(int x, int y)
{
    return y / 8 * VIDEO_COLUMNS + x / 8;
}

// The program must have read the pointer at (x, y) before a button or the
// wheel acts there, as on the PC, where the pointer is always there first.
// REPORT_DONE when it has; else the pointer is moved there (when nothing
// else was handed over in this step) or the report waits for the read.  A
// program that waits for keys twice without reading the mouse gets the
// report all the same.
int pointer_ready(int x, int y, int applied)
{
    if (cell_of(pc.mouse.x, pc.mouse.y) != cell_of(x, y)) {
        if (applied)
            return REPORT_STOP;
        pc_mouse_move(x, y);
        return REPORT_MOVED_FIRST;
    }
    if (answered_cell != cell_of(x, y) && waits_since_poll < 2) {
        report_held = 1;
        return REPORT_STOP;
    }
    return REPORT_DONE;
}

// The screen cell of a report, as an index; -1 off the screen.
int report_cell(const PointerReport &report)
{
    return report.on_screen ? report.row * VIDEO_COLUMNS + report.column : -1;
}

// Hands a report to the driver; `applied` says whether this step handed
// over anything before it.  Motion outside the pointer's range leaves the
// pointer where it is, a press there is never given (nor the rest of that
// button's hold), a release there lets go; a wheel notch there is its key.
int apply_report(const PointerReport &report, int applied)
{
    int x = pc.mouse.x, y = pc.mouse.y;
    int inside = report.on_screen && pointer_target(report.column, report.row, &x, &y);
    if (report.wheel) {
        // The program may have put its pointer elsewhere since (on the bar
        // it moved by a key): only a user's pointer that moved takes it
        // back, so that each notch goes on from where the last one left.
        if (inside && report_cell(report) != reported_cell) {
            int ready = pointer_ready(x, y, applied);
            if (ready != REPORT_DONE)
                return ready;
        } else if (answered_cell != cell_of(pc.mouse.x, pc.mouse.y) && waits_since_poll < 2) {
            // The program reads where the pointer last went before the key.
            report_held = 1;
            return REPORT_STOP;
        }
        return pc_push_key(report.key) ? REPORT_DONE : REPORT_STOP;
    }
    ignored_buttons &= report.buttons;
    if (!inside)
        ignored_buttons |= report.buttons & ~pc.mouse.buttons;
    int buttons = report.buttons & ~ignored_buttons;
    if (buttons == pc.mouse.buttons) {
        if (inside)
            pc_mouse_move(x, y);
        return REPORT_DONE;
    }
    if (answers_left > 0 && waits_since_poll < 2) {
        report_held = 1;
        return REPORT_STOP;
    }
    if (!inside) {
        x = pc.mouse.x;
        y = pc.mouse.y;
    }
    int ready = pointer_ready(x, y, applied);
    if (ready != REPORT_DONE)
        return ready;
    if (applied)
        return REPORT_STOP;
    pc_mouse_set_buttons(buttons);
    answers_left = 2;
    return REPORT_BUTTONS;
}

// Hands the host's queued input to the emulated PC, one step at a time.
// Returns 0 when nothing was handed over, 2 for a change of the buttons,
// else 1.
int input_step(void)
{
    int applied = 0;
    report_held = 0;
    PcInput item;
    while (host.next(&item)) {
        if (item.is_key) {
            if (!pc_push_key(item.key))
                break;
        } else {
            int step = apply_report(item.report, applied);
            if (step == REPORT_STOP)
                break;
            if (step == REPORT_MOVED_FIRST)
                return 1;
            reported_cell = report_cell(item.report);
            if (step == REPORT_BUTTONS) {
                host.take();
                return 2;
            }
        }
        host.take();
        applied = 1;
    }
    return applied;
}

// Shows the screen and sleeps until the user does something; returns what
// the step that handed it over returned.
int wait_for_user(void)
{
    waits_since_poll++;
    for (;;) {
        int applied = input_step();
        if (applied)
            return applied;
        host.show();
        if (report_held)
            return 1;  // the program reads the pointer first
        host.sleep();
    }
}

// The program waits for a key.
void on_wait_for_input(void)
{
    wait_for_user();
}

// The program read the buttons and the pointer (INT 33h function 3).  The
// last change of the buttons is answered by two reads before queued input
// goes on: then the next step is handed over, or, while the program only
// waits for a button's release, the user is waited for.
void on_mouse_polled(int function)
{
    if (function != 3)
        return;
    waits_since_poll = 0;
    PcInput item;
    if (answers_left > 0) {
        answers_left--;
    } else if (host.next(&item)) {
        if (input_step() == 2)
            answers_left--;
    } else if (pc_program_awaits_release()) {
        if (wait_for_user() == 2)
            answers_left--;
    }
    answered_cell = cell_of(pc.mouse.x, pc.mouse.y);
}

}  // namespace

void pc_attach_input(const PcInputHost &input)
{
    host = input;
    pc.wait_for_input = on_wait_for_input;
    pc.mouse_polled = on_mouse_polled;
}
