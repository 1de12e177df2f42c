// SPDX-License-Identifier: MIT
#include "tests/support/program_reset.h"

#include <gtest/gtest.h>

#include "config/config.h"
#include "console/console.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "interaction/menu.h"
#include "interaction/viewer.h"
#include "platform/pc/disk.h"
#include "platform/pc/machine.h"
#include "shell/launcher.h"
#include "shell/shell.h"
#include "textstream/textstream.h"

// Puts the emulated PC and the modules back to their start values, and has gtest do it before each
// test. A static initialiser appends a listener whose OnTestStart calls the reset ahead of the
// fixture's constructor, so what a fixture sets up survives.
void reset_program(void)
{
    pc_power_on(3, 0);
    pc_disk_faults = {0, 0, 0, 0};
    text_close_all();
    config_reset();
    console_reset();
    screen_reset();
    mouse_state_reset();
    menu_reset();
    viewer_reset();
    shell_reset();
    launcher_reset();
}

namespace {

// Runs the reset before every test.
class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { reset_program(); }
};

// Runs before main for its side effect; gtest's listener list takes ownership of the object.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
    return true;
}();

}  // namespace
