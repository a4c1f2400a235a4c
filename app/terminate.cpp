// What the program does when an exception escapes or a noexcept function
// throws: says so on standard error, with the exception's message when it has
// one, and aborts. It takes the place of the C++ runtime's own handler of
// that name, whose printing of the exception's type pulls the runtime's
// symbol demangler (some 45 KB) into the executable. Linked into the program
// only; the tests keep the runtime's handler.
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    static bool entered = false;  // a throw from what() below ends here again
    if (!entered) {
        entered = true;
        std::fputs("velmora: terminate called", stderr);
        if (std::exception_ptr e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                std::fprintf(stderr, " after an exception: %s", x.what());
            } catch (...) {
                std::fputs(" after an exception of no standard type", stderr);
            }
        }
        std::fputc('\n', stderr);
    }
    std::abort();
}

}  // namespace __gnu_cxx
