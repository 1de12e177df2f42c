// SPDX-License-Identifier: MIT
// The program's state as at its start, put back before every test of the
// test program, so that a test that left the program mid-way (or changed a
// program-wide value) changes nothing for the next one, nor for the runs of
// the scripted harness, whose child processes start as a copy of this one.
#ifndef TESTS_SUPPORT_PROGRAM_RESET_H
#define TESTS_SUPPORT_PROGRAM_RESET_H

// Powers the emulated PC on (video mode 3, no mouse driver) and runs each
// module's own reset, which gives its values their start ones; closes the
// streams left open.
void reset_program(void);

#endif
