#include "framework/stdctrls.h"

#include <stdexcept>

namespace vcl {

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    width_ = 65, height_ = 17;
    autoSize_ = true;
    ControlStyle |= csReplicatable;
}

void TLabel::SetCaption(const std::string& utf8) {
    if (utf8 == caption_) return;
    caption_ = utf8;
    if (autoSize_ && !(ComponentState & csLoading)) AdjustSize();
    Invalidate();
}

bool TLabel::CanAutoSize(int& w, int& h) {
    core::Size s = platform::current().textExtent(Font.spec(), caption_);
    w = s.width, h = s.height;
    return true;
}

void TLabel::Loaded() {
    TGraphicControl::Loaded();
    if (autoSize_) AdjustSize();
}

void TLabel::Paint() {
    TCanvas& c = *Canvas();
    if (!Transparent) {
        c.Brush.Color = Color;
        c.Brush.Style = TBrushStyle::bsSolid;
        c.FillRect(ClientRect());
    }
    c.Font = Font;
    c.TextOut(0, 0, caption_);
}

ClassInfo& TLabel::staticClassInfo() {
    static ClassInfo info = [] {
        ClassInfo c = describeCreatable<TLabel>("TLabel", TGraphicControl::staticClassInfo());
        auto p = [&c](const char* n, void (*f)(TLabel&, const PropValue&)) {
            c.properties[lower(n)] = {[f](TComponent& o, const PropValue& v, ReadContext&) { f(static_cast<TLabel&>(o), v); }};
        };
        p("Caption", [](TLabel& l, const PropValue& v) { l.SetCaption(propString(v, "Caption")); });
        p("Color", [](TLabel& l, const PropValue& v) { l.Color = propColor(v); });
        p("Transparent", [](TLabel& l, const PropValue& v) { l.Transparent = propBool(v, "Transparent"); });
        p("Font.Name", [](TLabel& l, const PropValue& v) { l.Font.Name = propString(v, "Font.Name"); });
        p("Font.Height", [](TLabel& l, const PropValue& v) { l.Font.Height = propInt(v, "Font.Height"); });
        p("Font.Color", [](TLabel& l, const PropValue& v) { l.Font.Color = propColor(v); });
        for (const char* n : {"Font.Charset", "Font.Style", "ParentColor", "ParentFont"})
            c.properties[lower(n)] = {[](TComponent&, const PropValue&, ReadContext&) {}};
        return c;
    }();
    return info;
}


}  // namespace vcl
