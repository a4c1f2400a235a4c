// Paths walked one part at a time, links followed only when the user or root
// owns them; see posix_trusted_path.h.
// Implements: the walk, the folder held by descriptor, folders made on the
// way. Lacks: paths longer than the system's PATH_MAX.
#include "platform/posix/posix_trusted_path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <deque>

namespace platform::posix {
namespace {

constexpr int kMaxLinks = 40;    // as the kernel allows in one path
constexpr int kMaxMakes = 1000;  // a folder removed each time it is made does not hold the walk for ever

bool trustedOwner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

// The parts of path between its slashes, "." left out.
std::deque<std::string> partsOf(const std::string& path) {
    std::deque<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(at, slash - at);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        at = slash + 1;
    }
    return parts;
}

Fd openStart(bool absolute) {
    return Fd(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The walk through a path: the folder reached so far and the parts still to go.
class Walk {
public:
    explicit Walk(const std::string& path) : here_(openStart(!path.empty() && path[0] == '/')), left_(partsOf(path)) {}

    bool started() const { return here_.get() >= 0; }
    bool done() const { return left_.empty(); }
    std::string next() {
        std::string part = std::move(left_.front());
        left_.pop_front();
        return part;
    }
    void again(std::string part) { left_.push_front(std::move(part)); }
    int here() const { return here_.get(); }
    void enter(Fd folder) { here_ = std::move(folder); }
    Fd take() { return std::move(here_); }

    // Puts the target of the link node, checked as info, in the link's place;
    // false when the link may not be followed. The link is read through the
    // descriptor it was checked with, so it cannot be exchanged in between.
    bool follow(int node, const struct stat& info) {
        if (!trustedOwner(info.st_uid) || ++links_ > kMaxLinks) return false;
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlinkat(node, "", target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return false;
        target.resize(static_cast<std::size_t>(n));
        if (target[0] == '/') {
            here_ = openStart(true);
            if (here_.get() < 0) return false;
        }
        std::deque<std::string> parts = partsOf(target);
        left_.insert(left_.begin(), parts.begin(), parts.end());
        return true;
    }

private:
    Fd here_;
    std::deque<std::string> left_;
    int links_ = 0;
};

// What part names in folder, opened without following it; info describes it.
Fd openPart(int folder, const std::string& part, struct stat& info) {
    Fd node(::openat(folder, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (node.get() >= 0 && ::fstat(node.get(), &info) != 0) return Fd();
    return node;
}

// Steps into the folder part of walk; false when it is not one (nor a link
// that may be followed), or missing and not to be made.
bool stepInto(Walk& walk, std::string part, bool make, int& makes) {
    struct stat info {};
    Fd node = openPart(walk.here(), part, info);
    if (node.get() < 0) {
        if (errno != ENOENT || !make || ++makes > kMaxMakes) return false;
        if (::mkdirat(walk.here(), part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        walk.again(std::move(part));  // looked at again: what is there now may be a link
        return true;
    }
    if (S_ISLNK(info.st_mode)) return walk.follow(node.get(), info);
    if (!S_ISDIR(info.st_mode)) return false;
    walk.enter(std::move(node));
    return true;
}

}  // namespace

std::optional<FilePlace> placeOfFile(const std::string& path) {
    Walk walk(path);
    if (!walk.started()) return std::nullopt;
    int makes = 0;
    while (!walk.done()) {
        std::string part = walk.next();
        if (!walk.done()) {
            if (!stepInto(walk, std::move(part), false, makes)) return std::nullopt;
            continue;
        }
        struct stat info {};
        Fd node = openPart(walk.here(), part, info);
        if (node.get() < 0 || !S_ISLNK(info.st_mode)) return FilePlace{walk.take(), std::move(part)};
        if (!walk.follow(node.get(), info)) return std::nullopt;
        // a link to "." or "/" names no file in its folder: the walk ends with nothing
    }
    return std::nullopt;
}

Fd openFolder(const std::string& path, bool make) {
    Walk walk(path);
    int makes = 0;
    while (walk.started() && !walk.done())
        if (!stepInto(walk, walk.next(), make, makes)) return Fd();
    return walk.take();
}

}  // namespace platform::posix
