// SPDX-License-Identifier: MIT
// The whole of a file as bytes, for the tests and their tools.
#ifndef TESTS_SUPPORT_FILE_CONTENTS_H
#define TESTS_SUPPORT_FILE_CONTENTS_H

#include <stdio.h>

#include <string>

// The file's bytes; empty when it cannot be read.
inline std::string file_contents(const std::string &path)
{
    std::string bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    fclose(f);
    return bytes;
}

#endif
