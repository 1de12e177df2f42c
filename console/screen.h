// The fixed screen: frame, title line, body, status line and prompt line,
// the colour scheme, the text cursor and the acknowledgement prompt.
#ifndef CONSOLE_SCREEN_H
#define CONSOLE_SCREEN_H

#include <stdint.h>

#include "config/config.h"

struct FrameBand {
    int16_t count;
    int16_t left;
    int16_t fill;
    int16_t right;
};

extern int16_t cursor_start_line;
extern int16_t cursor_end_line;
extern const FrameBand frame_bands[7];

// The attributes of a menu row and of the highlighted bar on a monochrome
// display, where the scheme's colours are not used for them.
enum { MONOCHROME_ROW_ATTRIBUTE = 7, MONOCHROME_BAR_ATTRIBUTE = 112 };

// The colours of a menu row that is not highlighted, and of the bar.
void set_row_colours(void);
void set_bar_colours(void);

void start_console(void);
void finish_console(void);
void show_title(const char *text);
void show_status(const char *text);
void show_prompt(const char *text);
void show_heading(const char *text, int column);
void clear_body(void);
void show_lines(const char *const *lines);
int wait_for_acknowledgement(void);
void set_cursor_shape(int start_line, int end_line);
void hide_cursor(void);
void show_cursor(void);
int get_video_mode(void);
void draw_band(int count, int left, int fill, int right);

#endif
