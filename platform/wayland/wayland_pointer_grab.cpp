// The pointer's grab by a menu or box; see wayland_pointer_grab.h.
#include "platform/wayland/wayland_pointer_grab.h"

namespace platform::wayland {
namespace {
PointerGrab* current = nullptr;
std::uint32_t serial = 0;
}  // namespace

PointerGrab* pointerGrab() { return current; }

ScopedPointerGrab::ScopedPointerGrab(PointerGrab* g) : previous_(current) { current = g; }
ScopedPointerGrab::~ScopedPointerGrab() { current = previous_; }

void noteInputSerial(std::uint32_t s) { serial = s; }
std::uint32_t inputSerial() { return serial; }

}  // namespace platform::wayland
