// SPDX-License-Identifier: MIT
// The mouse driver, software interrupt 33h, and the pointer on the text
// screen.  A text cell is MOUSE_CELL_WIDTH by MOUSE_CELL_HEIGHT driver
// pixels.
#ifndef CONSOLE_MOUSE_H
#define CONSOLE_MOUSE_H

#include <stdint.h>

#include "config/config.h"

// The driver's pixels of a text cell in the text modes.
enum { MOUSE_CELL_WIDTH = 8, MOUSE_CELL_HEIGHT = 8 };

// True when start_mouse found a mouse driver.
int16_t mouse_present(void);

// The driver calls that other files make: reset (AX = 0, the result in
// AX), the buttons down (function 3, BX) and the right button (function 5).
int16_t mouse_reset(void);
int16_t mouse_buttons(void);
int16_t mouse_right_pressed(void);

// Resets the driver; with a driver, sets the ratio, confines the pointer to
// the body and shows it.
void start_mouse(void);
// Puts the pointer on a text cell (from 1) and takes it as seen, so that the
// next poll finds no movement.
void mouse_place(int column, int row);
// Reads the pointer; when it has moved since it was last seen, takes the
// new place as seen, puts the text line under it (from 1) in *line and
// returns true.
int16_t mouse_moved(int *line);

// Hide and show the pointer around writes into the body, where a driver is
// loaded; always in pairs within one operation.
void hide_pointer(void);
void show_pointer(void);

// The buttons of a click, as mouse_click_button tells them.
enum { MOUSE_LEFT = 1, MOUSE_RIGHT = 2 };
// The button of a click just seen, the left one tested first: MOUSE_LEFT,
// MOUSE_RIGHT, or 0 when only the middle button is down.
int16_t mouse_click_button(void);
// Waits until every button is up, so that a click acts once.
void mouse_wait_release(void);

// Forgets the driver and the pointer's place, as at the program's start.
void mouse_state_reset(void);

#endif
