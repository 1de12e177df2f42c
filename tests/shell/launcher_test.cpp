// SPDX-License-Identifier: MIT
// The speed list and the hand-over to PLAYBACK.EXE and INTERACT.EXE, seen
// from outside: which paths were tried, with which arguments, and what the
// screen showed when the program was replaced or came back.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "tests/support/menu_probe.h"
#include "tests/support/screen_test.h"

namespace {

using Strings = std::vector<std::string>;

// The tests append the error number to these texts and pad the result to 76 columns, so the space
// after "error" is part of the expected message.
const char self_running_failure[] = "...self-running demonstration call failed...error ";
const char interactive_failure[] = "...interactive demonstration call failed...error ";

// Main menu (adapter M from the command line), row 2, then the speed keys.
const char to_speed_list[] = "Down Enter ";

// With the defaults nothing can be launched and each attempt fails with error 2, as the "missing
// everywhere" case shows. `failing` gives a path another error number. "PLAYBACK.EXE" and
// "\\PLAYBACK.EXE" are separate entries, so a test can let one place work and the other fail.
SimOptions in_dir(const TempDir &dir, Strings launchable = {},
                  std::vector<std::pair<std::string, int>> failing = {})
{
    SimOptions options;
    options.dir = dir.path();
    options.launchable = launchable;
    options.failing = failing;
    return options;
}

// The row of the page of a list on screen that carries the bar, or 0.
int highlighted_row(const SimResult &r)
{
    // Turns a screen line into a row counted from 1: a bar on MENU_FIRST_LINE + 2 gives 3. The row
    // is counted within the page shown, not within the whole list, and a bar outside the page's
    // lines gives 0.
    int line = bar_line(r);
    return line >= MENU_FIRST_LINE && line <= MENU_LAST_LINE ? line - MENU_FIRST_LINE + 1 : 0;
}

// GoogleTest builds a new fixture for each test, so each one gets its own directory, which lasts
// until the test's final run is over.
class LauncherTest : public ::testing::Test {
  protected:
    TempDir dir;
};

TEST_F(LauncherTest, TypicalRoadEndsInPlaybackWithLetterCodeAndSpeed)
{
    std::string keys = "Enter";  // the intro
    // The adapter list opens on row 1, so twelve Downs reach row 13. Rows are lettered from A,
    // which makes row 13 the M expected among the arguments below.
    for (int i = 0; i < 12; i++)
        keys += " Down";
    keys += " Enter";  // "IBM VGA (or compatible)      640x480"
    keys += " Down Enter";  // the self-running demonstration
    // The speed list opens on row 1, which passes A; two Downs reach row 3, which passes C.
    keys += " Down Down Enter";  // "PC AT"
    SimResult r = run_program(keys, {}, in_dir(dir, {"PLAYBACK.EXE"}));
    // An assertion that stops the test, since the path and arguments checked below mean something
    // only when a program was launched.
    ASSERT_EQ(r.outcome, SIM_REPLACED) << r.error;
    // No key is left over, so the launch came at the last Enter and not earlier on the road.
    EXPECT_EQ(r.tokens_left, 0);
    EXPECT_EQ(r.replaced_path, "PLAYBACK.EXE");
    // The program's own name comes first, as in argv, then the adapter letter, the adapter code
    // and the speed letter.
    EXPECT_EQ(r.replaced_args, (Strings{"PLAYBACK.EXE", "M", "VG", "C"}));
    // Once the first place works, the root directory is not tried.
    EXPECT_EQ(r.attempts, (Strings{"PLAYBACK.EXE"}));
    std::string report = sim_report(r, false);
    // The name appears twice because the report gives the path launched and then the whole
    // argument list, which begins with the name.
    EXPECT_NE(report.find("\nreplaced PLAYBACK.EXE PLAYBACK.EXE M VG C\n"), std::string::npos)
        << report;

    // Nothing was undone before the hand-over: the speed list with "Wait...",
    // the cursor hidden, the mouse driver as the program set it up.
    EXPECT_EQ(status_line(r), padded("Wait...", 76));
    EXPECT_EQ(heading(r), "DEMO SPEED SELECTION");
    EXPECT_EQ(bar_columns(r, menu_line(3)), bar_columns_of("PC AT"));
    EXPECT_EQ(highlighted_row(r), 3);
    EXPECT_EQ(r.cursor_start, 15);
    EXPECT_EQ(r.cursor_end, 0);
    // Shutting down resets the mouse driver, which leaves the hide count below zero. One reset and
    // a count of 0 show that only the set-up has run.
    EXPECT_EQ(r.mouse.resets, 1);
    EXPECT_EQ(r.mouse.hide_count, 0);
    // The driver counts in pixels, eight to a text cell, from 0, while the screen constants count
    // cells from 1: cell 3 would begin at pixel 16.
    EXPECT_EQ(r.mouse.x_min, (BODY_LEFT_COLUMN - 1) * 8);
    EXPECT_EQ(r.mouse.y_max, (BODY_BOTTOM_ROW - 1) * 8);
}

TEST_F(LauncherTest, TheHarnessCommandPrintsTheSameRoad)
{
    std::string keys = "Enter";
    for (int i = 0; i < 12; i++)
        keys += " Down";
    keys += " Enter Down Enter Down Down Enter";
    // The single quotes keep the key list, which contains spaces, one argument for the command
    // shell.
    std::string command = std::string(KORVEN_SIM) + " --dir '" + dir.path() +
                          "' --launchable PLAYBACK.EXE --keys '" + keys + "'";
    int status = 0;
    std::string out = command_output(command, &status);
    EXPECT_EQ(status, 0);
    // The line with the bell count follows directly, so this also fixes the order of the report's
    // lines.
    EXPECT_NE(out.find("\nreplaced PLAYBACK.EXE PLAYBACK.EXE M VG C\nbells 0\n"), std::string::npos)
        << out;
}

TEST_F(LauncherTest, FallsBackToTheRootDirectoryQuietly)
{
    SimResult r = run_program(std::string(to_speed_list) + "Down Enter", {"M"},
                              in_dir(dir, {"\\PLAYBACK.EXE"}));
    ASSERT_EQ(r.outcome, SIM_REPLACED) << r.error;
    EXPECT_EQ(r.attempts, (Strings{"PLAYBACK.EXE", "\\PLAYBACK.EXE"}));
    EXPECT_EQ(r.replaced_path, "\\PLAYBACK.EXE");
    // Only the path tried gains the backslash; the name passed as the first argument stays plain.
    // One Down from row 1 gives speed B.
    EXPECT_EQ(r.replaced_args, (Strings{"PLAYBACK.EXE", "M", "VG", "B"}));
    EXPECT_EQ(status_line(r), padded("Wait...", 76));
    EXPECT_EQ(r.bells, 0);
}

TEST_F(LauncherTest, BothAttemptsFailingShowTheTellingErrorAndComeBackOnRow3)
{
    // `number` is text because it is compared as the message's ending; a path absent from
    // `failing` counts as error 2.
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, int>> failing;
        const char *number;
    };
    // The rule behind the numbers: the first attempt's error is shown unless it is 2, and then the
    // second's is. With 8 and then 2 the message says 8; with 2 and then 21 it says 21. In the
    // last case the unlisted first path gives 2, so 32767 comes from the root directory.
    const Case cases[] = {
        {"missing everywhere", {}, "2"},
        // The first place holds the file but cannot run it: its error tells.
        {"first without memory, second missing", {{"PLAYBACK.EXE", 8}}, "8"},
        {"first access denied, second missing", {{"PLAYBACK.EXE", 5}}, "5"},
        {"first not an executable, second denied",
         {{"PLAYBACK.EXE", 21}, {"\\PLAYBACK.EXE", 5}},
         "21"},
        // Only where the first place has no such file does the second tell.
        {"second not an executable", {{"PLAYBACK.EXE", 2}, {"\\PLAYBACK.EXE", 21}}, "21"},
        {"five-digit number", {{"\\PLAYBACK.EXE", 32767}}, "32767"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The keys end at the Enter that launches, so the run stops with the message still on
        // screen. The loop below plays the same road again from the start with one key more.
        SimResult shown = run_program(std::string(to_speed_list) + "Down Down Enter", {"M"},
                                      in_dir(dir, {}, c.failing));
        ASSERT_EQ(shown.outcome, SIM_RUNNING) << shown.error;
        EXPECT_EQ(shown.attempts, (Strings{"PLAYBACK.EXE", "\\PLAYBACK.EXE"}));
        EXPECT_EQ(status_line(shown), padded(self_running_failure + std::string(c.number), 76));
        EXPECT_EQ(prompt_line(shown), padded("Press any key to continue...", PROMPT_WIDTH));

        // Whatever the key, Escape included, the main menu comes back on row 3.
        for (const char *key : {"Enter", "Esc", "x"}) {
            SCOPED_TRACE(key);
            SimResult back = run_program(std::string(to_speed_list) + "Down Down Enter " + key,
                                         {"M"}, in_dir(dir, {}, c.failing));
            ASSERT_EQ(back.outcome, SIM_RUNNING) << back.error;
            EXPECT_EQ(heading(back), "MAIN MENU");
            EXPECT_EQ(highlighted_row(back), MAIN_INTERACTIVE);
            EXPECT_EQ(bar_columns(back, menu_line(MAIN_INTERACTIVE)),
                      bar_columns_of("INTERACTIVE DRAWING EDITOR"));
            // The menu's prompt, nine spaces and then the up arrow (0x18), has replaced "Press any
            // key to continue...".
            EXPECT_EQ(prompt_line(back).substr(0, 10), std::string(9, ' ') + '\x18');
            EXPECT_EQ(back.bells, 0);
        }
    }
}

TEST_F(LauncherTest, AfterAFailureTheSpeedListOpensOnNoDelayAndTheUserCanTryAgain)
{
    // PC AT fails; back on row 3, Up and Enter open the list on "NO DELAY".
    std::string keys = std::string(to_speed_list) + "Down Down Enter Enter Up Enter";
    SimResult list = run_program(keys, {"M"}, in_dir(dir));
    ASSERT_EQ(list.outcome, SIM_RUNNING) << list.error;
    EXPECT_EQ(heading(list), "DEMO SPEED SELECTION");
    // The list does not remember PC AT, the speed chosen before the failure.
    EXPECT_EQ(highlighted_row(list), 1);
    EXPECT_EQ(bar_columns(list, menu_line(1)), bar_columns_of("NO DELAY"));

    // "MAX DELAY" fails in both places too: the same message again.
    SimResult again = run_program(keys + " Down Down Down Down Enter", {"M"}, in_dir(dir));
    ASSERT_EQ(again.outcome, SIM_RUNNING) << again.error;
    // Attempts add up over the whole run: two for PC AT, then two for MAX DELAY.
    EXPECT_EQ(again.attempts,
              (Strings{"PLAYBACK.EXE", "\\PLAYBACK.EXE", "PLAYBACK.EXE", "\\PLAYBACK.EXE"}));
    EXPECT_EQ(status_line(again), padded(self_running_failure + std::string("2"), 76));
}

TEST_F(LauncherTest, InteractiveEditorGetsExactlyLetterAndCode)
{
    SimResult direct = run_program("Down Down Enter", {"M"}, in_dir(dir, {"INTERACT.EXE"}));
    ASSERT_EQ(direct.outcome, SIM_REPLACED) << direct.error;
    EXPECT_EQ(direct.replaced_path, "INTERACT.EXE");
    // Three entries in all: the editor gets no speed letter.
    EXPECT_EQ(direct.replaced_args, (Strings{"INTERACT.EXE", "M", "VG"}));
    EXPECT_EQ(direct.attempts, (Strings{"INTERACT.EXE"}));
    EXPECT_EQ(status_line(direct), padded("Wait...", 76));

    // Even after a speed was chosen (and its launch failed).
    SimResult after_speed = run_program(std::string(to_speed_list) + "Down Down Enter Enter Enter",
                                        {"M"}, in_dir(dir, {"\\INTERACT.EXE"}));
    ASSERT_EQ(after_speed.outcome, SIM_REPLACED) << after_speed.error;
    EXPECT_EQ(after_speed.replaced_path, "\\INTERACT.EXE");
    // The C of the earlier choice is not carried over into the editor's arguments.
    EXPECT_EQ(after_speed.replaced_args, (Strings{"INTERACT.EXE", "M", "VG"}));
    EXPECT_EQ(after_speed.attempts,
              (Strings{"PLAYBACK.EXE", "\\PLAYBACK.EXE", "INTERACT.EXE", "\\INTERACT.EXE"}));
}

TEST_F(LauncherTest, InteractiveFailureComesBackOnRow4)
{
    SimResult shown = run_program("Down Down Enter", {"M"}, in_dir(dir));
    ASSERT_EQ(shown.outcome, SIM_RUNNING) << shown.error;
    EXPECT_EQ(shown.attempts, (Strings{"INTERACT.EXE", "\\INTERACT.EXE"}));
    EXPECT_EQ(status_line(shown), padded(interactive_failure + std::string("2"), 76));
    EXPECT_EQ(prompt_line(shown), padded("Press any key to continue...", PROMPT_WIDTH));

    SimResult back = run_program("Down Down Enter Esc", {"M"}, in_dir(dir));
    ASSERT_EQ(back.outcome, SIM_RUNNING) << back.error;
    // The bar moves on to the row after the one that failed, just as a failed playback on row 2
    // leaves it on row 3.
    EXPECT_EQ(highlighted_row(back), MAIN_SAMPLES);
    // The space at the end belongs to the row's text; the menu rows listed in shell_test.cpp have
    // it too.
    EXPECT_EQ(bar_columns(back, menu_line(MAIN_SAMPLES)),
              bar_columns_of("SAMPLE POST-PROCESSOR OUTPUT "));
}

TEST_F(LauncherTest, AdapterLettersAndCodesFromTheCommandLineArePassed)
{
    struct Case {
        const char *argument;
        const char *letter;
        const char *code;
    };
    // The letters run on past Z in ASCII order, so punctuation is valid here. The backslash has to
    // arrive unchanged as an argument although it also begins the root directory's paths.
    const Case cases[] = {
        {"\\", "\\", "V2"},
        {"Z", "Z", "31"},
        {"^", "^", "WY"},
        {"A", "A", "AT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        // Four Downs from row 1 reach row 5, hence the E expected in every case.
        SimResult r = run_program(std::string(to_speed_list) + "Down Down Down Down Enter",
                                  {c.argument}, in_dir(dir, {"PLAYBACK.EXE"}));
        ASSERT_EQ(r.outcome, SIM_REPLACED) << r.error;
        EXPECT_EQ(r.replaced_args, (Strings{"PLAYBACK.EXE", c.letter, c.code, "E"}));
    }
}

TEST_F(LauncherTest, EscapeExitOrTheRightButtonInTheSpeedListLaunchNothing)
{
    // Four ways out: Escape at once, EXIT on row 6 after five Downs, Escape after moving about the
    // list, and the right button.
    for (const char *keys :
         {"Esc", "Down Down Down Down Down Enter", "Up Up Up PgDn End Esc", "click:right"}) {
        SCOPED_TRACE(keys);
        // Both places could launch, so a stray launch would end the run as SIM_REPLACED instead of
        // passing as a failed attempt.
        SimResult r = run_program(std::string(to_speed_list) + keys, {"M"},
                                  in_dir(dir, {"PLAYBACK.EXE", "\\PLAYBACK.EXE"}));
        ASSERT_EQ(r.outcome, SIM_RUNNING) << r.error;
        EXPECT_TRUE(r.attempts.empty());
        EXPECT_EQ(heading(r), "MAIN MENU");
        EXPECT_EQ(highlighted_row(r), MAIN_INTERACTIVE);
        EXPECT_EQ(status_line(r), padded(MENU_HINT, 76));
        EXPECT_EQ(r.bells, 0);
    }
}

TEST_F(LauncherTest, AltF1InTheSpeedListLeavesTheListAsItWas)
{
    // At once, before any speed was ever chosen: no launch with an empty code.
    SimResult fresh = run_program(std::string(to_speed_list) + "AltF1", {"M"},
                                  in_dir(dir, {"PLAYBACK.EXE", "\\PLAYBACK.EXE"}));
    ASSERT_EQ(fresh.outcome, SIM_RUNNING) << fresh.error;
    EXPECT_TRUE(fresh.attempts.empty());
    EXPECT_EQ(heading(fresh), "DEMO SPEED SELECTION");
    EXPECT_EQ(highlighted_row(fresh), 1);
    EXPECT_EQ(fresh.bells, 0);

    // On "PC AT": the bar stays there; Enter then launches with C.
    SimResult moved = run_program(std::string(to_speed_list) + "Down Down AltF1 AltF1", {"M"},
                                  in_dir(dir, {"PLAYBACK.EXE"}));
    ASSERT_EQ(moved.outcome, SIM_RUNNING) << moved.error;
    EXPECT_TRUE(moved.attempts.empty());
    EXPECT_EQ(highlighted_row(moved), 3);
    // "Wait..." is written when a launch begins, so its absence shows that Alt+F1 did not even
    // start one.
    EXPECT_NE(status_line(moved), padded("Wait...", 76));

    // A separate run that repeats the road, this time ending with the Enter that launches.
    SimResult chosen = run_program(std::string(to_speed_list) + "Down Down AltF1 Enter", {"M"},
                                   in_dir(dir, {"PLAYBACK.EXE"}));
    ASSERT_EQ(chosen.outcome, SIM_REPLACED) << chosen.error;
    EXPECT_EQ(chosen.replaced_args, (Strings{"PLAYBACK.EXE", "M", "VG", "C"}));

    // Escape still leaves the list in the usual way after Alt+F1, with the main menu's bar on row
    // 3.
    SimResult backed_out =
        run_program(std::string(to_speed_list) + "AltF1 Esc", {"M"}, in_dir(dir, {"PLAYBACK.EXE"}));
    ASSERT_EQ(backed_out.outcome, SIM_RUNNING) << backed_out.error;
    EXPECT_TRUE(backed_out.attempts.empty());
    EXPECT_EQ(highlighted_row(backed_out), 3);
}

}  // namespace
