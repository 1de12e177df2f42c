// SPDX-License-Identifier: MIT
// Where korven and korven-sim find the diskette they run on, and the
// colours file a user or the system puts in place of the installed one.
#ifndef PLATFORM_POSIX_DISKETTE_H
#define PLATFORM_POSIX_DISKETTE_H

#include <stddef.h>

// The directory of the configuration file a whole system uses in place of
// the installed diskette's own (the build's KORVEN_SYSCONFDIR), and that
// file.  The environment variable KORVEN_SYSCONFDIR names another directory
// when set and not empty.
#ifndef KORVEN_SYSCONFDIR
#define KORVEN_SYSCONFDIR "/etc/korven"
#endif
#define KORVEN_SYSTEM_COLOURS KORVEN_SYSCONFDIR "/KORVEN.MGR"

// Where the installed diskette lies, from the executable's directory.
#ifndef KORVEN_INSTALLED_DISKETTE
#define KORVEN_INSTALLED_DISKETTE "../share/korven/diskette"
#endif

// Nonzero when the current directory holds one of the program's files (its
// documents or KORVEN.MGR), in any case of its name, as a regular file.
int current_directory_has_program_files(void);

// The installed diskette that belongs to the running executable (argv0 is
// its argv[0], for systems that tell the executable no other way; the
// current directory must still be the one it started in),
// KORVEN_INSTALLED_DISKETTE from the executable's real directory, written
// into out; 0 when the executable's path cannot be read or does not fit.
int installed_diskette(const char *argv0, char *out, size_t size);

// The diskette to run on when none was named: the current directory when it
// holds one of the program's files, else the installed diskette, else
// (nothing installed) the current directory.  Nonzero, with the installed
// diskette's directory in out, when that is the one; 0 for the current
// directory.
int default_diskette(const char *argv0, char *out, size_t size);

// The colours file that stands in for the installed diskette's own
// KORVEN.MGR, the first regular file of: xdg_config_home/korven/KORVEN.MGR
// (when xdg_config_home is an absolute path), else home/.config/korven/
// KORVEN.MGR (when home is set), then system_file.  Written into out; 0 when
// there is none, and the diskette's own file counts.
int user_colours_file(const char *xdg_config_home, const char *home, const char *system_file,
                      char *out, size_t size);

// On the installed diskette, makes the user's or the system's colours file
// (from XDG_CONFIG_HOME, HOME and KORVEN_SYSCONFDIR) the KORVEN.MGR the
// program reads, when there is one.
void use_user_colours(void);

#endif
