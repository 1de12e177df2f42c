// SPDX-License-Identifier: MIT
// The page's file system (web_files.cpp) and the diskette's files built
// into the module (web_diskette.cpp, made by the build from the diskette's
// folder).
#ifndef KORVEN_PLATFORM_WEB_WEB_FILES_H
#define KORVEN_PLATFORM_WEB_WEB_FILES_H

#include <stdint.h>

struct WebDisketteFile {
    const char *name;
    const uint8_t *data;
    uint32_t size;
};

extern const WebDisketteFile web_diskette[];
extern const int web_diskette_count;

#endif
