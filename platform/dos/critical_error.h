// SPDX-License-Identifier: MIT
// The program's answer to a DOS critical error (a disk that is not ready, a
// sector that cannot be read), given without asking the user.
#ifndef PLATFORM_DOS_CRITICAL_ERROR_H
#define PLATFORM_DOS_CRITICAL_ERROR_H

#include <stdint.h>

// The answers DOS takes from a critical-error handler in AL.
enum { CRITICAL_IGNORE = 0, CRITICAL_RETRY = 1, CRITICAL_ABORT = 2, CRITICAL_FAIL = 3 };

// The bits of AH, from DOS 3 on, that name the answers the error allows
// besides Abort, which is always allowed.
enum { CRITICAL_MAY_FAIL = 0x08, CRITICAL_MAY_RETRY = 0x10, CRITICAL_MAY_IGNORE = 0x20 };

// The answer to an error with the type and flags `ah` under DOS major
// version `dos_major`: Fail where the error allows it and DOS knows it (DOS
// 3 and later), else Ignore where the error allows it (DOS 2 allows it for
// every error), else Abort.  Retry is never answered: with no prompt shown,
// a drive left open would be retried for ever.
int critical_error_answer(int dos_major, int ah);

// Fills the handler's table of answers: entry i for AH bits 3 to 5 equal to i.
void fill_critical_error_answers(int dos_major, uint8_t answers[8]);

#endif
