// SPDX-License-Identifier: MIT
// A second counted file of the program, one of whose lines never runs.
int stream_value(int which)
{
    int value = 0;
    if (which == 1)
        value = 7;
    value += which;
    return value;
}
