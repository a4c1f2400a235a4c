// Keys to actions; see wayland_key_action.h.
#include "platform/wayland/wayland_key_action.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include "platform/platform.h"

namespace platform::wayland {

KeyAction keyAction(std::uint32_t sym, unsigned mods) {
    // Compared for equality, so one more modifier spoils the match: Ctrl+Shift+F10 falls through
    // to NoKey. The switch below ignores mods, so Shift+Escape is still Escape.
    if ((sym == XKB_KEY_Menu && mods == 0) || (sym == XKB_KEY_F10 && mods == ShiftKey)) return KeyAction::ContextMenu;
    switch (sym) {
    case XKB_KEY_Escape: return KeyAction::Escape;
    case XKB_KEY_Return: case XKB_KEY_KP_Enter: return KeyAction::Return;
    case XKB_KEY_space: return KeyAction::Space;
    case XKB_KEY_Up: case XKB_KEY_KP_Up: return KeyAction::Up;
    case XKB_KEY_Down: case XKB_KEY_KP_Down: return KeyAction::Down;
    case XKB_KEY_Left: case XKB_KEY_KP_Left: return KeyAction::Left;
    case XKB_KEY_Right: case XKB_KEY_KP_Right: return KeyAction::Right;
    case XKB_KEY_Home: case XKB_KEY_KP_Home: return KeyAction::Home;
    case XKB_KEY_End: case XKB_KEY_KP_End: return KeyAction::End;
    default: return KeyAction::NoKey;
    }
}

bool isModifierKey(std::uint32_t sym) {
    // The keysyms from Shift_L to Hyper_R are consecutive, so this range also takes in Caps Lock
    // and Meta; the ISO range below covers AltGr's ISO_Level3_Shift.
    return (sym >= XKB_KEY_Shift_L && sym <= XKB_KEY_Hyper_R) ||
           (sym >= XKB_KEY_ISO_Lock && sym <= XKB_KEY_ISO_Level5_Lock) || sym == XKB_KEY_Mode_switch ||
           sym == XKB_KEY_Num_Lock;
}

unsigned seamKeyCode(KeyAction a) {
    switch (a) {
    case KeyAction::Escape: return KeyEscape;
    case KeyAction::Return: return KeyReturn;
    case KeyAction::Space: return KeySpace;
    // deliverToWindow drops a key on 0, so arrows, Home and End act only through a grab's target,
    // such as the open menu.
    default: return 0;
    }
}

}  // namespace platform::wayland
