// SPDX-License-Identifier: MIT
// A host's file: counted in all files, not in the program's own code.
int host_value(void)
{
    return 3;
}
