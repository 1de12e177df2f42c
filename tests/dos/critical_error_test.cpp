// SPDX-License-Identifier: MIT
// The answers the MS-DOS build gives to critical errors, for every set of
// answers an error allows, checked against a table and against what DOS does
// with an answer the error does not allow.
#include <gtest/gtest.h>

#include "platform/dos/critical_error.h"

namespace {

const char *answer_name(int answer)
{
    switch (answer) {
    case CRITICAL_IGNORE:
        return "Ignore";
    case CRITICAL_RETRY:
        return "Retry";
    case CRITICAL_ABORT:
        return "Abort";
    case CRITICAL_FAIL:
        return "Fail";
    }
    return "?";
}

// What DOS 3.1 and later carry out for an answer: Ignore or Retry where the
// error does not allow it becomes Fail, and Fail where it does not allow it
// becomes Abort.
int carried_out(int answer, int ah)
{
    if (answer == CRITICAL_IGNORE && !(ah & CRITICAL_MAY_IGNORE))
        answer = CRITICAL_FAIL;
    if (answer == CRITICAL_RETRY && !(ah & CRITICAL_MAY_RETRY))
        answer = CRITICAL_FAIL;
    if (answer == CRITICAL_FAIL && !(ah & CRITICAL_MAY_FAIL))
        answer = CRITICAL_ABORT;
    return answer;
}

struct Case {
    int dos_major;
    bool fail, retry, ignore;
    int answer;
};

const Case cases[] = {
    {5, false, false, false, CRITICAL_ABORT},
    {5, true, false, false, CRITICAL_FAIL},
    {5, false, true, false, CRITICAL_ABORT},
    {5, true, true, false, CRITICAL_FAIL},
    {5, false, false, true, CRITICAL_IGNORE},
    {5, true, false, true, CRITICAL_FAIL},
    {5, false, true, true, CRITICAL_IGNORE},
    {5, true, true, true, CRITICAL_FAIL},
    {3, false, false, false, CRITICAL_ABORT},
    {3, true, true, true, CRITICAL_FAIL},
    {3, false, true, true, CRITICAL_IGNORE},
    // DOS 2 sets none of the bits and has no Fail; it takes Ignore always.
    {2, false, false, false, CRITICAL_IGNORE},
    {2, true, true, true, CRITICAL_IGNORE},
};

int flags_of(const Case &c)
{
    return (c.fail ? CRITICAL_MAY_FAIL : 0) | (c.retry ? CRITICAL_MAY_RETRY : 0) |
           (c.ignore ? CRITICAL_MAY_IGNORE : 0);
}

}  // namespace

TEST(CriticalError, AnswerForEachSetOfAllowedAnswers)
{
    for (const Case &c : cases) {
        int ah = flags_of(c);
        EXPECT_STREQ(answer_name(c.answer), answer_name(critical_error_answer(c.dos_major, ah)))
            << "DOS " << c.dos_major << ", AH " << std::hex << ah;
        // The other bits of AH (disk error or not, the area, read or write)
        // change nothing.
        for (int other : {0x01, 0x06, 0x80, 0xc7})
            EXPECT_EQ(c.answer, critical_error_answer(c.dos_major, ah | other))
                << "DOS " << c.dos_major << ", AH " << std::hex << (ah | other);
    }
}

TEST(CriticalError, DosCarriesOutTheAnswerAsGivenAndAbortsOnlyWhenNothingElseIsAllowed)
{
    for (int dos_major : {3, 4, 5, 6, 7}) {
        for (int ah = 0; ah < 0x40; ah += 8) {
            int answer = critical_error_answer(dos_major, ah);
            EXPECT_NE(CRITICAL_RETRY, answer);
            EXPECT_EQ(answer, carried_out(answer, ah)) << "AH " << std::hex << ah;
            bool other_allowed = ah & (CRITICAL_MAY_FAIL | CRITICAL_MAY_IGNORE);
            EXPECT_EQ(!other_allowed, answer == CRITICAL_ABORT) << "AH " << std::hex << ah;
        }
    }
}

TEST(CriticalError, TheHandlersTableIsIndexedByTheFailRetryAndIgnoreBits)
{
    // The handler takes entry (AH >> 3) & 7: bit 0 Fail, bit 1 Retry, bit 2
    // Ignore allowed.
    const uint8_t dos5[8] = {CRITICAL_ABORT,  CRITICAL_FAIL, CRITICAL_ABORT,  CRITICAL_FAIL,
                             CRITICAL_IGNORE, CRITICAL_FAIL, CRITICAL_IGNORE, CRITICAL_FAIL};
    uint8_t answers[8];
    fill_critical_error_answers(5, answers);
    for (int i = 0; i < 8; i++)
        EXPECT_STREQ(answer_name(dos5[i]), answer_name(answers[i])) << "entry " << i;
    fill_critical_error_answers(2, answers);
    for (int i = 0; i < 8; i++)
        EXPECT_STREQ("Ignore", answer_name(answers[i])) << "DOS 2, entry " << i;
}
