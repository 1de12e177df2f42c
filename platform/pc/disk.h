// SPDX-License-Identifier: MIT
// The emulated PC's disk: its drive is a directory of the host, and files are
// named as MS-DOS names them.  A test can make one read or one seek fail, as
// a damaged diskette does.
#ifndef PLATFORM_PC_DISK_H
#define PLATFORM_PC_DISK_H

#include <stddef.h>

// The host path of a file named as MS-DOS names it: the exact name, else the
// one entry whose name matches without regard to case, a leading backslash
// meaning the root.  0 when there is no such file.
int resolve_dos_name(const char *name, char *out, size_t size);

// Makes the host file `path` what the program's file `name` of the current
// directory (a bare name, compared without regard to case) resolves to,
// whatever the directory holds: the installed diskette's colours taken from
// a user's own file.  A null path takes it back.
void pc_disk_stand_in(const char *name, const char *path);

// Disk errors to come, for tests: the fail_read-th call of file_read (and
// the fail_seek-th of file_seek), counted from 1 over every file, fails as
// a read error does; 0 for none.  reads and seeks count the calls made.
struct PcDiskFaults {
    int fail_read;
    int fail_seek;
    int reads;
    int seeks;
};

extern PcDiskFaults pc_disk_faults;

#endif
