#pragma once

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

// The exit code of a child that could not give up root's rights.
constexpr int cannotDropPrivileges = 99;

// Runs `action` in a child process without root's rights (as nobody) when the
// tests run as root, since root may write anywhere; returns its exit code.
inline int asUnprivilegedUser(const std::function<int()> &action)
{
    if (::geteuid() != 0)
        return action();
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(cannotDropPrivileges);
        _exit(action());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}
