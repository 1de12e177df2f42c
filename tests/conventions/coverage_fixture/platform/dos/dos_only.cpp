// SPDX-License-Identifier: MIT
// Compiled only for MS-DOS: the host build never counts it.
int dos_only(void)
{
    return 2;
}
