// The mouse driver, software interrupt 33h, and the pointer on the text
// screen.  A text cell is cell_width by cell_height driver pixels.
#ifndef CONSOLE_MOUSE_H
#define CONSOLE_MOUSE_H

#include <stdint.h>

#include "config/config.h"

extern int16_t mouse_present;
extern int16_t cell_width;
extern int16_t cell_height;
extern int16_t mouse_x;
extern int16_t mouse_y;
extern int16_t last_mouse_x;
extern int16_t last_mouse_y;

// The driver calls that other files make: reset (AX = 0, the result in
// AX), the pointer's position (function 3), the buttons down (function 3,
// BX) and the right button (function 5).
int16_t mouse_reset(void);
void mouse_read(int16_t *x_out, int16_t *y_out);
int16_t mouse_buttons(void);
int16_t mouse_right_pressed(void);

// Resets the driver; with a driver, sets the ratio, confines the pointer to
// the body and shows it.
void start_mouse(void);
// Puts the pointer on a text cell (from 1) and takes it as seen, so that the
// next poll finds no movement.
void mouse_place(int column, int row);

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

#endif
