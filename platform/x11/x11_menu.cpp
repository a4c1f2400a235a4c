// Popup menu of the X11 backend, drawn in the classic grey 3D look.
// Implements: override-redirect windows per menu level, placement kept on the
// monitor of the opening point (flipping left/up), submenus to the right (left
// when no room), separators, check marks, disabled items, submenu arrows,
// pointer (hover, click, press-drag-release) and keyboard (arrows, Enter,
// Space, Escape) handling, the first item highlighted at once in a menu the
// keyboard opened, pointer and keyboard grabs, double-buffered paint;
// on a screen of s times the density everything at s times its size, the
// marks drawn for that size.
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
using namespace core::classic::menu;
const Font MenuFont{core::classic::FontFamily, core::classic::FontHeight};
constexpr int GrabTries = 20;  // another client or the opening click may still hold the pointer
constexpr int GrabPauseUs = 5000;

unsigned buttonMask(unsigned button) { return button >= Button1 && button <= Button5 ? Button1Mask << (button - 1) : 0; }

bool isSeparator(const MenuItem& m) { return m.caption == "-"; }
bool selectable(const MenuItem& m) { return !isSeparator(m) && m.enabled; }

struct Level {
    const std::vector<MenuItem>* items = nullptr;
    ::Window win = 0;
    core::Rect bounds;              // screen coordinates
    std::vector<core::Rect> rows;   // window coordinates, one per item
    int hot = -1;                   // highlighted row
    std::unique_ptr<Canvas> canvas;
};

struct Hit {
    int level = -1;  // -1: outside every menu window
    int row = -1;    // -1: on the border
};

class PopupMenu {
public:
    explicit PopupMenu(Context& cx)
        : cx_(cx), s_(std::max(1, cx.scale)), font_{MenuFont.family, MenuFont.pixelHeight * s_, MenuFont.bold},
          metrics_(fontMetrics(font_)), edge_(Edge * s_), gutter_(Gutter * s_), arrowSpace_(ArrowSpace * s_),
          separatorHeight_(SeparatorHeight * s_) {}
    ~PopupMenu() { close(); }
    int run(const std::vector<MenuItem>& items, core::Point at, OpenedBy by);

private:
    // Layout and windows
    core::Size layout(Level& l) const;
    core::Point placeTop(core::Point at, core::Size s) const;
    core::Point placeSub(const Level& parent, int row, core::Size s) const;
    void openLevel(const std::vector<MenuItem>& items, core::Point at, int parentRow);
    void openSubmenu(int level, bool highlightFirst);
    void closeFrom(size_t level);
    void close();
    ::Window createWindow(const core::Rect& r);
    void grab();

    // Painting
    void paint(Level& l);
    void paintItem(Level& l, int i);
    void paintCheck(int x, int y, core::Color c);
    void paintArrow(int x, int y, core::Color c);

    // Input
    bool claim(XEvent& e);
    void onMotion(int x, int y);
    void onPress(const XButtonEvent& b);
    void onRelease(const XButtonEvent& b);
    void onKey(XKeyEvent& k);
    void moveHot(int dir);
    void enterOrChoose(bool chooseCommands);
    void escape(bool fromTop);
    Hit hitTest(int x, int y) const;
    void setHot(int level, int row);
    int keyLevel() const;
    void choose(const MenuItem& m);
    bool ours(::Window w) const;

    Context& cx_;
    const int s_;  // the display's density factor
    const Font font_;
    FontMetrics metrics_;
    const int edge_, gutter_, arrowSpace_, separatorHeight_;
    core::Rect monitor_;
    std::vector<Level> levels_;
    ::Window grabWin_ = 0;
    Canvas* current_ = nullptr;  // canvas being painted
    bool armed_ = false;         // a release may choose: the pointer has moved onto an item or pressed inside
    bool waitRelease_ = false;   // dismissed by a press: swallow its release too
    unsigned heldAtOpen_ = 0;    // buttons of the opening click, still down when the menu opened
    bool done_ = false;
    int result_ = 0;
};

// ---- layout --------------------------------------------------------------

int itemHeight(const FontMetrics& f, int s) { return f.height() > 0 ? f.height() + RowPadding * s : 18 * s; }

core::Size PopupMenu::layout(Level& l) const {
    int y = edge_, textW = 0;
    const int h = itemHeight(metrics_, s_);
    l.rows.clear();
    for (const MenuItem& m : *l.items) {
        int rowH = isSeparator(m) ? separatorHeight_ : h;
        l.rows.push_back({edge_, y, 0, y + rowH});
        y += rowH;
        if (!isSeparator(m)) textW = std::max(textW, textExtent(font_, m.caption).width);
    }
    int width = edge_ + gutter_ + textW + arrowSpace_ + edge_;
    for (core::Rect& r : l.rows) r.right = width - edge_;
    return {width, y + edge_};
}

int fitSpan(int want, int flipped, int size, int lo, int hi) {
    if (want + size <= hi) return want;
    if (flipped >= lo) return flipped;
    return std::max(lo, hi - size);
}

core::Point PopupMenu::placeTop(core::Point at, core::Size s) const {
    return {fitSpan(at.x, at.x - s.width, s.width, monitor_.left, monitor_.right),
            fitSpan(at.y, at.y - s.height, s.height, monitor_.top, monitor_.bottom)};
}

core::Point PopupMenu::placeSub(const Level& parent, int row, core::Size s) const {
    // The submenu overlaps the parent's edge so its first item lines up with the opener.
    const core::Rect& p = parent.bounds;
    int x = fitSpan(p.right - edge_, p.left - s.width + edge_, s.width, monitor_.left, monitor_.right);
    int y = p.top + parent.rows[row].top - edge_;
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

void PopupMenu::openLevel(const std::vector<MenuItem>& items, core::Point at, int parentRow) {
    Level l;
    l.items = &items;
    core::Size s = layout(l);
    core::Point p = levels_.empty() ? placeTop(at, s) : placeSub(levels_.back(), parentRow, s);
    l.bounds = {p.x, p.y, p.x + s.width, p.y + s.height};
    l.win = createWindow(l.bounds);
    l.canvas = std::make_unique<Canvas>(cx_, l.win, s);
    levels_.push_back(std::move(l));
    paint(levels_.back());  // drawn before mapping, so the first Expose only copies
    XMapRaised(cx_.dpy, levels_.back().win);
}

void PopupMenu::openSubmenu(int level, bool highlightFirst) {
    Level& l = levels_[level];
    if (l.hot < 0) return;
    const MenuItem& m = (*l.items)[l.hot];
    if (m.items.empty() || !m.enabled) return;
    if (size_t(level) + 1 >= levels_.size()) openLevel(m.items, {}, l.hot);
    if (!highlightFirst || levels_[level + 1].hot >= 0) return;
    const std::vector<MenuItem>& sub = *levels_[level + 1].items;
    for (int i = 0; i < int(sub.size()); ++i)
        if (selectable(sub[i])) { setHot(level + 1, i); return; }
}

void PopupMenu::closeFrom(size_t level) {
    while (levels_.size() > level) {
        Level& l = levels_.back();
        l.canvas.reset();
        XDestroyWindow(cx_.dpy, l.win);
        levels_.pop_back();
    }
}

void PopupMenu::close() {
    XUngrabKeyboard(cx_.dpy, CurrentTime);
    XUngrabPointer(cx_.dpy, CurrentTime);
    closeFrom(0);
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

void PopupMenu::paint(Level& l) {
    current_ = l.canvas.get();
    core::Rect all{0, 0, l.bounds.width(), l.bounds.height()};
    current_->fill(all, Face);
    current_->raisedEdge(all, Face, Light);
    for (int i = 0; i < int(l.items->size()); ++i) paintItem(l, i);
    current_->show();
}

void PopupMenu::paintItem(Level& l, int i) {
    const MenuItem& m = (*l.items)[i];
    const core::Rect& r = l.rows[i];
    if (isSeparator(m)) {
        current_->etchedLine(r.left + s_, r.right - s_, r.top + separatorHeight_ / 2 - s_);
        return;
    }
    bool hot = i == l.hot && m.enabled;
    current_->fill(r, hot ? Highlight : Face);
    core::Color ink = hot ? HighlightText : Text;
    const int mark = MarkSize * s_;
    int glyphY = r.top + (r.height() - mark) / 2;
    int textY = r.top + (r.height() - metrics_.height()) / 2;
    int checkX = r.left + (gutter_ - mark) / 2 + s_, arrowX = r.right - arrowSpace_ / 2 - 2 * s_;
    if (!m.enabled) {
        if (m.checked) { paintCheck(checkX + s_, glyphY + s_, Light); paintCheck(checkX, glyphY, Shadow); }
        if (!m.items.empty()) { paintArrow(arrowX + s_, glyphY + s_, Light); paintArrow(arrowX, glyphY, Shadow); }
        current_->embossedText(font_, r.left + gutter_, textY, m.caption);
        return;
    }
    if (m.checked) paintCheck(checkX, glyphY, ink);
    if (!m.items.empty()) paintArrow(arrowX, glyphY, ink);
    current_->text(font_, r.left + gutter_, textY, m.caption, ink);
}

void PopupMenu::paintCheck(int x, int y, core::Color c) {
    // A tick in a square of 7 units: each column a run three units high whose
    // top follows a V, down from 2 to 4 units over the first two, then up to 0.
    // Taken at each column's centre, so a larger screen gets a smooth tick,
    // not a blown-up one; at one unit it is the classic 7x7 pattern.
    const int size = MarkSize * s_;
    for (int col = 0; col < size; ++col) {
        double u = std::clamp((col + 0.5) / s_ - 0.5, 0.0, MarkSize - 1.0);
        double v = u <= 2 ? 2 + u : 6 - u;
        int top = int(std::floor(v * s_ + 0.5));
        current_->fill({x + col, y + top, x + col + 1, y + top + 3 * s_}, c);
    }
}

void PopupMenu::paintArrow(int x, int y, core::Color c) {
    // A right-pointing triangle 4 units wide, 7 high: its columns shorten
    // evenly from the full height to the point.
    const int w = 4 * s_, h = MarkSize * s_;
    for (int col = 0; col < w; ++col) {
        int in = col * (h - 1) / (2 * (w - 1));
        current_->fill({x + col, y + in, x + col + 1, y + h - in}, c);
    }
}

// ---- input ---------------------------------------------------------------

bool PopupMenu::ours(::Window w) const {
    if (w == grabWin_) return true;
    for (const Level& l : levels_)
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
        for (Level& l : levels_)
            if (l.win == e.xexpose.window && e.xexpose.count == 0) l.canvas->show();
        return ours(e.xexpose.window);
    default: return ours(e.xany.window);
    }
}

Hit PopupMenu::hitTest(int x, int y) const {
    for (int li = int(levels_.size()) - 1; li >= 0; --li) {  // submenus lie above their parents
        const Level& l = levels_[li];
        if (!l.bounds.contains({x, y})) continue;
        core::Point local{x - l.bounds.left, y - l.bounds.top};
        for (int i = 0; i < int(l.rows.size()); ++i)
            if (l.rows[i].contains(local)) return {li, i};
        return {li, -1};
    }
    return {};
}

void PopupMenu::setHot(int level, int row) {
    closeFrom(level + 1);
    Level& l = levels_[level];
    if (row >= 0 && !selectable((*l.items)[row])) row = -1;
    if (l.hot == row) return;
    l.hot = row;
    paint(l);
}

int PopupMenu::keyLevel() const {
    for (int li = int(levels_.size()) - 1; li > 0; --li)
        if (levels_[li].hot >= 0) return li;
    return 0;
}

void PopupMenu::choose(const MenuItem& m) {
    result_ = m.id;
    done_ = true;
}

void PopupMenu::onMotion(int x, int y) {
    if (waitRelease_) return;
    Hit h = hitTest(x, y);
    if (h.level < 0) {
        // Off every menu: only the innermost highlight goes; openers of open submenus keep theirs.
        Level& last = levels_.back();
        if (last.hot >= 0) { last.hot = -1; paint(last); }
        return;
    }
    if (h.row < 0) return;  // on the border
    armed_ = true;
    Level& l = levels_[h.level];
    if (l.hot != h.row || size_t(h.level) + 1 == levels_.size()) setHot(h.level, h.row);
    openSubmenu(h.level, false);
}

void PopupMenu::onPress(const XButtonEvent& b) {
    // The wheel neither chooses nor dismisses; the opening click's press may still be queued.
    if (b.button > Button3 || waitRelease_ || (heldAtOpen_ & buttonMask(b.button))) return;
    Hit h = hitTest(b.x_root, b.y_root);
    if (h.level < 0) {
        // Dismissed; hide now and keep the grab until the release so no window of ours gets it.
        for (Level& l : levels_) XUnmapWindow(cx_.dpy, l.win);
        waitRelease_ = true;
        return;
    }
    armed_ = true;
    if (h.row >= 0) { setHot(h.level, h.row); openSubmenu(h.level, false); }
}

void PopupMenu::onRelease(const XButtonEvent& b) {
    if (waitRelease_) { done_ = true; return; }
    heldAtOpen_ &= ~buttonMask(b.button);
    if (b.button > Button3 || !armed_) return;  // the release of the opening click, where it began
    Hit h = hitTest(b.x_root, b.y_root);
    if (h.level < 0 || h.row < 0) return;
    const MenuItem& m = (*levels_[h.level].items)[h.row];
    if (selectable(m) && m.items.empty()) choose(m);
}

void PopupMenu::moveHot(int dir) {
    int li = keyLevel();
    closeFrom(li + 1);
    Level& l = levels_[li];
    int n = int(l.items->size());
    int start = l.hot >= 0 ? l.hot : (dir > 0 ? n - 1 : 0);
    for (int step = 1; step <= n; ++step) {
        int i = ((start + dir * step) % n + n) % n;
        if (selectable((*l.items)[i])) { setHot(li, i); return; }
    }
}

void PopupMenu::enterOrChoose(bool chooseCommands) {
    int li = keyLevel();
    Level& l = levels_[li];
    if (l.hot < 0) return;
    const MenuItem& m = (*l.items)[l.hot];
    if (!m.items.empty()) openSubmenu(li, true);
    else if (chooseCommands) choose(m);
}

void PopupMenu::escape(bool fromTop) {
    if (levels_.size() > 1) closeFrom(levels_.size() - 1);
    else if (fromTop) done_ = true;
}

void PopupMenu::onKey(XKeyEvent& k) {
    switch (XLookupKeysym(&k, 0)) {
    case XK_Up: case XK_KP_Up: moveHot(-1); break;
    case XK_Down: case XK_KP_Down: moveHot(1); break;
    case XK_Right: case XK_KP_Right: enterOrChoose(false); break;
    case XK_Return: case XK_KP_Enter: case XK_space: enterOrChoose(true); break;
    case XK_Left: case XK_KP_Left: escape(false); break;
    case XK_Escape: escape(true); break;
    default: break;
    }
}

int PopupMenu::run(const std::vector<MenuItem>& items, core::Point at, OpenedBy by) {
    if (items.empty()) return 0;
    monitor_ = monitorAt(at);
    heldAtOpen_ = queryPointer().buttons & (Button1Mask | Button2Mask | Button3Mask);
    openLevel(items, at, -1);
    if (by == OpenedBy::Keyboard) moveHot(1);  // from nothing to the first item that can be chosen
    grab();
    cx_.modalLoop([this](XEvent& e) { return claim(e); }, [this] { return done_; });
    close();
    return result_;
}

}  // namespace

int runPopupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by) {
    FontStackScope fonts;  // outlives the menu's drawings
    PopupMenu menu(context());
    return menu.run(items, at, by);
}

}  // namespace platform::x11
