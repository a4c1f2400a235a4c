// The pointer taken from the windows while a menu or box of ours is open:
// the backend's pointer listener hands every event to the grab instead
// (a menu must see a press on the clock, which the compositor does not count
// as outside it), and notes each input serial, which a popup's grab needs.
#pragma once
#include <cstdint>

#include "platform/platform.h"

struct wl_surface;

namespace platform::wayland {

struct PointerEvent {
    enum Kind { Enter, Leave, Motion, Press, Release } kind = Motion;
    wl_surface* surface = nullptr;  // the one the pointer is on (Leave: the one it left)
    double x = 0, y = 0;            // surface-local, the layout's units (Enter and Motion)
    Button button = Button::Left;   // Press and Release
};

class PointerGrab {
public:
    virtual ~PointerGrab() = default;
    virtual void pointerEvent(const PointerEvent& e) = 0;
};

// The grab now, or nullptr: the windows get the pointer.
PointerGrab* pointerGrab();

// Sets a grab for its lifetime, and puts the one before it back at its end.
class ScopedPointerGrab {
public:
    explicit ScopedPointerGrab(PointerGrab* g);
    ~ScopedPointerGrab();
    ScopedPointerGrab(const ScopedPointerGrab&) = delete;
    ScopedPointerGrab& operator=(const ScopedPointerGrab&) = delete;

private:
    PointerGrab* previous_;
};

// The serial of the latest press or key, from the pointer's and the keyboard's listeners.
void noteInputSerial(std::uint32_t serial);
std::uint32_t inputSerial();

}  // namespace platform::wayland
