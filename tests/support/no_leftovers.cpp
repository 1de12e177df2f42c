// SPDX-License-Identifier: MIT
// Runs test programs, all at once, with a TMUX_TMPDIR and a TMPDIR of their
// own, and fails when anything of them is left behind: a process that
// outlives them (a tmux server, a GNU screen session, a program in a pane)
// or a file in either directory (a tmux socket, a temporary directory).
//
//     korven-no-leftovers WORK_DIR PROGRAM [-- PROGRAM]...
//
// WORK_DIR is made afresh and removed at the end.  This process becomes the
// "subreaper" of everything the programs start, so that a server that puts
// itself in the background still counts as theirs: once the programs have
// ended, whatever is still its child was left running.  Those processes are
// named and then ended, and the files named and then removed, so that the
// check itself leaves nothing.  Each program's output is shown after it, once
// all have ended.  Exit status: the first program's failure, or 1 for a
// leftover, else 0.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/file_contents.h"

namespace {

// The processes whose parent is this one, as "pid command line".
std::vector<std::pair<pid_t, std::string>> children()
{
    std::vector<std::pair<pid_t, std::string>> found;
    DIR *proc = opendir("/proc");
    if (!proc)
        return found;
    const pid_t self = getpid();
    while (struct dirent *entry = readdir(proc)) {
        char *end = 0;
        long pid = strtol(entry->d_name, &end, 10);
        if (*end || pid <= 0)
            continue;
        std::string base = std::string("/proc/") + entry->d_name;
        FILE *f = fopen((base + "/stat").c_str(), "r");
        if (!f)
            continue;
        char line[1024];
        size_t n = fread(line, 1, sizeof line - 1, f);
        fclose(f);
        line[n] = 0;
        // "pid (name) state ppid ...": the name may hold blanks and ')'.
        const char *close = strrchr(line, ')');
        char state = 0;
        long parent = 0;
        if (!close || sscanf(close + 1, " %c %ld", &state, &parent) != 2 || parent != self)
            continue;
        std::string command;
        f = fopen((base + "/cmdline").c_str(), "r");
        if (f) {
            int c;
            while ((c = fgetc(f)) != EOF)
                command += c ? (char)c : ' ';
            fclose(f);
        }
        if (state == 'Z')
            command += "(ended, not yet reaped)";
        found.push_back({(pid_t)pid, command});
    }
    closedir(proc);
    return found;
}

// Collects the children that have ended.
void reap()
{
    while (waitpid(-1, 0, WNOHANG) > 0) {
    }
}

// Every path under a directory, depth first, the directory itself last.
void list_tree(const std::string &path, std::vector<std::string> *out)
{
    DIR *dir = opendir(path.c_str());
    if (dir) {
        while (struct dirent *entry = readdir(dir)) {
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
                continue;
            list_tree(path + "/" + entry->d_name, out);
        }
        closedir(dir);
    }
    out->push_back(path);
}

void remove_tree(const std::string &path)
{
    std::vector<std::string> paths;
    list_tree(path, &paths);
    for (const std::string &p : paths)
        if (remove(p.c_str()) != 0 && errno != ENOENT)
            fprintf(stderr, "korven-no-leftovers: cannot remove %s: %s\n", p.c_str(),
                    strerror(errno));
}

// Starts a program with its outputs going to the file `log`; its process.
pid_t start(const std::vector<char *> &argv, const std::string &log)
{
    pid_t child = fork();
    if (child == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        execv(argv[0], argv.data());
        fprintf(stderr, "korven-no-leftovers: cannot run %s: %s\n", argv[0], strerror(errno));
        _exit(127);
    }
    return child;
}

// Waits until every started program has ended, collecting the orphans that
// end meanwhile at once, as init would, so that a test waiting for one of
// them to be gone sees it gone.  Each program's status: its exit status, or
// 128 plus the signal that ended it.
std::vector<int> wait_all(const std::vector<pid_t> &started)
{
    std::vector<int> status(started.size(), 127);
    size_t running = 0;
    for (pid_t pid : started)
        running += pid > 0;
    while (running > 0) {
        int s = 0;
        pid_t ended = waitpid(-1, &s, 0);
        if (ended < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (size_t k = 0; k < started.size(); k++) {
            if (started[k] == ended) {
                status[k] = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
                running--;
            }
        }
    }
    return status;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: korven-no-leftovers WORK_DIR PROGRAM [-- PROGRAM]...\n");
        return 2;
    }
    const std::string work = argv[1];
    const std::string tmux_dir = work + "/tmux", temporary_dir = work + "/tmp";
    remove_tree(work);
    if (mkdir(work.c_str(), 0700) != 0 || mkdir(tmux_dir.c_str(), 0700) != 0 ||
        mkdir(temporary_dir.c_str(), 0700) != 0) {
        fprintf(stderr, "korven-no-leftovers: cannot make %s: %s\n", work.c_str(), strerror(errno));
        return 2;
    }
    setenv("TMUX_TMPDIR", tmux_dir.c_str(), 1);
    setenv("TMPDIR", temporary_dir.c_str(), 1);
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        perror("korven-no-leftovers: prctl");
        return 2;
    }

    // The programs run at once, each with its outputs in a log of its own,
    // shown once they have all ended.
    std::vector<std::vector<char *>> programs(1);
    for (int i = 2; i < argc; i++) {
        if (strcmp(argv[i], "--") == 0)
            programs.emplace_back();
        else
            programs.back().push_back(argv[i]);
    }
    std::vector<pid_t> started;
    std::vector<std::string> logs;
    for (std::vector<char *> &program : programs) {
        if (program.empty())
            continue;
        program.push_back(0);
        logs.push_back(work + "/" + std::to_string(logs.size()) + ".log");
        started.push_back(start(program, logs.back()));
    }
    std::vector<int> statuses = wait_all(started);
    int status = 0;
    for (size_t k = 0, shown = 0; k < programs.size(); k++) {
        if (programs[k].empty())
            continue;
        std::string log = file_contents(logs[shown]);
        fwrite(log.data(), 1, log.size(), stdout);
        printf("korven-no-leftovers: %s ended with status %d\n", programs[k][0], statuses[shown]);
        if (statuses[shown] != 0 && status == 0)
            status = statuses[shown];
        remove(logs[shown].c_str());
        shown++;
    }

    // What the programs hung up goes on ending for a moment.
    std::vector<std::pair<pid_t, std::string>> left;
    for (int tries = 0; tries < 100; tries++) {
        reap();
        left = children();
        if (left.empty())
            break;
        usleep(50000);
    }
    int leftovers = 0;
    for (const auto &process : left) {
        printf("left running: process %d: %s\n", (int)process.first, process.second.c_str());
        leftovers++;
    }
    // Ended here, with whatever they started in turn, which comes back to
    // this process as they go.
    for (int tries = 0; tries < 100 && !left.empty(); tries++) {
        for (const auto &process : left)
            kill(process.first, SIGKILL);
        usleep(20000);
        reap();
        left = children();
    }

    // tmux makes its own directory, tmux-UID, which may stay, empty.
    std::vector<std::string> paths;
    list_tree(tmux_dir, &paths);
    list_tree(temporary_dir, &paths);
    const std::string own_tmux = tmux_dir + "/tmux-" + std::to_string(getuid());
    for (const std::string &p : paths) {
        if (p == tmux_dir || p == temporary_dir || p == own_tmux)
            continue;
        printf("left behind: %s\n", p.c_str());
        leftovers++;
    }
    remove_tree(work);
    if (leftovers == 0)
        printf("korven-no-leftovers: no process and no file left behind\n");
    if (status != 0)
        return status;
    return leftovers ? 1 : 0;
}
