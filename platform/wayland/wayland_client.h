// libwayland-client, loaded only when the Wayland backend is chosen: the X11
// program's start maps neither it nor the libffi it needs. Every file of the
// backend includes this instead of <wayland-client.h>: after the library's
// declarations, its entry points are names for pointers taken by dlopen
// (wayland_client.cpp), so the protocols' generated inline requests call
// through them too. The core protocol's interface tables are the build's
// own (generated from wayland.xml), as every other protocol's.
#pragma once
#include <wayland-client-core.h>

#include <string>

namespace platform::wayland {

struct ClientLibrary {
    decltype(&::wl_display_connect) display_connect;
    decltype(&::wl_display_disconnect) display_disconnect;
    decltype(&::wl_display_roundtrip) display_roundtrip;
    decltype(&::wl_display_dispatch_pending) display_dispatch_pending;
    decltype(&::wl_display_prepare_read) display_prepare_read;
    decltype(&::wl_display_read_events) display_read_events;
    decltype(&::wl_display_cancel_read) display_cancel_read;
    decltype(&::wl_display_flush) display_flush;
    decltype(&::wl_display_get_fd) display_get_fd;
    decltype(&::wl_proxy_marshal_flags) proxy_marshal_flags;
    decltype(&::wl_proxy_add_listener) proxy_add_listener;
    decltype(&::wl_proxy_destroy) proxy_destroy;
    decltype(&::wl_proxy_get_version) proxy_get_version;
    decltype(&::wl_proxy_set_user_data) proxy_set_user_data;
    decltype(&::wl_proxy_get_user_data) proxy_get_user_data;
};

// The library's entry points; valid once loadClientLibrary() succeeded.
extern ClientLibrary client;
// Loads libwayland-client once; false, with the reason, when it is missing.
bool loadClientLibrary(std::string& why);

}  // namespace platform::wayland

#define wl_display_connect(...) (::platform::wayland::client.display_connect(__VA_ARGS__))
#define wl_display_disconnect(...) (::platform::wayland::client.display_disconnect(__VA_ARGS__))
#define wl_display_roundtrip(...) (::platform::wayland::client.display_roundtrip(__VA_ARGS__))
#define wl_display_dispatch_pending(...) (::platform::wayland::client.display_dispatch_pending(__VA_ARGS__))
#define wl_display_prepare_read(...) (::platform::wayland::client.display_prepare_read(__VA_ARGS__))
#define wl_display_read_events(...) (::platform::wayland::client.display_read_events(__VA_ARGS__))
#define wl_display_cancel_read(...) (::platform::wayland::client.display_cancel_read(__VA_ARGS__))
#define wl_display_flush(...) (::platform::wayland::client.display_flush(__VA_ARGS__))
#define wl_display_get_fd(...) (::platform::wayland::client.display_get_fd(__VA_ARGS__))
#define wl_proxy_marshal_flags(...) (::platform::wayland::client.proxy_marshal_flags(__VA_ARGS__))
#define wl_proxy_add_listener(...) (::platform::wayland::client.proxy_add_listener(__VA_ARGS__))
#define wl_proxy_destroy(...) (::platform::wayland::client.proxy_destroy(__VA_ARGS__))
#define wl_proxy_get_version(...) (::platform::wayland::client.proxy_get_version(__VA_ARGS__))
#define wl_proxy_set_user_data(...) (::platform::wayland::client.proxy_set_user_data(__VA_ARGS__))
#define wl_proxy_get_user_data(...) (::platform::wayland::client.proxy_get_user_data(__VA_ARGS__))

#include <wayland-client.h>
