// The settings file as the clock's handlers use it, timed: the start (X, Y
// and laugh read) and a drag (X and Y written, changed each time), each as
// many times as asked; prints the median and the fastest in milliseconds.
// Built with PER_KEY it makes one call of the profile service per key, as
// the handlers did before they named their keys together, and then builds
// against an earlier revision's core too (bench/profile_handlers.sh).
//
//   profile_handlers FILE start|drag ROUNDS
#include "core/profile.h"
#include "platform/posix/posix_profile_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::posix::files;

bool start(const std::string& file) {
#ifdef PER_KEY
    std::string x = core::profile::readString(files(), file, "Position", "X", "10");
    std::string y = core::profile::readString(files(), file, "Position", "Y", "10");
    std::string laugh = core::profile::readString(files(), file, "Options", "laugh", "1");
    return !x.empty() && !y.empty() && !laugh.empty();
#else
    const core::profile::Key keys[] = {{"Position", "X"}, {"Position", "Y"}, {"Options", "laugh"}};
    return core::profile::readStrings(files(), file, keys).size() == 3;
#endif
}

bool drag(const std::string& file, int round) {
    std::string x = std::to_string(100 + round % 2), y = std::to_string(200 + round % 2);
#ifdef PER_KEY
    return core::profile::writeString(files(), file, "Position", "X", x) &&
           core::profile::writeString(files(), file, "Position", "Y", y);
#else
    const core::profile::Change move[] = {{"Position", "X", x}, {"Position", "Y", y}};
    return core::profile::writeStrings(files(), file, move);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE start|drag ROUNDS\n", argv[0]);
        return 2;
    }
    std::string file = argv[1], what = argv[2];
    int rounds = std::atoi(argv[3]);
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        bool ok = what == "start" ? start(file) : drag(file, r);
        auto t1 = std::chrono::steady_clock::now();
        if (!ok) return 1;
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%.3f %.3f\n", ms[ms.size() / 2], ms.front());
    return 0;
}
