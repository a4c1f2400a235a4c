#include "app/Unit2.h"

namespace vcl {

TForm2* Form2 = nullptr;

void TForm2::Image1Click(TObject*) { Hide(); }

ClassInfo& TForm2::staticClassInfo() {
    static ClassInfo info = describeClass("TForm2", TCustomForm::staticClassInfo());
    return info;
}

const Published* TForm2::published() const {
    static const Published p = [] {
        Published t;
        t.handlers = {{"image1click", notifyHandler(&TForm2::Image1Click)}};
        t.fields = {{"image1", field(&TForm2::Image1)}};
        return t;
    }();
    return &p;
}

}  // namespace vcl
