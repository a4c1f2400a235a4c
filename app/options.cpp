#include "app/options.h"

#ifndef VELMORA_VERSION
#error "VELMORA_VERSION comes from the build's project version"
#endif

namespace options {
namespace {

CommandLine fault(const std::string& line) {
    CommandLine c;
    c.run = false;
    c.err = "velmora: " + line + "\n" + usage();
    c.status = 2;  // a usage error, as for other command-line tools
    return c;
}

// What is wrong with `arg`: a value given to an option that takes none, or
// an option we do not know.
std::string unknown(const std::string& arg) {
    std::string name = arg.substr(0, arg.find('='));
    for (const char* known : {"--help", "--version", "--reset-position"})
        if (name != arg && name == known) return "option '" + name + "' takes no value";
    return "unknown option '" + arg + "'";
}

CommandLine print(const std::string& text) {
    CommandLine c;
    c.run = false;
    c.out = text;
    return c;
}

}  // namespace

std::string usage() {
    return "Usage: velmora [--reset-position | --help | --version]\n"
           "A wristwatch on the desktop: drag it to move it, right-click it for its menu.\n"
           "\n"
           "  -h, --help        show this help and exit\n"
           "  --version         show the version and exit\n"
           "  --reset-position  open at the default place (10, 10) this time\n";
}

std::string version() { return std::string("velmora ") + VELMORA_VERSION + "\n"; }

CommandLine parse(const std::vector<std::string>& args) {
    bool help = false, showVersion = false, reset = false, optionsEnded = false;
    for (const std::string& a : args) {
        if (optionsEnded || a.size() < 2 || a[0] != '-') return fault("unexpected argument '" + a + "'");
        if (a == "--") optionsEnded = true;
        else if (a == "-h" || a == "--help") help = true;
        else if (a == "--version") showVersion = true;
        else if (a == "--reset-position") reset = true;
        else return fault(unknown(a));
    }
    if (help) return print(usage());
    if (showVersion) return print(version());
    CommandLine c;
    c.resetPosition = reset;
    return c;
}

}  // namespace options
