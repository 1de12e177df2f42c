// SPDX-License-Identifier: MIT
// The entry point of every test program: gtest's, except that a run that
// selects no test at all fails, so that a filter aimed at the wrong test
// program says so instead of passing with nothing run.
#include <gtest/gtest.h>

#include <stdio.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    if (status == 0 && !GTEST_FLAG_GET(list_tests) &&
        ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        fprintf(stderr,
                "%s: no test matches the filter \"%s\"; the tests of each test program are "
                "listed in the README (Developing) and by --gtest_list_tests\n",
                argv[0], GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    return status;
}
