// Fonts, canvases and pictures: TFont, TCanvas, TGraphic, TBitmap, TPicture.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/surface.h"
#include "framework/types.h"
#include "platform/platform.h"

namespace vcl {

struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11;               // negative: character height in pixels
    core::Color Color = clWindowText;
    bool Bold = false;
    platform::Font spec() const { return {Name, Height < 0 ? -Height : Height, Bold}; }
};

class TGraphic;

// Draws either on a window's back buffer during a paint (through the
// platform's painter, shifted by the control's origin) or on an off-screen surface.
class TCanvas {
public:
    TCanvas() = default;
    void setPainter(platform::Painter* p, core::Point origin) { painter_ = p; surface_ = nullptr; origin_ = origin; }
    void setSurface(core::Surface* s) { surface_ = s; painter_ = nullptr; origin_ = {}; }
    void clear() { painter_ = nullptr; surface_ = nullptr; }
    bool drawable() const { return painter_ || surface_; }

    struct { core::Color Color = clWhite; TBrushStyle Style = TBrushStyle::bsSolid; } Brush;
    struct { core::Color Color = clBlack; TPenStyle Style = TPenStyle::psSolid; } Pen;
    TFont Font;

    void FillRect(const core::Rect& r);
    void Rectangle(const core::Rect& r);              // pen outline, brush inside
    void StretchDraw(const core::Rect& r, TGraphic* g);
    void TextOut(int x, int y, const std::string& utf8);
    core::Size TextExtent(const std::string& utf8) const;
    // Copies pixels onto the target, scaled into r; key-coloured ones skipped when transparent.
    void DrawSurface(const core::Surface& s, const core::Rect& r, bool transparent = false, core::Color key = 0);

private:
    platform::Painter* painter_ = nullptr;
    core::Surface* surface_ = nullptr;
    core::Point origin_;
};

class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual std::unique_ptr<TGraphic> clone() const = 0;
    virtual const char* ClassName() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
    virtual void LoadFromBytes(std::span<const std::uint8_t> bytes) = 0;  // throws EInvalidGraphic
    virtual void Draw(TCanvas& canvas, const core::Rect& r) = 0;

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool t);
    bool PaletteModified = false;
    virtual void* Palette() const { return nullptr; }  // no palettes on true-colour screens

    std::function<void(TGraphic*)> OnChange;

protected:
    void Changed() { if (OnChange) OnChange(this); }
    bool transparent_ = false;
};

// A device-independent bitmap read from a BMP file.
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    std::unique_ptr<TGraphic> clone() const override;
    const char* ClassName() const override { return "TBitmap"; }
    int Width() const override { return pixels_.width(); }
    int Height() const override { return pixels_.height(); }
    void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
    void Draw(TCanvas& canvas, const core::Rect& r) override;
    const core::Surface& pixels() const { return pixels_; }
    void setPixels(core::Surface s) { pixels_ = std::move(s); Changed(); }
    core::Color TransparentColor() const;  // the bottom-left pixel

private:
    core::Surface pixels_;
};

// Makes a graphic from the class name a description stores ("TBitmap", "TJPEGImage").
std::unique_ptr<TGraphic> createGraphic(const std::string& name);

class TPicture : public TObject {
public:
    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> g);    // takes it, then one change notification
    void Assign(const TPicture* other);              // copies the other's graphic (or clears)
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    // The stored form: class name as a length-prefixed string, 32-bit byte count, the file.
    void LoadFromData(std::span<const std::uint8_t> data);

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

private:
    std::unique_ptr<TGraphic> graphic_;
    void changed();
};

}  // namespace vcl
