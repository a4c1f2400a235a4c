// What a key does in the clock's window and its menu, from the key's
// unshifted symbol and the modifiers held: the same keys the X11 backend
// names (x11_input.cpp, x11_menu.cpp). Portable: tested without a compositor.
#pragma once
#include <cstdint>

#include "platform/menu/menu_keys.h"

namespace platform::wayland {

using KeyAction = menu::KeyAction;

// The modifiers that make another key of a key; ShiftKey, CtrlKey and AltKey
// are platform::Shift's, Super is ours.
constexpr unsigned SuperKey = 0x100;

// sym: the key's symbol at level one (as XLookupKeysym(e, 0) gives it);
// mods: ShiftKey | CtrlKey | AltKey | SuperKey held.
KeyAction keyAction(std::uint32_t sym, unsigned mods);

// Whether sym is a modifier alone (Shift, Ctrl, Alt, Super, the level and
// group shifts, Num Lock): pressing one is no key of its own.
bool isModifierKey(std::uint32_t sym);

// The seam's KeyCode for an action a window hears as onKey (Escape, Return,
// Space), 0 for the others.
unsigned seamKeyCode(KeyAction a);

}  // namespace platform::wayland
