// TLabel: a windowless text control that sizes itself to its caption and
// paints its own colour behind the text.
#pragma once
#include "framework/controls.h"

namespace vcl {

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    static ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& utf8);
    core::Color Color = clBtnFace;
    bool Transparent = false;
    TFont Font;
    bool CanAutoSize(int& w, int& h) override;
    void Loaded() override;

protected:
    void Paint() override;

private:
    std::string caption_;
};

}  // namespace vcl
