// A layout place as an output and margins.
// Implements: the output holding the point, the first otherwise. Lacks:
// nothing; the nearest output is not looked for, as a place off every
// output stays where it was stored, on the first.
#include "core/layer_place.h"

namespace core {

LayerPlace layerPlace(std::span<const Rect> outputs, Point at) {
    if (outputs.empty()) return {-1, at};
    int chosen = 0;
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (outputs[i].contains(at)) {
            chosen = static_cast<int>(i);
            break;
        }
    const Rect& o = outputs[std::size_t(chosen)];
    return {chosen, {at.x - o.left, at.y - o.top}};
}

}  // namespace core
