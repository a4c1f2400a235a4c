// Controls: TControl, the windowless TGraphicControl painted by its parent,
// and TWinControl, the container that holds controls in painting order.
#pragma once
#include <vector>

#include "framework/component.h"
#include "framework/graphics.h"

namespace vcl {

class TWinControl;
class TPopupMenu;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    static ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* p);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    core::Rect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    core::Rect ClientRect() const { return {0, 0, width_, height_}; }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    bool Enabled = true;
    TPopupMenu* PopupMenu = nullptr;
    TCursor Cursor = TCursor::crDefault;
    TAlign Align = TAlign::alNone;
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool ShowHint = false, ParentShowHint = true;
    unsigned ControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;

    TNotifyEvent OnClick, OnDblClick;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    virtual void Invalidate();
    virtual void Update();
    // The proposed size the control would take by itself; true when it may resize.
    virtual bool CanAutoSize(int& newWidth, int& newHeight) { return true; }

    // Mouse input, routed by the parent. The events fire first, then the control's own reaction.
    virtual void MouseDown(TMouseButton b, TShiftState s, int x, int y);
    virtual void MouseMove(TShiftState s, int x, int y);
    virtual void MouseUp(TMouseButton b, TShiftState s, int x, int y);
    virtual void Click();
    virtual void DblClick();

    // Painting on the parent's canvas; windowless controls override it.
    virtual void PaintTo(platform::Painter& p) {}

protected:
    void AdjustSize();  // applies auto-size through CanAutoSize
    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool autoSize_ = false;
};

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
    static ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    TCanvas* Canvas() { return &canvas_; }
    void PaintTo(platform::Painter& p) override;

protected:
    virtual void Paint() {}

private:
    TCanvas canvas_;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner) : TControl(owner) {}
    static ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    const std::vector<TControl*>& Controls() const { return controls_; }  // painting order, lowest first
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    TControl* ControlAtPos(core::Point p) const;  // topmost visible, enabled control

    // Repaints part of the client area (client coordinates).
    virtual void InvalidateRect(const core::Rect& r) = 0;
    virtual void UpdateNow() = 0;

private:
    std::vector<TControl*> controls_;
};

}  // namespace vcl
