// Paths walked one part at a time, each part opened relative to the folder
// before it without following a link, and a symbolic link followed only
// when it belongs to the user or to root (the kernel's own rule for shared
// folders): another user who may write a folder on the way cannot send the
// clock elsewhere with a link, nor swap one in after the walk, since what the
// walk found is held by descriptor from then on. For the settings file and
// the folders made for it.
#pragma once
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

namespace platform::posix {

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

// Where a file's path leads: the folder that holds it, open (O_PATH) and so
// the same folder whatever is renamed or linked later, and the file's name
// in it. The name may be missing there or not be a regular file: opening it
// (without following a link) decides.
struct FilePlace {
    Fd folder;
    std::string name;
};

// The place of the file at path, after the links it may follow, its own
// included. Nothing when a link on the way belongs to another user, a part
// of the folder is missing or not a folder, or the links go on too long.
std::optional<FilePlace> placeOfFile(const std::string& path);

// The folder at path, open (O_PATH), after the links it may follow; with
// make, each missing part is made, for the user alone (0700). Fd() when a
// link on the way belongs to another user or a part is not (or cannot be
// made) a folder.
Fd openFolder(const std::string& path, bool make);

}  // namespace platform::posix
