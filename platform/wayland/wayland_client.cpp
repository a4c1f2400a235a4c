// Loading libwayland-client.
// Implements: dlopen of the library's soname at the first Wayland start,
// every entry point of ClientLibrary resolved or none used. Lacks: unloading
// (the backend keeps its connection for the program's life).
#include "platform/wayland/wayland_client.h"

#include <dlfcn.h>

#include "platform/posix/posix_loaded_symbol.h"

namespace platform::wayland {

// Filled in one go by loadClientLibrary; until that has returned true, nothing may be called
// through it.
ClientLibrary client{};

bool loadClientLibrary(std::string& why) {
    // Set last, once the table is filled: later calls then return at once, while a failed attempt
    // leaves it null and the next call tries afresh.
    static void* lib = nullptr;
    if (lib) return true;
    // RTLD_NOW binds the library's functions here, so one that cannot be bound fails the load and
    // not some later call; RTLD_LOCAL keeps its names out of the lookup for libraries loaded
    // afterwards.
    void* l = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!l) {
        why = "cannot load libwayland-client.so.0";
        return false;
    }
    using posix::resolve;
    // Resolved into a local copy, so that a missing entry point leaves client untouched; the chain
    // stops at the first name not found.
    ClientLibrary c{};
    bool all = resolve(l, "wl_display_connect", c.display_connect) &&
               resolve(l, "wl_display_disconnect", c.display_disconnect) &&
               resolve(l, "wl_display_roundtrip", c.display_roundtrip) &&
               resolve(l, "wl_display_dispatch_pending", c.display_dispatch_pending) &&
               resolve(l, "wl_display_prepare_read", c.display_prepare_read) &&
               resolve(l, "wl_display_read_events", c.display_read_events) &&
               resolve(l, "wl_display_cancel_read", c.display_cancel_read) &&
               resolve(l, "wl_display_flush", c.display_flush) &&
               resolve(l, "wl_display_get_fd", c.display_get_fd) &&
               resolve(l, "wl_proxy_marshal_flags", c.proxy_marshal_flags) &&
               resolve(l, "wl_proxy_add_listener", c.proxy_add_listener) &&
               resolve(l, "wl_proxy_destroy", c.proxy_destroy) &&
               resolve(l, "wl_proxy_get_version", c.proxy_get_version) &&
               resolve(l, "wl_proxy_set_user_data", c.proxy_set_user_data) &&
               resolve(l, "wl_proxy_get_user_data", c.proxy_get_user_data);
    if (!all) {
        // Nothing from l has reached client yet, so no pointer into the unloaded library stays
        // behind there.
        dlclose(l);
        why = "libwayland-client.so.0 lacks an entry point the backend needs";
        return false;
    }
    client = c;
    lib = l;
    return true;
}

}  // namespace platform::wayland
