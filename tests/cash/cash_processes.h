// Two workstations as two processes on one data folder: `together` forks the workers, lets
// them start at the same moment and collects their exit statuses.
#pragma once

#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace korban::testing {

// Runs `work` in `count` child processes released together; returns their exit statuses.
inline std::vector<int> together(int count, const std::function<int(int)>& work) {
    int go[2];
    if (pipe(go) != 0) return {};
    std::vector<pid_t> children;
    for (int w = 0; w < count; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(go[1]);
            char start;
            if (read(go[0], &start, 1) != 1) _exit(20);
            try {
                _exit(work(w));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "workstation %d: %s\n", w, e.what());
                _exit(30);
            }
        }
        children.push_back(pid);
    }
    close(go[0]);
    const std::string start(static_cast<std::size_t>(count), 'G');
    if (write(go[1], start.data(), start.size()) != static_cast<ssize_t>(start.size())) return {};
    close(go[1]);
    std::vector<int> statuses;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return statuses;
}

}  // namespace korban::testing
