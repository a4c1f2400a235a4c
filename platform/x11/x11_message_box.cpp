// Message box of the X11 backend, drawn in the classic grey 3D look.
// Implements: a managed, fixed-size dialog window (title, WM_CLASS, dialog
// type, transient for the program's main window, no taskbar or pager entry,
// on every desktop, a frame with caption and close only: no minimise,
// maximise or resize, WM_DELETE_WINDOW), centred on the pointer's
// monitor; error and information icons; text split at newlines and wrapped at
// word boundaries; a default OK button with a focus frame, pressed with the
// mouse (press and release on it) or closed by any key; focus taken after the
// first paint, with or without a window manager; double-buffered paint; on a
// screen of s times the density everything at s times its size.
// Lacks: buttons other than OK, a beep.
#include "platform/x11/x11_message_box.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/classic_look.h"
#include "core/text_wrap.h"
#include "platform/x11/x11_context.h"
#include "platform/x11/x11_font_stack.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_pointer.h"
#include "platform/x11/x11_widget_draw.h"
#include "platform/x11/x11_wm.h"

namespace platform::x11 {
namespace {

using namespace widget;

// The look at the base density (core/classic_look).
using namespace core::classic::box;
const Font BoxFont{core::classic::FontFamily, core::classic::FontHeight};


class MessageBox {
public:
    MessageBox(Context& cx, MessageIcon icon, ::Window owner)
        : cx_(cx), owner_(owner), s_(std::max(1, cx.scale)), font_{BoxFont.family, BoxFont.pixelHeight * s_, BoxFont.bold},
          metrics_(fontMetrics(font_)), icon_(icon) {}
    ~MessageBox();
    void run(const std::string& title, const std::string& text);

private:
    void wrap(const std::string& text) {
        lines_ = core::wrapText(text, [this](const std::string& line) { return fits(line); });
    }
    void layout();
    void create(const std::string& title);
    void setProperties(const std::string& title);
    void setSizeHints(core::Point pos);
    void takeFocus();
    void paint();
    void paintIcon();
    void paintButton();
    bool claim(XEvent& e);
    void onButton(const XButtonEvent& b, bool press);
    void onMotion(const XMotionEvent& m);
    void onKey(XKeyEvent& k);
    void onClientMessage(const XClientMessageEvent& c);
    int fits(const std::string& s) const { return textExtent(font_, s).width <= WrapWidth * s_; }

    Context& cx_;
    const ::Window owner_;  // the program's window the box belongs to, or 0
    const int s_;  // the display's density factor
    const Font font_;
    FontMetrics metrics_;
    MessageIcon icon_;
    std::vector<std::string> lines_;
    core::Size size_;
    core::Point textAt_;
    core::Rect button_;
    ::Window win_ = 0;
    std::unique_ptr<Canvas> canvas_;
    bool focused_ = false;   // focus asked for after the first paint
    bool pressed_ = false;   // left button went down on OK and is still down
    bool inside_ = false;    // ... and the pointer is over OK
    bool done_ = false;
};

MessageBox::~MessageBox() {
    canvas_.reset();
    if (win_) XDestroyWindow(cx_.dpy, win_);
    XFlush(cx_.dpy);
}

// ---- text and layout -----------------------------------------------------

void MessageBox::layout() {
    const int s = s_, margin = Margin * s, icon = IconSize * s;
    int lineH = metrics_.height();
    // A font taller or wider than the one the button was designed for (a core
    // font of the server's) widens it, so OK stays clear of the focus frame.
    const int buttonW = std::max(ButtonW * s, textExtent(font_, "OK").width + 4 * FocusInset * s),
              buttonH = std::max(ButtonH * s, lineH + 2 * FocusInset * s);
    int textW = 0;
    for (const std::string& l : lines_) textW = std::max(textW, textExtent(font_, l).width);
    int textH = int(lines_.size()) * lineH;
    int textX = margin + icon + margin;
    int textY = margin + std::max(0, (icon - textH) / 2);  // short texts sit level with the icon
    int contentBottom = std::max(margin + icon, textY + textH);
    int width = std::max({textX + textW + margin + 4 * s, MinWidth * s, buttonW + 2 * margin});
    textAt_ = {textX, textY};
    int buttonTop = contentBottom + margin + 2 * s;
    button_ = {(width - buttonW) / 2, buttonTop, (width - buttonW) / 2 + buttonW, buttonTop + buttonH};
    size_ = {width, button_.bottom + margin};
}

// ---- window --------------------------------------------------------------

void MessageBox::create(const std::string& title) {
    core::Rect mon = monitorAt(queryPointer().root);
    core::Point pos{mon.left + (mon.width() - size_.width) / 2, mon.top + (mon.height() - size_.height) / 2};
    XSetWindowAttributes a{};
    a.background_pixel = cx_.pixel(Face);
    a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                   ButtonMotionMask | StructureNotifyMask;
    win_ = XCreateWindow(cx_.dpy, cx_.root, pos.x, pos.y, size_.width, size_.height, 0, cx_.depth, InputOutput,
                         cx_.visual, CWBackPixel | CWEventMask, &a);
    setProperties(title);
    setSizeHints(pos);
    canvas_ = std::make_unique<Canvas>(cx_, win_, size_);
    paint();
    XMapRaised(cx_.dpy, win_);
    XFlush(cx_.dpy);
}

void MessageBox::setProperties(const std::string& title) {
    XStoreName(cx_.dpy, win_, title.c_str());
    setTextProperty(win_, atom("_NET_WM_NAME"), title);
    setClassHint(win_, "velmora");
    setDeleteProtocol(win_);
    setWindowType(win_, "_NET_WM_WINDOW_TYPE_DIALOG");
    if (owner_) XSetTransientForHint(cx_.dpy, win_, owner_);
    // Off the taskbar, so on every desktop, and with a frame that offers to move and close only.
    setPresence(win_, false);
    setDialogMotifHints(win_);
    setInputHints(win_);
}

// North-west gravity: a window manager puts its frame there, the box sits a caption lower.
void MessageBox::setSizeHints(core::Point pos) { setFixedGeometryHints(win_, pos.x, pos.y, size_.width, size_.height); }

void MessageBox::takeFocus() {
    focused_ = true;
    activate(win_);  // without a window manager focus follows the pointer root, so a key would miss the box
}

// ---- painting ------------------------------------------------------------

void MessageBox::paint() {
    canvas_->fill({0, 0, size_.width, size_.height}, Face);
    paintIcon();
    int lineH = metrics_.height();
    for (size_t i = 0; i < lines_.size(); ++i)
        canvas_->text(font_, textAt_.x, textAt_.y + int(i) * lineH, lines_[i], Text);
    paintButton();
    canvas_->show();
}

void MessageBox::paintIcon() {
    // Drawn at the density's size, in units of the 32-pixel design.
    const int s = s_, x = Margin * s, y = Margin * s;
    auto at = [&](int l, int t, int r, int b) { return core::Rect{x + l * s, y + t * s, x + r * s, y + b * s}; };
    bool error = icon_ == MessageIcon::Error;
    core::Rect face = at(0, 0, IconSize - 2, IconSize - 2);
    canvas_->disc(face.offset(2 * s, 2 * s), Shadow);
    canvas_->disc(face, error ? ErrorRed : InfoBlue);
    canvas_->ring(face, error ? ErrorEdge : InfoEdge);
    if (error) {
        canvas_->line(x + 9 * s, y + 9 * s, x + 20 * s, y + 20 * s, 4 * s, Light);
        canvas_->line(x + 20 * s, y + 9 * s, x + 9 * s, y + 20 * s, 4 * s, Light);
        return;
    }
    canvas_->disc(at(12, 5, 17, 10), Light);   // the dot of the i
    canvas_->fill(at(12, 12, 17, 23), Light);  // its stem
    canvas_->fill(at(10, 12, 12, 14), Light);  // upper serif
    canvas_->fill(at(10, 22, 19, 24), Light);  // foot
}

void MessageBox::paintButton() {
    const core::Rect& r = button_;
    bool down = pressed_ && inside_;
    canvas_->bevel(r, Text, Text);  // the default button's dark frame
    const int s = s_;
    core::Rect in{r.left + s, r.top + s, r.right - s, r.bottom - s};
    if (down) canvas_->bevel(in, Shadow, Shadow);
    else canvas_->raisedEdge(in, Light, Face);
    int shift = down ? s : 0;
    int tw = textExtent(font_, "OK").width;
    int textY = r.top + (r.height() - metrics_.height()) / 2;
    canvas_->text(font_, r.left + (r.width() - tw) / 2 + shift, textY + shift, "OK", Text);
    const int f = FocusInset * s;
    canvas_->dottedFrame({r.left + f, r.top + f, r.right - f, r.bottom - f}, Text);
}

// ---- input ---------------------------------------------------------------

bool MessageBox::claim(XEvent& e) {
    bool ours = e.xany.window == win_;
    switch (e.type) {
    case Expose:
        if (!ours) return false;
        if (e.xexpose.count == 0) canvas_->show();
        if (!focused_) takeFocus();
        return true;
    case KeyPress: if (ours) onKey(e.xkey); return true;
    case ButtonPress: case ButtonRelease: if (ours) onButton(e.xbutton, e.type == ButtonPress); return true;
    case MotionNotify: if (ours) onMotion(e.xmotion); return true;
    case KeyRelease: case EnterNotify: case LeaveNotify: return true;  // the program's other windows wait
    case ClientMessage: if (ours) onClientMessage(e.xclient); return ours;
    default: return ours;
    }
}

void MessageBox::onKey(XKeyEvent& k) {
    // Any key dismisses a box with only OK; a lone modifier (say, the start of Alt+Tab) does not.
    if (!IsModifierKey(XLookupKeysym(&k, 0))) done_ = true;
}

void MessageBox::onButton(const XButtonEvent& b, bool press) {
    if (b.button != Button1) return;
    bool over = button_.contains({b.x, b.y});
    if (press) {
        pressed_ = inside_ = over;
    } else {
        if (pressed_ && over) done_ = true;
        pressed_ = false;
    }
    paint();
}

void MessageBox::onMotion(const XMotionEvent& m) {
    if (!pressed_) return;
    bool over = button_.contains({m.x, m.y});
    if (over == inside_) return;
    inside_ = over;
    paint();
}

void MessageBox::onClientMessage(const XClientMessageEvent& c) {
    if (isDeleteRequest(c)) done_ = true;
}

void MessageBox::run(const std::string& title, const std::string& text) {
    wrap(text);
    layout();
    create(title);
    cx_.modalLoop([this](XEvent& e) { return claim(e); }, [this] { return done_; });
}

}  // namespace

void runMessageBox(const std::string& title, const std::string& text, MessageIcon icon, ::Window owner) {
    FontStackScope fonts;  // outlives the box's drawings
    MessageBox box(context(), icon, owner);
    box.run(title, text);
}

}  // namespace platform::x11
