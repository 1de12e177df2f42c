// SPDX-License-Identifier: MIT
// Calling the program's operations directly on the emulated PC with a list
// of keys that the user types while they wait.  When the list is used up and
// the operation waits again, control comes back to the test.
#ifndef TESTS_SUPPORT_KEY_SCRIPT_H
#define TESTS_SUPPORT_KEY_SCRIPT_H

#include <setjmp.h>
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

extern jmp_buf keys_used_up;

// Installs the keys as what the user types next.
void script_keys(const std::vector<uint16_t> &keys);
// A test calls script_keys, then `if (setjmp(keys_used_up))` handles the
// return of control when the keys have run out, then calls the operation.

// What the emulated PC's video memory shows now: the characters of a row
// from one column to another, and the attribute of a cell (from 1).
std::string video_text(int row, int from, int to);
int video_attribute(int column, int row);

#endif
