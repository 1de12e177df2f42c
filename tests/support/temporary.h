// SPDX-License-Identifier: MIT
// Where the tests put what they make for a while: a directory of its own
// under TMPDIR (/tmp when it is unset), so that a run given a TMPDIR of its
// own can tell whether anything was left behind.
#ifndef TESTS_SUPPORT_TEMPORARY_H
#define TESTS_SUPPORT_TEMPORARY_H

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

// The directory temporary files go into: TMPDIR, else /tmp.
inline std::string temporary_root()
{
    const char *root = getenv("TMPDIR");
    return root && *root ? root : "/tmp";
}

// A new directory "<root>/<prefix>-XXXXXX" (mode 0700); empty when it could
// not be made.
inline std::string make_temporary_directory(const std::string &prefix)
{
    std::string pattern = temporary_root() + "/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

// A new empty file "<root>/<prefix>-XXXXXX", open for writing; its
// descriptor, -1 when it could not be made.  *path gets its name.
inline int make_temporary_file(const std::string &prefix, std::string *path)
{
    std::string pattern = temporary_root() + "/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    *path = fd >= 0 ? std::string(name.data()) : std::string();
    return fd;
}

#endif
