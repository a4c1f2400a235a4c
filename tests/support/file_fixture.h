// Files in tests: a temporary folder, whole-file reads and writes, and a body
// run in a child process, as another user when the tests run as root (CI).
#pragma once
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace test {

// A fresh folder under the temporary directory, removed with all it holds.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora_test.XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(path_, fs::perms::all, ec);
        for (auto& entry : fs::recursive_directory_iterator(path_, ec))
            if (!entry.is_symlink(ec)) fs::permissions(entry.path(), fs::perms::all, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void spit(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The names in folder, sorted.
inline std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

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
