// libxkbcommon, loaded at the first key the clock is given: a clock nobody
// types at (and the X11 program) maps neither the library nor a keymap.
#pragma once
#include <xkbcommon/xkbcommon.h>

namespace platform::wayland {

// The entry points the keyboard uses.
struct XkbLibrary {
    decltype(&::xkb_context_new) context_new = nullptr;
    decltype(&::xkb_context_unref) context_unref = nullptr;
    decltype(&::xkb_keymap_new_from_string) keymap_new_from_string = nullptr;
    decltype(&::xkb_keymap_unref) keymap_unref = nullptr;
    decltype(&::xkb_keymap_key_get_syms_by_level) keymap_key_get_syms_by_level = nullptr;
    decltype(&::xkb_state_new) state_new = nullptr;
    decltype(&::xkb_state_unref) state_unref = nullptr;
    decltype(&::xkb_state_update_mask) state_update_mask = nullptr;
    decltype(&::xkb_state_mod_name_is_active) state_mod_name_is_active = nullptr;
    decltype(&::xkb_state_key_get_layout) state_key_get_layout = nullptr;
};

// The library, loaded on the first call; nullptr when it cannot be (said
// once on stderr): keys then do nothing.
const XkbLibrary* xkbLibrary();

}  // namespace platform::wayland
