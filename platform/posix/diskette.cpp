// SPDX-License-Identifier: MIT
// The diskette korven and korven-sim run on when none is named, and the
// per-user and system-wide colours of an installed diskette.
#include "platform/posix/diskette.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pc/disk.h"
#include "platform/posix/linux_calls.h"

namespace {

const char INSTALLED_DISKETTE[] = KORVEN_INSTALLED_DISKETTE;

// The files the program opens in its directory: the documents and the
// configuration file, from the diskette's list of files.
const char *const PROGRAM_FILES[] = {KORVEN_DISKETTE_TEXTS};

const char COLOURS_FILE[] = "KORVEN.MGR";

// Nonzero when path is a regular file that can be opened for reading.
int readable_file(const char *path)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st;
    int regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular;
}

// Writes directory + tail into out when it fits and names a readable
// regular file.
int candidate(const char *directory, const char *tail, char *out, size_t size)
{
    int written = snprintf(out, size, "%s%s", directory, tail);
    return written > 0 && (size_t)written < size && readable_file(out);
}

}  // namespace

int current_directory_has_program_files(void)
{
    char path[4096];
    struct stat st;
    for (const char *name : PROGRAM_FILES)
        if (resolve_dos_name(name, path, sizeof path) && stat(path, &st) == 0 &&
            S_ISREG(st.st_mode))
            return 1;
    return 0;
}

int installed_diskette(const char *argv0, char *out, size_t size)
{
    char executable[4096];
    if (!program_file(argv0, executable, sizeof executable))
        return 0;
    char *slash = strrchr(executable, '/');
    if (!slash)
        return 0;
    slash[1] = 0;
    int written = snprintf(out, size, "%s%s", executable, INSTALLED_DISKETTE);
    return written > 0 && (size_t)written < size;
}

int default_diskette(const char *argv0, char *out, size_t size)
{
    if (current_directory_has_program_files())
        return 0;
    // Not installed, or the installed diskette is gone: the current
    // directory stays, and the program reports each missing document.
    struct stat st;
    return installed_diskette(argv0, out, size) && stat(out, &st) == 0 && S_ISDIR(st.st_mode);
}

int user_colours_file(const char *xdg_config_home, const char *home, const char *system_file,
                      char *out, size_t size)
{
    // A relative XDG_CONFIG_HOME is not a configuration directory: HOME's
    // default stands then, as when it is unset or empty.
    if (xdg_config_home && xdg_config_home[0] == '/') {
        if (candidate(xdg_config_home, "/korven/KORVEN.MGR", out, size))
            return 1;
    } else if (home && *home) {
        if (candidate(home, "/.config/korven/KORVEN.MGR", out, size))
            return 1;
    }
    return system_file && *system_file && candidate(system_file, "", out, size);
}

void use_user_colours(void)
{
    char system_file[4096] = KORVEN_SYSTEM_COLOURS;
    const char *directory = getenv("KORVEN_SYSCONFDIR");
    if (directory && *directory) {
        int written = snprintf(system_file, sizeof system_file, "%s/%s", directory, COLOURS_FILE);
        if (written < 0 || (size_t)written >= sizeof system_file)
            system_file[0] = 0;
    }
    char path[4096];
    if (user_colours_file(getenv("XDG_CONFIG_HOME"), getenv("HOME"), system_file, path,
                          sizeof path))
        pc_disk_stand_in(COLOURS_FILE, path);
}
