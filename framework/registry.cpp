/*
 * Registers the label, image, timer, menu item and popup menu classes; the static's initialiser
 * runs once, so a repeated call registers nothing again.
 */
#include "framework/component.h"
#include "framework/extctrls.h"
#include "framework/menus.h"
#include "framework/stdctrls.h"

namespace vcl {

void registerStandardClasses() {
    static const bool done = [] {
        for (ClassInfo* c : {&TLabel::staticClassInfo(), &TImage::staticClassInfo(), &TTimer::staticClassInfo(),
                             &TMenuItem::staticClassInfo(), &TPopupMenu::staticClassInfo()})
            registerClass(*c);
        return true;
    }();
    (void)done;
}

}  // namespace vcl
