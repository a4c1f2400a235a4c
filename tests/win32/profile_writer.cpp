// Another writer of the settings file, for the file layer's tests under Wine,
// through the same layer as the program:
//   profile_writer hold INI EVENT      takes the writers' lock, says "held" on
//                                      its standard output, sets the named
//                                      event EVENT (none for "-") and keeps
//                                      the lock until its standard input ends
//   profile_writer write INI KEY COUNT writes KEY=1 .. KEY=COUNT to [Writer];
//                                      COUNT 0: for ever (until killed)
// Exit status 0 when every write was made.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/profile.h"
#include "platform/windows/windows_profile_file.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "hold") {
        auto rewrite = platform::windows::files().beginRewrite(argv[2]);
        if (!rewrite) return 2;
        std::printf("held\n");
        std::fflush(stdout);
        if (std::string(argv[3]) != "-") {
            HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
            if (!ready || !SetEvent(ready)) return 3;
        }
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "write") {
        long count = std::atol(argv[4]);
        int refused = 0;
        for (long i = 1; count == 0 || i <= count; ++i)
            if (!core::profile::writeString(platform::windows::files(), argv[2], "Writer", argv[3], std::to_string(i))) ++refused;
        return refused == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "usage: profile_writer hold INI EVENT | write INI KEY COUNT\n");
    return 64;
}
