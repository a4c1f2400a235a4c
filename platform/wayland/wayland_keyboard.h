// The seat's keyboard: the compositor's keymap read by libxkbcommon, the
// modifiers it reports, each pressed key handed as an action (and the seam's
// shift bits) to the surface that has the keyboard focus.
//
// For the backend's core: call seatCapabilities() from the seat's listener;
// give each surface that takes keys a KeyTarget (listen/forget); during the
// readout's own move loop hold an EscapeWatch, which hears Escape first.
#pragma once
#include <cstdint>
#include <functional>
#include <map>

#include "platform/platform.h"
#include "platform/wayland/wayland_key_action.h"

struct wl_seat;
struct wl_keyboard;
struct wl_surface;
struct zwlr_layer_surface_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace platform::wayland {

struct KeyPress {
    KeyAction action = KeyAction::None;
    std::uint32_t sym = 0;   // the symbol at level one
    unsigned shift = 0;      // ShiftKey, CtrlKey, AltKey, SuperKey
    std::uint32_t serial = 0;  // the key event's, for requests that need input (a popup's grab)
};

class KeyTarget {
public:
    virtual ~KeyTarget() = default;
    virtual void onKeyPress(const KeyPress& k) = 0;
};

// A window's keys as the seam tells them: the context key, or Escape, Return
// and Space with Shift, Ctrl and Alt (what X11Window::onKey gives).
void deliverToWindow(const KeyPress& k, WindowEvents& events);

class Keyboard {
public:
    Keyboard();
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // From the seat's capabilities event: takes or lets go of its keyboard.
    void seatCapabilities(wl_seat* seat, std::uint32_t caps);
    void listen(wl_surface* s, KeyTarget* t) { targets_[s] = t; }
    void forget(wl_surface* s) { targets_.erase(s); }
    wl_surface* focus() const { return focus_; }
    std::uint32_t lastSerial() const { return serial_; }

    // The listener's entry points (public for the C callbacks).
    void onKeymap(std::uint32_t format, int fd, std::uint32_t size);
    void onEnter(std::uint32_t serial, wl_surface* s);
    void onLeave(wl_surface* s);
    void onKey(std::uint32_t serial, std::uint32_t key, std::uint32_t state);
    void onModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);

    // Escape pressed while one lives goes to it and to no surface. The layer
    // surface asks for the keyboard at once meanwhile, so the key reaches us
    // while the pointer is held; on_demand again at the end.
    class EscapeWatch {
    public:
        EscapeWatch(Keyboard& k, zwlr_layer_surface_v1* layer, std::function<void()> onEscape);
        ~EscapeWatch();
        EscapeWatch(const EscapeWatch&) = delete;
        EscapeWatch& operator=(const EscapeWatch&) = delete;

    private:
        Keyboard& keyboard_;
        zwlr_layer_surface_v1* layer_;
        std::function<void()> previous_;
    };

private:
    bool compileKeymap();
    unsigned modifiers() const;

    wl_keyboard* keyboard_ = nullptr;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    int keymapFd_ = -1;  // compiled at the first key: a clock nobody types at keeps no keymap
    std::uint32_t keymapSize_ = 0;
    std::uint32_t mods_[4] = {};  // the last modifiers event, for a state made after it
    wl_surface* focus_ = nullptr;
    std::uint32_t serial_ = 0;
    std::map<wl_surface*, KeyTarget*> targets_;
    std::function<void()> escapeWatch_;
};

}  // namespace platform::wayland
