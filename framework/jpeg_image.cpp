/*
 * Holds a JPEG as its file bytes or as a function that reads them again, and decodes when pixels
 * are needed. Loading parses just the header. A new density changes the size and drops the bitmap,
 * so the next Bitmap() decodes at that size. Draw takes its pixels from Bitmap() unless the canvas
 * has a copy.
 */
#include "framework/jpeg_image.h"

#include "framework/exception.h"
#include "framework/jpeg_decode.h"

namespace vcl {

std::unique_ptr<TGraphic> TJPEGImage::clone() const { return std::make_unique<TJPEGImage>(*this); }

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    // Read first because it throws on bad data: the previous picture's size and bytes are then
    // still in place.
    size_ = jpeg::readHeader(bytes);
    scaled_ = false;
    data_.assign(bytes.begin(), bytes.end());
    bitmap_.reset();
    broken_ = false;
    Changed();
}

void TJPEGImage::SetDensity(int scale, int drawnFor) {
    if (scale < 1 || drawnFor < 1) throw EInvalidGraphic("bad picture density");
    // Rounds to nearest, halves up: a width of 5 at scale 3, drawn for 2, gives (30 + 2) / 4 = 8.
    core::Size s{int((2LL * size_.width * scale + drawnFor) / (2LL * drawnFor)),
                 int((2LL * size_.height * scale + drawnFor) / (2LL * drawnFor))};
    if (s.width == size_.width && s.height == size_.height) return;
    size_ = s;
    scaled_ = true;
    bitmap_.reset();
}

void TJPEGImage::SetSource(std::function<std::vector<std::uint8_t>()> readAgain) {
    TGraphic::SetSource(std::move(readAgain));
    // Swapping with an empty vector gives the memory back, which clear() would not.
    if (source_) std::vector<std::uint8_t>().swap(data_);
}

const core::Surface& TJPEGImage::Bitmap() {
    auto decode = [&] {
        bool eightBit = platform::current().screen().depth <= 8;
        core::Size at = scaled_ ? size_ : core::Size{};
        return data_.empty() && source_ ? jpeg::decode(source_(), eightBit, at) : jpeg::decode(data_, eightBit, at);
    };
    if (!bitmap_) bitmap_ = decode();
    else if (bitmap_->released()) bitmap_->restorePixels(decode());
    return *bitmap_;
}

void TJPEGImage::Draw(TCanvas& canvas, const core::Rect& r) {
    if (broken_) return;
    try {
        // A window that keeps its own copy draws from it: the decoded pixels
        // go back, decoded again from the file's bytes when something else needs them.
        bool fromCopy = bitmap_ && bitmap_->released() && canvas.KeepsImage(*bitmap_, r);
        canvas.DrawSurface(fromCopy ? *bitmap_ : Bitmap(), r);
        if (!bitmap_->released() && canvas.KeepsImage(*bitmap_, r)) bitmap_->releasePixels();
    } catch (...) {
        broken_ = true;  // every later paint would raise the same error again
        throw;
    }
}

}  // namespace vcl
