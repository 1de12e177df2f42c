#include "tests/support/program_reset.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "interaction/menu.h"
#include "interaction/viewer.h"
#include "platform/pc/disk.h"
#include "platform/pc/machine.h"
#include "platform/textstream.h"
#include "shell/launcher.h"
#include "shell/shell.h"

void reset_program(void)
{
    pc_power_on(3, 0);
    pc_disk_faults = {0, 0, 0, 0};
    text_close_all();
    console_reset();
    colour_scheme = {0, 4, 15, 7, 0};
    mouse_ratio_x = 4;
    mouse_ratio_y = 4;
    cursor_start_line = 6;
    cursor_end_line = 7;
    mouse_present = 0;
    mouse_x = mouse_y = 0;
    last_mouse_x = last_mouse_y = 0;
    menu_state = MenuState();
    viewer_state = ViewerState();
    adapter_letter[0] = 0;
    adapter_code[0] = 0;
    next_row = 1;
    speed_code[0] = 0;
    message_buffer[0] = 0;
}

namespace {

// Runs the reset before every test.
class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { reset_program(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
    return true;
}();

}  // namespace
