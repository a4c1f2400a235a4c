// Fonts, canvases and pictures: TFont, TCanvas, TGraphic, TBitmap, TPicture.
#pragma once
#include <cstdint>
#include <functional>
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
    // Whether the target keeps its own copy of s drawn into r (a window's
    // server does), so that s's pixels are not needed to draw it there again.
    bool KeepsImage(const core::Surface& s, const core::Rect& r) const;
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
    // A picture drawn for density `drawnFor` shown at density `scale`: its
    // size becomes (Width, Height) * scale / drawnFor. No change notification.
    virtual void SetDensity(int scale, int drawnFor) = 0;
    // Where the bytes last loaded can be read again; a graphic may then give
    // back what it decoded from them while nothing needs it.
    virtual void SetSource(std::function<std::vector<std::uint8_t>()> readAgain) { source_ = std::move(readAgain); }
    virtual void Draw(TCanvas& canvas, const core::Rect& r) = 0;

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool t);
    bool PaletteModified = false;
    virtual void* Palette() const { return nullptr; }  // no palettes on true-colour screens

    std::function<void(TGraphic*)> OnChange;

protected:
    void Changed() { if (OnChange) OnChange(this); }
    bool transparent_ = false;
    std::function<std::vector<std::uint8_t>()> source_;
};

// A device-independent bitmap read from a BMP file. Drawn on a window that
// keeps its own copy, a bitmap with a source gives back its pixels; any later
// use decodes them again.
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    std::unique_ptr<TGraphic> clone() const override;
    const char* ClassName() const override { return "TBitmap"; }
    int Width() const override { return pixels_.width(); }
    int Height() const override { return pixels_.height(); }
    void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
    // By nearest pixel, so the key colour stays exact: an integer ratio repeats
    // or drops whole pixels evenly. Pixels decoded again from the source are
    // scaled the same way.
    void SetDensity(int scale, int drawnFor) override;
    void Draw(TCanvas& canvas, const core::Rect& r) override;
    const core::Surface& pixels() const;
    void setPixels(core::Surface s) { pixels_ = std::move(s); source_ = nullptr; Changed(); }
    core::Color TransparentColor() const;  // the bottom-left pixel

private:
    mutable core::Surface pixels_;
    int scale_ = 1, drawnFor_ = 1;  // the density shown at, the one the bytes were drawn for
    static core::Surface decode(std::span<const std::uint8_t> b);
    core::Surface atDensity(core::Surface s) const;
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
    // The stored form: class name as a length-prefixed string, 32-bit byte
    // count, the file. readAgain, when given, reads the same data again later;
    // a graphic drawn for density drawnFor, to be shown at scale.
    void LoadFromData(std::span<const std::uint8_t> data, std::function<std::vector<std::uint8_t>()> readAgain = {},
                      int scale = 1, int drawnFor = 1);

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

private:
    std::unique_ptr<TGraphic> graphic_;
    void changed();
};

}  // namespace vcl
