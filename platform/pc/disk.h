// MS-DOS file names on a POSIX file system.
#ifndef PLATFORM_PC_DISK_H
#define PLATFORM_PC_DISK_H

#include <stddef.h>

// The host path of a file named as MS-DOS names it: the exact name, else the
// one entry whose name matches without regard to case, a leading backslash
// meaning the root.  0 when there is no such file.
int resolve_dos_name(const char *name, char *out, size_t size);

#endif
