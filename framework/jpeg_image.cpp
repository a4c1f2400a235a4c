#include "framework/jpeg_image.h"

#include "framework/jpeg_decode.h"

namespace vcl {

std::unique_ptr<TGraphic> TJPEGImage::clone() const { return std::make_unique<TJPEGImage>(*this); }

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    size_ = jpeg::readHeader(bytes);
    data_.assign(bytes.begin(), bytes.end());
    bitmap_.reset();
    broken_ = false;
    Changed();
}

const core::Surface& TJPEGImage::Bitmap() {
    if (!bitmap_) bitmap_ = jpeg::decode(data_, platform::current().screen().depth <= 8);
    return *bitmap_;
}

void TJPEGImage::Draw(TCanvas& canvas, const core::Rect& r) {
    if (broken_) return;
    try {
        canvas.DrawSurface(Bitmap(), r);
    } catch (...) {
        broken_ = true;  // every later paint would raise the same error again
        throw;
    }
}

}  // namespace vcl
