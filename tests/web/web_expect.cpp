// SPDX-License-Identifier: MIT
// What the page must show: runs the program on the emulated PC with
// korven-sim's options and prints, as one JSON object, the screen the
// program has drawn (video memory, without the mouse pointer's cell) and
// how the run ended, in the form window.korvenScreen() and the page use.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "console/layout.h"
#include "harness/sim.h"
#include "platform/pc/cp437.h"
#include "shell/launcher.h"
#include "shell/shell.h"

static void usage(void)
{
    fputs("usage: korven-web-expect --glyphs | --layout\n"
          "       korven-web-expect [--dir DIR] [--mode N] [--env NAME=VALUE]... [--no-mouse]\n"
          "                         [--launchable PATH]... --keys \"TOKENS\" [-- ARGUMENTS...]\n",
          stderr);
    exit(2);
}

// A string as a JSON string: quotes, backslashes and control bytes escaped.
static std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (char byte : text) {
        unsigned char c = (unsigned char)byte;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20) {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

// The screen's layout as the browser tests need it, from console/layout.h
// and the lists' tables: the lines of the rows they point at, and those of
// the pointer's page turns.
static void print_layout(void)
{
    struct Named {
        const char *name;
        int value;
    };
    const Named lines[] = {
        {"status_row", STATUS_ROW},
        {"prompt_row", PROMPT_ROW},
        {"title_row", TITLE_ROW},
        {"heading_row", HEADING_ROW},
        {"menu_first_line", MENU_FIRST_LINE},
        {"menu_last_line", MENU_LAST_LINE},
        {"page_up_line", POINTER_PAGE_UP_LINE},
        {"page_down_line", POINTER_PAGE_DOWN_LINE},
        {"viewer_first_row", VIEWER_FIRST_ROW},
        {"viewer_page_rows", VIEWER_PAGE_ROWS},
        {"main_running_the_demo", menu_line(MAIN_RUNNING_THE_DEMO)},
        {"main_self_running", menu_line(MAIN_SELF_RUNNING)},
        {"main_interactive", menu_line(MAIN_INTERACTIVE)},
        {"main_samples", menu_line(MAIN_SAMPLES)},
        {"main_conversion", menu_line(MAIN_CONVERSION)},
        {"main_ordering", menu_line(MAIN_ORDERING)},
        {"main_adapter", menu_line(MAIN_ADAPTER)},
        {"main_quit", menu_line(MAIN_QUIT)},
        {"sample_exit", menu_line(SAMPLE_EXIT)},
        {"speed_pc_at", menu_line(3)},
        {"speed_exit", menu_line(SPEED_EXIT)},
    };
    for (size_t i = 0; i < sizeof lines / sizeof lines[0]; i++)
        printf("%s\"%s\":%d", i ? "," : "{", lines[i].name, lines[i].value);
    puts("}");
}

int main(int argc, char **argv)
{
    SimOptions options;
    if (argc == 2 && std::string(argv[1]) == "--layout") {
        print_layout();
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--glyphs") {
        // The code point of each byte's glyph, for reading the page's rows.
        for (int code = 0; code < 256; code++)
            printf("%s%d", code ? "," : "[", cp437_unicode[code]);
        puts("]");
        return 0;
    }
    int i = 1;
    for (; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--") {
            i++;
            break;
        }
        if (a == "--no-mouse") {
            options.mouse = false;
            continue;
        }
        if (i + 1 >= argc)
            usage();
        std::string value = argv[++i];
        if (a == "--dir")
            options.dir = value;
        else if (a == "--mode")
            options.mode = atoi(value.c_str());
        else if (a == "--env")
            options.env.push_back(value);
        else if (a == "--launchable")
            options.launchable.push_back(value);
        else if (a == "--keys")
            options.keys = value;
        else
            usage();
    }
    for (; i < argc; i++)
        options.args.push_back(argv[i]);
    SimResult result = sim_run(options);
    if (result.outcome == SIM_BAD_SCRIPT || result.outcome == SIM_HUNG ||
        result.outcome == SIM_CRASHED) {
        fprintf(stderr, "korven-web-expect: %s\n", result.error.c_str());
        return 1;
    }
    std::string rows, attrs;
    char glyph[4];
    for (int row = 0; row < SCREEN_ROWS; row++) {
        std::string text;
        std::string bytes;
        for (int column = 0; column < SCREEN_COLUMNS; column++) {
            uint16_t cell = result.video[row * SCREEN_COLUMNS + column];
            text.append(glyph, (size_t)cp437_to_utf8((uint8_t)(cell & 0xFF), glyph));
            bytes += (column ? "," : "") + std::to_string(cell >> 8);
        }
        rows += (row ? "," : "") + quoted(text);
        attrs += std::string(row ? "," : "") + "[" + bytes + "]";
    }
    std::string outcome;
    if (result.outcome == SIM_RUNNING) {
        outcome = "running";
    } else if (result.outcome == SIM_EXITED) {
        outcome = "exit " + std::to_string(result.exit_status);
    } else {
        outcome = "replaced " + result.replaced_path;
        for (const std::string &a : result.replaced_args)
            outcome += " " + a;
    }
    printf("{\"rows\":[%s],\"attrs\":[%s],\"outcome\":%s,\"bells\":%ld,"
           "\"cursor\":{\"column\":%d,\"row\":%d,\"start\":%d,\"end\":%d}}\n",
           rows.c_str(), attrs.c_str(), quoted(outcome).c_str(), result.bells, result.cursor_column,
           result.cursor_row, result.cursor_start, result.cursor_end);
    return 0;
}
