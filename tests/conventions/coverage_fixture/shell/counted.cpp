// SPDX-License-Identifier: MIT
// The fixture's program: its one run takes one branch of two.
int stream_value(int which);
int host_value(void);

int main(int argc, char **)
{
    if (argc > 5)
        return 1;
    return stream_value(0) + host_value() - 3;
}
