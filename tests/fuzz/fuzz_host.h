// SPDX-License-Identifier: MIT
// The services the emulated PC leaves to its host, for the fuzz targets:
// files held in memory (so that an iteration touches no disk), one
// environment variable, and a process end or replacement that is reported
// as a finding since neither reader may cause one.
#ifndef TESTS_FUZZ_FUZZ_HOST_H
#define TESTS_FUZZ_FUZZ_HOST_H

#include <stddef.h>
#include <stdint.h>

enum { FUZZ_FILES = 4 };

struct FuzzFile {
    const char *name;  // as the program names it; null: no file
    const uint8_t *data;
    size_t size;
};

// Forgets every file, the environment and the open handles.
void fuzz_host_reset(void);
// Adds a file; the name and the bytes must outlive the iteration.
void fuzz_host_add_file(const char *name, const uint8_t *data, size_t size);
// Sets VELDRIX (null: unset).  The text must outlive the iteration.
void fuzz_host_set_veldrix(const char *value);
// Handles open now: a reader must close every file it opened.
int fuzz_host_open_handles(void);
// How many times the program asked for a file by this exact name.
int fuzz_host_open_attempts(const char *name);
// All open attempts, whatever the name.
int fuzz_host_all_attempts(void);

// Reports a broken rule with the input that showed it and stops the run, so
// that libFuzzer keeps the input as a crash.
[[noreturn]] void fuzz_finding(const char *what);

#endif
