// SPDX-License-Identifier: GPL-3.0-or-later
// Actions run in a child process, for tests that change process-wide limits or drop root's
// privileges.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

namespace quillbox::store::testing {

inline constexpr uid_t Nobody = 65534;

// What an action did in a child process: the message it threw, or that it threw nothing.
struct ChildOutcome
{
    bool skipped = false;
    bool threw = false;
    std::string message;
};

// Runs the action in a child process, so that it may change process-wide limits, and, when
// asked to, without root's privileges: root passes every permission check, and tests run as
// root in CI.
inline ChildOutcome runInChild(const std::function<void()>& action, bool unprivileged)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {true, false, "no pipe"};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))
            _exit(77);
        int code = 1;
        std::string message;
        try {
            action();
        } catch (const std::exception& error) {
            message = error.what();
            code = 0;
        }
        [[maybe_unused]] const auto written = write(fds[1], message.data(), message.size());
        _exit(code);
    }
    close(fds[1]);
    ChildOutcome outcome;
    char buffer[256];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
        outcome.message.append(buffer, static_cast<std::size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.skipped = WIFEXITED(status) && WEXITSTATUS(status) == 77;
    outcome.threw = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

} // namespace quillbox::store::testing
