// SPDX-License-Identifier: MIT
#include "harness/scripted_user.h"

#include "platform/pc/machine.h"

namespace {

// Whether a click's buttons are still down.
bool click_held = false;

// How many times the program has read the buttons of the held click.
int click_reads = 0;

// A click is seen by the program's first reads of the buttons and let go of
// at the last of them.
void on_mouse_polled(int function)
{
    if (!click_held || function != 3)
        return;
    if (++click_reads >= USER_CLICK_READS) {
        click_held = false;
        pc_mouse_set_buttons(0);
    }
}

}  // namespace

void user_start(void)
{
    click_held = false;
    click_reads = 0;
    pc.mouse_polled = on_mouse_polled;
}

void user_act(const UserAction &action)
{
    switch (action.kind) {
    case USER_KEY:
        pc_push_key((uint16_t)action.a);
        break;
    case USER_MOVE:
        pc_mouse_move((action.a - 1) * 8, (action.b - 1) * 8);
        break;
    case USER_CLICK:
        pc_mouse_set_buttons(action.a);
        click_held = true;
        click_reads = 0;
        break;
    }
}

bool user_let_go_of_held_click(void)
{
    if (!click_held)
        return false;
    click_held = false;
    pc_mouse_set_buttons(0);
    return true;
}
