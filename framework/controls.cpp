/*
 * Gives controls their bounds, visibility, parent link and mouse events, and tells the form reader
 * which properties they take. A change of bounds or visibility ends in the parent's
 * InvalidateRect, so a control without a parent changes without any repaint. SetParent and the
 * destructor keep parent_ and the container's list in step, and the order of that list decides
 * which control a point hits. The property tables go through the setters where there is one, so
 * reading a description has the same effects as calling them from code.
 */
#include "framework/controls.h"
#include "framework/menus.h"
#include "framework/property_table.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace vcl {

TControl::TControl(TComponent* owner) : TComponent(owner) {}

ClassInfo& TControl::staticClassInfo() {
    // Built on first use and kept for the program's run, because derived classes hold a pointer to
    // it as their parent. It comes from describeClass and has no create function, so the reader
    // refuses a description that asks for a plain TControl.
    static ClassInfo info = [] {
        using namespace table;
        ClassInfo c = describeClass("TControl", TComponent::staticClassInfo());
        intProperty<TControl>(c, "Left", [](TControl& o, int v) { o.SetLeft(v); });
        intProperty<TControl>(c, "Top", [](TControl& o, int v) { o.SetTop(v); });
        intProperty<TControl>(c, "Width", [](TControl& o, int v) { o.SetWidth(v); });
        intProperty<TControl>(c, "Height", [](TControl& o, int v) { o.SetHeight(v); });
        boolProperty<TControl>(c, "Visible", [](TControl& o, bool v) { o.SetVisible(v); });
        boolProperty<TControl>(c, "Enabled", [](TControl& o, bool v) { o.Enabled = v; });
        boolProperty<TControl>(c, "AutoSize", [](TControl& o, bool v) { o.SetAutoSize(v); });
        boolProperty<TControl>(c, "ShowHint", [](TControl& o, bool v) { o.ShowHint = v; });
        boolProperty<TControl>(c, "ParentShowHint", [](TControl& o, bool v) { o.ParentShowHint = v; });
        enumProperty<TControl, TCursor>(c, "Cursor",
            {{"crDefault", TCursor::crDefault}, {"crHandPoint", TCursor::crHandPoint}, {"crDrag", TCursor::crDrag}},
            [](TControl& o, TCursor v) { o.Cursor = v; });
        enumProperty<TControl, TAlign>(c, "Align",
            {{"alNone", TAlign::alNone}, {"alTop", TAlign::alTop}, {"alBottom", TAlign::alBottom},
             {"alLeft", TAlign::alLeft}, {"alRight", TAlign::alRight}, {"alClient", TAlign::alClient}},
            [](TControl& o, TAlign v) { o.Align = v; });
        property<TControl>(c, "PopupMenu", [](TControl& o, const PropValue& v, ReadContext& ctx) {
            std::string name = propIdent(v, "PopupMenu");
            // The menu may be declared further down, so only its name and line are noted now and
            // the pointer is set after the whole description is read. The stored function refers
            // to the control itself, which must live until then.
            ctx.fixups.push_back({name, [&o](TComponent* target) { o.PopupMenu = asPopupMenu(target); }, ctx.line});
        });
        notifyEvent(c, "OnClick", &TControl::OnClick);
        notifyEvent(c, "OnDblClick", &TControl::OnDblClick);
        mouseEvent(c, "OnMouseDown", &TControl::OnMouseDown);
        mouseEvent(c, "OnMouseUp", &TControl::OnMouseUp);
        mouseMoveEvent(c, "OnMouseMove", &TControl::OnMouseMove);
        ignored(c, {"Anchors", "Constraints.MinWidth", "Constraints.MinHeight", "Constraints.MaxWidth",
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
    // Takes the control out of the parent's list, so that no later walk over it meets a freed
    // control.
    if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* p) {
    if (p == parent_) return;
    // The old container must drop the control before the new one appends it, which puts it above
    // its new siblings. A null parent just detaches it.
    if (parent_) parent_->RemoveControl(this);
    parent_ = p;
    if (parent_) parent_->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    // Invalidate runs before and after the change: first for the area being left, then for the one
    // being taken. Moving a control 10 wide from left 0 to left 50 marks 0 to 10, then 50 to 60.
    Invalidate();
    left_ = left, top_ = top, width_ = width, height_ = height;
    Invalidate();
}

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    // Asks the parent directly, since Invalidate does nothing for a hidden control and hiding one
    // must repaint what it covered.
    if (parent_) parent_->InvalidateRect(BoundsRect());
}

void TControl::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    if (v) AdjustSize();
}

void TControl::AdjustSize() {
    int w = width_, h = height_;
    // The proposal starts as the current size, so a CanAutoSize that leaves it alone makes
    // SetBounds return at once.
    if (CanAutoSize(w, h)) SetBounds(left_, top_, w, h);
}

void TControl::Invalidate() {
    if (parent_ && visible_) parent_->InvalidateRect(BoundsRect());
}

void TControl::Update() {
    if (parent_) parent_->UpdateNow();
}

void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
    // Calling an empty std::function throws, so the events here are tested first.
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
    // Detaches the painter from the canvas on every way out, also when Paint throws, as the
    // painter is only lent for this call.
    struct Reset { TCanvas& c; ~Reset() { c.clear(); } } reset{canvas_};
    Paint();
}

void TWinControl::InsertControl(TControl* c) { controls_.push_back(c); }

void TWinControl::RemoveControl(TControl* c) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
    // Repaints what the control covered, unless this container is itself being destroyed.
    if (!(ComponentState & csDestroying)) InvalidateRect(c->BoundsRect());
}

TControl* TWinControl::ControlAtPos(core::Point p) const {
    // Goes from the topmost control down. With A, B and C in the list, all over the point, and C
    // disabled, the answer is B.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if ((*it)->Visible() && (*it)->Enabled && (*it)->BoundsRect().contains(p)) return *it;
    return nullptr;
}

}  // namespace vcl
