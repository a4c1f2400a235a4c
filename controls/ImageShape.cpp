#include "controls/ImageShape.h"

#include <stdexcept>

#include "controls/window_shape.h"
#include "core/shape_builder.h"
#include "framework/forms.h"
#include "framework/property_table.h"

namespace vcl {

TImageShape::TImageShape(TComponent* owner) : TGraphicControl(owner) {
    Movable = true;
    dragging_ = false;
    ControlStyle |= csReplicatable;
    picture_.OnChange = [this](TObject* s) { PictureChanged(s); };
    picture_.OnProgress = [this](TObject* s, TProgressStage st, unsigned char p, bool now, const core::Rect& r,
                                 const std::string& m) { Progress(s, st, p, now, r, m); };
    SetHeight(105);
    SetWidth(105);
    dragging_ = false;
    SavedShape = core::Region();
}

TImageShape::~TImageShape() {
    picture_.OnChange = nullptr;
    picture_.SetGraphic(nullptr);
    // The parent's window keeps its region.
}

void TImageShape::setFlag(bool& field, bool v) {
    if (field == v) return;
    field = v;
    PictureChanged(this);
}
void TImageShape::SetCenter(bool v) { setFlag(center_, v); }
void TImageShape::SetStretch(bool v) { setFlag(stretch_, v); }
void TImageShape::SetTransparent(bool v) { setFlag(transparent_, v); }
void TImageShape::SetProportional(bool v) { setFlag(proportional_, v); }

core::Rect TImageShape::DestRect() const {
    return core::destinationRect(picture_.Width(), picture_.Height(), Width(), Height(), stretch_, proportional_, center_);
}

void TImageShape::Paint() {
    TCanvas& c = *Canvas();
    bool saved = drawing_;
    drawing_ = true;
    struct Restore { bool& f; bool v; ~Restore() { f = v; } } restore{drawing_, saved};
    c.StretchDraw(DestRect(), picture_.Graphic());
}

void* TImageShape::GetPalette() const { return picture_.Graphic() ? picture_.Graphic()->Palette() : nullptr; }

// Kept for the control's other users: the clock's pictures carry no palette.
bool TImageShape::DoPaletteChange() {
    TGraphic* g = picture_.Graphic();
    if (!Visible() || (ComponentState & csLoading) || !g || !g->PaletteModified) return false;
    if (!g->Palette()) {
        g->PaletteModified = false;
        return false;
    }
    // Palettes exist only on displays of 8 bits or fewer, which realise them
    // when the form is painted: asking the form is a repaint of it.
    auto* form = dynamic_cast<TCustomForm*>(Parent());
    if (!form || !form->HandleAllocated() || Application->MainForm() != form) return false;
    form->InvalidateRect(form->ClientRect());
    g->PaletteModified = false;
    return true;
}

void TImageShape::PictureChanged(TObject*) {
    if (AutoSize() && picture_.Width() > 0 && picture_.Height() > 0)
        SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
    TGraphic* g = picture_.Graphic();
    if (g) {
        g->SetTransparent(transparent_);  // a change here reports back and runs this handler once more first
        bool opaque = !g->Transparent() && stretch_ && !proportional_;
        ControlStyle = opaque ? (ControlStyle | csOpaque) : (ControlStyle & ~csOpaque);
        if (DoPaletteChange() && drawing_) Update();
    } else {
        ControlStyle &= ~csOpaque;
    }
    if (!drawing_) Invalidate();
    if (g) applyWindowShape(*this);
}

// Kept for the control's other users: the clock's pictures load at once.
void TImageShape::Progress(TObject* sender, TProgressStage stage, unsigned char percent, bool redrawNow,
                           const core::Rect& r, const std::string& msg) {
    if (IncrementalDisplay && redrawNow) {
        if (DoPaletteChange()) Update();
        else {
            Invalidate();  // our windows paint only from their paint cycle: ask for it at once
            Update();
        }
    }
    if (OnProgress) OnProgress(sender, stage, percent, redrawNow, r, msg);
}

bool TImageShape::CanAutoSize(int& w, int& h) {
    if (Align == TAlign::alNone || Align == TAlign::alLeft || Align == TAlign::alRight) w = picture_.Width();
    if (Align == TAlign::alNone || Align == TAlign::alTop || Align == TAlign::alBottom) h = picture_.Height();
    return true;
}

void TImageShape::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
    TGraphicControl::MouseDown(b, s, x, y);
    dragging_ = true;
    dragAnchor_ = platform::current().cursorPos();
    takeRealPlace();  // the drag moves the window from where it is
}

void TImageShape::MouseMove(TShiftState s, int x, int y) {
    TGraphicControl::MouseMove(s, x, y);
    if (!dragging_ || !Movable || !Parent()) return;
    core::Point p = platform::current().cursorPos();
    Parent()->SetLeft(Parent()->Left() + (p.x - dragAnchor_.x));
    Parent()->SetTop(Parent()->Top() + (p.y - dragAnchor_.y));
    dragAnchor_ = p;
}

// The parent window's place as the window system has it: a window manager may
// have refused the drag's moves, and a false report by another client may have
// told the form a place the window never had.
void TImageShape::takeRealPlace() {
    auto* form = dynamic_cast<TCustomForm*>(Parent());
    if (form && form->HandleAllocated()) form->Handle().actualBounds();
}

// The parent's place is the real one before the event, which may store it.
// The drag ends even when the event fails (a settings file that cannot be
// written), or the window would follow a pointer whose button is no longer held.
void TImageShape::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
    struct EndDrag { bool& f; ~EndDrag() { f = false; } } endDrag{dragging_};
    if (dragging_) takeRealPlace();
    TGraphicControl::MouseUp(b, s, x, y);
}

ClassInfo& TImageShape::staticClassInfo() {
    static ClassInfo info = [] {
        ClassInfo c = describeCreatable<TImageShape>("TImageShape", TGraphicControl::staticClassInfo());
        using namespace table;
        boolProperty<TImageShape>(c, "Center", [](TImageShape& o, bool v) { o.SetCenter(v); });
        boolProperty<TImageShape>(c, "Stretch", [](TImageShape& o, bool v) { o.SetStretch(v); });
        boolProperty<TImageShape>(c, "Transparent", [](TImageShape& o, bool v) { o.SetTransparent(v); });
        boolProperty<TImageShape>(c, "Proportional", [](TImageShape& o, bool v) { o.SetProportional(v); });
        boolProperty<TImageShape>(c, "IncrementalDisplay", [](TImageShape& o, bool v) { o.IncrementalDisplay = v; });
        boolProperty<TImageShape>(c, "Movable", [](TImageShape& o, bool v) { o.Movable = v; });
        pictureData<TImageShape>(c);
        return c;
    }();
    return info;
}

}  // namespace vcl
