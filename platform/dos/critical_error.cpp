// SPDX-License-Identifier: MIT
// The answer to a DOS critical error.  Plain code without DOS calls, so that
// the host's unit tests build it too.
#include "platform/dos/critical_error.h"

int critical_error_answer(int dos_major, int ah)
{
    if (dos_major < 3)
        return CRITICAL_IGNORE;  // DOS 2 knows no Fail and marks no answer as allowed
    if (ah & CRITICAL_MAY_FAIL)
        return CRITICAL_FAIL;
    if (ah & CRITICAL_MAY_IGNORE)
        return CRITICAL_IGNORE;
    return CRITICAL_ABORT;
}

void fill_critical_error_answers(int dos_major, uint8_t answers[8])
{
    for (int i = 0; i < 8; i++)
        answers[i] = (uint8_t)critical_error_answer(dos_major, i << 3);
}
