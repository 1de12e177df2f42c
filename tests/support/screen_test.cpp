// SPDX-License-Identifier: MIT
#include "tests/support/screen_test.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temporary.h"

// Gives a test a private directory, runs the program with scripted keys and cuts the screen rows
// to compare out of the result. The directory lives as long as its TempDir.
TempDir::TempDir()
{
    path_ = make_temporary_directory("korven-test");
}

TempDir::~TempDir()
{
    std::string command = "rm -rf '" + path_ + "'";
    // An empty path means that no directory was made, so no command runs.
    if (!path_.empty() && system(command.c_str()) != 0) {
    }
}

void TempDir::write(const std::string &name, const std::string &bytes) const
{
    // A name with '/' needs its directory made first, by sub() for instance.
    std::string full = path_ + "/" + name;
    FILE *f = fopen(full.c_str(), "wb");
    if (!f)
        return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string TempDir::sub(const std::string &name) const
{
    std::string full = path_ + "/" + name;
    mkdir(full.c_str(), 0755);
    return full;
}

SimResult run_program(const std::string &keys, const std::vector<std::string> &args,
                      SimOptions options)
{
    // Replaces keys and arguments already set in the options; the other options pass through.
    options.keys = keys;
    options.args = args;
    return sim_run(options);
}

std::string source_path(const std::string &relative)
{
    return std::string(KORVEN_SOURCE_DIR) + "/" + relative;
}

std::string padded(const std::string &text, size_t width)
{
    std::string s = text;
    // Text longer than the width comes back whole, never cut.
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

std::string command_output(const std::string &command, int *status)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    *status = pclose(p);
    return out;
}

const char MENU_HINT[] = "Highlight the desired item and press <ENTER>.";

std::string status_line(const SimResult &r)
{
    return r.text(23, 3, 78);
}

std::string menu_page_status(int page, int pages)
{
    // For page 1 of 3 the text takes 45 + 19 = 64 characters, and 12 blanks fill it to the 76 of
    // status_line().
    return padded(std::string(MENU_HINT) + "  Page  " + std::to_string(page) + "  of  " +
                      std::to_string(pages) + "...",
                  76);
}

std::vector<std::string> page_text(const SimResult &r)
{
    std::vector<std::string> rows;
    for (int row = 5; row <= 20; row++)
        rows.push_back(r.text(row, 3, 78));
    return rows;
}
