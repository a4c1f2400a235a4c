// The painter of the back buffer, and the fonts it draws with.
// Implements: what win32_painter.h lists; text extents measured with the
// same GDI fonts the painter draws with; a bitmap face that lacks the asked
// height (a density's) given up for the scalable Microsoft Sans Serif.
// Lacks: the 236-colour reduction (see win32_painter.h).
#include "platform/win32/win32_painter.h"

#include <map>
#include <optional>
#include <tuple>

#include "platform/windows/windows_wide.h"

namespace platform::win32 {

using windows::widen;

namespace {

// A negative height asks for the character height, as the form gives it.
HFONT createFont(const Font& f, const std::wstring& family, DWORD precision) {
    return CreateFontW(-f.pixelHeight, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       precision, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, family.c_str());
}

// Whether the face the system gave is a bitmap one without the asked
// character height: a bitmap family (MS Sans Serif) has a few sizes only,
// and at a density's height would be drawn at the nearest, far smaller.
bool bitmapOfAnotherHeight(HFONT h, int pixelHeight) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, h);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    const bool scalable = tm.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE);
    const int height = int(tm.tmHeight - tm.tmInternalLeading);
    return !scalable && (height < pixelHeight - 1 || height > pixelHeight + 1);
}

}  // namespace

HFONT font(const Font& f) {
    static std::map<std::tuple<std::string, int, bool>, HFONT> fonts;
    auto key = std::make_tuple(f.family, f.pixelHeight, f.bold);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    std::wstring family = widen(f.family);
    HFONT h = createFont(f, family, OUT_DEFAULT_PRECIS);
    // Then the scalable face of the system's bitmap sans, its shapes at any height.
    if (h && bitmapOfAnotherHeight(h, f.pixelHeight)) {
        DeleteObject(h);
        h = createFont(f, L"Microsoft Sans Serif", OUT_TT_PRECIS);
    }
    fonts[key] = h;
    return h;
}

core::Size textExtent(const Font& f, std::string_view utf8) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font(f));
    std::wstring text = widen(utf8);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return {size.cx, tm.tmHeight};
}

const std::vector<std::uint32_t>& ImageCache::bits(const core::Surface& s, core::Size shown) {
    Entry* e = nullptr;
    for (Entry& c : entries_)
        if (c.id == s.id()) e = &c;
    if (!e) e = &entries_.emplace_back();
    if (e->id == s.id() && e->generation == s.generation() && e->size == shown && !e->bits.empty()) return e->bits;
    e->id = s.id();
    e->generation = s.generation();
    e->size = shown;
    std::optional<core::Surface> scaled;
    if (shown.width != s.width() || shown.height != s.height()) {
        scaled.emplace(shown.width, shown.height, s.format());
        scaled->stretchFrom(s, s.bounds(), scaled->bounds());
    }
    // 0x00BBGGRR to the bitmap's 0x00RRGGBB.
    const std::vector<core::Color>& px = (scaled ? *scaled : s).data();
    e->bits.resize(px.size());
    for (std::size_t i = 0; i < px.size(); ++i)
        e->bits[i] = (px[i] & 0x00FF00u) | ((px[i] & 0xFFu) << 16) | ((px[i] >> 16) & 0xFFu);
    return e->bits;
}

bool ImageCache::holds(const core::Surface& s, core::Size shown) const {
    for (const Entry& e : entries_)
        if (e.id == s.id()) return e.generation == s.generation() && e.size == shown && !e.bits.empty();
    return false;
}

void Win32Painter::fillRect(const core::Rect& r, core::Color c) {
    if (r.empty()) return;
    RECT rc{r.left, r.top, r.right, r.bottom};
    SetDCBrushColor(dc_, c);
    FillRect(dc_, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void Win32Painter::drawImage(const core::Surface& src, const core::Rect& dst) {
    if (dst.empty() || src.width() <= 0 || src.height() <= 0) return;
    const std::vector<std::uint32_t>& bits = images_.bits(src, {dst.width(), dst.height()});
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = dst.width();
    bi.bmiHeader.biHeight = -dst.height();  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc_, dst.left, dst.top, DWORD(dst.width()), DWORD(dst.height()), 0, 0, 0, UINT(dst.height()),
                      bits.data(), &bi, DIB_RGB_COLORS);
}

void Win32Painter::drawText(const Font& f, int x, int y, std::string_view utf8, core::Color c) {
    if (utf8.empty()) return;
    std::wstring text = widen(utf8);
    HGDIOBJ old = SelectObject(dc_, font(f));
    SetTextColor(dc_, c);
    SetBkMode(dc_, TRANSPARENT);
    SetTextAlign(dc_, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    TextOutW(dc_, x, y, text.c_str(), int(text.size()));
    SelectObject(dc_, old);
}

}  // namespace platform::win32
