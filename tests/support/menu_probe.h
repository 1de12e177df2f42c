// SPDX-License-Identifier: MIT
// Reading a menu off the screen.
#ifndef TESTS_SUPPORT_MENU_PROBE_H
#define TESTS_SUPPORT_MENU_PROBE_H

#include <string>

#include "console/layout.h"
#include "harness/sim.h"
#include "shell/launcher.h"
#include "shell/shell.h"
#include "tests/support/screen_test.h"

// The last column of the bar of a list at MENU_COLUMN: the bar's text is
// the body's width less twice the list's column, with a blank either side.
enum { BAR_LAST_COLUMN = 76 };

// The line of the body whose first column of the list shows the bar
// attribute, as `attribute(column, row)` reads the screen: 0 for none, -1
// for more than one.
template <class Attribute> int bar_line_of(Attribute attribute, int bar_attribute = 0x74)
{
    int found = 0;
    for (int line = BODY_TOP_ROW; line <= BODY_BOTTOM_ROW; line++) {
        if (attribute(MENU_COLUMN, line) == bar_attribute) {
            if (found)
                return -1;  // two bars
            found = line;
        }
    }
    return found;
}

// A list's line as it shows from the list's column to the body's end: the
// row's text between a blank before it and the blanks after it.
inline std::string list_line(const SimResult &r, int line)
{
    return r.text(line, MENU_COLUMN, BODY_RIGHT_COLUMN);
}

// What list_line reads for a row's text.
inline std::string list_line_of(const std::string &text)
{
    return " " + padded(text, BODY_RIGHT_COLUMN - MENU_COLUMN);
}

// A list's line across the bar's columns.
inline std::string bar_columns(const SimResult &r, int line)
{
    return r.text(line, MENU_COLUMN, BAR_LAST_COLUMN);
}

// What bar_columns reads for a row's text.
inline std::string bar_columns_of(const std::string &text)
{
    return padded(" " + text, BAR_LAST_COLUMN - MENU_COLUMN + 1);
}

// The bar's line on the screen of a run.
inline int bar_line(const SimResult &r, int bar_attribute = 0x74)
{
    return bar_line_of([&r](int column, int row) { return r.attribute(column, row); },
                       bar_attribute);
}

#endif
