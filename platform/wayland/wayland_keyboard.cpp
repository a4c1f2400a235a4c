// The seat's keyboard through libxkbcommon; see wayland_keyboard.h.
// Implements: the keymap taken from the compositor's descriptor (xkb v1
// only) and compiled at the first key, modifiers by the compositor's mask,
// the level-one symbol of each pressed key, to a grab's target or the
// focused window. Lacks: key repeat (the menu moves one
// row a press, as a click does), compose sequences, mnemonics (the X11 menu
// has none either).
#include "platform/wayland/wayland_keyboard.h"

#include <sys/mman.h>
#include <unistd.h>

#include "platform/wayland/wayland_client.h"
#include "platform/wayland/wayland_layer_shell.h"
#include "platform/wayland/wayland_pointer_grab.h"
#include "platform/wayland/wayland_window.h"
#include "platform/wayland/wayland_xkb.h"

namespace platform::wayland {
namespace {

Keyboard& self(void* data) { return *static_cast<Keyboard*>(data); }

const wl_keyboard_listener kListener = {
    [](void* d, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) { self(d).onKeymap(format, fd, size); },
    [](void* d, wl_keyboard*, std::uint32_t, wl_surface* s, wl_array*) { self(d).onEnter(s); },
    [](void* d, wl_keyboard*, std::uint32_t, wl_surface* s) { self(d).onLeave(s); },
    [](void* d, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t key, std::uint32_t state) {
        self(d).onKey(serial, key, state);
    },
    [](void* d, wl_keyboard*, std::uint32_t, std::uint32_t dep, std::uint32_t lat, std::uint32_t lock,
       std::uint32_t group) { self(d).onModifiers(dep, lat, lock, group); },
    [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},  // repeat info: keys do not repeat here
};

// The evdev code of a key is its xkb code less this.
constexpr std::uint32_t kEvdevOffset = 8;

// A window's keys as the seam tells them: the context key, or Escape, Return
// and Space with Shift, Ctrl and Alt (what X11Window::onKey gives).
void deliverToWindow(const KeyPress& k, WaylandWindow& w) {
    if (k.action == KeyAction::ContextMenu) return w.contextKey();
    if (unsigned key = seamKeyCode(k.action)) w.key({key, k.shift & (ShiftKey | CtrlKey | AltKey)});
}

}  // namespace

Keyboard& keyboard() {
    static Keyboard* k = new Keyboard;  // never destroyed: the connection may be gone at exit
    return *k;
}

Keyboard::~Keyboard() {
    if (const XkbLibrary* x = xkbLibrary_) {
        if (state_) x->state_unref(state_);
        if (keymap_) x->keymap_unref(keymap_);
        if (xkb_) x->context_unref(xkb_);
    }
    if (keymapFd_ >= 0) close(keymapFd_);
    if (keyboard_) wl_keyboard_release(keyboard_);
}

void Keyboard::seatCapabilities(wl_seat* seat, std::uint32_t caps) {
    bool has = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    if (has && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard_, &kListener, this);
    } else if (!has && keyboard_) {
        wl_keyboard_release(keyboard_);
        keyboard_ = nullptr;
        focus_ = nullptr;
    }
}

void Keyboard::onKeymap(std::uint32_t format, int fd, std::uint32_t size) {
    if (keymapFd_ >= 0) close(keymapFd_);
    keymapFd_ = -1;
    if (state_) xkbLibrary_->state_unref(state_), state_ = nullptr;
    if (keymap_) xkbLibrary_->keymap_unref(keymap_), keymap_ = nullptr;
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) { close(fd); return; }
    keymapFd_ = fd;
    keymapSize_ = size;
}

bool Keyboard::compileKeymap() {
    if (state_) return true;
    if (keymapFd_ < 0 || !(xkbLibrary_ = xkbLibrary())) return false;
    const XkbLibrary& x = *xkbLibrary_;
    void* text = mmap(nullptr, keymapSize_, PROT_READ, MAP_PRIVATE, keymapFd_, 0);
    if (text == MAP_FAILED) return false;
    if (!xkb_) xkb_ = x.context_new(XKB_CONTEXT_NO_FLAGS);
    // The map ends with a NUL the size counts.
    keymap_ = xkb_ ? x.keymap_new_from_string(xkb_, static_cast<const char*>(text), XKB_KEYMAP_FORMAT_TEXT_V1,
                                              XKB_KEYMAP_COMPILE_NO_FLAGS)
                   : nullptr;
    munmap(text, keymapSize_);
    close(keymapFd_);
    keymapFd_ = -1;
    if (!keymap_) return false;
    state_ = x.state_new(keymap_);
    if (state_) x.state_update_mask(state_, mods_[0], mods_[1], mods_[2], 0, 0, mods_[3]);
    return state_ != nullptr;
}

void Keyboard::onModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    mods_[0] = depressed, mods_[1] = latched, mods_[2] = locked, mods_[3] = group;
    if (state_) xkbLibrary_->state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

unsigned Keyboard::modifiers() const {
    auto on = [this](const char* name) {
        return xkbLibrary_->state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    return (on(XKB_MOD_NAME_SHIFT) ? unsigned(ShiftKey) : 0u) | (on(XKB_MOD_NAME_CTRL) ? unsigned(CtrlKey) : 0u) |
           (on(XKB_MOD_NAME_ALT) ? unsigned(AltKey) : 0u) | (on(XKB_MOD_NAME_LOGO) ? SuperKey : 0u);
}

void Keyboard::onKey(std::uint32_t serial, std::uint32_t key, std::uint32_t state) {
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) noteInputSerial(serial);
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !compileKeymap()) return;
    const xkb_keycode_t code = key + kEvdevOffset;
    const xkb_keysym_t* syms = nullptr;
    xkb_layout_index_t layout = xkbLibrary_->state_key_get_layout(state_, code);
    if (xkbLibrary_->keymap_key_get_syms_by_level(keymap_, code, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0, &syms) < 1)
        return;
    const unsigned mods = modifiers();
    KeyPress k{keyAction(syms[0], mods), syms[0], mods};
    if (grab_) return grab_->onKeyPress(k);
    if (WaylandWindow* w = WaylandWindow::of(focus_)) deliverToWindow(k, *w);
}

}  // namespace platform::wayland
