// SPDX-License-Identifier: MIT
// The viewer's status line while it shows a page, as the tests and the
// viewer's fuzz oracle expect it: the one place the tests write its format.
#ifndef TESTS_SUPPORT_VIEWER_STATUS_H
#define TESTS_SUPPORT_VIEWER_STATUS_H

#include <stdio.h>

#include <string>

// "Page" and the page number (from 1), as the status line begins.
inline std::string viewer_page_label(int page)
{
    char text[24];
    snprintf(text, sizeof text, "Page  %3d", page);
    return text;
}

// The whole status line, 76 characters: the page label, then "...more..."
// or, on the page where the text ends, "...end of text...", ending in the
// 75th column.
inline std::string viewer_status(int page, bool at_end)
{
    const std::string tail = at_end ? "...end of text..." : "...more...";
    std::string line = viewer_page_label(page);
    line += std::string(75 - line.size() - tail.size(), ' ') + tail;
    line.resize(76, ' ');
    return line;
}

#endif
