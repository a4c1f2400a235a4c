#include "framework/graphics.h"

#include <array>
#include <bit>
#include <cstring>

#include "framework/exception.h"
#include "framework/jpeg_image.h"

namespace vcl {

// ---- TCanvas ----

void TCanvas::FillRect(const core::Rect& r) {
    if (Brush.Style == TBrushStyle::bsClear) return;
    if (painter_) painter_->fillRect(r.offset(origin_.x, origin_.y), Brush.Color);
    if (surface_) surface_->fill(r, Brush.Color);
}

void TCanvas::Rectangle(const core::Rect& r) {
    FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    if (Pen.Style == TPenStyle::psClear) return;
    core::Rect edges[] = {{r.left, r.top, r.right, r.top + 1}, {r.left, r.bottom - 1, r.right, r.bottom},
                          {r.left, r.top, r.left + 1, r.bottom}, {r.right - 1, r.top, r.right, r.bottom}};
    for (const auto& e : edges) {
        if (painter_) painter_->fillRect(e.offset(origin_.x, origin_.y), Pen.Color);
        if (surface_) surface_->fill(e, Pen.Color);
    }
}

void TCanvas::StretchDraw(const core::Rect& r, TGraphic* g) {
    if (g && !r.empty()) g->Draw(*this, r);
}

void TCanvas::TextOut(int x, int y, const std::string& utf8) {
    if (painter_) painter_->drawText(Font.spec(), x + origin_.x, y + origin_.y, utf8, Font.Color);
    // Off-screen surfaces only ever receive pictures.
}

bool TCanvas::KeepsImage(const core::Surface& s, const core::Rect& r) const {
    return painter_ && painter_->keepsImage(s, {r.width(), r.height()});
}

core::Size TCanvas::TextExtent(const std::string& utf8) const {
    return platform::current().textExtent(Font.spec(), utf8);
}

void TCanvas::DrawSurface(const core::Surface& s, const core::Rect& r, bool transparent, core::Color key) {
    if (!transparent) {
        if (painter_) painter_->drawImage(s, r.offset(origin_.x, origin_.y));
        if (surface_) surface_->stretchFrom(s, s.bounds(), r);
        return;
    }
    // Transparent drawing: scale first, then copy only the pixels that differ from the key.
    core::Surface scaled(r.width(), r.height(), s.format());
    scaled.stretchFrom(s, s.bounds(), {0, 0, r.width(), r.height()});
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x) {
            core::Color c = scaled.pixel(x, y);
            if (c == key) continue;
            if (surface_) surface_->setPixel(r.left + x, r.top + y, c);
            if (painter_) painter_->fillRect(core::Rect{r.left + x, r.top + y, r.left + x + 1, r.top + y + 1}.offset(origin_.x, origin_.y), c);
        }
}

// ---- TGraphic, TBitmap ----

void TGraphic::SetTransparent(bool t) {
    if (t == transparent_) return;
    transparent_ = t;
    Changed();
}


std::unique_ptr<TGraphic> TBitmap::clone() const {
    auto b = std::make_unique<TBitmap>();
    b->pixels_ = pixels();
    b->transparent_ = transparent_;
    b->source_ = source_;
    b->scale_ = scale_, b->drawnFor_ = drawnFor_;
    return b;
}

const core::Surface& TBitmap::pixels() const {
    if (pixels_.released() && source_) pixels_.restorePixels(atDensity(decode(source_())));
    return pixels_;
}

core::Color TBitmap::TransparentColor() const { return pixels().pixel(0, pixels_.height() - 1); }

// A window that keeps its own copy draws from it: the pixels go back, to be
// decoded again from the source when something else needs them.
void TBitmap::Draw(TCanvas& canvas, const core::Rect& r) {
    bool opaque = !transparent_;
    bool fromCopy = opaque && pixels_.released() && canvas.KeepsImage(pixels_, r);
    canvas.DrawSurface(fromCopy ? pixels_ : pixels(), r, transparent_, opaque ? 0 : TransparentColor());
    if (opaque && source_ && !pixels_.released() && canvas.KeepsImage(pixels_, r)) pixels_.releasePixels();
}

namespace {
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

[[noreturn]] void badBitmap(const std::string& why) { throw EInvalidGraphic("Bitmap image is not valid: " + why); }

// A row of 24-bit pixels (blue, green, red) as colours (red lowest): on a
// little-endian machine the four bytes from a pixel on, reversed, are its
// colour over the next pixel's blue, which the shift drops. Four pixels at a
// time from two eight-byte reads (each holding two pixels whole); the last
// pixel is read byte by byte, so no read passes the row.
void bgrRow(const std::uint8_t* in, core::Color* out, int w) {
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 5 <= w; x += 4) {
            std::uint64_t a, b;
            std::memcpy(&a, in + 3 * std::size_t(x), 8);
            std::memcpy(&b, in + 3 * std::size_t(x) + 6, 8);
            out[x] = __builtin_bswap32(std::uint32_t(a)) >> 8;
            out[x + 1] = __builtin_bswap32(std::uint32_t(a >> 24)) >> 8;
            out[x + 2] = __builtin_bswap32(std::uint32_t(b)) >> 8;
            out[x + 3] = __builtin_bswap32(std::uint32_t(b >> 24)) >> 8;
        }
        for (; x + 1 < w; ++x) {
            std::uint32_t v;
            std::memcpy(&v, in + 3 * std::size_t(x), 4);
            out[x] = __builtin_bswap32(v) >> 8;
        }
    }
    for (; x < w; ++x) out[x] = core::rgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
}
}  // namespace

void TBitmap::SetDensity(int scale, int drawnFor) {
    if (scale < 1 || drawnFor < 1) throw EInvalidGraphic("bad picture density");
    core::Surface own = pixels();
    if (scale_ != drawnFor_) {  // back to the bytes' own size first
        if (!source_) throw EInvalidGraphic("bad picture density: set twice on pixels with no source");
        own = decode(source_());
    }
    scale_ = scale, drawnFor_ = drawnFor;
    pixels_ = atDensity(std::move(own));
}

// The bytes' own pixels at the density they are shown at.
core::Surface TBitmap::atDensity(core::Surface own) const {
    long long w = (2LL * own.width() * scale_ + drawnFor_) / (2LL * drawnFor_);
    long long h = (2LL * own.height() * scale_ + drawnFor_) / (2LL * drawnFor_);
    if (w > 32768 || h > 32768) badBitmap("too large at this density");
    if (w == own.width() && h == own.height()) return own;
    core::Surface s(int(w), int(h), own.format());
    s.stretchFrom(own, own.bounds(), s.bounds());
    return s;
}

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> b) {
    core::Surface s = decode(b);
    source_ = nullptr;  // other bytes: whoever gave them may set a source again
    scale_ = drawnFor_ = 1;
    pixels_ = std::move(s);
    Changed();
}

// Uncompressed BMPs of 8, 24 and 32 bits per pixel, bottom-up or top-down.
core::Surface TBitmap::decode(std::span<const std::uint8_t> b) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') badBitmap("no bitmap header");
    std::uint32_t offBits = le32(b, 10), hdr = le32(b, 14);
    if (hdr < 40 || 14 + std::size_t(hdr) > b.size()) badBitmap("bad info header");
    std::int32_t w = std::int32_t(le32(b, 18)), h = std::int32_t(le32(b, 22));
    int bpp = le16(b, 28);
    std::uint32_t compression = le32(b, 30);
    bool topDown = h < 0;
    long long absH = topDown ? -(long long)h : h;
    if (w < 0 || w > 32768 || absH > 32768) badBitmap("bad size");
    if (compression != 0 && !(compression == 3 && bpp == 32)) badBitmap("compressed bitmaps are not supported");
    if (bpp != 8 && bpp != 24 && bpp != 32) badBitmap("unsupported bits per pixel");
    std::size_t stride = ((std::size_t(w) * bpp + 31) / 32) * 4;
    if (offBits > b.size() || stride * absH > b.size() - offBits) badBitmap("pixel data truncated");
    std::uint32_t colours = bpp == 8 ? (le32(b, 46) ? le32(b, 46) : 256) : 0;
    std::size_t palAt = 14 + hdr;
    if (colours > 256 || palAt + colours * 4 > offBits) badBitmap("bad colour table");
    // Row by row into the surface's own pixels: a 24- or 32-bit row (blue,
    // green, red) is turned in one tight loop, an 8-bit one through its
    // colour table; no pixel goes through the surface's checks one at a time.
    std::vector<core::Color> px(std::size_t(w) * std::size_t(absH));
    std::array<core::Color, 256> palette{};
    for (std::uint32_t i = 0; i < colours; ++i) {
        const std::uint8_t* p = &b[palAt + i * 4];
        palette[i] = core::rgb(p[2], p[1], p[0]);
    }
    for (long long row = 0; row < absH; ++row) {
        const std::uint8_t* in = b.data() + offBits + std::size_t(row) * stride;
        core::Color* out = px.data() + std::size_t(topDown ? row : absH - 1 - row) * std::size_t(w);
        if (bpp == 24) {
            bgrRow(in, out, w);
        } else if (bpp == 32) {
            for (int x = 0; x < w; ++x, in += 4) out[x] = core::rgb(in[2], in[1], in[0]);
        } else {
            for (int x = 0; x < w; ++x) {
                if (in[x] >= colours) badBitmap("colour index out of range");
                out[x] = palette[in[x]];
            }
        }
    }
    core::Surface s(w, int(absH), std::move(px), core::Surface::Rgb24Pixels{});  // every colour above is 24-bit
    return s;
}

// ---- registry of graphic classes ----

std::unique_ptr<TGraphic> createGraphic(const std::string& name) {
    if (name == "TBitmap") return std::make_unique<TBitmap>();
    if (name == "TJPEGImage") return std::make_unique<TJPEGImage>();
    return nullptr;
}

// ---- TPicture ----

void TPicture::changed() {
    if (OnChange) OnChange(this);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> g) {
    graphic_ = std::move(g);
    if (graphic_) graphic_->OnChange = [this](TGraphic*) { changed(); };
    changed();
}

void TPicture::Assign(const TPicture* other) {
    SetGraphic(other && other->graphic_ ? other->graphic_->clone() : nullptr);
}

void TPicture::LoadFromData(std::span<const std::uint8_t> data, std::function<std::vector<std::uint8_t>()> readAgain,
                            int scale, int drawnFor) {
    if (data.empty()) throw EInvalidGraphic("picture data is empty");
    std::size_t n = data[0];
    if (1 + n + 4 > data.size()) throw EInvalidGraphic("picture data is truncated");
    std::string cls(reinterpret_cast<const char*>(&data[1]), n);
    std::uint32_t count = le32(data, 1 + n);
    if (count > data.size() - (1 + n + 4)) throw EInvalidGraphic("picture data is truncated");
    auto g = createGraphic(cls);
    if (!g) throw EInvalidGraphic("unknown picture class '" + cls + "'");
    g->LoadFromBytes(data.subspan(1 + n + 4, count));  // before it is in place: one notification
    if (scale != drawnFor) g->SetDensity(scale, drawnFor);
    if (readAgain)
        g->SetSource([readAgain = std::move(readAgain), at = 1 + n + 4, count] {
            std::vector<std::uint8_t> all = readAgain();
            if (at + count > all.size()) return std::vector<std::uint8_t>{};
            return std::vector<std::uint8_t>(all.begin() + std::ptrdiff_t(at), all.begin() + std::ptrdiff_t(at + count));
        });
    SetGraphic(std::move(g));
}

}  // namespace vcl
