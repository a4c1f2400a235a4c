// The command line. Parsing is separate from acting on it, so it can be
// tested without a display; the entry prints what it is given and exits, or
// runs the clock.
#pragma once
#include <string>
#include <vector>

namespace options {

struct CommandLine {
    bool run = true;             // false: print `out` and `err`, exit with `status`
    bool resetPosition = false;  // open at the default place this time
    std::string backend;         // --backend's window system ("x11", "wayland"); "": the system's choice
    std::string out;             // for standard output
    std::string err;             // for standard error
    int status = 0;
};

// The arguments after the program's name. Any fault wins over --help and
// --version, so a mistyped line never starts or informs silently.
CommandLine parse(const std::vector<std::string>& args);

std::string usage();    // the usage line and one line an option, in the user's language
std::string version();  // "velmora <version>"

}  // namespace options
