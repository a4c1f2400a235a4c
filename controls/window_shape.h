// The shape step: the control's picture, as the control shows it, becomes
// its part of the parent window's region.
#pragma once

namespace vcl {

class TImageShape;

void applyWindowShape(TImageShape& control);

}  // namespace vcl
