// Keys to actions: the keys the X11 backend names, and the modifiers that
// make another key of them.
#include "platform/wayland/wayland_key_action.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include "platform/platform.h"

namespace pw = platform::wayland;
using pw::KeyAction;

// Pins down how a key symbol with its modifiers becomes an action, and which code, if any, an
// action then has for windows. The three functions are called directly with plain values, so no
// compositor or keyboard is needed and the order of the tests does not matter. In the table a
// modifier can cancel a key, as Shift does with Menu, can be required, as Shift is for F10, or can
// make no difference, as Alt with Return.
TEST(WaylandKeyAction, FromSymbolAndModifiers) {
    struct Case {
        std::uint32_t sym;
        unsigned mods;
        KeyAction want;
    } cases[] = {
        {XKB_KEY_Menu, 0, KeyAction::ContextMenu},
        {XKB_KEY_Menu, platform::ShiftKey, KeyAction::NoKey},
        {XKB_KEY_Menu, pw::SuperKey, KeyAction::NoKey},
        {XKB_KEY_F10, platform::ShiftKey, KeyAction::ContextMenu},
        {XKB_KEY_F10, 0, KeyAction::NoKey},
        {XKB_KEY_F10, platform::ShiftKey | platform::CtrlKey, KeyAction::NoKey},
        {XKB_KEY_Escape, 0, KeyAction::Escape},
        {XKB_KEY_Return, platform::AltKey, KeyAction::Return},
        {XKB_KEY_KP_Enter, 0, KeyAction::Return},
        {XKB_KEY_space, 0, KeyAction::Space},
        {XKB_KEY_Up, 0, KeyAction::Up},
        {XKB_KEY_KP_Down, 0, KeyAction::Down},
        {XKB_KEY_Left, 0, KeyAction::Left},
        {XKB_KEY_KP_Right, 0, KeyAction::Right},
        {XKB_KEY_Home, 0, KeyAction::Home},
        {XKB_KEY_KP_End, 0, KeyAction::End},
        {XKB_KEY_a, 0, KeyAction::NoKey},
        {XKB_KEY_F1, 0, KeyAction::NoKey},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pw::keyAction(c.sym, c.mods), c.want) << "symbol 0x" << std::hex << c.sym << " mods " << c.mods;
}

TEST(WaylandKeyAction, WindowsHearEscapeReturnAndSpaceOnly) {
    EXPECT_EQ(pw::seamKeyCode(KeyAction::Escape), unsigned(platform::KeyEscape));
    EXPECT_EQ(pw::seamKeyCode(KeyAction::Return), unsigned(platform::KeyReturn));
    EXPECT_EQ(pw::seamKeyCode(KeyAction::Space), unsigned(platform::KeySpace));
    // Zero stands for no code: the menu key and the movement keys are actions, yet have no code
    // here.
    for (KeyAction a : {KeyAction::NoKey, KeyAction::ContextMenu, KeyAction::Up, KeyAction::Home})
        EXPECT_EQ(pw::seamKeyCode(a), 0u);
}

TEST(WaylandKeyAction, ModifiersAloneAreNoKeys) {
    // Left and right keys are mixed, and locks stand beside held modifiers, so a check for one
    // side or one kind alone would fail.
    for (std::uint32_t sym : {XKB_KEY_Shift_L, XKB_KEY_Control_R, XKB_KEY_Alt_L, XKB_KEY_Super_L,
                              XKB_KEY_ISO_Level3_Shift, XKB_KEY_Num_Lock, XKB_KEY_Caps_Lock})
        EXPECT_TRUE(pw::isModifierKey(sym)) << std::hex << sym;
    // The letter a maps to NoKey in the table above and still is no modifier: having no action and
    // being a modifier are separate answers.
    for (std::uint32_t sym : {XKB_KEY_Return, XKB_KEY_Escape, XKB_KEY_a, XKB_KEY_F10, XKB_KEY_Menu})
        EXPECT_FALSE(pw::isModifierKey(sym)) << std::hex << sym;
}
