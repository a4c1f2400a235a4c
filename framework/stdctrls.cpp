/*
 * Gives the label its size, its painting and its stored properties. With auto-sizing on, a caption
 * change and the end of loading both call AdjustSize, and the size is measured from the current
 * font and caption. Paint fills the background unless the label is transparent, then draws the
 * text.
 */
#include "framework/stdctrls.h"
#include "framework/property_table.h"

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
    // During loading the font may still be unread, so measuring waits for Loaded.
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
    // The canvas draws with its own font, so the label's is set before TextOut.
    c.Font = Font;
    c.TextOut(0, 0, caption_);
}

ClassInfo& TLabel::staticClassInfo() {
    static ClassInfo info = [] {
        ClassInfo c = describeCreatable<TLabel>("TLabel", TGraphicControl::staticClassInfo());
        using namespace table;
        stringProperty<TLabel>(c, "Caption", [](TLabel& l, std::string v) { l.SetCaption(v); });
        colorProperty<TLabel>(c, "Color", [](TLabel& l, core::Color v) { l.Color = v; });
        boolProperty<TLabel>(c, "Transparent", [](TLabel& l, bool v) { l.Transparent = v; });
        // Font properties go straight into the field with no measuring; Loaded measures after they
        // have been read.
        stringProperty<TLabel>(c, "Font.Name", [](TLabel& l, std::string v) { l.Font.Name = std::move(v); });
        intProperty<TLabel>(c, "Font.Height", [](TLabel& l, int v) { l.Font.Height = v; });
        colorProperty<TLabel>(c, "Font.Color", [](TLabel& l, core::Color v) { l.Font.Color = v; });
        ignored(c, {"Font.Charset", "Font.Style", "ParentColor", "ParentFont"});
        return c;
    }();
    return info;
}


}  // namespace vcl
