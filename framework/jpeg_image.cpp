#include "framework/jpeg_image.h"

#include "framework/jpeg_decode.h"

namespace vcl {

std::unique_ptr<TGraphic> TJPEGImage::clone() const { return std::make_unique<TJPEGImage>(*this); }

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    size_ = jpeg::readHeader(bytes);
    data_.assign(bytes.begin(), bytes.end());
    bitmap_.reset();
    Changed();
}

const core::Surface& TJPEGImage::Bitmap() {
    if (!bitmap_) bitmap_ = jpeg::decode(data_, platform::current().screen().depth <= 8);
    return *bitmap_;
}

void TJPEGImage::Draw(TCanvas& canvas, const core::Rect& r) { canvas.DrawSurface(Bitmap(), r); }

}  // namespace vcl
