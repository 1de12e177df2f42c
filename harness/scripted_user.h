// SPDX-License-Identifier: MIT
// The scripted user: what a person's keys, pointer moves and clicks do to
// the emulated PC, with one rule for letting go of a click.  korven-sim, the
// test driver and the viewer's fuzz target all act through it, so a click
// means the same in each.
#ifndef HARNESS_SCRIPTED_USER_H
#define HARNESS_SCRIPTED_USER_H

#include <stdint.h>

// The kinds of action a person takes.
enum UserActionKind { USER_KEY, USER_MOVE, USER_CLICK };

// One action: a BIOS key word (USER_KEY), a text cell from 1 (USER_MOVE:
// column, row), or the buttons pressed (USER_CLICK: bit 0 left, bit 1 right,
// bit 2 middle).
struct UserAction {
    UserActionKind kind;
    int a, b;
};

// How many reads of the buttons (function 3) see a click before the user
// lets go: the program's wait for the release is gone through each time.
enum { USER_CLICK_READS = 3 };

// Starts a run with no button held and hooks the driver's button reads on
// the emulated PC (set after pc_power_on).
void user_start(void);

// Does one action on the emulated PC.
void user_act(const UserAction &action);

// Called when the program waits for input: true when a click was still held
// (the program never read the buttons); the user has now let go of it, and
// that is this wait's action.
bool user_let_go_of_held_click(void);

#endif
