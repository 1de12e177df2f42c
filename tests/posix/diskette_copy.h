// SPDX-License-Identifier: MIT
// A copy of the diskette in a directory of its own, for the tests that run
// the built korven in a terminal: it may be changed, and goes with the
// object.  The test program defines KORVEN_SOURCE_DIR.
#ifndef TESTS_POSIX_DISKETTE_COPY_H
#define TESTS_POSIX_DISKETTE_COPY_H

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temporary.h"
#include "tests/support/tmux_pane.h"

struct DisketteCopy {
    TemporaryDirectory directory{"korven-diskette"};
    std::string path = directory.path();

    DisketteCopy()
    {
        EXPECT_FALSE(path.empty()) << "no temporary directory for the diskette";
        program_output({"sh", "-c", "cp -p \"$0\"/* \"$1\"", KORVEN_SOURCE_DIR "/diskette", path});
    }
    // The name of a file of the copy.
    std::string file(const std::string &name) const { return directory.file(name); }
};

#endif
