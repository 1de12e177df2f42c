// SPDX-License-Identifier: MIT
// The emulated PC's disk.  Files as MS-DOS names them, on the host's file
// system: the exact name first, else the one entry of the directory whose
// name matches without regard to case; a name that begins with a backslash
// starts at the root.
#include "platform/pc/disk.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

const char path_separator = '/';

PcDiskFaults pc_disk_faults;

// The one file of the current directory that a host file stands in for.
static char stand_in_name[16];
static char stand_in_path[4096];

void pc_disk_stand_in(const char *name, const char *path)
{
    stand_in_name[0] = 0;
    stand_in_path[0] = 0;
    if (!name || !path || strlen(name) >= sizeof stand_in_name ||
        strlen(path) >= sizeof stand_in_path)
        return;
    strcpy(stand_in_name, name);
    strcpy(stand_in_path, path);
}

// Finds `name` in `directory` (both host paths); writes the host path of the
// entry into out.  Exact match first, then one without regard to case.
static int find_entry(const char *directory, const char *name, char *out, size_t size)
{
    size_t dlen = strlen(directory);
    int needs_slash = dlen > 0 && directory[dlen - 1] != '/';
    if (dlen + 1 + strlen(name) + 1 > size)
        return 0;
    strcpy(out, directory);
    if (needs_slash)
        strcat(out, "/");
    size_t base = strlen(out);
    strcat(out, name);
    struct stat st;
    if (lstat(out, &st) == 0)
        return 1;
    DIR *dir = opendir(dlen ? directory : ".");
    if (!dir)
        return 0;
    int found = 0;
    struct dirent *entry;
    while ((entry = readdir(dir)) != 0) {
        if (strcasecmp(entry->d_name, name) == 0 && strlen(entry->d_name) == strlen(name)) {
            strcpy(out + base, entry->d_name);
            found = 1;
            break;
        }
    }
    closedir(dir);
    return found;
}

int resolve_dos_name(const char *name, char *out, size_t size)
{
    if (!name || !*name || size < 2)
        return 0;
    if (stand_in_name[0] && strcasecmp(name, stand_in_name) == 0) {
        if (strlen(stand_in_path) + 1 > size)
            return 0;
        strcpy(out, stand_in_path);
        return 1;
    }
    char current[4096];
    const char *p = name;
    if (*p == '\\' || *p == '/') {
        strcpy(current, "/");
        while (*p == '\\' || *p == '/')
            p++;
    } else {
        strcpy(current, "");
    }
    char resolved[4096];
    char component[256];
    while (*p) {
        size_t n = 0;
        while (p[n] && p[n] != '\\' && p[n] != '/')
            n++;
        if (n >= sizeof component)
            return 0;
        memcpy(component, p, n);
        component[n] = 0;
        p += n;
        while (*p == '\\' || *p == '/')
            p++;
        if (!find_entry(current[0] ? current : "", component, resolved, sizeof resolved))
            return 0;
        strcpy(current, resolved);
    }
    if (strlen(current) + 1 > size)
        return 0;
    strcpy(out, current);
    return 1;
}

int file_open_read(const char *name)
{
    char path[4096];
    if (!resolve_dos_name(name, path, sizeof path))
        return -1;
    // Opened without waiting, so that a FIFO or a device never blocks; only
    // a regular file is accepted.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int file_read(int handle, void *buffer, unsigned count)
{
    pc_disk_faults.reads++;
    if (pc_disk_faults.reads == pc_disk_faults.fail_read)
        return -1;
    for (;;) {
        ssize_t got = read(handle, buffer, count);
        if (got >= 0)
            return (int)got;
        if (errno != EINTR)
            return -1;
    }
}

int32_t file_seek(int handle, int32_t offset)
{
    pc_disk_faults.seeks++;
    if (pc_disk_faults.seeks == pc_disk_faults.fail_seek)
        return -1;
    off_t at = lseek(handle, (off_t)offset, SEEK_SET);
    return at == (off_t)offset ? offset : -1;
}

void file_close(int handle)
{
    close(handle);
}
