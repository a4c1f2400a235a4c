// Start-up memory given back: the resident pages of the program's read-only
// segments go, and everything they hold reads back the same afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>

#include "platform/posix/posix_resources.h"
#include "core/time_text.h"
#include "platform/posix/posix_program_pages.h"

namespace {

// Resident KiB of the executable's mappings that are not writable.
long readOnlyResidentKb() {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return -1;
    exe[n] = 0;
    std::ifstream smaps("/proc/self/smaps");
    long kb = 0;
    bool ours = false;
    for (std::string line; std::getline(smaps, line);) {
        std::istringstream in(line);
        std::string first, perms, offset, dev, inode, path;
        in >> first;
        if (first.find('-') != std::string::npos && !first.empty() && first.back() != ':') {
            in >> perms >> offset >> dev >> inode >> path;
            ours = path == exe && perms.find('w') == std::string::npos;
        } else if (ours && first == "Rss:") {
            long v = 0;
            in >> v;
            kb += v;
        }
    }
    return kb;
}

// Whether the page holding address is mapped in this process (the present bit of /proc/self/pagemap).
bool resident(const void* address) {
    int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    std::uint64_t entry = 0;
    auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    bool read = pread(fd, &entry, sizeof entry, off_t(reinterpret_cast<std::uintptr_t>(address) / page * sizeof entry)) ==
                ssize_t(sizeof entry);
    close(fd);
    return !read || (entry >> 63) != 0;
}

std::uint64_t checksum(std::span<const std::uint8_t> b) {
    return std::accumulate(b.begin(), b.end(), std::uint64_t{1469598103934665603ull},
                           [](std::uint64_t h, std::uint8_t c) { return (h ^ c) * 1099511628211ull; });
}

}  // namespace

TEST(ProgramPages, ReadOnlyPagesGoAndWhatTheyHoldReadsTheSame) {
    std::uint64_t before = 0;
    for (const platform::posix::ResourceEntry& e : platform::posix::resourceTable()) before ^= checksum({e.data, e.size});
    const std::string readout = core::readoutText({}, 13, 59, 58);
    long residentBefore = readOnlyResidentKb();
    ASSERT_GT(residentBefore, 0);

    platform::posix::releaseProgramPages();
    long residentAfter = readOnlyResidentKb();

    std::uint64_t after = 0;
    for (const platform::posix::ResourceEntry& e : platform::posix::resourceTable()) after ^= checksum({e.data, e.size});
    EXPECT_EQ(after, before) << "the embedded resources read back the same";
    EXPECT_EQ(core::readoutText({}, 13, 59, 58), readout) << "the code runs as before";
    EXPECT_LT(residentAfter, residentBefore / 2) << residentBefore << " KiB before, " << residentAfter << " after";
}

// The release reads every program header before it gives any page back: a
// header read after its page had gone would bring that page back, and with
// it (the kernel maps the cached pages around a fault) the dynamic tables
// beside it, which nothing reads after start-up.
TEST(ProgramPages, TheProgramHeadersStayGoneAfterTheRelease) {
    const void* headers = reinterpret_cast<const void*>(getauxval(AT_PHDR));
    ASSERT_NE(headers, nullptr);
    ASSERT_TRUE(resident(headers)) << "read at start: resident before the release";
    platform::posix::releaseProgramPages();
    EXPECT_FALSE(resident(headers)) << "the page of the program headers came back during the release";
}
