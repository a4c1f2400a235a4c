// The seat's pointer, delivered to our windows.
#pragma once
#include "core/geometry.h"

struct wl_seat;

namespace platform::wayland {

// Takes the seat's pointer when it has one, now and as its abilities change.
void watchSeat(wl_seat* seat);
// Where the pointer was at its last event on one of our windows, in the
// layout's coordinates: a Wayland client learns nothing of it elsewhere.
core::Point lastPointerRoot();
void notePointerRoot(core::Point p);

}  // namespace platform::wayland
