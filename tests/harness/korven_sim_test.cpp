// korven-sim as its users run it: the tokens it takes, what it says about
// the ones it cannot take or did not use, and its exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

#include "tests/support/screen_test.h"

namespace {

// Runs korven-sim in the diskette's directory with the keys; standard error
// follows standard output.
std::string sim_command(const std::string &keys, int *status)
{
    std::string command = std::string(KORVEN_SIM) + " --dir '" + source_path("diskette") +
                          "' --keys '" + keys + "' 2>&1";
    std::string out = command_output(command, status);
    *status = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    return out;
}

TEST(KorvenSim, TokensOutOfRangeUnknownOrUnusedAreNamed)
{
    struct Case {
        const char *keys;
        int status;
        const char *said;
    };
    const Case cases[] = {
        {"mouse:81,1", 1, "error: column out of range (1 to 80): mouse:81,1\n"},
        {"mouse:0,5", 1, "error: column out of range (1 to 80): mouse:0,5\n"},
        {"Enter mouse:80,26", 1, "error: row out of range (1 to 25): mouse:80,26\n"},
        {"mouse:1,-1", 1, "error: row out of range (1 to 25): mouse:1,-1\n"},
        {"0x100", 1, "error: byte code out of range (0x00 to 0xFF): 0x100\n"},
        {"mouse:1", 1, "error: unknown token: mouse:1\n"},
        {"Return", 1, "error: unknown token: Return\n"},
        {"0xZZ", 1, "error: unknown token: 0xZZ\n"},
        // Esc in the first adapter list ends the program.
        {"Enter Esc", 0, "\nexit 0\nbells 0\n"},
        {"Enter Esc Down", 0, "korven-sim: 1 token not used: Down\n"},
        {"Enter Esc Down mouse:2,3 Enter", 0,
         "korven-sim: 3 tokens not used: Down mouse:2,3 Enter\n"},
        {"mouse:80,25 Enter", 0, "\nrunning\nbells 0\n"},
    };
    for (const Case &c : cases) {
        int status = -1;
        std::string out = sim_command(c.keys, &status);
        EXPECT_EQ(status, c.status) << c.keys;
        EXPECT_NE(out.find(c.said), std::string::npos) << c.keys << "\n" << out;
    }
}

TEST(KorvenSim, TheReportNamesEveryPlaceALaunchTried)
{
    // The self-running demonstration, at the speed "PC XT": PLAYBACK.EXE,
    // then the root's.
    const std::string keys = "Enter Enter Down Enter Down Enter";
    struct Case {
        const char *options;
        const char *said;
    };
    const Case cases[] = {
        {"", "tried PLAYBACK.EXE: error 2\ntried \\PLAYBACK.EXE: error 2\nrunning\n"},
        {"--failing PLAYBACK.EXE=5",
         "tried PLAYBACK.EXE: error 5\ntried \\PLAYBACK.EXE: error 2\nrunning\n"},
        {"--launchable '\\PLAYBACK.EXE'",
         "tried PLAYBACK.EXE: error 2\ntried \\PLAYBACK.EXE: run\nreplaced \\PLAYBACK.EXE"},
    };
    for (const Case &c : cases) {
        int status = -1;
        std::string command = std::string(KORVEN_SIM) + " --dir '" + source_path("diskette") +
                              "' " + c.options + " --keys '" + keys + "' 2>&1";
        std::string out = command_output(command, &status);
        EXPECT_NE(out.find(c.said), std::string::npos) << c.options << "\n" << out;
    }
    // The status line shows the first place's error, as it holds the file.
    int status = -1;
    std::string out =
        command_output(std::string(KORVEN_SIM) + " --dir '" + source_path("diskette") +
                           "' --failing PLAYBACK.EXE=5 --keys '" + keys + "'",
                       &status);
    EXPECT_NE(out.find("call failed...error 5"), std::string::npos) << out;
    for (const char *bad : {"PLAYBACK.EXE", "=5", "PLAYBACK.EXE=", "PLAYBACK.EXE=x"}) {
        command_output(std::string(KORVEN_SIM) + " --failing '" + bad + "' --keys Enter 2>&1",
                       &status);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << bad;
    }
}

TEST(KorvenSim, SpaceTabBackspaceAndCtrlCAreKeys)
{
    // Space is a key that leaves the intro; in the adapter list the others
    // are keys it does not use, each answered with the bell.
    struct Case {
        const char *keys;
        const char *bells;
    };
    const Case cases[] = {
        {"Space", "\nbells 0\n"},
        {"Space Tab", "\nbells 1\n"},
        {"Space Tab BS", "\nbells 2\n"},
        {"Space Tab BS CtrlC", "\nbells 3\n"},
    };
    for (const Case &c : cases) {
        int status = -1;
        std::string out = sim_command(c.keys, &status);
        EXPECT_EQ(status, 0) << c.keys;
        EXPECT_NE(out.find("GRAPHICS ADAPTER SELECTION"), std::string::npos) << c.keys;
        EXPECT_NE(out.find(std::string("\nrunning") + c.bells), std::string::npos) << c.keys << "\n"
                                                                                   << out;
    }
}

TEST(KorvenSim, UsageIsStatus2)
{
    const char *const commands[] = {"", " --keys", " --mode x --keys Enter", " --bogus"};
    for (const char *arguments : commands) {
        int status = -1;
        std::string out = command_output(std::string(KORVEN_SIM) + arguments + " 2>&1", &status);
        status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EXPECT_EQ(status, 2) << arguments;
        EXPECT_EQ(out.rfind("usage: korven-sim ", 0), 0u) << arguments << "\n" << out;
    }
}

}  // namespace
