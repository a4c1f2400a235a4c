// The about window: a borderless greeting picture that a click hides, or
// Escape, Return or Space, as they close what the keyboard opened.
#pragma once
#include "framework/extctrls.h"
#include "framework/forms.h"

namespace vcl {

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* owner) : TForm(owner) {}
    static ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    const Published* published() const override;

    TImage* Image1 = nullptr;
    void Image1Click(TObject* Sender);
    void KeyDown(unsigned short& Key, TShiftState Shift) override;
};

extern TForm2* Form2;

}  // namespace vcl
