// The settings file's file layer on POSIX (core/profile_file.h): core does
// the INI work on byte streams, this file calls the system.
//
// A rewrite locks the folder that holds the file (flock on the folder itself,
// so no lock file is left behind, and nothing planted under a lock file's
// name can hang or redirect it), removes temporary files a killed writer
// left (no writer can be using them while the lock is held), creates the new
// file beside the old one with the old one's permissions before its first
// byte, syncs it and renames it over the old one. A crash or a full disk
// leaves the old file or the new one, never half of one; two writers in one
// folder take turns, so neither loses the other's keys.
//
// Links: a symbolic link is followed only when it belongs to the user or to
// root, as in the kernel's own rule for shared folders; the file it ends at
// is opened without following a link, so a link swapped in after the check
// is refused. Each link is checked and read through one descriptor, so it
// cannot be exchanged between the two.
//
// Lacks: locking on file systems without flock on folders (NFS without local
// locks): writes are refused there.
#include "core/profile_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <random>
#include <utility>

namespace core::profile::file {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows in one path

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = other.release();
        }
        return *this;
    }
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

bool trustedOwner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

// The path after the links it may follow; nothing when a link belongs to
// another user, or the chain is too long or unreadable.
std::optional<std::string> followTrustedLinks(std::string path) {
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        Fd node(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (node.get() < 0 || ::fstat(node.get(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;  // not a link, or nothing there: opening it decides
        if (!trustedOwner(info.st_uid)) return std::nullopt;
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlinkat(node.get(), "", target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    return std::nullopt;
}

// The file name in folder (AT_FDCWD: the current one), opened for reading
// without following a link and without waiting on a FIFO; only a regular file counts.
Found openRegular(int folder, const std::string& name, Fd& fd, struct stat& info) {
    fd = Fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return errno == ENOENT ? Found::missing : Found::refused;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return Found::refused;
    return Found::file;
}

class FdSource : public Source {
public:
    explicit FdSource(Fd fd) : fd_(std::move(fd)) {}
    std::ptrdiff_t read(char* buffer, std::size_t size) override {
        for (;;) {
            ssize_t n = ::read(fd_.get(), buffer, size);
            if (n >= 0 || errno != EINTR) return n;
        }
    }
    bool rewind() override { return ::lseek(fd_.get(), 0, SEEK_SET) == 0; }

private:
    Fd fd_;
};

bool writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Whether name is one of the temporary names below: ".<file>.<digits>.<digits>".
bool isTemporaryOf(std::string_view name, const std::string& file) {
    std::string prefix = "." + file + ".";
    if (name.substr(0, prefix.size()) != prefix) return false;
    name.remove_prefix(prefix.size());
    std::size_t dot = name.find('.');
    auto digits = [](std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == s.npos; };
    return dot != name.npos && digits(name.substr(0, dot)) && digits(name.substr(dot + 1));
}

std::string temporaryName(const std::string& file) {
    static std::mt19937_64 random{std::random_device{}()};
    return "." + file + "." + std::to_string(::getpid()) + "." + std::to_string(random() % 1000000000);
}

// Under the lock every temporary of the file in its folder is a dead
// writer's. An empty lock file of earlier versions goes too; anything else
// under that name is left alone.
void removeLeftovers(int folder, const std::string& file) {
    DIR* entries = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!entries) return;
    while (const dirent* entry = ::readdir(entries)) {
        std::string_view name = entry->d_name;
        struct stat info {};
        if (isTemporaryOf(name, file))
            ::unlinkat(folder, entry->d_name, 0);
        else if (name == "." + file + ".lock" && ::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISREG(info.st_mode) && info.st_size == 0)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(entries);
}

class PosixRewrite : public Rewrite {
public:
    PosixRewrite(Fd folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}

    ~PosixRewrite() override {
        if (!tempName_.empty() && !committed_) ::unlinkat(folder_.get(), tempName_.c_str(), 0);
        // the lock goes with folder_, after the temporary
    }

    // Opens the old file and creates the new one; false when the write must be refused.
    bool open() {
        Fd fd;
        struct stat info {};
        Found found = openRegular(folder_.get(), name_, fd, info);
        if (found == Found::refused) return false;
        if (found == Found::file) {
            if (::faccessat(folder_.get(), name_.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) return false;
            old_.emplace(std::move(fd));
        }
        return createTemporary(found == Found::file ? &info : nullptr);
    }

    Source* old() override { return old_ ? &*old_ : nullptr; }

    bool write(const char* bytes, std::size_t size) override { return writeAll(temp_.get(), bytes, size); }

    bool commit() override {
        bool ok = ::fsync(temp_.get()) == 0;
        ok = ::close(temp_.release()) == 0 && ok;
        ok = ok && ::renameat(folder_.get(), tempName_.c_str(), folder_.get(), name_.c_str()) == 0;
        if (!ok) return false;
        committed_ = true;
        ::fsync(folder_.get());  // makes the rename durable; the file is already whole
        return true;
    }

private:
    // Created with at most the old file's permission bits (the umask can only
    // take away) and given them exactly, with its owner for root, before any byte.
    bool createTemporary(const struct stat* old) {
        mode_t mode = old ? old->st_mode & 0777 : 0666;
        for (int attempt = 0; attempt < 100 && temp_.get() < 0; ++attempt) {
            std::string name = temporaryName(name_);
            temp_ = Fd(::openat(folder_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (temp_.get() >= 0) tempName_ = name;
            else if (errno != EEXIST) return false;
        }
        if (temp_.get() < 0 || !old) return temp_.get() >= 0;
        if (::geteuid() == 0 && ::fchown(temp_.get(), old->st_uid, old->st_gid) != 0) return false;
        return ::fchmod(temp_.get(), old->st_mode & 07777) == 0;
    }

    Fd folder_;  // holds the lock
    std::string name_;
    std::optional<FdSource> old_;
    Fd temp_;
    std::string tempName_;
    bool committed_ = false;
};

// The folder that holds target, open and locked against other writers.
Fd lockFolderOf(const std::string& target) {
    Fd folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return folder;
    while (::flock(folder.get(), LOCK_EX) != 0)
        if (errno != EINTR) return Fd();
    return folder;
}

}  // namespace

Opened openForReading(const std::string& path) {
    std::optional<std::string> target = followTrustedLinks(path);
    if (!target) return {Found::refused, nullptr};
    Fd fd;
    struct stat info {};
    Found found = openRegular(AT_FDCWD, *target, fd, info);
    if (found != Found::file) return {found, nullptr};
    return {Found::file, std::make_unique<FdSource>(std::move(fd))};
}

std::unique_ptr<Rewrite> beginRewrite(const std::string& path) {
    std::optional<std::string> target = followTrustedLinks(path);
    if (!target) return nullptr;
    Fd folder = lockFolderOf(*target);
    if (folder.get() < 0) return nullptr;
    removeLeftovers(folder.get(), nameOf(*target));
    auto rewrite = std::make_unique<PosixRewrite>(std::move(folder), nameOf(*target));
    if (!rewrite->open()) return nullptr;
    return rewrite;
}

}  // namespace core::profile::file

namespace core::profile::file {

const char* newFileLineEnd() { return "\n"; }

}  // namespace core::profile::file
