/*
 * Registers the picture control's class through a function-local static, whose initialiser runs
 * only once.
 */
#include "controls/registry.h"

#include "controls/ImageShape.h"

namespace vcl {

void registerControlClasses() {
    static const bool done = (registerClass(TImageShape::staticClassInfo()), true);
    (void)done;
}

}  // namespace vcl
