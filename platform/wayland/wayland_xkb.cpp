// libxkbcommon by dlopen; see wayland_xkb.h.
#include "platform/wayland/wayland_xkb.h"

#include <dlfcn.h>

#include <cstdio>

#include "platform/posix/posix_loaded_symbol.h"

namespace platform::wayland {
namespace {

using posix::resolve;

bool load(XkbLibrary& x) {
    // The handle is not closed after a successful load, since the pointers in the table lead into
    // the library for as long as the program runs.
    void* lib = dlopen("libxkbcommon.so.0", RTLD_NOW | RTLD_LOCAL);
    // The chain stops at the first name that does not resolve, which can leave x partly filled;
    // xkbLibrary() therefore hands the table out only when all of them were found.
    return lib && resolve(lib, "xkb_context_new", x.context_new) &&
           resolve(lib, "xkb_context_unref", x.context_unref) &&
           resolve(lib, "xkb_keymap_new_from_string", x.keymap_new_from_string) &&
           resolve(lib, "xkb_keymap_unref", x.keymap_unref) &&
           resolve(lib, "xkb_keymap_key_get_syms_by_level", x.keymap_key_get_syms_by_level) &&
           resolve(lib, "xkb_state_new", x.state_new) && resolve(lib, "xkb_state_unref", x.state_unref) &&
           resolve(lib, "xkb_state_update_mask", x.state_update_mask) &&
           resolve(lib, "xkb_state_mod_name_is_active", x.state_mod_name_is_active) &&
           resolve(lib, "xkb_state_key_get_layout", x.state_key_get_layout);
}

}  // namespace

const XkbLibrary* xkbLibrary() {
    static XkbLibrary table;
    // Runs once, and a failure is remembered too: later calls return nullptr without another try.
    static const bool ok = [] {
        if (load(table)) return true;
        // dlerror() may return null, hence the fallback text in the message.
        const char* e = dlerror();
        std::fprintf(stderr, "velmora: cannot load libxkbcommon (%s): the keys do nothing\n", e ? e : "not found");
        return false;
    }();
    return ok ? &table : nullptr;
}

}  // namespace platform::wayland
