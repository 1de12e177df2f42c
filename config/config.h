// SPDX-License-Identifier: MIT
// The optional configuration file KORVEN.MGR: four screen colours and the
// two mouse ratios.  The six values live here; the screen and the mouse read
// them.
#ifndef CONFIG_CONFIG_H
#define CONFIG_CONFIG_H

#include <stdint.h>

// The four colours, in the order the file gives them, and the flag that the
// screen sets on a monochrome display (whose own colours then replace them).
struct ColourScheme {
    int16_t screen_background;
    int16_t bar_foreground;
    int16_t text_foreground;
    int16_t bar_background;
    int16_t monochrome;
};

// The colours of the screen: 0, 4, 15, 7 until the file says otherwise.
extern ColourScheme colour_scheme;
// Mickeys per 8 pixels handed to the mouse driver: 4 and 4 unless the file
// says otherwise.
extern int16_t mouse_ratio_x;
extern int16_t mouse_ratio_y;

// Reads KORVEN.MGR from the current directory, else from the directory named
// by VELDRIX, into the six values; without a usable file they stay as they
// are.
void read_config(void);

// Gives the six values their built-in ones again, as at the program's start.
void config_reset(void);

#endif
