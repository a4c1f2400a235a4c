// Where a surface of a Wayland layer shell goes for a place in the layout:
// such a surface lives on one output and is placed there by its margins
// from the output's edges, so a stored place becomes an output and margins.
#pragma once
#include <span>

#include "core/geometry.h"

namespace core {

struct LayerPlace {
    int output = -1;      // index into the outputs given; -1 when there are none
    Point margin;         // left and top margins on that output
};

// The output whose area holds `at` (the first such), else the first output;
// the margins are `at` less that output's top-left, negative or beyond the
// output where the place lies outside it.
LayerPlace layerPlace(std::span<const Rect> outputs, Point at);

}  // namespace core
