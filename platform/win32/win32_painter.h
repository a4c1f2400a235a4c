// Drawing into a window's back buffer with GDI, and the fonts it draws with.
// Implements: rectangles, surfaces scaled as core scales them and converted
// once into 32-bit bitmaps, text with the cell's top-left at (x, y) in the
// GDI font of the family asked for (the system's substitute when missing),
// dotted frames. Lacks: the 236-colour reduction on screens of 8 bits or
// fewer (GDI maps the colours to its palette itself).
#pragma once
#include "platform/platform.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace platform::win32 {

// The GDI font for f, made once and kept for the program's life.
HFONT font(const Font& f);

// The size of the text's cell in that font: its width and the font's height.
core::Size textExtent(const Font& f, std::string_view utf8);

// A surface as a 32-bit top-down bitmap at the size it is shown, scaled as
// core scales (nearest source pixel, Surface::stretchFrom), converted once
// per identity, generation and size.
class ImageCache {
public:
    const std::vector<std::uint32_t>& bits(const core::Surface& s, core::Size shown);
    // Whether s, as it is now, is held converted at that size.
    bool holds(const core::Surface& s, core::Size shown) const;

private:
    struct Entry {
        std::uint64_t id = 0, generation = 0;
        core::Size size;
        std::vector<std::uint32_t> bits;
    };
    std::vector<Entry> entries_;
};

class Win32Painter final : public Painter {
public:
    Win32Painter(HDC dc, ImageCache& images) : dc_(dc), images_(images) {}
    void fillRect(const core::Rect& r, core::Color c) override;
    void drawImage(const core::Surface& src, const core::Rect& dst) override;
    bool keepsImage(const core::Surface& src, core::Size size) override { return images_.holds(src, size); }
    void drawText(const Font& f, int x, int y, std::string_view utf8, core::Color c) override;

private:
    HDC dc_;
    ImageCache& images_;
};

}  // namespace platform::win32
