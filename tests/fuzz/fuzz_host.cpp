// SPDX-License-Identifier: MIT
#include "tests/fuzz/fuzz_host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"

namespace {

// A ninth file open at once is a finding, while names past the sixteenth are only left out of the
// log and still count in attempts.
enum { MAX_HANDLES = 8, MAX_NAMES = 16 };

struct OpenFile {
    int file;  // index in files, -1 when the handle is free
    size_t offset;
};

// Holds the caller's name and data pointers without copying, so both must outlive every open and
// read until the next reset.
FuzzFile files[FUZZ_FILES];
int file_count = 0;
// Static storage starts at zero, which reads as open on file 0, so fuzz_host_reset must run before
// the first open.
OpenFile handles[MAX_HANDLES];
const char *veldrix = 0;
char asked[MAX_NAMES][128];
int asked_count = 0;
int attempts = 0;

}  // namespace

const char path_separator = '\\';

void fuzz_host_reset(void)
{
    file_count = 0;
    for (OpenFile &h : handles)
        h.file = -1;
    veldrix = 0;
    asked_count = 0;
    attempts = 0;
}

void fuzz_host_add_file(const char *name, const uint8_t *data, size_t size)
{
    if (file_count < FUZZ_FILES)
        files[file_count++] = {name, data, size};
}

void fuzz_host_set_veldrix(const char *value)
{
    veldrix = value;
}

int fuzz_host_open_handles(void)
{
    int n = 0;
    for (const OpenFile &h : handles)
        n += h.file >= 0;
    return n;
}

int fuzz_host_open_attempts(const char *name)
{
    int n = 0;
    for (int i = 0; i < asked_count; i++)
        n += strcmp(asked[i], name) == 0;
    return n;
}

int fuzz_host_all_attempts(void)
{
    return attempts;
}

void fuzz_finding(const char *what)
{
    fprintf(stderr, "finding: %s\n", what);
    abort();
}

int file_open_read(const char *name)
{
    if (!name)
        fuzz_finding("a file was opened with no name");
    attempts++;
    // A name of 128 characters or more is not logged because its NUL would not fit, so
    // fuzz_host_open_attempts can give less than the real number.
    if (asked_count < MAX_NAMES && strlen(name) < sizeof asked[0])
        strcpy(asked[asked_count++], name);
    for (int f = 0; f < file_count; f++) {
        // The match is exact, case included, and the first file added under a name wins.
        if (strcmp(files[f].name, name) != 0)
            continue;
        for (int h = 0; h < MAX_HANDLES; h++) {
            if (handles[h].file < 0) {
                handles[h].file = f;
                handles[h].offset = 0;
                return h;
            }
        }
        fuzz_finding("more than 8 files open at once");
    }
    return -1;
}

static OpenFile &open_file(int handle)
{
    if (handle < 0 || handle >= MAX_HANDLES || handles[handle].file < 0)
        fuzz_finding("a file operation on a handle that is not open");
    return handles[handle];
}

int file_read(int handle, void *buffer, unsigned count)
{
    OpenFile &h = open_file(handle);
    const FuzzFile &f = files[h.file];
    // An offset past the end leaves 0 bytes instead of wrapping the unsigned subtraction: size 10
    // at offset 8 leaves 2, at offset 12 leaves 0.
    size_t left = h.offset < f.size ? f.size - h.offset : 0;
    size_t n = count < left ? count : left;
    if (n > 0)
        memcpy(buffer, f.data + h.offset, n);
    h.offset += n;
    return (int)n;
}

int32_t file_seek(int handle, int32_t offset)
{
    OpenFile &h = open_file(handle);
    // A refused seek keeps the old offset; one past the end is accepted, and the next read returns
    // 0.
    if (offset < 0)
        return -1;
    h.offset = (size_t)offset;
    return offset;
}

void file_close(int handle)
{
    // Going through open_file makes closing a handle twice a finding.
    open_file(handle).file = -1;
}

const char *environment_lookup(const char *name)
{
    if (strcmp(name, "VELDRIX") == 0)
        return veldrix;
    return 0;
}

void process_exit(int status)
{
    (void)status;
    fuzz_finding("the program ended the process");
}

int replace_process(const char *path, const char *const *argv)
{
    (void)path;
    (void)argv;
    // Needs no return value, since fuzz_finding ends in abort.
    fuzz_finding("the program tried to hand the machine over");
}
