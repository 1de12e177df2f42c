// SPDX-License-Identifier: MIT
// Fuzz target: the emulated PC's disk, which finds a file named as MS-DOS
// names it (backslashes or slashes, a leading one for the root, "." and "..",
// drive letters, names of any length and case) on the host's file system,
// and the configuration reader's join of VELDRIX and KORVEN.MGR in front of
// it.
//
// The names are resolved in a small diskette directory made once per run
// (DISK, in a temporary directory beside a directory OUTSIDE), and each
// answer is checked against a model of that tree built here from the rules:
// an exact name first, else the one entry that matches without regard to
// case.  Besides the model's answer, these must hold for every name:
//   - the answer never overruns the room given, and is refused rather than
//     cut when it does not fit; with one more byte than it needs it fits;
//   - a name with no leading separator and no ".." never leads out of the
//     diskette directory;
//   - where every step matches exactly one entry without regard to case,
//     the same name in other cases gives the same file;
//   - what is found exists.
//
// Input: a flags byte, the name up to a NUL byte, then bytes that say which
// letters of the name change case.
//   bit 0: the name is the value of VELDRIX, and the configuration is read
//          (each KORVEN.MGR of the tree gives its own first value)
//   bits 1 to 7: the room for the answer (0 to 63 bytes, else 4096)
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/config.h"
#include "platform/pc/disk.h"
#include "platform/platform.h"

namespace {

// One entry of the model's tree, by its path from the temporary directory.
struct Entry {
    const char *path;
    int config_value;  // a KORVEN.MGR: its first value; -1 other file; 0 directory
};

const std::string LONG_NAME(200, 'L');

// The tree: the diskette directory DISK (the current directory, with no
// KORVEN.MGR of its own) and OUTSIDE next to it.
const std::vector<Entry> &tree()
{
    static const std::string long_dir = "DISK/" + LONG_NAME;
    static const std::string long_config = long_dir + "/KORVEN.MGR";
    static const std::vector<Entry> entries = {
        {"DISK", 0},
        {"DISK/DEMO.DOC", -1},
        {"DISK/Mixed.Txt", -1},
        {"DISK/CFG", 0},
        {"DISK/CFG/KORVEN.MGR", 1},
        {"DISK/CFG/Deep", 0},
        {"DISK/CFG/Deep/KORVEN.MGR", 2},
        {"DISK/TWIN", 0},
        {"DISK/TWIN/KORVEN.MGR", 3},
        {"DISK/TWIN/korven.mgr", 4},
        {"DISK/TWIN/Twin.txt", -1},
        {"DISK/TWIN/TWIN.TXT", -1},
        {"DISK/twin", 0},
        {long_dir.c_str(), 0},
        {long_config.c_str(), 5},
        {"OUTSIDE", 0},
        {"OUTSIDE/KORVEN.MGR", 6},
    };
    return entries;
}

std::string base;  // the temporary directory
const char *veldrix = 0;

void remove_tree(void)
{
    const std::vector<Entry> &entries = tree();
    for (size_t i = entries.size(); i-- > 0;)
        remove((base + "/" + entries[i].path).c_str());
    rmdir(base.c_str());
}

void make_tree(void)
{
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korven-disk-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        perror("mkdtemp");
        exit(1);
    }
    base = pattern;
    // The tree's table is made before the handler is registered, so that it
    // is destroyed only after the handler has run.
    (void)tree();
    atexit(remove_tree);
    for (const Entry &e : tree()) {
        std::string path = base + "/" + e.path;
        if (e.config_value == 0) {
            if (mkdir(path.c_str(), 0755) != 0) {
                perror(path.c_str());
                exit(1);
            }
            continue;
        }
        FILE *f = fopen(path.c_str(), "w");
        if (!f) {
            perror(path.c_str());
            exit(1);
        }
        if (e.config_value > 0)
            fprintf(f, "[KORVEN]\r\n%d,4,15,7,4,4\r\n", e.config_value);
        fclose(f);
    }
    if (chdir((base + "/DISK").c_str()) != 0) {
        perror("chdir");
        exit(1);
    }
}

[[noreturn]] void finding(const char *what, const std::string &name)
{
    fprintf(stderr, "finding: %s\n  name: \"%s\"\n", what, name.c_str());
    remove_tree();
    abort();
}

char fold(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

bool same_folded(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

// The model's answer for a name that does not start at the root.
struct Answer {
    bool known = true;  // false: the name leads where the model does not reach
    bool unique = true;  // every step matched one entry without regard to case
    bool may_fail = false;  // one of several entries matched leads to nothing
    std::vector<std::string> paths;  // the host paths it may give; none: not found
};

// The entries of a directory of the model ("" for the temporary directory).
std::vector<std::string> entries_of(const std::string &dir)
{
    std::vector<std::string> names;
    for (const Entry &e : tree()) {
        std::string path = e.path;
        size_t slash = path.rfind('/');
        std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
        if (parent == dir)
            names.push_back(path.substr(slash == std::string::npos ? 0 : slash + 1));
    }
    return names;
}

bool is_directory(const std::string &dir)
{
    if (dir.empty())
        return true;
    for (const Entry &e : tree())
        if (dir == e.path)
            return e.config_value == 0;
    return false;
}

// One way through the name: where it stands in the model (its path from
// the temporary directory, and the host path written so far).
struct Walk {
    std::string at;
    std::string written;
};

// The directory above `at`; false when it is above the temporary directory.
bool parent_of(const std::string &at, std::string &parent)
{
    if (at.empty())
        return false;
    size_t slash = at.rfind('/');
    parent = slash == std::string::npos ? "" : at.substr(0, slash);
    return true;
}

Answer model(const std::string &name)
{
    Answer answer;
    std::vector<Walk> walks = {{"DISK", ""}};
    size_t i = 0;
    while (i < name.size() && (name[i] == '\\' || name[i] == '/'))
        i++;  // a leading separator: the caller checks that case apart
    while (i < name.size()) {
        size_t j = i;
        while (j < name.size() && name[j] != '\\' && name[j] != '/')
            j++;
        std::string component = name.substr(i, j - i);
        i = j;
        while (i < name.size() && (name[i] == '\\' || name[i] == '/'))
            i++;
        if (component.size() >= 256)
            return answer;  // no name of the disk is that long
        std::vector<Walk> next;
        for (const Walk &w : walks) {
            std::string written = w.written.empty() ? component : w.written + "/" + component;
            // Longer than a host path the disk builds, or not a directory.
            if (w.written.size() + 1 + component.size() + 1 > 4096 || !is_directory(w.at)) {
                answer.may_fail = true;
                continue;
            }
            if (component == "." || component == "..") {
                std::string to = w.at;
                if (component == ".." && !parent_of(w.at, to)) {
                    answer.known = false;
                    return answer;
                }
                next.push_back({to, written});
                continue;
            }
            std::vector<std::string> names = entries_of(w.at);
            bool exact = false;
            for (const std::string &n : names)
                exact = exact || n == component;
            std::vector<std::string> matches;
            for (const std::string &n : names)
                if (exact ? n == component : same_folded(n, component))
                    matches.push_back(n);
            int folded = 0;
            for (const std::string &n : names)
                folded += same_folded(n, component) ? 1 : 0;
            if (folded > 1)
                answer.unique = false;
            std::string prefix = w.written.empty() ? "" : w.written + "/";
            if (matches.empty())
                answer.may_fail = true;
            for (const std::string &m : matches)
                next.push_back({(w.at.empty() ? "" : w.at + "/") + m, prefix + m});
        }
        walks = next;
        if (walks.empty())
            return answer;
    }
    for (const Walk &w : walks)
        if (!w.written.empty())  // an empty name names no file
            answer.paths.push_back(w.written);
    return answer;
}

bool has_dot_dot(const std::string &name)
{
    size_t i = 0;
    while (i < name.size()) {
        size_t j = i;
        while (j < name.size() && name[j] != '\\' && name[j] != '/')
            j++;
        if (name.compare(i, j - i, "..") == 0 && j - i == 2)
            return true;
        i = j + 1;
    }
    return false;
}

// Resolves into a buffer of exactly `size` bytes (so that AddressSanitizer
// sees any byte written past it); "" with false when it is refused.
bool resolve(const std::string &name, size_t size, std::string &answer)
{
    std::vector<char> out(size + 1, '\x7f');
    int found = resolve_dos_name(name.c_str(), out.data(), size);
    if (out[size] != '\x7f')
        finding("the answer overran the room given", name);
    if (!found)
        return false;
    if (size == 0 || memchr(out.data(), 0, size) == 0)
        finding("an answer was given without its NUL inside the room", name);
    answer = out.data();
    return true;
}

void check_name(const std::string &name, size_t size, const std::string &variant)
{
    std::string answer;
    bool found = resolve(name, size, answer);
    std::string full;
    bool fits = resolve(name, 4096, full);
    if (found && (!fits || answer != full))
        finding("a small room gave another answer than a large one", name);
    if (fits) {
        if (size > full.size() && !found)
            finding("an answer that fits the room was refused", name);
        std::string again;
        if (resolve(name, full.size(), again))
            finding("an answer without room for its NUL was given", name);
        if (!resolve(name, full.size() + 1, again) || again != full)
            finding("an answer was refused with exactly the room it needs", name);
        struct stat st;
        if (lstat(full.c_str(), &st) != 0)
            finding("the answer names nothing", name);
    }
    bool rooted = !name.empty() && (name[0] == '\\' || name[0] == '/');
    if (rooted) {
        if (fits && full[0] != '/')
            finding("a name from the root was not found from the root", name);
        return;
    }
    if (fits && !has_dot_dot(name) && (full[0] == '/' || has_dot_dot(full)))
        finding("a name inside the diskette led out of it", name);
    Answer want = model(name);
    if (!want.known)
        return;
    bool allowed = !fits && (want.paths.empty() || want.may_fail);
    for (const std::string &p : want.paths)
        allowed = allowed || (fits && p == full);
    if (!allowed) {
        fprintf(stderr, "found: %s; the model: %zu answers%s%s\n", fits ? full.c_str() : "nothing",
                want.paths.size(), want.paths.empty() ? "" : ", the first ",
                want.paths.empty() ? "" : want.paths[0].c_str());
        finding("the answer is not the model's", name);
    }
    if (want.unique && fits) {
        std::string other;
        if (!resolve(variant, 4096, other) || other != full)
            finding("the name in other cases gave another answer", name + "\" / \"" + variant);
    }
}

// The first value read from the configuration: the number of the
// KORVEN.MGR that was read, 0 for the built-in values.
void check_veldrix(const std::string &value)
{
    veldrix = value.c_str();
    colour_scheme = {0, 4, 15, 7, 0};
    read_config();
    veldrix = 0;
    int got = colour_scheme.screen_background;
    std::string path = value;
    if (path.empty() || path.back() != path_separator)
        path += path_separator;
    path += "KORVEN.MGR";
    bool rooted = !value.empty() && (value[0] == '\\' || value[0] == '/');
    if (path.size() > 79 || rooted) {
        if (path.size() > 79 && got != 0)
            finding("a VELDRIX path longer than 79 characters was read", value);
        return;
    }
    Answer want = model(path);
    if (!want.known)
        return;
    bool allowed = got == 0 && (want.paths.empty() || want.may_fail);
    for (const std::string &p : want.paths) {
        // The model's paths may go through "." and "..": the files are compared.
        struct stat read_file;
        if (stat(p.c_str(), &read_file) != 0)
            continue;
        for (const Entry &e : tree()) {
            struct stat file;
            if (e.config_value > 0 && stat((base + "/" + e.path).c_str(), &file) == 0 &&
                file.st_ino == read_file.st_ino && got == e.config_value)
                allowed = true;
        }
    }
    if (!allowed) {
        fprintf(stderr, "read KORVEN.MGR number %d\n", got);
        finding("the configuration read is not the one VELDRIX names", value);
    }
}

}  // namespace

// The environment the configuration reader sees: VELDRIX alone.
const char *environment_lookup(const char *name)
{
    return strcmp(name, "VELDRIX") == 0 ? veldrix : 0;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    make_tree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    int flags = data[0];
    const char *text = (const char *)data + 1;
    size_t rest = size - 1;
    const char *end = (const char *)memchr(text, 0, rest);
    size_t length = end ? (size_t)(end - text) : rest;
    std::string name(text, length);
    std::string variant = name;
    const uint8_t *mask = data + 1 + length + (end ? 1 : 0);
    size_t mask_size = size - 1 - length - (end ? 1 : 0);
    for (size_t i = 0; i < variant.size() && i / 8 < mask_size; i++) {
        char c = variant[i];
        if (((mask[i / 8] >> (i % 8)) & 1) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            variant[i] = (char)(c ^ 0x20);
    }
    int room = flags >> 1;
    check_name(name, room < 64 ? (size_t)room : 4096, variant);
    if (flags & 1)
        check_veldrix(name);
    return 0;
}
