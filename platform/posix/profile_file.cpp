// Writing the settings file on POSIX, below the seam: core declares it, this
// file calls the system. A write locks the folder's lock file, reads the file, rewrites the
// one line in memory, writes a temporary file beside it, syncs it and renames
// it over the file. A crash or a full disk leaves the old file or the new one,
// never half of one; two writers in one folder take turns, so neither loses
// the other's keys. The lock file ".<name>.lock" stays in the folder.
#include "core/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <utility>

namespace core::profile {
namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The file a chain of symbolic links ends at, so the link itself survives the rename.
std::string followLinks(std::string path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        path = target.is_absolute() ? target.string() : folderOf(path) + "/" + target.string();
    }
    return path;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The whole file; empty when it does not exist, nothing when it cannot be read.
std::optional<std::string> readAll(const std::string& path, struct stat& info, bool& exists) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));  // no wait on a FIFO
    exists = fd.get() >= 0;
    if (!exists) return errno == ENOENT ? std::optional<std::string>("") : std::nullopt;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string text;
    char chunk[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(chunk, static_cast<std::size_t>(n));
    }
}

// A new file beside path, created exclusively under a name no one else uses.
int createTemporary(const std::string& path, std::string& tempPath) {
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folderOf(path) + "/." + nameOf(path) + "." + std::to_string(::getpid()) + "." +
                   std::to_string(random() % 1000000000);
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes text to a temporary file with the old file's mode (and owner, for
// root), syncs it and renames it over path. Removes the temporary on failure.
bool replaceFile(const std::string& path, const std::string& text, const struct stat* old) {
    std::string tempPath;
    Fd fd(createTemporary(path, tempPath));
    if (fd.get() < 0) return false;
    bool ok = writeAll(fd.get(), text);
    if (ok && old) ok = ::fchmod(fd.get(), old->st_mode & 07777) == 0;
    if (ok && old && ::geteuid() == 0) ok = ::fchown(fd.get(), old->st_uid, old->st_gid) == 0;
    ok = ok && ::fsync(fd.get()) == 0;
    ok = ::close(fd.release()) == 0 && ok;
    ok = ok && ::rename(tempPath.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    Fd folder(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());  // makes the rename durable; the file is already whole
    return true;
}

// Holds the folder's lock for the settings file while it lives.
int lockFolder(const std::string& path) {
    std::string lockPath = folderOf(path) + "/." + nameOf(path) + ".lock";
    Fd fd(::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666));
    if (fd.get() < 0) return -1;
    while (::flock(fd.get(), LOCK_EX) != 0)
        if (errno != EINTR) return -1;
    return fd.release();
}

}  // namespace

bool writeString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value) {
    std::string target = followLinks(path);
    Fd lock(lockFolder(target));
    if (lock.get() < 0) return false;
    struct stat info {};
    bool exists = false;
    std::optional<std::string> text = readAll(target, info, exists);
    if (!text) return false;
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
    std::optional<std::string> updated = profileSet(*text, section, key, value);
    if (!updated) return false;
    if (exists && *updated == *text) return true;  // already stored: nothing to write
    return replaceFile(target, *updated, exists ? &info : nullptr);
}

bool flush(const std::string&) { return true; }

}  // namespace core::profile
