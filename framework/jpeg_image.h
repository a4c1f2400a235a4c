// TJPEGImage: keeps the JPEG file until it has a source to read it again
// from; reads its header when loaded, decodes it when it is drawn; drawn on a
// window that keeps its own copy, it gives the decoded pixels back and
// decodes them again at the next use that needs them.
#pragma once
#include <optional>
#include <vector>

#include "framework/graphics.h"

namespace vcl {

class TJPEGImage : public TGraphic {
public:
    std::unique_ptr<TGraphic> clone() const override;
    const char* ClassName() const override { return "TJPEGImage"; }
    int Width() const override { return size_.width; }
    int Height() const override { return size_.height; }
    void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
    // Decoded at that size by libjpeg's own scaling (jpeg::decode).
    void SetDensity(int scale, int drawnFor) override;
    // With a source the file is not kept: read again at the first draw (a
    // picture of a window seldom shown, such as the about window's, costs
    // nothing while the window is not shown).
    void SetSource(std::function<std::vector<std::uint8_t>()> readAgain) override;
    bool KeepsFile() const { return !data_.empty(); }
    void Draw(TCanvas& canvas, const core::Rect& r) override;
    bool Decoded() const { return bitmap_.has_value(); }
    const core::Surface& Bitmap();   // decodes on first use; throws EInvalidGraphic

private:
    std::vector<std::uint8_t> data_;
    core::Size size_;
    bool scaled_ = false;  // size_ is not the file's own: the decode scales to it
    std::optional<core::Surface> bitmap_;
    bool broken_ = false;  // the decode failed once: reported then, drawn as nothing since
};

}  // namespace vcl
