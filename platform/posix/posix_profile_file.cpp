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
// Links: a symbolic link, the file's or a folder's on the way to it, is
// followed only when it belongs to the user or to root, as in the kernel's
// own rule for shared folders (platform/posix/posix_trusted_path.h); the folder
// found is held by descriptor, and locked, swept and written only through
// it, and the file is opened in it without following a link, so a link
// swapped in after the walk is refused.
//
// The lock is waited for about a second, no longer: anyone who may open the
// folder can hold its lock as long as they like, and the clock's one thread
// must not stop for them. A write that gets no lock in time fails like any
// other. (A helper thread waits in flock itself, so that writers take turns
// as the kernel queues them; polling with LOCK_NB lets a writer that writes
// without pause shut out the others.)
//
// Implements: core::profile::file::Layer (openForReading, beginRewrite,
// newFileLineEnd "\n").
// Lacks: locking on file systems without flock on folders (NFS without local
// locks): writes are refused there.
#include "platform/posix/posix_profile_file.h"

#include "platform/posix/posix_trusted_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

namespace platform::posix {
namespace {

using core::profile::file::Found;
using core::profile::file::Opened;
using core::profile::file::Rewrite;
using core::profile::file::Source;

constexpr auto kLockWait = std::chrono::milliseconds(1000);

// The file name in folder, opened for reading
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

// The lock asked for by a helper thread, with the descriptor it is asked on:
// whoever lets go of it last closes the descriptor, so a lock granted after
// the writer gave up is released at once.
struct LockRequest {
    std::mutex mutex;
    std::condition_variable ended;
    Fd folder;
    bool done = false, locked = false;
};

// Helpers waiting for a lock, among them those whose writer gave up on them
// (they wait on until the holder lets go); past a few, a writer gives up at
// once instead of leaving one more behind.
std::atomic<int> waitingHelpers{0};
constexpr int kMaxWaitingHelpers = 8;

// Starts the helper that blocks in flock; false when no thread can be had.
// It takes no signals: they stay with the clock's thread.
bool startLockHelper(std::shared_ptr<LockRequest> request) {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);  // the helper inherits the mask it starts with
    bool started = true;
    try {
        std::thread([request] {
            int r;
            while ((r = ::flock(request->folder.get(), LOCK_EX)) != 0 && errno == EINTR) {
            }
            std::lock_guard<std::mutex> hold(request->mutex);
            request->done = true;
            request->locked = r == 0;
            --waitingHelpers;
            request->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return started;
}

// The folder (opened again from place), locked, within kLockWait; Fd() when
// another process holds the lock all that time or it cannot be taken. The
// wait itself is the kernel's, so writers queued on one folder are let in as
// the lock frees, and one that writes without pause shuts no other out.
Fd lockWithin(const FilePlace& place) {
    auto request = std::make_shared<LockRequest>();
    request->folder = Fd(::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int fd = request->folder.get();
    if (fd < 0) return Fd();
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::move(request->folder);
    if (errno != EWOULDBLOCK && errno != EINTR) return Fd();
    if (++waitingHelpers > kMaxWaitingHelpers || !startLockHelper(request)) {
        --waitingHelpers;
        return Fd();
    }
    std::unique_lock<std::mutex> hold(request->mutex);
    request->ended.wait_for(hold, kLockWait, [&] { return request->done; });
    return request->locked ? std::move(request->folder) : Fd();
}

class PosixFiles final : public core::profile::file::Layer {
public:
    Opened openForReading(const std::string& path) override;
    std::unique_ptr<Rewrite> beginRewrite(const std::string& path) override;
    const char* newFileLineEnd() override { return "\n"; }
};

Opened PosixFiles::openForReading(const std::string& path) {
    std::optional<FilePlace> place = platform::posix::placeOfFile(path);
    if (!place) return {Found::refused, nullptr};
    Fd fd;
    struct stat info {};
    Found found = openRegular(place->folder.get(), place->name, fd, info);
    if (found != Found::file) return {found, nullptr};
    return {Found::file, std::make_unique<FdSource>(std::move(fd))};
}

std::unique_ptr<Rewrite> PosixFiles::beginRewrite(const std::string& path) {
    std::optional<FilePlace> place = platform::posix::placeOfFile(path);
    if (!place) return nullptr;
    Fd folder = lockWithin(*place);
    if (folder.get() < 0) return nullptr;
    removeLeftovers(folder.get(), place->name);
    auto rewrite = std::make_unique<PosixRewrite>(std::move(folder), place->name);
    if (!rewrite->open()) return nullptr;
    return rewrite;
}

}  // namespace

core::profile::file::Layer& files() {
    static PosixFiles layer;
    return layer;
}

}  // namespace platform::posix
