// SPDX-License-Identifier: MIT
// Helpers for the tests that drive the program on the emulated PC.
#ifndef TESTS_SUPPORT_SCREEN_TEST_H
#define TESTS_SUPPORT_SCREEN_TEST_H

#include <string>
#include <vector>

#include "harness/sim.h"
#include "tests/support/viewer_status.h"

// A fresh directory for one test, removed afterwards.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string &path() const { return path_; }
    // Writes a file (bytes as given) into the directory; name may hold '/'.
    void write(const std::string &name, const std::string &bytes) const;
    std::string sub(const std::string &name) const;  // creates a subdirectory

  private:
    std::string path_;
};

// Runs the program with the keys and the program arguments.
SimResult run_program(const std::string &keys, const std::vector<std::string> &args = {},
                      SimOptions options = SimOptions());

// Runs a shell command and returns what it wrote on standard output; the
// exit status goes into *status.
std::string command_output(const std::string &command, int *status);

// The path of a file of the source tree.
std::string source_path(const std::string &relative);

// The 78 characters a menu line shows from column 2: " text" padded.
std::string padded(const std::string &text, size_t width);

// The hint the menus show on the status line.
extern const char MENU_HINT[];

// The status line: columns 3 to 78 of row 23.
std::string status_line(const SimResult &r);

// The status line of a menu of several pages: the hint, then the page.
std::string menu_page_status(int page, int pages);

// The 16 rows of the viewer's page: rows 5 to 20, columns 3 to 78.
std::vector<std::string> page_text(const SimResult &r);

#endif
