// SPDX-License-Identifier: MIT
// Reading a menu off the screen.
#ifndef TESTS_SUPPORT_MENU_PROBE_H
#define TESTS_SUPPORT_MENU_PROBE_H

#include "harness/sim.h"

// The screen line of the body (4 to 21) whose column 3 shows the bar
// attribute, as `attribute(column, row)` reads the screen: 0 for none, -1
// for more than one.
template <class Attribute> int bar_line_of(Attribute attribute, int bar_attribute = 0x74)
{
    int found = 0;
    for (int line = 4; line <= 21; line++) {
        if (attribute(3, line) == bar_attribute) {
            if (found)
                return -1;  // two bars
            found = line;
        }
    }
    return found;
}

// The bar's line on the screen of a run.
inline int bar_line(const SimResult &r, int bar_attribute = 0x74)
{
    return bar_line_of([&r](int column, int row) { return r.attribute(column, row); },
                       bar_attribute);
}

#endif
