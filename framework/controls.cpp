#include "framework/controls.h"
#include "framework/menus.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace vcl {

TControl::TControl(TComponent* owner) : TComponent(owner) {}

namespace {
template <class T>
void prop(ClassInfo& c, const char* name, void (*set)(T&, const PropValue&, ReadContext&)) {
    c.properties[lower(name)] = {[set](TComponent& o, const PropValue& v, ReadContext& ctx) { set(static_cast<T&>(o), v, ctx); }};
}
// Platform-standard properties the program stores but does not act on.
void accept(ClassInfo& c, std::initializer_list<const char*> names) {
    for (const char* n : names) c.properties[lower(n)] = {[](TComponent&, const PropValue&, ReadContext&) {}};
}
}  // namespace

ClassInfo& TControl::staticClassInfo() {
    static ClassInfo info = [] {
        ClassInfo c = describeClass("TControl", TComponent::staticClassInfo());
        prop<TControl>(c, "Left", [](TControl& o, const PropValue& v, ReadContext&) { o.SetLeft(propInt(v, "Left")); });
        prop<TControl>(c, "Top", [](TControl& o, const PropValue& v, ReadContext&) { o.SetTop(propInt(v, "Top")); });
        prop<TControl>(c, "Width", [](TControl& o, const PropValue& v, ReadContext&) { o.SetWidth(propInt(v, "Width")); });
        prop<TControl>(c, "Height", [](TControl& o, const PropValue& v, ReadContext&) { o.SetHeight(propInt(v, "Height")); });
        prop<TControl>(c, "Visible", [](TControl& o, const PropValue& v, ReadContext&) { o.SetVisible(propBool(v, "Visible")); });
        prop<TControl>(c, "Enabled", [](TControl& o, const PropValue& v, ReadContext&) { o.Enabled = propBool(v, "Enabled"); });
        prop<TControl>(c, "AutoSize", [](TControl& o, const PropValue& v, ReadContext&) { o.SetAutoSize(propBool(v, "AutoSize")); });
        prop<TControl>(c, "ShowHint", [](TControl& o, const PropValue& v, ReadContext&) { o.ShowHint = propBool(v, "ShowHint"); });
        prop<TControl>(c, "ParentShowHint", [](TControl& o, const PropValue& v, ReadContext&) { o.ParentShowHint = propBool(v, "ParentShowHint"); });
        prop<TControl>(c, "Cursor", [](TControl& o, const PropValue& v, ReadContext&) {
            std::string id = lower(propIdent(v, "Cursor"));
            if (id == "crhandpoint") o.Cursor = TCursor::crHandPoint;
            else if (id == "crdefault") o.Cursor = TCursor::crDefault;
            else if (id == "crdrag") o.Cursor = TCursor::crDrag;
            else throw std::invalid_argument("unknown cursor '" + v.text + "'");
        });
        prop<TControl>(c, "Align", [](TControl& o, const PropValue& v, ReadContext&) {
            static const std::map<std::string, TAlign> names = {{"alnone", TAlign::alNone}, {"altop", TAlign::alTop},
                {"albottom", TAlign::alBottom}, {"alleft", TAlign::alLeft}, {"alright", TAlign::alRight}, {"alclient", TAlign::alClient}};
            auto it = names.find(lower(propIdent(v, "Align")));
            if (it == names.end()) throw std::invalid_argument("unknown alignment '" + v.text + "'");
            o.Align = it->second;
        });
        prop<TControl>(c, "PopupMenu", [](TControl& o, const PropValue& v, ReadContext& ctx) {
            std::string name = propIdent(v, "PopupMenu");
            ctx.fixups.push_back({name, [&o](TComponent* target) { o.PopupMenu = asPopupMenu(target); }, ctx.line});
        });
        prop<TControl>(c, "OnClick", [](TControl& o, const PropValue& v, ReadContext& ctx) { o.OnClick = bindNotify(v, ctx); });
        prop<TControl>(c, "OnDblClick", [](TControl& o, const PropValue& v, ReadContext& ctx) { o.OnDblClick = bindNotify(v, ctx); });
        prop<TControl>(c, "OnMouseDown", [](TControl& o, const PropValue& v, ReadContext& ctx) { o.OnMouseDown = bindMouse(v, ctx); });
        prop<TControl>(c, "OnMouseUp", [](TControl& o, const PropValue& v, ReadContext& ctx) { o.OnMouseUp = bindMouse(v, ctx); });
        prop<TControl>(c, "OnMouseMove", [](TControl& o, const PropValue& v, ReadContext& ctx) { o.OnMouseMove = bindMouseMove(v, ctx); });
        accept(c, {"Anchors", "Constraints.MinWidth", "Constraints.MinHeight", "Constraints.MaxWidth",
                   "Constraints.MaxHeight", "DragCursor", "DragKind", "DragMode", "Hint"});
        return c;
    }();
    return info;
}

ClassInfo& TGraphicControl::staticClassInfo() {
    static ClassInfo info = describeClass("TGraphicControl", TControl::staticClassInfo());
    return info;
}

ClassInfo& TWinControl::staticClassInfo() {
    static ClassInfo info = describeClass("TWinControl", TControl::staticClassInfo());
    return info;
}

TControl::~TControl() {
    if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* p) {
    if (p == parent_) return;
    if (parent_) parent_->RemoveControl(this);
    parent_ = p;
    if (parent_) parent_->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    Invalidate();
    left_ = left, top_ = top, width_ = width, height_ = height;
    Invalidate();
}

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    if (parent_) parent_->InvalidateRect(BoundsRect());
}

void TControl::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    if (v) AdjustSize();
}

void TControl::AdjustSize() {
    int w = width_, h = height_;
    if (CanAutoSize(w, h)) SetBounds(left_, top_, w, h);
}

void TControl::Invalidate() {
    if (parent_ && visible_) parent_->InvalidateRect(BoundsRect());
}

void TControl::Update() {
    if (parent_) parent_->UpdateNow();
}

void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, b, s, x, y);
}
void TControl::MouseMove(TShiftState s, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, s, x, y);
}
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, b, s, x, y);
}
void TControl::Click() {
    if (OnClick) OnClick(this);
}
void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TGraphicControl::PaintTo(platform::Painter& p) {
    canvas_.setPainter(&p, {left_, top_});
    struct Reset { TCanvas& c; ~Reset() { c.clear(); } } reset{canvas_};
    Paint();
}

void TWinControl::InsertControl(TControl* c) { controls_.push_back(c); }

void TWinControl::RemoveControl(TControl* c) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
    if (!(ComponentState & csDestroying)) InvalidateRect(c->BoundsRect());
}

TControl* TWinControl::ControlAtPos(core::Point p) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if ((*it)->Visible() && (*it)->Enabled && (*it)->BoundsRect().contains(p)) return *it;
    return nullptr;
}

}  // namespace vcl
