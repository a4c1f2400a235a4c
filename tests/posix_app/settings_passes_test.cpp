// The whole clock's passes over its settings file, watched by the kernel
// (inotify on the folder): the start opens the file once, and each handler
// that stores something replaces it once, X and Y of a move together.
#include "tests/support/clock_fixture.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace test {
namespace {

using platform::Button;

// What happened in the settings folder since the last look.
struct Seen {
    int opens = 0;         // of the settings file itself
    int replacements = 0;  // a copy renamed over it
    int copies = 0;        // temporary copies created
};

class FolderWatch {
public:
    explicit FolderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // The closes too: the kernel merges an event with an equal one just before it, so opens alone would hide repeats.
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE | IN_MOVED_TO | IN_CREATE);
    }
    ~FolderWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

    Seen take() {
        Seen seen;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                std::string name = event->len ? event->name : "";
                if (name == "Zamtrel.ini" && (event->mask & IN_OPEN)) ++seen.opens;
                if (name == "Zamtrel.ini" && (event->mask & IN_MOVED_TO)) ++seen.replacements;
                if (name.rfind(".Zamtrel.ini.", 0) == 0 && (event->mask & IN_CREATE)) ++seen.copies;
                at += sizeof(inotify_event) + event->len;
            }
        return seen;
    }

private:
    int fd_;
};

class SettingsPassesTest : public ClockTest {};

TEST_F(SettingsPassesTest, TheStartReadsOnceAndEachHandlerReplacesTheFileOnce) {
    const std::string others = std::string(200000, ';') + "\n";  // another program's lines before the clock's
    writeFile(ini(), others + "[Position]\nX=100\nY=120\n[Options]\nlaugh=0\n");
    FolderWatch watch(dir);
    ASSERT_TRUE(watch.ok());

    start();
    Seen atStart = watch.take();
    EXPECT_EQ(atStart.opens, 1) << "X, Y and laugh from one pass";
    EXPECT_EQ(atStart.replacements + atStart.copies, 0);
    EXPECT_EQ(clock().bounds().left, 100);
    EXPECT_FALSE(vcl::laugh);

    auto& w = clock();
    sys.press(w, Button::Left, {80, 100});
    sys.motion(w, {80 + 30, 100 + 20});
    sys.release(w, Button::Left, {80 + 30, 100 + 20});
    Seen atDrag = watch.take();
    EXPECT_EQ(atDrag.replacements, 1) << "X and Y in one rewrite";
    EXPECT_EQ(atDrag.copies, 1);
    EXPECT_EQ(atDrag.opens, 1) << "the file read only under the lock";
    EXPECT_EQ(readFile(ini()), others + "[Position]\nX=130\nY=140\n[Options]\nlaugh=0\n");

    sys.menuAnswer = [](const std::vector<platform::MenuItem>& items, core::Point) { return items[0].items[0].id; };
    sys.contextKey(w);
    Seen atMenu = watch.take();
    EXPECT_EQ(atMenu.replacements, 1);
    EXPECT_EQ(readFile(ini()), others + "[Position]\nX=130\nY=140\n[Options]\nlaugh=1\n");
    EXPECT_TRUE(sys.messageBoxes.empty());
}

}  // namespace
}  // namespace test
