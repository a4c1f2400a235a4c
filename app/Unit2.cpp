/*
 * Hides the window on a click or an unmodified dismissing key, and registers its handler and
 * picture field by name in a table.
 */
#include "app/Unit2.h"
#include "framework/property_table.h"

namespace vcl {

TForm2* Form2 = nullptr;

void TForm2::Image1Click(TObject*) { Hide(); }

void TForm2::KeyDown(unsigned short& Key, TShiftState Shift) {
    if (Shift & (ssCtrl | ssAlt)) return;  // another key's chord, not a dismissal
    if (Key == vkEscape || Key == vkReturn || Key == vkSpace) {
        // Key is a reference: by VCL convention, zero tells the caller the key is used up.
        Key = 0;
        Hide();
    }
}

ClassInfo& TForm2::staticClassInfo() {
    static ClassInfo info = describeClass("TForm2", TCustomForm::staticClassInfo());
    return info;
}

const Published* TForm2::published() const {
    // Built on the first call; being static, it outlives the returned pointer's use.
    static const Published p = [] {
        using namespace table;
        Published t;
        handler(t, "Image1Click", &TForm2::Image1Click);
        field(t, "Image1", &TForm2::Image1);
        return t;
    }();
    return &p;
}

}  // namespace vcl
