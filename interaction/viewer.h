// SPDX-License-Identifier: MIT
// The document viewer: a text file shown a page of rows at a time in the
// body.
#ifndef INTERACTION_VIEWER_H
#define INTERACTION_VIEWER_H

#include <stdint.h>

#include "console/layout.h"

// The pages a document can have: the table of their starts ends there.  A
// page is VIEWER_PAGE_ROWS rows (console/layout.h).
enum { VIEWER_MAX_PAGES = 200 };

// The state of the call under way, visible to the tests that check its rules.
struct ViewerState {
    int32_t page_starts[VIEWER_MAX_PAGES];
    int16_t current_page;
    int16_t furthest_page;
    int16_t at_end;
    int16_t redraw;
    int16_t leave;
};

extern ViewerState viewer_state;

void view_document(const char *path);

// Puts the state back as at the program's start, every field zero.
void viewer_reset(void);

#endif
