// One entry point of a library loaded by dlopen, into a typed pointer: the
// way the program reaches the libraries it maps only when needed (the
// sound's child process, the font stack).
#pragma once
#include <dlfcn.h>

namespace platform::posix {

template <class F>
bool resolve(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

}  // namespace platform::posix
