// SPDX-License-Identifier: MIT
// The calls only Linux has and their POSIX.1-2008 fallbacks, as the
// programs use them: where the running program's file lies (from the
// system, else from argv[0] as a shell found it), and a pipe closed on exec.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/posix/linux_calls.h"
#include "tests/support/temporary.h"

namespace {

std::string real_path(const std::string &path)
{
    char *resolved = realpath(path.c_str(), 0);
    std::string out = resolved ? resolved : "";
    free(resolved);
    return out;
}

void make_file(const std::string &path, mode_t mode)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path;
    close(fd);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

// A directory with bin/korven (a program), not-here/korven (a file that
// may not be run), and links/korven, a symbolic link to the program.
struct Layout {
    TemporaryDirectory directory{"korven-program-file"};
    std::string root = directory.path();
    std::string program;
    Layout()
    {
        for (const char *sub : {"/bin", "/not-here", "/links"})
            mkdir((root + sub).c_str(), 0755);
        make_file(root + "/bin/korven", 0755);
        make_file(root + "/not-here/korven", 0644);
        EXPECT_EQ(symlink("../bin/korven", (root + "/links/korven").c_str()), 0);
        program = real_path(root + "/bin/korven");
    }
    ~Layout() { EXPECT_TRUE(directory.remove()); }
};

TEST(ProgramFile, FoundFromArgv0AsTheShellFoundIt)
{
    Layout layout;
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    ASSERT_EQ(chdir(layout.root.c_str()), 0);
    std::string root = layout.root;
    std::string past_one = "not-here:" + root + "/links";
    struct Case {
        const char *what;
        const char *in;  // the current directory, under the layout
        std::string argv0;
        const char *path;  // PATH, 0 for unset
        bool found;  // the program is found, else nothing
    } cases[] = {
        {"an absolute path", "", root + "/bin/korven", "/usr/bin", true},
        {"a path from the current directory", "", "bin/korven", "/usr/bin", true},
        {"a path through a link", "", "./links/korven", "", true},
        {"a name in PATH", "", "korven", "/no/such/directory:bin", true},
        {"a name in PATH, past a file that may not be run", "", "korven", past_one.c_str(), true},
        {"an empty entry of PATH is the current directory", "/bin", "korven", "/usr/share:", true},
        {"a name in no directory of PATH", "", "korven", "/usr/share:/no/such/directory", false},
        {"a name with PATH unset", "/bin", "korven", 0, false},
        {"no name", "", "", "bin", false},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(chdir((root + c.in).c_str()), 0);
        char out[4096] = "";
        int found = program_file_from(c.argv0.c_str(), c.path, out, sizeof out);
        EXPECT_EQ(found != 0, c.found) << c.what;
        EXPECT_EQ(std::string(found ? out : ""), c.found ? layout.program : "") << c.what;
    }
    ASSERT_EQ(chdir(root.c_str()), 0);
    // A path that does not fit the room given.
    char small[8];
    EXPECT_EQ(program_file_from("bin/korven", "", small, sizeof small), 0);
    ASSERT_EQ(chdir(here), 0);
}

// The running test program itself, from argv[0] as the test runner started
// it: the same file the system names, whichever way it is asked.
TEST(ProgramFile, OfThisProcessIsTheFileTheSystemRuns)
{
    std::string argv0 = testing::internal::GetArgvs()[0];
    char out[4096] = "";
    ASSERT_TRUE(program_file(argv0.c_str(), out, sizeof out)) << argv0;
    EXPECT_EQ(std::string(out), real_path("/proc/self/exe"));
}

TEST(ClosedOnExecPipe, BothEndsAreClosedOnExec)
{
    int ends[2];
    ASSERT_EQ(open_pipe_closed_on_exec(ends), 0);
    for (int fd : ends) {
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        close(fd);
    }
}

}  // namespace
