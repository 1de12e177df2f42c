// Reading a menu off the screen.
#ifndef TESTS_SUPPORT_MENU_PROBE_H
#define TESTS_SUPPORT_MENU_PROBE_H

#include "harness/sim.h"

// The screen line (5 to 21) whose column 3 shows the bar attribute: 0 for
// none, -1 for more than one.
inline int bar_line(const SimResult &r, int bar_attribute = 0x74)
{
    int found = 0;
    for (int line = 5; line <= 21; line++) {
        if (r.attribute(3, line) == bar_attribute) {
            if (found)
                return -1;  // two bars
            found = line;
        }
    }
    return found;
}

#endif
