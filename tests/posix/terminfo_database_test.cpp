// SPDX-License-Identifier: MIT
// Every entry of the machine's terminfo database (as `toe -a` lists them)
// against the screen writer: the typical run's screens, from the emulated
// PC, drawn for each entry korven takes (in UTF-8 at 80 x 25 and 80 x 24,
// and in the C locale), without a terminal in between.  What is written is
// read by the model of the entry (terminfo_model.h): a lexer made of its
// own strings, instantiated by the terminfo library, played on a screen
// that does what terminfo(5) says each of those strings and flags does.  A
// byte that is none of the entry's, a move from a place the flags leave
// uncertain, a write that scrolls, fails the entry, and so does a cell that
// differs from the emulated PC's where the entry can show it.  The entries
// korven refuses are listed, with the reason, in docs/terminal.md; the test
// checks that list.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness/sim.h"
#include "platform/posix/terminal_output.h"
#include "platform/posix/terminfo.h"
#include "tests/posix/terminfo_model.h"
#include "tests/support/file_contents.h"

namespace {

// The screens of the typical run on the emulated PC: the intro, the three
// pages of the adapter list, the main menu, a document's pages, the speed
// list, the sample outputs and one of them, and QUIT; then a screen with
// every character of the PC.
const char *const TYPICAL_RUN[] = {"Enter", "PgDn",  "PgDn",  "PgUp", "PgUp",  "Down",
                                   "Enter", "Enter", "PgDn",  "PgDn", "Up",    "End",
                                   "Esc",   "Enter", "Esc",   "Down", "Enter", "Enter",
                                   "Esc",   "Esc",   "Enter", "Esc",  "Enter"};

struct Screen {
    uint16_t cells[VIDEO_CELLS];
    int cursor_on, cursor_row, cursor_column;
};

std::vector<Screen> typical_screens(int mode)
{
    std::vector<Screen> screens;
    std::string keys;
    for (size_t n = 0; n <= sizeof TYPICAL_RUN / sizeof *TYPICAL_RUN; n++) {
        if (n > 0)
            keys += (n > 1 ? " " : "") + std::string(TYPICAL_RUN[n - 1]);
        SimOptions options;
        options.dir = KORVEN_SOURCE_DIR "/diskette";
        options.mode = mode;
        options.keys = keys;
        SimResult result = sim_run(options);
        Screen screen;
        memcpy(screen.cells, result.video, sizeof screen.cells);
        screen.cursor_on =
            result.cursor_start <= result.cursor_end && !(result.cursor_start & 0x20);
        screen.cursor_row = result.cursor_row;
        screen.cursor_column = result.cursor_column;
        screens.push_back(screen);
    }
    // Then every character of the PC in the body of the last screen drawn
    // with the frame, in the body's colours, which no screen of the run
    // shows all of.
    Screen every = screens[screens.size() - 2];
    for (int code = 0; code < 256; code++) {
        int index = (4 + code / 64) * VIDEO_COLUMNS + 8 + code % 64;
        every.cells[index] = (uint16_t)(code | (every.cells[index] & 0xFF00));
    }
    screens.push_back(every);
    return screens;
}

// The names `toe -a` lists, each once.
std::vector<std::string> database_entries()
{
    std::set<std::string> names;
    FILE *toe = popen("toe -a 2>/dev/null", "r");
    if (!toe)
        return {};
    char line[1024];
    while (fgets(line, sizeof line, toe)) {
        char name[512];
        if (sscanf(line, "%511s", name) == 1)
            names.insert(name);
    }
    pclose(toe);
    return std::vector<std::string>(names.begin(), names.end());
}

// The flag of a refused entry that says why the library does not load it.
std::string refused_flag(const std::string &term)
{
    std::string command = "infocmp -1 '" + term + "' 2>/dev/null";
    FILE *in = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    size_t n;
    while (in && (n = fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, n);
    if (in)
        pclose(in);
    if (text.find("\thc,") != std::string::npos)
        return "a printer or hard-copy terminal (`hc`)";
    if (text.find("\tgn,") != std::string::npos)
        return "no terminal in particular (`gn`)";
    return "not loaded by the terminfo library";
}

std::string reason_of(int kind, const std::string &term)
{
    switch (kind) {
    case TERMINAL_DUMB:
        return "the dumb terminal";
    case TERMINAL_CANNOT_ADDRESS:
        return "no cursor addressing (`cup`)";
    case TERMINAL_NOT_A_SCREEN:
        return refused_flag(term);
    case TERMINAL_ADDRESS_TOO_LONG:
        return "cursor addressing (`cup`) longer than korven takes";
    case TERMINAL_ADDRESS_TOO_SMALL:
        return "cursor addressing (`cup`) that does not reach 80 columns and 25 rows";
    case TERMINAL_ADDRESS_UNUSABLE:
        return "cursor addressing (`cup`) that begins as text would, on a terminal without `hz`";
    default:
        return "refused";
    }
}

// The list of refused entries as docs/terminal.md has it.
std::string refused_text(const std::map<std::string, std::vector<std::string>> &refused)
{
    std::string text;
    for (const auto &reason : refused) {
        text += "- " + reason.first + " (" + std::to_string(reason.second.size()) + "):";
        for (size_t i = 0; i < reason.second.size(); i++)
            text += std::string(i ? "," : "") + " `" + reason.second[i] + "`";
        text += "\n";
    }
    return text;
}

const char REFUSED_START[] = "<!-- refused entries: made by korven_terminfo_tests -->\n";
const char REFUSED_END[] = "<!-- end of the refused entries -->\n";

struct Case {
    int width, height;
    bool utf8;
};

// What one entry came to: refused (with the reason), or drawn, with the
// cases that differ.
struct Outcome {
    std::string term, refused;
    std::vector<std::string> problems;
};

// Draws the typical run for one entry in each case and reads it back.
// `only`: the bytes of the frame that fails go with the problem.
Outcome check_entry(const std::string &term, const std::vector<Screen> &colour,
                    const std::vector<Screen> &mono, bool only)
{
    static const Case cases[] = {{80, 25, true}, {80, 24, true}, {80, 25, false}};
    static TerminalView view;
    static char out[VIEW_FRAME_MAX];
    Outcome outcome;
    outcome.term = term;
    TerminalDescription description;
    int kind = describe_terminal(term.c_str(), &description);
    if (kind == TERMINAL_UNKNOWN) {
        outcome.problems.push_back("listed by toe, but not found");
        return outcome;
    }
    if (terminal_refusal(kind)) {
        outcome.refused = reason_of(kind, term);
        return outcome;
    }
    Shows shows = what_the_entry_shows(description.colours);
    bool monochrome = description.colours < 8;
    const std::vector<Screen> &screens = monochrome ? mono : colour;
    for (const Case &c : cases) {
        ViewStyle style;
        style_of_terminal(&description, c.utf8, &style);
        view_start(&view, monochrome, c.width, description.repeats);
        view_set_style(&view, &style);
        view_place(&view, c.width, c.height);
        Model model;
        // The entry, not korven, says whether its colours are RGB values.
        model.build(c.width, c.height, c.utf8, entry_is_direct_colour());
        std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) +
                           (c.utf8 ? " in UTF-8" : " in 7-bit");
        std::string problem;
        std::string erased(out, view_erase(&view, out));
        if (!model.read(erased))
            problem = "the erase: " + model.error + "\n" + testing::PrintToString(erased);
        for (size_t n = 0; n < screens.size() && problem.empty(); n++) {
            const Screen &s = screens[n];
            std::string frame(
                out, view_render(&view, s.cells, s.cursor_on, s.cursor_row, s.cursor_column, out));
            if (!model.read(frame))
                problem = model.error;
            else if (model.alternate)
                problem = "the frame ends in the line-drawing set";
            else
                problem = difference(model, shows, {view.first_row, view.top, view.left}, s.cells,
                                     monochrome);
            if (!problem.empty()) {
                problem = "screen " + std::to_string(n) + ": " + problem;
                if (only)
                    problem += "\n" + testing::PrintToString(frame);
            }
        }
        if (!problem.empty())
            outcome.problems.push_back(what + ": " + problem);
    }
    return outcome;
}

// The outcomes of every `share`-th entry from `first` on, written as lines
// (refused: R name reason; a problem: P name text; drawn: D name).
void check_share(const std::vector<std::string> &entries, size_t first, size_t share,
                 const std::vector<Screen> &colour, const std::vector<Screen> &mono, FILE *out)
{
    for (size_t i = first; i < entries.size(); i += share) {
        Outcome o = check_entry(entries[i], colour, mono, false);
        if (!o.refused.empty())
            fprintf(out, "R\t%s\t%s\n", o.term.c_str(), o.refused.c_str());
        else if (o.problems.empty())
            fprintf(out, "D\t%s\n", o.term.c_str());
        for (std::string problem : o.problems) {
            std::replace(problem.begin(), problem.end(), '\n', ' ');
            fprintf(out, "P\t%s\t%s\n", o.term.c_str(), problem.c_str());
        }
    }
}

TEST(TerminfoDatabase, EveryEntryShowsTheTypicalRunByItsOwnStringsOrIsRefused)
{
    std::vector<std::string> entries = database_entries();
    ASSERT_GT(entries.size(), 1000u) << "toe -a lists too few entries (is ncurses-term there?)";
    const std::vector<Screen> colour = typical_screens(3), mono = typical_screens(2);
    // KORVEN_TERMINFO_ENTRY=name: that entry alone, with the bytes of the
    // frame that fails.
    if (const char *only = getenv("KORVEN_TERMINFO_ENTRY")) {
        Outcome o = check_entry(only, colour, mono, true);
        EXPECT_EQ(o.refused, "");
        for (const std::string &problem : o.problems)
            ADD_FAILURE() << only << " at " << problem;
        return;
    }
    // The entries shared among processes of their own (the terminfo
    // library holds one entry at a time), each reporting through a pipe.
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    size_t share = processors > 8 ? 8 : processors < 1 ? 1 : (size_t)processors;
    std::vector<FILE *> reports;
    std::vector<pid_t> children;
    for (size_t k = 0; k < share; k++) {
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipe_ends[0]);
            FILE *out = fdopen(pipe_ends[1], "w");
            check_share(entries, k, share, colour, mono, out);
            fclose(out);
            _exit(0);
        }
        close(pipe_ends[1]);
        children.push_back(child);
        reports.push_back(fdopen(pipe_ends[0], "r"));
    }
    std::map<std::string, std::vector<std::string>> refused;
    size_t accepted = 0, failed = 0, reported = 0;
    std::set<std::string> seen;
    for (FILE *report : reports) {
        static char line[1 << 20];
        while (fgets(line, sizeof line, report)) {
            line[strcspn(line, "\n")] = 0;
            char *name = strchr(line, '\t');
            if (!name)
                continue;
            *name++ = 0;
            char *rest = strchr(name, '\t');
            if (rest)
                *rest++ = 0;
            seen.insert(name);
            if (line[0] == 'R' && rest) {
                refused[rest].push_back(name);
            } else if (line[0] == 'D') {
                accepted++;
            } else if (line[0] == 'P' && rest) {
                if (++failed <= 40)
                    ADD_FAILURE() << name << " at " << rest;
            }
        }
        fclose(report);
        reported++;
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a share ended " << status;
    }
    EXPECT_EQ(seen.size(), entries.size()) << "entries no share reported";
    EXPECT_EQ(failed, 0u) << "cases that differ";
    for (auto &reason : refused)
        std::sort(reason.second.begin(), reason.second.end());
    EXPECT_GT(accepted, 1000u);
    // The refused entries, as docs/terminal.md lists them.
    std::string listed = refused_text(refused);
    std::string path = KORVEN_SOURCE_DIR "/docs/terminal.md";
    std::string doc = file_contents(path);
    size_t start = doc.find(REFUSED_START), end = doc.find(REFUSED_END);
    ASSERT_NE(start, std::string::npos) << "docs/terminal.md has no list of refused entries";
    ASSERT_NE(end, std::string::npos);
    start += strlen(REFUSED_START);
    if (getenv("KORVEN_WRITE_REFUSED")) {
        doc.replace(start, end - start, listed);
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(doc.data(), 1, doc.size(), f);
        fclose(f);
        return;
    }
    EXPECT_EQ(doc.substr(start, end - start), listed)
        << "the refused entries have changed: KORVEN_WRITE_REFUSED=1 "
           "build/korven_terminfo_tests writes them into docs/terminal.md";
}

}  // namespace
