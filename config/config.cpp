// SPDX-License-Identifier: MIT
#include "config/config.h"

#include <string.h>

#include "platform/platform.h"
#include "textstream/textstream.h"

// The values the program starts with, until the file says otherwise.
static constexpr ColourScheme BUILT_IN_COLOURS = {0, 4, 15, 7, 0};
static constexpr int16_t BUILT_IN_MOUSE_RATIO = 4;

ColourScheme colour_scheme = BUILT_IN_COLOURS;
int16_t mouse_ratio_x = BUILT_IN_MOUSE_RATIO;
int16_t mouse_ratio_y = BUILT_IN_MOUSE_RATIO;

static const char config_name[] = "KORVEN.MGR";

// The path, and afterwards the lines read from the file.
static char config_buffer[80];

// Builds "<directory><separator>KORVEN.MGR" in config_buffer.  A directory
// that already ends in a separator gets no second one.  Returns 0 when the
// path would not fit in the buffer.
static int build_path(const char *directory)
{
    size_t length = strlen(directory);
    int add_separator = !(length > 0 && directory[length - 1] == path_separator);
    size_t total = length + (add_separator ? 1 : 0) + strlen(config_name);
    if (total > sizeof config_buffer - 1)
        return 0;
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the name and its NUL follow
    memcpy(config_buffer, directory, length);
    if (add_separator)
        config_buffer[length++] = path_separator;
    strcpy(config_buffer + length, config_name);
    return 1;
}

static void read_values(TextStream *stream)
{
    for (;;) {
        if (!text_gets(config_buffer, (int)sizeof config_buffer, stream))
            return;  // no section line: the built-in values stand
        if (config_buffer[0] == '[')
            break;
    }
    int16_t values[6];
    if (text_scan_integers(stream, values, 6) < 6) {
        values[0] = 0;
        values[1] = 4;
        values[2] = 15;
        values[3] = 8;
        values[4] = 4;
        values[5] = 4;
    }
    colour_scheme.screen_background = values[0];
    colour_scheme.bar_foreground = values[1];
    colour_scheme.text_foreground = values[2];
    colour_scheme.bar_background = values[3];
    mouse_ratio_x = values[4];
    mouse_ratio_y = values[5];
}

void read_config(void)
{
    TextStream *stream = text_open(config_name);
    if (!stream) {
        const char *directory = environment_lookup("VELDRIX");
        if (!directory)
            return;
        if (!build_path(directory))
            return;
        stream = text_open(config_buffer);
        if (!stream)
            return;
    }
    read_values(stream);
    text_close(stream);
}

void config_reset(void)
{
    colour_scheme = BUILT_IN_COLOURS;
    mouse_ratio_x = BUILT_IN_MOUSE_RATIO;
    mouse_ratio_y = BUILT_IN_MOUSE_RATIO;
}
