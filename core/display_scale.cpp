#include "core/display_scale.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Far above any factor: a longer number is read as this, so it is capped
// like any other large one, never wrapped or dropped.
constexpr double kHuge = 1e9;

// A positive decimal number such as "192" or "144.5"; empty otherwise.
std::optional<double> positiveNumber(std::string_view s) {
    s = trim(s);
    double whole = 0, frac = 0, unit = 1;
    bool digits = false, point = false;
    for (char c : s) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (point) frac += (unit /= 10) * (c - '0');
            else whole = std::min(whole * 10 + (c - '0'), kHuge);
        } else {
            return std::nullopt;
        }
    }
    if (!digits || whole + frac <= 0) return std::nullopt;
    return whole + frac;
}

// The value of the last "Xft.dpi" line: a later line of the database overrides an earlier one.
std::optional<double> xftDpi(std::string_view db) {
    std::optional<double> dpi;
    while (!db.empty()) {
        std::size_t end = db.find('\n');
        std::string_view line = db.substr(0, end);
        db = end == std::string_view::npos ? std::string_view{} : db.substr(end + 1);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || trim(line.substr(0, colon)) != "Xft.dpi") continue;
        if (auto v = positiveNumber(line.substr(colon + 1))) dpi = v;
    }
    return dpi;
}

// The factor the desktop asks for, before any limit.
double askedScale(std::optional<std::string_view> resourceManager, std::optional<std::string_view> gdkScale) {
    if (gdkScale) {
        auto v = positiveNumber(*gdkScale);
        if (v && *v == std::floor(*v)) return *v;
    }
    if (resourceManager)
        if (auto dpi = xftDpi(*resourceManager)) return std::floor(*dpi / 96.0 + 0.5);
    return 1;
}

}  // namespace

int fittingScale(Size extent, std::span<const Size> screens) {
    if (screens.empty()) return kMaxDisplayScale;
    int best = 1;
    for (Size s : screens)
        if (extent.width > 0 && extent.height > 0)
            best = std::max(best, std::min(s.width / extent.width, s.height / extent.height));
    return best;
}

namespace {

int heldScale(double asked, std::span<const Size> screens) {
    const int most = std::min(kMaxDisplayScale, fittingScale(kClockExtent, screens));
    return int(std::clamp<double>(asked, 1, most));
}

}  // namespace

int displayScale(std::optional<std::string_view> resourceManager, std::optional<std::string_view> gdkScale,
                 std::span<const Size> screens) {
    return heldScale(askedScale(resourceManager, gdkScale), screens);
}

int dpiScale(int dpi, std::span<const Size> screens) { return heldScale(std::floor(dpi / 96.0 + 0.5), screens); }

int pictureDensityFor(int scale, std::span<const int> drawn) {
    int above = 0, dividing = 0, largest = 0;
    for (int d : drawn) {
        if (d < 1) continue;
        if (d >= scale && (!above || d < above)) above = d;
        if (scale % d == 0) dividing = std::max(dividing, d);
        largest = std::max(largest, d);
    }
    if (above) return above;
    return dividing ? dividing : std::max(largest, 1);
}

}  // namespace core
