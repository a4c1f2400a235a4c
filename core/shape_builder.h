// The pixel work of the window shape: where a picture control shows its
// picture, which of those pixels form the control's shape, and where that
// shape lies in the parent window.
#pragma once
#include "core/geometry.h"
#include "core/region.h"
#include "core/surface.h"

namespace core {

// Where a picture control draws a w x h picture in its cw x ch client area.
// Scaling applies with stretch, or with proportional when the picture is
// larger than the client in some direction; proportional scaling keeps the
// aspect w / h (a double, its products and quotients taken in extended
// precision and truncated); center moves the result by half the free space,
// rounded toward zero.
Rect destinationRect(int w, int h, int cw, int ch, bool stretch, bool proportional, bool center);

// The control's shape in client coordinates: the pixels of the client area
// and of dest whose colour, with the whole source scaled into dest on a
// surface of workingFormat, differs from the key colour (the source's
// bottom-left pixel, as that surface stores it). Empty for an empty client
// area or source.
Region buildControlShape(const Surface& source, Size client, const Rect& dest, PixelFormat workingFormat);

// How far the control shape moves into the parent window's coordinates,
// whose origin is the outer rectangle's top-left corner: the bottom frame is
// taken to be as thick as a side frame ((outer - client width) / 2, rounded
// toward zero) and the rest of the height difference is caption and top frame.
Point shapeOffset(Rect outerWindowRect, Size clientSize, Point controlLeftTop);

}  // namespace core
