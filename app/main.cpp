// Velmora: a wristwatch on the desktop.
#include <cstdio>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/options.h"
#include "platform/platform.h"

namespace {

// Prints what the command line asked for; a failed write (a full disk, a
// closed pipe) fails the command instead of passing for success.
int answer(const options::CommandLine& c) {
    std::fputs(c.out.c_str(), stdout);
    std::fputs(c.err.c_str(), stderr);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("velmora: cannot write to standard output\n", stderr);
        return 1;
    }
    return c.status;
}

}  // namespace

int main(int argc, char** argv) {
    options::CommandLine cmd = options::parse(std::vector<std::string>(argv + (argc > 0), argv + argc));
    if (!cmd.run) return answer(cmd);
    vcl::resetPosition = cmd.resetPosition;
    std::string why;
    if (!platform::selectBackend(cmd.backend, why)) {
        std::fprintf(stderr, "velmora: %s\n", why.c_str());
        return 1;
    }

    vcl::TApplication app;
    app.Initialize();
    app.Title = "Velmora";
    try {
        app.CreateForm(vcl::Form1);
        app.CreateForm(vcl::Form2);
    } catch (const std::exception& e) {
        app.ShowException(e);  // a broken description: nothing to show
        return 1;
    }
    app.Run();
    return 0;
}
