// TImageShape: a picture control that cuts its parent window down to the
// picture's pixels that differ from its bottom-left pixel, and lets the user
// drag the parent window by the picture.
#pragma once
#include "core/region.h"
#include "framework/controls.h"

namespace vcl {

class TImageShape : public TGraphicControl {
public:
    explicit TImageShape(TComponent* owner);
    ~TImageShape() override;
    static ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    bool Center() const { return center_; }
    bool Stretch() const { return stretch_; }
    bool Transparent() const { return transparent_; }
    bool Proportional() const { return proportional_; }
    // Each runs the picture-changed handler when the value changes, and only then.
    void SetCenter(bool v);
    void SetStretch(bool v);
    void SetTransparent(bool v);
    void SetProportional(bool v);
    bool IncrementalDisplay = false;
    bool Movable = true;
    TProgressEvent OnProgress;

    TPicture* Picture() { return &picture_; }
    void SetPicture(const TPicture* p) { picture_.Assign(p); }

    core::Rect DestRect() const;
    bool CanAutoSize(int& newWidth, int& newHeight) override;
    void* GetPalette() const;
    void Progress(TObject* sender, TProgressStage stage, unsigned char percent, bool redrawNow,
                  const core::Rect& r, const std::string& msg);

    // This control's part of its parent's window region, in the window's coordinates.
    core::Region SavedShape;
    bool Dragging() const { return dragging_; }

    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override;
    void MouseMove(TShiftState s, int x, int y) override;
    void MouseUp(TMouseButton b, TShiftState s, int x, int y) override;

protected:
    void Paint() override;

private:
    core::Point dragAnchor_;
    bool dragging_ = false;
    TPicture picture_;
    bool stretch_ = false, center_ = false, transparent_ = false, drawing_ = false, proportional_ = false;

    void PictureChanged(TObject* sender);
    bool DoPaletteChange();
    void setFlag(bool& field, bool v);
    void takeRealPlace();
};

}  // namespace vcl
