// The seat's keyboard: the compositor's keymap read by libxkbcommon (loaded
// with the keymap at the first key, wayland_xkb), the
// modifiers it reports, each pressed key handed as an action (and the seam's
// shift bits) to the surface that has the keyboard focus.
//
// For the backend's core: the seat's listener calls seatCapabilities().
// Keys go to a grab's target while a menu or box holds one; else to the
// clock's window with the focus, as the seam tells them (WaylandWindow::key,
// which also ends the readout's own move at Escape, and contextKey).
#pragma once
#include <cstdint>

#include "platform/platform.h"
#include "platform/wayland/wayland_key_action.h"

struct wl_seat;
struct wl_keyboard;
struct wl_surface;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace platform::wayland {

struct XkbLibrary;

struct KeyPress {
    KeyAction action = KeyAction::NoKey;
    std::uint32_t sym = 0;     // the symbol at level one
    unsigned shift = 0;        // ShiftKey, CtrlKey, AltKey, SuperKey
};

class KeyTarget {
public:
    virtual ~KeyTarget() = default;
    virtual void onKeyPress(const KeyPress& k) = 0;
};

class Keyboard {
public:
    Keyboard() = default;
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // From the seat's capabilities event: takes or lets go of its keyboard.
    void seatCapabilities(wl_seat* seat, std::uint32_t caps);
    wl_surface* focus() const { return focus_; }

    // The listener's entry points (public for the C callbacks).
    void onKeymap(std::uint32_t format, int fd, std::uint32_t size);
    void onEnter(wl_surface* s) { focus_ = s; }
    void onLeave(wl_surface* s) { if (focus_ == s) focus_ = nullptr; }
    void onKey(std::uint32_t serial, std::uint32_t key, std::uint32_t state);
    void onModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);

    // While one lives, every key goes to its target, whichever of our
    // surfaces has the focus (a menu's levels come and go under the keys).
    class Grab {
    public:
        Grab(Keyboard& k, KeyTarget* t) : keyboard_(k), previous_(k.grab_) { k.grab_ = t; }
        ~Grab() { keyboard_.grab_ = previous_; }
        Grab(const Grab&) = delete;
        Grab& operator=(const Grab&) = delete;

    private:
        Keyboard& keyboard_;
        KeyTarget* previous_;
    };

private:
    bool compileKeymap();
    unsigned modifiers() const;

    wl_keyboard* keyboard_ = nullptr;
    const XkbLibrary* xkbLibrary_ = nullptr;  // loaded at the first key
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    int keymapFd_ = -1;  // compiled at the first key: a clock nobody types at keeps no keymap
    std::uint32_t keymapSize_ = 0;
    std::uint32_t mods_[4] = {};  // the last modifiers event, for a state made after it
    wl_surface* focus_ = nullptr;
    KeyTarget* grab_ = nullptr;
};

// The backend's one keyboard.
Keyboard& keyboard();

}  // namespace platform::wayland
