// SPDX-License-Identifier: MIT
// Where the tests put what they make for a while: a directory of its own
// under TMPDIR (/tmp when it is unset), so that a run given a TMPDIR of its
// own can tell whether anything was left behind.
#ifndef TESTS_SUPPORT_TEMPORARY_H
#define TESTS_SUPPORT_TEMPORARY_H

#include <ftw.h>
#include <stdio.h>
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

// Removes the directory and everything in it (links as links, not what
// they name); false when anything is left.
inline bool remove_directory_tree(const std::string &path)
{
    auto remove_one = [](const char *name, const struct stat *, int, struct FTW *) {
        return remove(name) == 0 ? 0 : -1;
    };
    return nftw(path.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

// A new directory "<root>/<prefix>-XXXXXX" for the object's life: removed,
// with everything in it, when the object goes (or by remove()).
class TemporaryDirectory {
  public:
    explicit TemporaryDirectory(const std::string &prefix) : path_(make_temporary_directory(prefix))
    {
    }
    ~TemporaryDirectory() { remove(); }
    TemporaryDirectory(const TemporaryDirectory &) = delete;
    TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;

    // The directory's name; empty when it could not be made.
    const std::string &path() const { return path_; }
    // The name of a file in the directory.
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    // Removes the directory now; false when anything of it is left.
    bool remove()
    {
        bool removed = path_.empty() || remove_directory_tree(path_);
        path_.clear();
        return removed;
    }

  private:
    std::string path_;
};

#endif
