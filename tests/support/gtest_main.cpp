// SPDX-License-Identifier: MIT
// The entry point of every test program: gtest's own, except that a run in
// which no test is selected fails, so that a filter aimed at the wrong test
// program (or mistyped) is not taken for a pass.
#include <gtest/gtest.h>

#include <stdio.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    if (status == 0 && !GTEST_FLAG_GET(list_tests) &&
        testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        fprintf(stderr, "%s: no test of this program matches the filter \"%s\"\n", argv[0],
                GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    return status;
}
