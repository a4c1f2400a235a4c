// The clock window: the watch picture, the readout on its display, the
// twice-a-second tick, the context menu.
#pragma once
#include "controls/ImageShape.h"
#include "controls/registry.h"
#include "core/time_text.h"
#include "framework/extctrls.h"
#include "framework/forms.h"
#include "framework/menus.h"
#include "framework/stdctrls.h"

namespace vcl {

class TForm1 : public TForm {
public:
    // Its description holds the controls' classes: they are known before it is read.
    explicit TForm1(TComponent* owner) : TForm(owner) { registerControlClasses(); }
    static ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    const Published* published() const override;

    TImageShape* ImageShape1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* N1 = nullptr;
    TTimer* Timer1 = nullptr;
    TLabel* Label1 = nullptr;
    TMenuItem *N2 = nullptr, *N3 = nullptr, *N4 = nullptr, *N5 = nullptr, *N8 = nullptr;

    void N1Click(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void FormShow(TObject* Sender);
    void Label1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ImageShape1DblClick(TObject* Sender);
    void Label1DblClick(TObject* Sender);
    void N2Click(TObject* Sender);
    void N8Click(TObject* Sender);
    void FormCreate(TObject* Sender);
    void ImageShape1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
};

extern TForm1* Form1;
extern bool laugh;  // the hourly laugh; off until the settings file is read
extern bool resetPosition;  // this run opens at the default place, whatever is stored
constexpr int DefaultLeft = 10, DefaultTop = 10;  // the place without a stored one

// The settings file: beside the executable, or in the user's configuration
// folder for an installed copy. forWriting: that folder is made if missing.
std::string SettingsPath(bool forWriting = false);
void PlayLaugh();

}  // namespace vcl
