// SPDX-License-Identifier: MIT
// Helpers for the tests that drive the program on the emulated PC.
#ifndef TESTS_SUPPORT_SCREEN_TEST_H
#define TESTS_SUPPORT_SCREEN_TEST_H

#include <string>
#include <vector>

#include "console/layout.h"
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

// The status line: STATUS_WIDTH characters from STATUS_COLUMN.
std::string status_line(const SimResult &r);

// The title line: TITLE_WIDTH characters from TITLE_COLUMN.
std::string title_line(const SimResult &r);

// Line n (from 1) of the intro's block, from its column to the body's end,
// with the blanks after it left out.
std::string intro_line(const SimResult &r, int n);

// The prompt line: PROMPT_WIDTH characters from PROMPT_COLUMN.
std::string prompt_line(const SimResult &r);

// The heading as a menu writes it, from the column after the list's, with
// the blanks after it left out.
std::string heading(const SimResult &r);

// korven-sim's token that moves the pointer onto a cell.
std::string pointer_at(int column, int row);

// The column at which the tests point at a list's line: inside the text of
// every list's lines.
enum { LIST_POINTER_COLUMN = 30 };

// The token that moves the pointer onto a line of a list.
std::string pointer_on(int line);

// The status line of a menu of several pages: the hint, then the page.
std::string menu_page_status(int page, int pages);

// The page label ("Page    1") at the start of the viewer's status line.
std::string viewer_page_shown(const SimResult &r);

// The rows of the viewer's page, each VIEWER_WIDTH characters from
// VIEWER_COLUMN.
std::vector<std::string> page_text(const SimResult &r);

#endif
