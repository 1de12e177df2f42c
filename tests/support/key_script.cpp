// SPDX-License-Identifier: MIT
#include "tests/support/key_script.h"

#include "harness/scripted_user.h"
#include "platform/pc/machine.h"

jmp_buf keys_used_up;

static std::vector<uint16_t> script;
static size_t next_key;

static void type_next_key(void)
{
    // The jump abandons the waiting operation, so `setjmp` must have run first and its caller must
    // still be active.
    if (next_key >= script.size())
        longjmp(keys_used_up, 1);
    user_act({USER_KEY, script[next_key++], 0});
}

void script_keys(const std::vector<uint16_t> &keys)
{
    script = keys;
    next_key = 0;
    pc.wait_for_input = type_next_key;
    user_start();
}

std::string video_text(int row, int from, int to)
{
    std::string s;
    // Rows and columns count from 1, so row 2, column 3 is cell 82. The low byte holds the
    // character.
    for (int c = from; c <= to; c++)
        s += (char)(pc.video[(row - 1) * 80 + c - 1] & 0xFF);
    return s;
}

int video_attribute(int column, int row)
{
    return pc.video[(row - 1) * 80 + column - 1] >> 8;
}
