// Popup menu of the Wayland backend, drawn in the classic grey 3D look as
// the X11 backend's is.
// Implements: one xdg_popup per level (wayland_popup_surface), the top one a
// child of the clock's layer surface at the opening point, submenus beside
// their row; the layout and behaviour of platform/menu/menu_model (separators,
// check marks, disabled items, submenu arrows, pointer hover, click and
// press-drag-release, arrows, Home, End, Return, Space, Escape); the pointer
// and keys taken from the windows while it is open, a click outside (the
// compositor's popup_done) or on another surface of ours dismissing it; the
// font stack held while it is open; on an output of s times the density
// everything at s times its size.
// Lacks: scrolling of menus taller than the output, a hover delay before a
// submenu opens, accelerator keys (as on X11).
#include "platform/wayland/wayland_menu.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/wayland/wayland_context.h"
#include "platform/wayland/wayland_event_loop.h"
#include "platform/wayland/wayland_font_stack.h"
#include "platform/wayland/wayland_keyboard.h"
#include "platform/menu/menu_model.h"
#include "platform/wayland/wayland_pointer_grab.h"
#include "platform/wayland/wayland_popup_surface.h"
#include "platform/wayland/wayland_widget_draw.h"
#include "platform/wayland/wayland_window.h"

namespace platform::wayland {
namespace {

using namespace widget;
using menu::Level;

class PopupMenu final : public menu::View, public PointerGrab, public KeyTarget {
public:
    PopupMenu(const std::vector<MenuItem>& items, WaylandWindow& parent, core::Point at);
    int run(OpenedBy by);

    void opened(std::size_t level) override;
    void closed(std::size_t level) override { surfaces_.resize(level); }
    void changed(std::size_t level) override { surfaces_[level]->repaint(); }
    void pointerEvent(const PointerEvent& e) override;
    void onKeyPress(const KeyPress& k) override { model_.key(k.action); }

private:
    void paint(std::size_t level, const PixelBuffer& b);
    void paintItem(Canvas& c, const Level& l, int i);
    void paintCheck(Canvas& c, int x, int y, core::Color ink);
    void paintArrow(Canvas& c, int x, int y, core::Color ink);
    int levelOf(wl_surface* s) const;

    TextUse text_;  // first, so the font is there for the layout
    WaylandWindow& parent_;
    const int s_;
    const Font font_;
    core::Point at_;  // the opening point, the parent surface's coordinates
    menu::Model model_;
    std::vector<std::unique_ptr<PopupSurface>> surfaces_;
    int pointerLevel_ = -1;  // the level under the pointer, -1 when on none
    core::Point pointer_;    // there, in pixels
};

PopupMenu::PopupMenu(const std::vector<MenuItem>& items, WaylandWindow& parent, core::Point at)
    : parent_(parent), s_(std::max(1, parent.density())),
      font_{menu::MenuFont.family, menu::MenuFont.pixelHeight * s_, menu::MenuFont.bold},
      at_{at.x - parent.bounds().left, at.y - parent.bounds().top},
      model_(items, menu::Metrics{s_, stackMetrics(font_).height()},
             [this](std::string_view t) { return stackMeasure(font_, t).width; }, *this) {}

void PopupMenu::opened(std::size_t level) {
    const Level& l = model_.levels()[level];
    PopupPlace p;
    p.size = l.size;
    p.density = s_;
    if (level == 0) {
        p.layer = parent_.layer();
        p.anchor = {at_.x, at_.y, at_.x + 1, at_.y + 1};
    } else {
        // Beside its row, overlapping the parent's edge so its first item lines up with the opener.
        const core::Rect& row = model_.levels()[level - 1].rows[l.parentRow];
        const int edge = model_.metrics().edge();
        p.parent = surfaces_[level - 1]->xdg();
        p.anchor = {row.left / s_, row.top / s_, row.right / s_, row.bottom / s_};
        p.offset = {0, -edge / s_};
        p.beside = true;
    }
    surfaces_.push_back(std::make_unique<PopupSurface>(
        p, [this, level](const PixelBuffer& b) { paint(level, b); }, [this] { model_.dismiss(); }));
    surfaces_.back()->repaint();
}

int PopupMenu::levelOf(wl_surface* s) const {
    for (std::size_t i = 0; i < surfaces_.size(); ++i)
        if (surfaces_[i]->surface() == s) return int(i);
    return -1;
}

void PopupMenu::pointerEvent(const PointerEvent& e) {
    switch (e.kind) {
    case PointerEvent::Enter:
    case PointerEvent::Motion:
        pointerLevel_ = levelOf(e.surface);
        pointer_ = {int(std::floor(e.x * s_)), int(std::floor(e.y * s_))};
        model_.motion(pointerLevel_, pointer_);
        break;
    case PointerEvent::Leave:
        if (levelOf(e.surface) == pointerLevel_) pointerLevel_ = -1;
        model_.motion(-1, {});
        break;
    case PointerEvent::Press: model_.press(pointerLevel_, pointer_, e.button); break;
    case PointerEvent::Release: model_.release(pointerLevel_, pointer_, e.button); break;
    }
}

// ---- painting ------------------------------------------------------------

void PopupMenu::paint(std::size_t level, const PixelBuffer& b) {
    if (level >= model_.levels().size()) return;
    const Level& l = model_.levels()[level];
    Canvas c(b, s_);
    core::Rect all = b.bounds();
    c.fill(all, Face);
    c.raisedEdge(all, Face, Light);
    for (int i = 0; i < int(l.items->size()); ++i) paintItem(c, l, i);
}

void PopupMenu::paintItem(Canvas& c, const Level& l, int i) {
    const MenuItem& m = (*l.items)[i];
    const core::Rect& r = l.rows[i];
    const menu::Metrics& mt = model_.metrics();
    if (menu::isSeparator(m)) {
        c.etchedLine(r.left + s_, r.right - s_, r.top + mt.separatorHeight() / 2 - s_);
        return;
    }
    bool hot = i == l.hot && m.enabled;
    c.fill(r, hot ? Highlight : Face);
    core::Color ink = hot ? HighlightText : Text;
    const int mark = menu::MarkSize * s_;
    int glyphY = r.top + (r.height() - mark) / 2;
    int textY = r.top + (r.height() - mt.fontHeight) / 2;
    int checkX = r.left + (mt.gutter() - mark) / 2 + s_, arrowX = r.right - mt.arrowSpace() / 2 - 2 * s_;
    if (!m.enabled) {
        if (m.checked) { paintCheck(c, checkX + s_, glyphY + s_, Light); paintCheck(c, checkX, glyphY, Shadow); }
        if (!m.items.empty()) { paintArrow(c, arrowX + s_, glyphY + s_, Light); paintArrow(c, arrowX, glyphY, Shadow); }
        c.embossedText(font_, r.left + mt.gutter(), textY, m.caption);
        return;
    }
    if (m.checked) paintCheck(c, checkX, glyphY, ink);
    if (!m.items.empty()) paintArrow(c, arrowX, glyphY, ink);
    c.text(font_, r.left + mt.gutter(), textY, m.caption, ink);
}

void PopupMenu::paintCheck(Canvas& c, int x, int y, core::Color ink) {
    // A tick in a square of 7 units: each column a run three units high whose
    // top follows a V, down from 2 to 4 units over the first two, then up to 0,
    // taken at each column's centre (the X11 menu's mark).
    const int size = menu::MarkSize * s_;
    for (int col = 0; col < size; ++col) {
        double u = std::clamp((col + 0.5) / s_ - 0.5, 0.0, menu::MarkSize - 1.0);
        double v = u <= 2 ? 2 + u : 6 - u;
        int top = int(std::floor(v * s_ + 0.5));
        c.fill({x + col, y + top, x + col + 1, y + top + 3 * s_}, ink);
    }
}

void PopupMenu::paintArrow(Canvas& c, int x, int y, core::Color ink) {
    // A right-pointing triangle 4 units wide, 7 high.
    const int w = 4 * s_, h = menu::MarkSize * s_;
    for (int col = 0; col < w; ++col) {
        int in = col * (h - 1) / (2 * (w - 1));
        c.fill({x + col, y + in, x + col + 1, y + h - in}, ink);
    }
}

int PopupMenu::run(OpenedBy by) {
    ScopedPointerGrab pointer(this);
    Keyboard::Grab keys(keyboard(), this);
    model_.open(by);
    eventLoop().modalLoop([this] { return model_.done(); });
    while (!surfaces_.empty()) surfaces_.pop_back();  // a popup goes before its parent
    return model_.result();
}

}  // namespace

int runPopupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by) {
    WaylandWindow* parent = WaylandWindow::firstShown();
    // Popups need xdg-shell, which a compositor with only the layer shell may lack.
    if (items.empty() || !parent || !parent->layer() || !context().wmBase) return 0;
    PopupMenu menu(items, *parent, at);
    return menu.run(by);
}

}  // namespace platform::wayland
