// SPDX-License-Identifier: MIT
#include "tests/support/screen_test.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temporary.h"

// Gives tests a scratch directory, a way to run the program on scripted keys, and readers that cut
// known areas out of the resulting screen. A test usually fills a TempDir, passes key tokens to
// run_program, then hands the SimResult to the line readers. These take their positions from the
// layout constants, and the builders of expected text pad to match.
TempDir::TempDir()
{
    path_ = make_temporary_directory("korven-test");
}

TempDir::~TempDir()
{
    std::string command = "rm -rf '" + path_ + "'";
    if (!path_.empty() && system(command.c_str()) != 0) {
    }
}

void TempDir::write(const std::string &name, const std::string &bytes) const
{
    std::string full = path_ + "/" + name;
    // Directories named in the path must exist already, for instance through sub(), since fopen
    // makes none.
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
    // These replace any keys and args already in options, which is a copy, so the caller's object
    // stays unchanged.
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
    // Text already as long as the width comes back whole, never cut.
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

// *status gets pclose's wait status, not the bare exit code: on Linux an exit of 1 reads as 256.
// It is -1 when the pipe cannot be opened.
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
    return r.text(STATUS_ROW, STATUS_COLUMN, STATUS_COLUMN + STATUS_WIDTH - 1);
}

// The text with the blanks at its end left out.
static std::string trimmed(const std::string &text)
{
    // For all blanks or empty text the search gives npos, and npos + 1 wraps to 0, so the result
    // is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string title_line(const SimResult &r)
{
    return r.text(TITLE_ROW, TITLE_COLUMN, TITLE_COLUMN + TITLE_WIDTH - 1);
}

std::string intro_line(const SimResult &r, int n)
{
    return trimmed(r.text(INTRO_ROW + n - 1, INTRO_COLUMN, BODY_RIGHT_COLUMN));
}

std::string prompt_line(const SimResult &r)
{
    return r.text(PROMPT_ROW, PROMPT_COLUMN, PROMPT_COLUMN + PROMPT_WIDTH - 1);
}

std::string heading(const SimResult &r)
{
    return trimmed(r.text(HEADING_ROW, MENU_COLUMN + 1, MENU_COLUMN + HEADING_WIDTH));
}

std::string pointer_at(int column, int row)
{
    return "mouse:" + std::to_string(column) + "," + std::to_string(row);
}

std::string pointer_on(int line)
{
    return pointer_at(LIST_POINTER_COLUMN, line);
}

std::string menu_page_status(int page, int pages)
{
    // For page 1 of 3 the text has 64 characters, so 12 blanks follow.
    return padded(std::string(MENU_HINT) + "  Page  " + std::to_string(page) + "  of  " +
                      std::to_string(pages) + "...",
                  76);
}

std::vector<std::string> page_text(const SimResult &r)
{
    std::vector<std::string> rows;
    for (int row = VIEWER_FIRST_ROW; row <= VIEWER_LAST_ROW; row++)
        rows.push_back(r.text(row, VIEWER_COLUMN, VIEWER_COLUMN + VIEWER_WIDTH - 1));
    return rows;
}

std::string viewer_page_shown(const SimResult &r)
{
    // Page 1's label is used only for its length.
    return status_line(r).substr(0, viewer_page_label(1).size());
}
