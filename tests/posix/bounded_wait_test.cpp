// The bounded wait for work in a child process: work that ends is waited for
// as long as it runs, work that never ends (asleep, spinning, allocating,
// blocked) is killed at the deadline and reaped, a lost peer of the watched
// descriptor ends the wait at once, and nothing of the child outlives the
// call or its caller.
#include "platform/posix/posix_bounded_child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::posix::BoundedChild;
using platform::posix::WaitEnd;
using namespace std::chrono_literals;

struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe2(fd, O_CLOEXEC), 0); }
    ~Pipe() {
        for (int f : fd)
            if (f >= 0) close(f);
    }
    void closeRead() { close(fd[0]), fd[0] = -1; }
};

// What the child wrote to `fd`, waiting at most 30 s for it; -1 without it.
long readNumber(int fd) {
    pollfd p{fd, POLLIN, 0};
    long v = -1;
    if (poll(&p, 1, 30000) == 1 && read(fd, &v, sizeof v) != sizeof v) v = -1;
    return v;
}

void writeNumber(int fd, long v) { (void)!write(fd, &v, sizeof v); }

// No child of this process, not even one that has ended uncollected.
bool noChildren() {
    int status;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

bool gone(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

long rssKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(BoundedWait, WorkThatEndsIsWaitedForAndNoLonger) {
    struct Case {
        const char* what;
        void (*end)();
    };
    const Case cases[] = {
        {"returns", [] {}},
        {"throws", [] { throw std::runtime_error("in the child"); }},
        {"exits", [] { _exit(3); }},
        {"is killed", [] { kill(getpid(), SIGKILL); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pipe report;
        BoundedChild child;
        auto start = std::chrono::steady_clock::now();
        WaitEnd end = child.run(
            [&] {
                std::this_thread::sleep_for(200ms);
                writeNumber(report.fd[1], getpid());
                c.end();
            },
            120s);
        EXPECT_EQ(end, WaitEnd::Done);
        EXPECT_GE(secondsSince(start), 0.2) << "returned before the work ended";
        EXPECT_LT(secondsSince(start), 60.0) << "waited for the limit after the work had ended";
        long pid = readNumber(report.fd[0]);
        ASSERT_GT(pid, 0) << "the work did not run";
        EXPECT_TRUE(gone(pid_t(pid)));
        EXPECT_TRUE(noChildren()) << "the ended child was not collected";
        EXPECT_FALSE(child.busy());
    }
}

TEST(BoundedWait, WorkThatNeverEndsIsKilledAtTheDeadlineAndReaped) {
    struct Case {
        const char* what;
        void (*hang)();
    };
    const Case cases[] = {
        {"asleep", [] { for (;;) pause(); }},
        {"spinning", [] { volatile unsigned i = 0; for (;;) i = i + 1; }},
        {"blocked in a read nobody answers",
         [] {
             int fd[2];
             if (pipe(fd) == 0) {
                 char c;
                 (void)!read(fd[0], &c, 1);
             }
         }},
        {"allocating without end", [] {
             for (;;) {
                 char* p = static_cast<char*>(std::malloc(1 << 20));
                 if (p) std::memset(p, 1, 1 << 20);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pipe report;
        BoundedChild child;
        const long rssBefore = rssKiB();
        auto start = std::chrono::steady_clock::now();
        WaitEnd end = child.run(
            [&] {
                writeNumber(report.fd[1], getpid());
                c.hang();
            },
            500ms);
        EXPECT_EQ(end, WaitEnd::TimedOut);
        EXPECT_GE(secondsSince(start), 0.5) << "the deadline was not kept";
        EXPECT_LT(secondsSince(start), 60.0) << "the deadline did not end the wait";
        long pid = readNumber(report.fd[0]);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(gone(pid_t(pid))) << "the child runs on after its deadline";
        EXPECT_TRUE(noChildren()) << "the killed child was left as a zombie";
        EXPECT_FALSE(child.busy());
        EXPECT_LT(rssKiB() - rssBefore, 32 * 1024) << "what the child allocated landed in the caller";
        // Once the stuck child is gone, the next work starts.
        EXPECT_EQ(child.run([] {}, 120s), WaitEnd::Done);
    }
}

// The display connection as the watched descriptor: events arriving on it
// leave the wait alone, the peer going away ends it at once, and the child
// with it; what came in stays for its reader.
TEST(BoundedWait, TheWatchedConnectionEndsTheWaitOnlyWhenItsPeerGoesAway) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    BoundedChild child;
    ASSERT_EQ(write(sv[1], "event", 5), 5);  // pending input, unread
    EXPECT_EQ(child.run([] { for (;;) pause(); }, 300ms, sv[0]), WaitEnd::TimedOut);

    // The peer in a process of its own, as the display server is: a child
    // of the wait holds copies of this process's descriptors.
    Pipe report;
    pid_t peer = fork();
    ASSERT_GE(peer, 0);
    if (peer == 0) {
        std::this_thread::sleep_for(200ms);
        _exit(0);
    }
    close(sv[1]);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(child.run(
                  [&] {
                      writeNumber(report.fd[1], getpid());
                      for (;;) pause();
                  },
                  120s, sv[0]),
              WaitEnd::HungUp);
    EXPECT_LT(secondsSince(start), 60.0) << "the lost peer was noticed only at the limit";
    EXPECT_EQ(waitpid(peer, nullptr, 0), peer);
    long pid = readNumber(report.fd[0]);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(gone(pid_t(pid))) << "the child runs on after the wait ended";
    EXPECT_TRUE(noChildren());
    char buf[8];
    EXPECT_EQ(read(sv[0], buf, sizeof buf), 5) << "the wait must not read what came in";
    close(sv[0]);
}

// A sink whose reader is gone: the child's write fails, it does not die of SIGPIPE.
TEST(BoundedWait, TheChildTakesNoSignalsButTheKill) {
    Pipe sink, report;
    sink.closeRead();
    BoundedChild child;
    EXPECT_EQ(child.run(
                  [&] {
                      long r = write(sink.fd[1], "x", 1);
                      writeNumber(report.fd[1], r < 0 ? errno : 0);
                  },
                  120s),
              WaitEnd::Done);
    EXPECT_EQ(readNumber(report.fd[0]), EPIPE);
}

// The caller killed while it waits: its stuck child dies with it, and does
// not hang on as an orphan. This test process collects the orphan (a
// subreaper), so it sees it die.
TEST(BoundedWait, TheChildDiesWithItsCaller) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    Pipe report;
    pid_t caller = fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
        BoundedChild child;
        child.run(
            [&] {
                writeNumber(report.fd[1], getpid());
                for (;;) pause();
            },
            120s);
        _exit(0);
    }
    long stuck = readNumber(report.fd[0]);
    ASSERT_GT(stuck, 0);
    kill(caller, SIGKILL);
    ASSERT_EQ(waitpid(caller, nullptr, 0), caller);
    // The orphan comes to this process; it must end without being killed here.
    pollfd never{-1, 0, 0};
    pid_t ended = 0;
    for (int i = 0; i < 3000 && ended != pid_t(stuck); ++i) {
        ended = waitpid(pid_t(stuck), nullptr, WNOHANG);
        if (ended != pid_t(stuck)) poll(&never, 0, 10);
    }
    EXPECT_EQ(ended, pid_t(stuck)) << "the child outlived its caller";
    if (ended != pid_t(stuck)) kill(pid_t(stuck), SIGKILL), waitpid(pid_t(stuck), nullptr, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
