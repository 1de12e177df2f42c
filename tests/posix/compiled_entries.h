// SPDX-License-Identifier: MIT
// Terminal descriptions of the tests' own, compiled from terminfo source by
// tic into a directory that TERMINFO can name.
#ifndef TESTS_POSIX_COMPILED_ENTRIES_H
#define TESTS_POSIX_COMPILED_ENTRIES_H

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>

extern char **environ;

// Compiles the source entries, their extended capabilities kept, into the
// directory (made when it is not there); the source is left in it as
// entries.src.  False when tic did not compile them all.
inline bool compile_entries(const std::string &source, const std::string &directory)
{
    mkdir(directory.c_str(), 0755);
    std::string file = directory + "/entries.src";
    FILE *f = fopen(file.c_str(), "w");
    if (!f)
        return false;
    bool written = fputs(source.c_str(), f) >= 0;
    written = fclose(f) == 0 && written;
    // tic's warnings are not wanted in the test's output: its status says.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    char *argv[] = {(char *)"tic",        (char *)"-x",
                    (char *)"-o",         (char *)directory.c_str(),
                    (char *)file.c_str(), 0};
    pid_t tic = -1;
    int status = -1;
    if (posix_spawnp(&tic, "tic", &quiet, 0, argv, environ) != 0 || waitpid(tic, &status, 0) != tic)
        status = -1;
    posix_spawn_file_actions_destroy(&quiet);
    return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#endif
