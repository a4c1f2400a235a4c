// Popup menu of the X11 backend, drawn in the classic grey 3D look.
// Implements: override-redirect windows per menu level, placement kept on the
// monitor of the opening point (flipping left/up), submenus to the right (left
// when no room), separators, check marks, disabled items, submenu arrows,
// pointer (hover, click, press-drag-release) and keyboard (arrows, Home,
// End, Enter, Space, Escape) handling, the first item highlighted at once in
// a menu the keyboard opened, pointer and keyboard grabs, double-buffered
// paint; on a screen of s times the density everything at s times its size,
// the marks drawn for that size. The layout, hit tests, highlight, submenus
// and the choice are platform/menu's model, shared with the Wayland backend;
// here are its windows, grabs and paint.
// Lacks: accelerator keys (&-captions), scrolling of menus taller than the
// monitor, hover delay before a submenu opens (it opens at once).
#include "platform/x11/x11_menu.h"

#include "core/classic_look.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/menu/menu_model.h"
#include "platform/x11/x11_context.h"
#include "platform/x11/x11_font_stack.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_pointer.h"
#include "platform/x11/x11_widget_draw.h"
#include "platform/x11/x11_wm.h"

namespace platform::x11 {
namespace {

using namespace widget;
using menu::KeyAction;

constexpr int GrabTries = 20;  // another client or the opening click may still hold the pointer
constexpr int GrabPauseUs = 5000;

unsigned buttonMask(unsigned button) { return button >= Button1 && button <= Button5 ? Button1Mask << (button - 1) : 0; }

Button seamButton(unsigned button) {
    return button == Button1 ? Button::Left : button == Button2 ? Button::Middle : Button::Right;
}

// A level's window; its layout and highlight are the model's level of the same index.
struct Shown {
    ::Window win = 0;
    core::Rect bounds;  // screen coordinates
    std::unique_ptr<Canvas> canvas;
};

class PopupMenu final : public menu::View {
public:
    PopupMenu(Context& cx, const std::vector<MenuItem>& items)
        : cx_(cx), s_(std::max(1, cx.scale)),
          font_{menu::MenuFont.family, menu::MenuFont.pixelHeight * s_, menu::MenuFont.bold},
          metrics_(fontMetrics(font_)),
          model_(items, menu::Metrics{s_, metrics_.height()},
                 [this](std::string_view t) { return textExtent(font_, t).width; }, *this),
          empty_(items.empty()) {}
    ~PopupMenu() override { close(); }
    int run(core::Point at, OpenedBy by);

    void opened(std::size_t level) override;
    void closed(std::size_t level) override;
    void changed(std::size_t level) override { paint(level); }

private:
    // Windows
    core::Point placeTop(core::Point at, core::Size s) const;
    core::Point placeSub(std::size_t level, core::Size s) const;
    void close();
    ::Window createWindow(const core::Rect& r);
    void grab();

    // Painting
    void paint(std::size_t level);
    void paintItem(const menu::Level& l, int i);
    void paintCheck(int x, int y, core::Color c);
    void paintArrow(int x, int y, core::Color c);

    // Input
    bool claim(XEvent& e);
    int levelAt(int x, int y) const;  // the topmost level whose window holds (x, y); -1: none
    core::Point local(int level, int x, int y) const;
    void onMotion(int x, int y);
    void onPress(const XButtonEvent& b);
    void onRelease(const XButtonEvent& b);
    void onKey(XKeyEvent& k);
    bool ours(::Window w) const;

    Context& cx_;
    const int s_;  // the display's density factor
    const Font font_;
    FontMetrics metrics_;
    menu::Model model_;
    const bool empty_;
    core::Rect monitor_;
    core::Point at_;
    std::vector<Shown> shown_;
    ::Window grabWin_ = 0;
    Canvas* current_ = nullptr;  // canvas being painted
    unsigned heldAtOpen_ = 0;    // buttons of the opening click, still down when the menu opened
};

// ---- windows -------------------------------------------------------------

int fitSpan(int want, int flipped, int size, int lo, int hi) {
    if (want + size <= hi) return want;
    if (flipped >= lo) return flipped;
    return std::max(lo, hi - size);
}

core::Point PopupMenu::placeTop(core::Point at, core::Size s) const {
    return {fitSpan(at.x, at.x - s.width, s.width, monitor_.left, monitor_.right),
            fitSpan(at.y, at.y - s.height, s.height, monitor_.top, monitor_.bottom)};
}

core::Point PopupMenu::placeSub(std::size_t level, core::Size s) const {
    // The submenu overlaps the parent's edge so its first item lines up with the opener.
    const core::Rect& p = shown_[level - 1].bounds;
    const int edge = model_.metrics().edge();
    const int row = model_.levels()[level].parentRow;
    int x = fitSpan(p.right - edge, p.left - s.width + edge, s.width, monitor_.left, monitor_.right);
    int y = p.top + model_.levels()[level - 1].rows[row].top - edge;
    y = std::max(monitor_.top, std::min(y, monitor_.bottom - s.height));
    return {x, y};
}

::Window PopupMenu::createWindow(const core::Rect& r) {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.save_under = True;
    a.background_pixel = cx_.pixel(Face);
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
    ::Window w = XCreateWindow(cx_.dpy, cx_.root, r.left, r.top, r.width(), r.height(), 0, cx_.depth, InputOutput,
                               cx_.visual, CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWEventMask, &a);
    setClassHint(w, "velmora-menu");
    setWindowType(w, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    return w;
}

void PopupMenu::opened(std::size_t level) {
    const core::Size s = model_.levels()[level].size;
    core::Point p = level == 0 ? placeTop(at_, s) : placeSub(level, s);
    Shown w;
    w.bounds = {p.x, p.y, p.x + s.width, p.y + s.height};
    w.win = createWindow(w.bounds);
    w.canvas = std::make_unique<Canvas>(cx_, w.win, s);
    shown_.push_back(std::move(w));
    paint(level);  // drawn before mapping, so the first Expose only copies
    XMapRaised(cx_.dpy, shown_.back().win);
}

void PopupMenu::closed(std::size_t) {
    // The model closes its last level; a press outside every level closes them
    // all while the grab, on a window of its own, waits for the release.
    Shown& w = shown_.back();
    w.canvas.reset();
    XDestroyWindow(cx_.dpy, w.win);
    shown_.pop_back();
}

void PopupMenu::close() {
    XUngrabKeyboard(cx_.dpy, CurrentTime);
    XUngrabPointer(cx_.dpy, CurrentTime);
    while (!shown_.empty()) closed(shown_.size() - 1);
    if (grabWin_) XDestroyWindow(cx_.dpy, grabWin_);
    grabWin_ = 0;
    XFlush(cx_.dpy);
}

void PopupMenu::grab() {
    // The opening right-click may have left an implicit grab; drop it so ours can take over.
    XUngrabPointer(cx_.dpy, CurrentTime);
    // The grabs sit on a window of their own: the server drops a grab whose window
    // is unmapped, and the menu windows come and go (an outside press hides them
    // while its release is still to be swallowed).
    XSetWindowAttributes a{};
    a.override_redirect = True;
    grabWin_ = XCreateWindow(cx_.dpy, cx_.root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                             CWOverrideRedirect, &a);
    XMapWindow(cx_.dpy, grabWin_);
    ::Window w = grabWin_;
    const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    for (int i = 0; i < GrabTries; ++i) {
        if (XGrabPointer(cx_.dpy, w, True, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
            GrabSuccess)
            break;
        usleep(GrabPauseUs);
    }
    for (int i = 0; i < GrabTries; ++i) {
        if (XGrabKeyboard(cx_.dpy, w, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) break;
        usleep(GrabPauseUs);
    }
}

// ---- painting ------------------------------------------------------------

void PopupMenu::paint(std::size_t level) {
    const menu::Level& l = model_.levels()[level];
    current_ = shown_[level].canvas.get();
    core::Rect all{0, 0, l.size.width, l.size.height};
    current_->fill(all, Face);
    current_->raisedEdge(all, Face, Light);
    for (int i = 0; i < int(l.items->size()); ++i) paintItem(l, i);
    current_->show();
}

void PopupMenu::paintItem(const menu::Level& l, int i) {
    const MenuItem& m = (*l.items)[i];
    const core::Rect& r = l.rows[i];
    const menu::Metrics& mt = model_.metrics();
    if (menu::isSeparator(m)) {
        current_->etchedLine(r.left + s_, r.right - s_, r.top + mt.separatorHeight() / 2 - s_);
        return;
    }
    bool hot = i == l.hot && m.enabled;
    current_->fill(r, hot ? Highlight : Face);
    core::Color ink = hot ? HighlightText : Text;
    const int mark = menu::MarkSize * s_;
    int glyphY = r.top + (r.height() - mark) / 2;
    int textY = r.top + (r.height() - metrics_.height()) / 2;
    int checkX = r.left + (mt.gutter() - mark) / 2 + s_, arrowX = r.right - mt.arrowSpace() / 2 - 2 * s_;
    if (!m.enabled) {
        if (m.checked) { paintCheck(checkX + s_, glyphY + s_, Light); paintCheck(checkX, glyphY, Shadow); }
        if (!m.items.empty()) { paintArrow(arrowX + s_, glyphY + s_, Light); paintArrow(arrowX, glyphY, Shadow); }
        current_->embossedText(font_, r.left + mt.gutter(), textY, m.caption);
        return;
    }
    if (m.checked) paintCheck(checkX, glyphY, ink);
    if (!m.items.empty()) paintArrow(arrowX, glyphY, ink);
    current_->text(font_, r.left + mt.gutter(), textY, m.caption, ink);
}

void PopupMenu::paintCheck(int x, int y, core::Color c) {
    // A tick in a square of 7 units: each column a run three units high whose
    // top follows a V, down from 2 to 4 units over the first two, then up to 0.
    // Taken at each column's centre, so a larger screen gets a smooth tick,
    // not a blown-up one; at one unit it is the classic 7x7 pattern.
    const int size = menu::MarkSize * s_;
    for (int col = 0; col < size; ++col) {
        double u = std::clamp((col + 0.5) / s_ - 0.5, 0.0, menu::MarkSize - 1.0);
        double v = u <= 2 ? 2 + u : 6 - u;
        int top = int(std::floor(v * s_ + 0.5));
        current_->fill({x + col, y + top, x + col + 1, y + top + 3 * s_}, c);
    }
}

void PopupMenu::paintArrow(int x, int y, core::Color c) {
    // A right-pointing triangle 4 units wide, 7 high: its columns shorten
    // evenly from the full height to the point.
    const int w = 4 * s_, h = menu::MarkSize * s_;
    for (int col = 0; col < w; ++col) {
        int in = col * (h - 1) / (2 * (w - 1));
        current_->fill({x + col, y + in, x + col + 1, y + h - in}, c);
    }
}

// ---- input ---------------------------------------------------------------

bool PopupMenu::ours(::Window w) const {
    if (w == grabWin_) return true;
    for (const Shown& l : shown_)
        if (l.win == w) return true;
    return false;
}

bool PopupMenu::claim(XEvent& e) {
    switch (e.type) {
    case MotionNotify:
        takeNewestMotion(e.xmotion);
        onMotion(e.xmotion.x_root, e.xmotion.y_root);
        return true;
    case ButtonPress: onPress(e.xbutton); return true;
    case ButtonRelease: onRelease(e.xbutton); return true;
    case KeyPress: onKey(e.xkey); return true;
    case KeyRelease: case EnterNotify: case LeaveNotify: return true;  // input to the program's windows is swallowed
    case Expose:
        for (Shown& l : shown_)
            if (l.win == e.xexpose.window && e.xexpose.count == 0) l.canvas->show();
        return ours(e.xexpose.window);
    default: return ours(e.xany.window);
    }
}

int PopupMenu::levelAt(int x, int y) const {
    for (int li = int(shown_.size()) - 1; li >= 0; --li)  // submenus lie above their parents
        if (shown_[li].bounds.contains({x, y})) return li;
    return -1;
}

core::Point PopupMenu::local(int level, int x, int y) const {
    if (level < 0) return {x, y};
    return {x - shown_[level].bounds.left, y - shown_[level].bounds.top};
}

void PopupMenu::onMotion(int x, int y) {
    int l = levelAt(x, y);
    model_.motion(l, local(l, x, y));
}

void PopupMenu::onPress(const XButtonEvent& b) {
    // The wheel neither chooses nor dismisses; the opening click's press may still be queued.
    if (b.button > Button3 || (heldAtOpen_ & buttonMask(b.button))) return;
    int l = levelAt(b.x_root, b.y_root);
    model_.press(l, local(l, b.x_root, b.y_root), seamButton(b.button));
}

void PopupMenu::onRelease(const XButtonEvent& b) {
    if (!model_.dismissing()) {
        heldAtOpen_ &= ~buttonMask(b.button);
        if (b.button > Button3) return;
    }
    int l = levelAt(b.x_root, b.y_root);
    model_.release(l, local(l, b.x_root, b.y_root), seamButton(b.button));
}

void PopupMenu::onKey(XKeyEvent& k) {
    KeyAction a = KeyAction::NoKey;
    switch (XLookupKeysym(&k, 0)) {
    case XK_Up: case XK_KP_Up: a = KeyAction::Up; break;
    case XK_Down: case XK_KP_Down: a = KeyAction::Down; break;
    case XK_Home: case XK_KP_Home: a = KeyAction::Home; break;
    case XK_End: case XK_KP_End: a = KeyAction::End; break;
    case XK_Right: case XK_KP_Right: a = KeyAction::Right; break;
    case XK_Left: case XK_KP_Left: a = KeyAction::Left; break;
    case XK_Return: case XK_KP_Enter: a = KeyAction::Return; break;
    case XK_space: a = KeyAction::Space; break;
    case XK_Escape: a = KeyAction::Escape; break;
    default: return;
    }
    model_.key(a);
}

int PopupMenu::run(core::Point at, OpenedBy by) {
    if (empty_) return 0;
    monitor_ = monitorAt(at);
    at_ = at;
    heldAtOpen_ = queryPointer().buttons & (Button1Mask | Button2Mask | Button3Mask);
    model_.open(by);  // opened by the keyboard: its first choosable item lit
    grab();
    cx_.modalLoop([this](XEvent& e) { return claim(e); }, [this] { return model_.done(); });
    close();
    return model_.result();
}

}  // namespace

int runPopupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by) {
    FontStackScope fonts;  // outlives the menu's drawings
    PopupMenu menu(context(), items);
    return menu.run(at, by);
}

}  // namespace platform::x11
