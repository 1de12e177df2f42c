// SPDX-License-Identifier: MIT
// The page's file system (web_files.cpp) and the diskette's files
// (web_diskette.cpp, made by the build from the diskette's folder): built
// into the module, or fetched by the page after its first screen into room
// the module keeps for them.
#ifndef KORVEN_PLATFORM_WEB_WEB_FILES_H
#define KORVEN_PLATFORM_WEB_WEB_FILES_H

#include <stdint.h>

struct WebDisketteFile {
    const char *name;
    const uint8_t *data;
    uint32_t size;
    int fetched;  // its bytes come from the page, into data
};

extern const WebDisketteFile web_diskette[];
extern const int web_diskette_count;
// The room of the fetched files, one after another in the table's order.
extern uint8_t web_fetched_bytes[];
extern const uint32_t web_fetched_size;

// Draws the screen as the program has left it (web.cpp), before the
// program waits for the fetched files.
void web_draw_now(void);

#endif
