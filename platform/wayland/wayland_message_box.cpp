// Message box of the Wayland backend, drawn in the classic grey 3D look as
// the X11 backend's is.
// Implements: a centred surface of its own (wayland_centred_surface) with a
// raised frame and a caption bar that shows the title; error and
// information icons; text split at newlines and wrapped at word boundaries;
// a default OK button with a focus frame, pressed with the mouse (press and
// release on it) or closed by any key but a lone modifier (Return, Escape,
// Space...); the keyboard and the pointer taken from the windows while it
// is shown; the font stack held meanwhile; on an output of s times the
// density everything at s times its size.
// Lacks: buttons other than OK, a beep, a move by its caption.
#include "platform/wayland/wayland_message_box.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/classic_look.h"
#include "core/text_wrap.h"
#include "platform/wayland/wayland_centred_surface.h"
#include "platform/wayland/wayland_event_loop.h"
#include "platform/wayland/wayland_font_stack.h"
#include "platform/wayland/wayland_keyboard.h"
#include "platform/wayland/wayland_pointer_grab.h"
#include "platform/wayland/wayland_widget_draw.h"
#include "platform/wayland/wayland_window.h"

namespace platform::wayland {
namespace {

using namespace widget;

// The look at the base density (core/classic_look); an output of s times it
// multiplies every length. What X11's window manager would draw is ours here:
using namespace core::classic::box;
const Font BoxFont{core::classic::FontFamily, core::classic::FontHeight};
constexpr int Border = 3;        // the raised frame and a pixel of face
constexpr int CaptionH = 18;     // the caption bar that holds the title
constexpr int CaptionInset = 4;  // the title's distance from the bar's left


class MessageBox final : public PointerGrab, public KeyTarget {
public:
    MessageBox(const std::string& title, MessageIcon icon, int density)
        : s_(std::max(1, density)), font_{BoxFont.family, BoxFont.pixelHeight * s_, BoxFont.bold},
          titleFont_{BoxFont.family, BoxFont.pixelHeight * s_, true}, lineH_(stackMetrics(font_).height()),
          title_(title), icon_(icon) {}
    void run(const std::string& text);

    void pointerEvent(const PointerEvent& e) override;
    void onKeyPress(const KeyPress& k) override {
        if (!isModifierKey(k.sym)) done_ = true;
    }

private:
    void wrap(const std::string& text) {
        lines_ = core::wrapText(text, [this](const std::string& line) { return fits(line); });
    }
    void layout();
    void paint(const PixelBuffer& b);
    void paintIcon(Canvas& c);
    void paintButton(Canvas& c);
    bool fits(const std::string& t) const { return stackMeasure(font_, t).width <= WrapWidth * s_; }

    TextUse text_;  // first, so the font is there for the layout
    const int s_;
    const Font font_, titleFont_;
    const int lineH_;
    const std::string title_;
    MessageIcon icon_;
    std::vector<std::string> lines_;
    core::Size size_;
    core::Point body_;  // the top-left of what X11's box has in its client area
    core::Point textAt_;
    core::Rect button_;
    std::unique_ptr<CentredSurface> surface_;
    bool over_ = false;      // the pointer is on the box
    core::Point pointer_;    // there, in pixels
    bool pressed_ = false;   // left button went down on OK and is still down
    bool done_ = false;
};

// ---- text and layout -----------------------------------------------------

void MessageBox::layout() {
    const int s = s_, margin = Margin * s, icon = IconSize * s, border = Border * s;
    const int buttonW = std::max(ButtonW * s, stackMeasure(font_, "OK").width + 4 * FocusInset * s),
              buttonH = std::max(ButtonH * s, lineH_ + 2 * FocusInset * s);
    int textW = 0;
    for (const std::string& l : lines_) textW = std::max(textW, stackMeasure(font_, l).width);
    int textH = int(lines_.size()) * lineH_;
    body_ = {border, border + CaptionH * s};
    int textX = margin + icon + margin;
    int textY = margin + std::max(0, (icon - textH) / 2);  // short texts sit level with the icon
    int contentBottom = std::max(margin + icon, textY + textH);
    int titleW = stackMeasure(titleFont_, title_).width + 2 * CaptionInset * s;
    int width = std::max({textX + textW + margin + 4 * s, MinWidth * s, buttonW + 2 * margin, titleW});
    textAt_ = {body_.x + textX, body_.y + textY};
    int buttonTop = body_.y + contentBottom + margin + 2 * s;
    int buttonLeft = body_.x + (width - buttonW) / 2;
    button_ = {buttonLeft, buttonTop, buttonLeft + buttonW, buttonTop + buttonH};
    size_ = {width + 2 * border, button_.bottom + margin + border};
}

// ---- painting ------------------------------------------------------------

void MessageBox::paint(const PixelBuffer& b) {
    Canvas c(b, s_);
    const core::Rect all = b.bounds();
    c.fill(all, Face);
    c.raisedEdge(all, Face, Light);
    const int border = Border * s_;
    const core::Rect caption{border, border, all.right - border, border + CaptionH * s_};
    c.fill(caption, Highlight);
    c.text(titleFont_, caption.left + CaptionInset * s_, caption.top + (caption.height() - lineH_) / 2, title_,
           HighlightText);
    paintIcon(c);
    for (std::size_t i = 0; i < lines_.size(); ++i) c.text(font_, textAt_.x, textAt_.y + int(i) * lineH_, lines_[i], Text);
    paintButton(c);
}

void MessageBox::paintIcon(Canvas& c) {
    // Drawn at the density's size, in units of the 32-pixel design.
    const int s = s_, x = body_.x + Margin * s, y = body_.y + Margin * s;
    auto at = [&](int l, int t, int r, int b) { return core::Rect{x + l * s, y + t * s, x + r * s, y + b * s}; };
    bool error = icon_ == MessageIcon::Error;
    core::Rect face = at(0, 0, IconSize - 2, IconSize - 2);
    c.disc(face.offset(2 * s, 2 * s), Shadow);
    c.disc(face, error ? ErrorRed : InfoBlue);
    c.ring(face, error ? ErrorEdge : InfoEdge);
    if (error) {
        c.line(x + 9 * s, y + 9 * s, x + 20 * s, y + 20 * s, 4 * s, Light);
        c.line(x + 20 * s, y + 9 * s, x + 9 * s, y + 20 * s, 4 * s, Light);
        return;
    }
    c.disc(at(12, 5, 17, 10), Light);   // the dot of the i
    c.fill(at(12, 12, 17, 23), Light);  // its stem
    c.fill(at(10, 12, 12, 14), Light);  // upper serif
    c.fill(at(10, 22, 19, 24), Light);  // foot
}

void MessageBox::paintButton(Canvas& c) {
    const core::Rect& r = button_;
    bool down = pressed_ && over_ && r.contains(pointer_);
    c.bevel(r, Text, Text);  // the default button's dark frame
    const int s = s_;
    core::Rect in{r.left + s, r.top + s, r.right - s, r.bottom - s};
    if (down) c.bevel(in, Shadow, Shadow);
    else c.raisedEdge(in, Light, Face);
    int shift = down ? s : 0;
    int tw = stackMeasure(font_, "OK").width;
    int textY = r.top + (r.height() - lineH_) / 2;
    c.text(font_, r.left + (r.width() - tw) / 2 + shift, textY + shift, "OK", Text);
    const int f = FocusInset * s;
    c.dottedFrame({r.left + f, r.top + f, r.right - f, r.bottom - f}, Text);
}

// ---- input ---------------------------------------------------------------

void MessageBox::pointerEvent(const PointerEvent& e) {
    // Only the box's own surface counts: the program's other windows wait.
    const bool ours = surface_ && e.surface == surface_->surface();
    const bool wasDown = pressed_ && over_ && button_.contains(pointer_);
    switch (e.kind) {
    case PointerEvent::Enter:
    case PointerEvent::Motion:
        over_ = ours;
        if (ours) pointer_ = {int(std::floor(e.x * s_)), int(std::floor(e.y * s_))};
        break;
    case PointerEvent::Leave: if (ours) over_ = false; break;
    case PointerEvent::Press:
        if (e.button == Button::Left) pressed_ = over_ && button_.contains(pointer_);
        break;
    case PointerEvent::Release:
        if (e.button != Button::Left) break;
        if (pressed_ && over_ && button_.contains(pointer_)) done_ = true;
        pressed_ = false;
        break;
    }
    if (surface_ && wasDown != (pressed_ && over_ && button_.contains(pointer_))) surface_->repaint();
}

void MessageBox::run(const std::string& text) {
    wrap(text);
    layout();
    ScopedPointerGrab pointer(this);
    Keyboard::Grab keys(keyboard(), this);
    surface_ = std::make_unique<CentredSurface>(
        size_, s_, "velmora-message", [this](const PixelBuffer& b) { paint(b); }, [this] { done_ = true; });
    eventLoop().modalLoop([this] { return done_; });
    surface_.reset();
}

}  // namespace

void runMessageBox(const std::string& title, const std::string& text, MessageIcon icon) {
    WaylandWindow* clock = WaylandWindow::firstShown();
    MessageBox box(title, icon, clock ? clock->density() : 1);
    box.run(text);
}

}  // namespace platform::wayland
