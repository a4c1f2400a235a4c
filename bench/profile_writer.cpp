// A settings-file writer for the measuring scripts (bench/profile_*.sh): the
// profile service's own write, driven from the command line.
//
//   profile_writer FILE SECTION KEY VALUE            one write; exit 1 when refused
//   profile_writer --loop FILE SECTION PREFIX FROM TO
//                                                   writes PREFIX<i>=<i> for i in [FROM, TO),
//                                                   printing i after each write
//   profile_writer --measure FILE SECTION KEY VALUE  one write; prints "seconds peak-KiB"
//   profile_writer --peek FOLDER SECONDS             another user's view: opens every
//                                                   temporary copy that appears in FOLDER
#include "core/profile.h"
#include "platform/posix/posix_profile_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

int usage() {
    std::fputs("usage: profile_writer [--loop|--measure] FILE SECTION KEY VALUE | --peek FOLDER SECONDS\n", stderr);
    return 2;
}

int loop(const char* file, const char* section, const std::string& prefix, long from, long to) {
    for (long i = from; i < to; ++i) {
        if (!core::profile::writeString(platform::posix::files(), file, section, prefix + std::to_string(i), std::to_string(i))) return 1;
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
    return 0;
}

int measure(const char* file, const char* section, const char* key, const char* value) {
    auto start = std::chrono::steady_clock::now();
    bool ok = core::profile::writeString(platform::posix::files(), file, section, key, value);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %ld\n", took.count(), usage.ru_maxrss);
    return ok ? 0 : 1;
}

// Counts the temporary copies (".<name>.<pid>.<n>") seen in folder and those it could open.
int peek(const char* folder, double seconds) {
    std::set<std::string> seen, opened;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        DIR* dir = ::opendir(folder);
        if (!dir) return 1;
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() < 2 || name[0] != '.' || name == ".." || name.find(".ini.") == std::string::npos ||
                name.ends_with(".lock"))
                continue;
            seen.insert(name);
            int fd = ::open((std::string(folder) + "/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
            if (fd >= 0) {
                opened.insert(name);
                ::close(fd);
            }
        }
        ::closedir(dir);
    }
    std::printf("opened %zu of %zu\n", opened.size(), seen.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::strcmp(argv[1], "--loop") == 0)
        return loop(argv[2], argv[3], argv[4], std::atol(argv[5]), std::atol(argv[6]));
    if (argc == 6 && std::strcmp(argv[1], "--measure") == 0) return measure(argv[2], argv[3], argv[4], argv[5]);
    if (argc == 4 && std::strcmp(argv[1], "--peek") == 0) return peek(argv[2], std::atof(argv[3]));
    if (argc == 5) return core::profile::writeString(platform::posix::files(), argv[1], argv[2], argv[3], argv[4]) ? 0 : 1;
    return usage();
}
