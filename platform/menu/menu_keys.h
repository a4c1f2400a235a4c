// The keys the menu and the clock's window act on, as each backend names
// them from its own key symbols (x11_menu, wayland_key_action).
#pragma once

namespace platform::menu {

// NoKey, not None: Xlib defines None as a macro.
enum class KeyAction {
    NoKey,
    ContextMenu,  // the Menu key, or Shift+F10, with no other modifier
    Escape, Return, Space,
    Up, Down, Left, Right, Home, End,
};

}  // namespace platform::menu
