// SPDX-License-Identifier: MIT
// Fuzz target: what the program reads at start-up from places that nobody
// here controls, that is the configuration file KORVEN.MGR (in the current
// directory and in the directory that VELDRIX names), the value of VELDRIX,
// and the first command-line argument.
//
// Input: a flags byte, then the value of VELDRIX up to a NUL byte, then the
// first argument up to a NUL byte, then the bytes of the file.
//   bit 0: KORVEN.MGR is in the current directory
//   bit 1: VELDRIX is set
//   bit 2: the file in the VELDRIX directory holds the same bytes (else it
//          holds values of its own, so that reading the wrong one shows)
//   bit 3: the command line has no argument
//
// The six values read must be exactly those a DOS text file reader and the
// pattern "%d,%d,%d,%d,%d,%d\n" give for the file that is found, or the
// built-in ones when no file or no section line is found, or the fallback
// ones when the value line is bad: never anything else.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "config/config.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "shell/shell.h"
#include "tests/fuzz/fuzz_host.h"

namespace {

const char config_name[] = "KORVEN.MGR";
const int16_t built_in[6] = {0, 4, 15, 7, 4, 4};
const int16_t fallback[6] = {0, 4, 15, 8, 4, 4};
const uint8_t other_file[] = "title\r\n[KORVEN]\r\n9,10,11,12,13,14\r\n";

// A DOS text file as the reader must see it: carriage returns dropped,
// character 26 ends the text.
struct Text {
    const uint8_t *data;
    size_t size;
    size_t pos;

    int peek()
    {
        while (pos < size && data[pos] == '\r')
            pos++;
        if (pos >= size || data[pos] == 26)
            return -1;
        return data[pos];
    }
    // One read of at most 79 characters that stops after a line feed; the
    // first character, or -1 when nothing could be read.
    int read_piece()
    {
        int first = -1;
        for (int n = 0; n < 79; n++) {
            int c = peek();
            if (c < 0)
                break;
            pos++;
            if (n == 0)
                first = c;
            if (c == '\n')
                break;
        }
        return first;
    }
};

bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The values a file must give, by the rules of the file format.
void expected_values(const uint8_t *data, size_t size, int16_t out[6])
{
    Text t = {data, size, 0};
    for (;;) {
        int first = t.read_piece();
        if (first < 0) {
            memcpy(out, built_in, sizeof built_in);
            return;
        }
        if (first == '[')
            break;
    }
    int16_t values[6];
    for (int i = 0; i < 6; i++) {
        while (is_space(t.peek()))
            t.pos++;
        int c = t.peek();
        bool negative = false;
        if (c == '-' || c == '+') {
            negative = c == '-';
            t.pos++;
            c = t.peek();
        }
        if (c < '0' || c > '9') {
            memcpy(out, fallback, sizeof fallback);
            return;
        }
        // Numbers beyond 16 bits wrap, as a 16-bit "%d" conversion does.
        uint16_t v = 0;
        while (c >= '0' && c <= '9') {
            v = (uint16_t)(v * 10u + (unsigned)(c - '0'));
            t.pos++;
            c = t.peek();
        }
        values[i] = (int16_t)(negative ? (uint16_t)(0u - v) : v);
        if (i < 5) {
            if (c != ',') {
                memcpy(out, fallback, sizeof fallback);
                return;
            }
            t.pos++;
        }
    }
    memcpy(out, values, sizeof values);
}

// Splits off the bytes up to the next NUL (or the end).
std::string take_field(const uint8_t *&data, size_t &size)
{
    const uint8_t *end = (const uint8_t *)memchr(data, 0, size);
    size_t n = end ? (size_t)(end - data) : size;
    std::string field((const char *)data, n);
    data += n;
    size -= n;
    if (size > 0) {
        data++;
        size--;
    }
    return field;
}

void check_values(const int16_t want[6])
{
    const int16_t got[6] = {colour_scheme.screen_background,
                            colour_scheme.bar_foreground,
                            colour_scheme.text_foreground,
                            colour_scheme.bar_background,
                            mouse_ratio_x,
                            mouse_ratio_y};
    if (memcmp(got, want, sizeof got) != 0) {
        fprintf(stderr, "values read: %d,%d,%d,%d,%d,%d; expected %d,%d,%d,%d,%d,%d\n", got[0],
                got[1], got[2], got[3], got[4], got[5], want[0], want[1], want[2], want[3], want[4],
                want[5]);
        fuzz_finding(
            "the configuration values are not the file's, the built-in or the fallback ones");
    }
}

void check_argument(bool present, const std::string &argument)
{
    strcpy(adapter_code, "??");
    int row = adapter_from_argument(present ? argument.c_str() : 0);
    int c = present ? (unsigned char)argument.c_str()[0] : -1;
    if (c >= 65 && c <= 94) {
        if (row != c - 64)
            fuzz_finding("an adapter letter was not accepted as its row");
        if (strcmp(adapter_code, adapter_rows[row].code) != 0)
            fuzz_finding("the adapter code is not the code of the row accepted");
    } else {
        if (row != -1)
            fuzz_finding("an argument outside A to ^ was accepted");
        if (strcmp(adapter_code, "??") != 0)
            fuzz_finding("a refused argument changed the adapter code");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    int flags = data[0];
    data++;
    size--;
    std::string veldrix = take_field(data, size);
    std::string argument = take_field(data, size);
    bool here = flags & 1, has_veldrix = flags & 2, same = flags & 4, no_argument = flags & 8;

    // The file in the VELDRIX directory, named as MS-DOS names it: the
    // directory, one backslash unless it already ends in one, the name.
    std::string dir_path = veldrix;
    if (dir_path.empty() || dir_path.back() != '\\')
        dir_path += '\\';
    dir_path += config_name;
    const uint8_t *dir_data = same ? data : other_file;
    size_t dir_size = same ? size : sizeof other_file - 1;

    fuzz_host_reset();
    if (here)
        fuzz_host_add_file(config_name, data, size);
    if (has_veldrix) {
        fuzz_host_set_veldrix(veldrix.c_str());
        fuzz_host_add_file(dir_path.c_str(), dir_data, dir_size);
    }

    config_reset();
    read_config();

    if (fuzz_host_open_handles() != 0)
        fuzz_finding("the configuration file was left open");
    int16_t want[6];
    if (here) {
        expected_values(data, size, want);
        if (fuzz_host_all_attempts() != 1)
            fuzz_finding(
                "the directory of VELDRIX was searched although the current one had the file");
    } else if (has_veldrix && dir_path.size() <= 79) {
        // The path fits the 80-character buffer: the file must be found.
        expected_values(dir_data, dir_size, want);
        if (fuzz_host_open_attempts(dir_path.c_str()) != 1)
            fuzz_finding("the file in the directory of VELDRIX was not opened");
    } else {
        // No file, or a path too long for the buffer: the file is not found.
        memcpy(want, built_in, sizeof built_in);
        if (fuzz_host_all_attempts() > 1 + (has_veldrix ? 1 : 0))
            fuzz_finding("more files were tried than the two places");
    }
    check_values(want);
    check_argument(!no_argument, argument);
    return 0;
}
