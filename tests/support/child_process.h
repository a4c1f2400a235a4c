// A body run in a child process, as another user when the tests run as root
// (CI): for the POSIX file layer's cases. POSIX only.
#pragma once
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace test {

// Runs body in a child process and returns its report: empty when all went
// well, "SKIP: why" when the case cannot be set up here. A child that hangs
// is ended after 60 s and reported as dead.
inline std::string inChild(const std::function<std::string()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::alarm(60);
        std::string report = body();
        (void)!::write(pipeFds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child died (status " + std::to_string(status) + "): " + report;
    return report;
}

inline bool runningAsRoot() { return ::geteuid() == 0; }

// In a child: becomes uid (with the same gid and no other groups); "" when
// done, "SKIP: why" when the tests do not run as root.
inline std::string becomeUser(uid_t uid) {
    if (!runningAsRoot()) return "SKIP: only root can become uid " + std::to_string(uid);
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
        return "cannot become uid " + std::to_string(uid);
    return "";
}

// Permission bits do not stop root: a child that checks them runs as nobody.
// Does nothing when the tests do not run as root.
inline std::string dropPrivileges() { return runningAsRoot() ? becomeUser(65534) : ""; }

}  // namespace test

#define CHILD_CHECK(cond) \
    if (!(cond)) return std::string("failed: " #cond " (line ") + std::to_string(__LINE__) + ")"
