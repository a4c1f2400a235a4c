// Top-level windows.
// Implements: unmapped creation at the asked root position (may be negative),
// WM hints (position, fixed size, gravity, input, class, UTF-8 title, pid,
// delete protocol, Motif decorations and functions, skip taskbar/pager and
// sticky before each map; see x11_wm.h), the _NET_WM_ICON icon, SHAPE regions
// for bounding and input, root position kept from ConfigureNotify and read
// back from the server when the program asks where the window really is, focus,
// cursors, paints through a back-buffer pixmap, the _VELMORA_TEXT property;
// the oldest shown window, which the program's dialogs belong to.
// Where a compositing manager runs (Context::blended), windows in the 32-bit
// ARGB visual: a region's outside is painted clear (alpha 0), so the
// compositor shows the desktop there, and a window with a region is typed a
// utility window (see setVisible) for shells that ignore the state hints.
// Positions and sizes are limited to what X can carry (16 bits); the window
// keeps the size the program gives it, whatever other clients send or do.
// Mouse and key input is in x11_input.cpp, the move loop in x11_move_loop.cpp.
// Lacks: resizing by the user (the size is fixed).
#include "platform/x11/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_painter.h"
#include "platform/x11/x11_rare_paths.h"
#include "platform/x11/x11_wm.h"

namespace platform::x11 {

namespace {

constexpr long kEventMask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | KeyPressMask;
constexpr std::size_t kAskedKept = 8;  // unconfirmed moves remembered
constexpr int kMoveAnswerMs = 150;     // how long a WM's answer to our moves is awaited

// X carries window coordinates as signed 16 bits and sizes as 16 bits that
// servers keep below 32768. A stored place beyond them would wrap (y = 40000
// would open at -25536): it is limited so that the whole rectangle, right and
// bottom edges too, stays representable.
constexpr int kCoordMin = -32768, kCoordMax = 32767;

int limitSize(int v) { return std::clamp(v, 1, kCoordMax); }

// An edge's distance taken modulo 2^32: a rectangle placed near INT_MAX, whose
// right edge has wrapped round, still gives its width.
int span(int from, int to) { return static_cast<int>(static_cast<unsigned>(to) - static_cast<unsigned>(from)); }

core::Size sizeOf(const core::Rect& r) { return {limitSize(span(r.left, r.right)), limitSize(span(r.top, r.bottom))}; }

core::Point limitPosition(core::Point p, core::Size s) {
    return {std::clamp(p.x, kCoordMin, kCoordMax - s.width), std::clamp(p.y, kCoordMin, kCoordMax - s.height)};
}

core::Rect unite(const core::Rect& a, const core::Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The program's open windows, oldest first.
std::vector<X11Window*>& liveWindows() {
    static std::vector<X11Window*> all;
    return all;
}

}  // namespace

::Window X11Window::firstShown() {
    for (X11Window* w : liveWindows())
        if (w->visible_) return w->win_;
    return 0;
}

X11Window::X11Window(const WindowParams& p, WindowEvents& events)
    : events_(events), decorated_(p.decorated), skipTaskbar_(p.skipTaskbar), size_(sizeOf(p.bounds)) {
    pos_ = limitPosition({p.bounds.left, p.bounds.top}, size_);
    Context& c = context();
    format_ = c.blended ? *c.blended : c.format();
    XSetWindowAttributes a{};
    a.background_pixmap = None;      // nothing cleared before our paint: no flicker
    a.bit_gravity = NorthWestGravity;
    a.event_mask = kEventMask;
    unsigned long mask = CWBackPixmap | CWBitGravity | CWEventMask;
    if (c.blended) {
        // a visual other than the root's needs its own colormap and a border pixel
        a.colormap = format_.colormap;
        a.border_pixel = 0;
        mask |= CWColormap | CWBorderPixel;
    }
    win_ = XCreateWindow(c.dpy, c.root, pos_.x, pos_.y, size_.width, size_.height, 0, format_.depth, InputOutput,
                         format_.visual, mask, &a);
    parent_ = c.root;
    XGCValues gv{};
    gv.graphics_exposures = False;   // no NoExpose event (and wake-up) per copy
    gc_ = XCreateGC(c.dpy, win_, GCGraphicsExposures, &gv);
    setHints();
    setTextProperty(win_, atom("_NET_WM_NAME"), p.title);  // the title is given at creation only
    setTextProperty(win_, XA_WM_NAME, p.title);
    setDecorations();
    setStateProperty();
    eventLoop().addWindow(win_, this);
    liveWindows().push_back(this);
    if (!(pos_ == core::Point{p.bounds.left, p.bounds.top})) events_.onMoved(pos_);  // the program learns the real place
}

X11Window::~X11Window() {
    Context& c = context();
    eventLoop().removeWindow(win_);
    auto& live = liveWindows();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    draw_.reset();
    if (buffer_) XFreePixmap(c.dpy, buffer_);
    if (clearMask_) XFreePixmap(c.dpy, clearMask_);
    XFreeGC(c.dpy, gc_);
    XDestroyWindow(c.dpy, win_);
    XFlush(c.dpy);
}

void X11Window::setHints() {
    Context& c = context();
    setFixedGeometryHints(win_, pos_.x, pos_.y, size_.width, size_.height);
    setInputHints(win_);
    setClassHint(win_, "velmora");
    long pid = getpid();
    XChangeProperty(c.dpy, win_, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    setDeleteProtocol(win_);
}

// _NET_WM_ICON: for each size width, height, then ARGB pixels, each in a
// 32-bit item (a long to Xlib); the window manager picks the size it shows.
void X11Window::setIcons(const std::vector<core::IconImage>& icons) {
    std::vector<unsigned long> data;
    for (const core::IconImage& icon : icons) {
        data.push_back(static_cast<unsigned long>(icon.width));
        data.push_back(static_cast<unsigned long>(icon.height));
        data.insert(data.end(), icon.argb.begin(), icon.argb.end());
    }
    XChangeProperty(context().dpy, win_, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
}

// A window with a region, or asked without a frame, gets none from the WM.
void X11Window::setDecorations() {
    setMotifHints(win_, decorated_ && !region_, !skipTaskbar_);
}

void X11Window::setStateProperty() {
    setPresence(win_, !skipTaskbar_);
}

void X11Window::setSkipTaskbar(bool skip) {
    skipTaskbar_ = skip;
    setDecorations();
    if (!visible_ || !wmRunning()) return setStateProperty();
    changePresence(win_, !skip);  // a managed window's state belongs to the WM: ask it
}

core::Rect X11Window::bounds() const {
    return {pos_.x, pos_.y, pos_.x + size_.width, pos_.y + size_.height};
}

// The place the server has, once it has carried out every request sent so
// far and the answers to our moves have been taken. A move still unconfirmed
// then was refused or changed: what the server says is the answer to it.
core::Rect X11Window::actualBounds() {
    XSync(context().dpy, False);
    takeMoveAnswers();
    asked_.clear();
    core::Point real = queryPosition();
    if (!(real == pos_)) {
        pos_ = real;
        events_.onMoved(real);
    }
    return bounds();
}

// Our ConfigureNotify events already queued are taken, in their order (no
// other event is handled meanwhile), so their confirmations of our moves are
// not later mistaken for moves by someone else. A window manager carries our
// moves out in its own time, after the requests have reached the server: its
// answers are awaited a little, so that the place read is the one the last
// move reached. One that refuses a move never answers: the wait ends at its limit.
void X11Window::takeMoveAnswers() {
    Display* d = context().dpy;
    XEvent e;
    auto take = [&] {
        while (!asked_.empty() && XCheckTypedWindowEvent(d, win_, ConfigureNotify, &e)) onConfigure(e.xconfigure);
    };
    take();
    if (asked_.empty() || !wmRunning()) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMoveAnswerMs);
    while (!asked_.empty()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) > 0) XEventsQueued(d, QueuedAfterReading);
        take();
    }
}

void X11Window::setBounds(const core::Rect& outer) {
    core::Size size = sizeOf(outer);
    bool resized = !(size == size_);
    size_ = size;
    if (resized) foreignSize_ = {};  // a size refused before may be answered again
    core::Point asked{outer.left, outer.top}, p = limitPosition(asked, size_);
    moveTo(p, false);
    if (!everMapped_ || resized) setHints();  // the WM places a new window from these, and keeps the size
    XMoveResizeWindow(context().dpy, win_, pos_.x, pos_.y, size_.width, size_.height);
    if (resized) invalidate({0, 0, size_.width, size_.height});
    // Limited: the program's own idea of its place follows the window's.
    if (!(p == asked)) events_.onMoved(p);
}

void X11Window::moveTo(core::Point p, bool report) {
    placeAt_ = p;
    asked_.push_back(p);
    if (asked_.size() > kAskedKept) asked_.pop_front();
    bool changed = !(p == pos_);
    pos_ = p;
    if (report && changed) events_.onMoved(pos_);
}

// Positions we asked for come back confirmed; anything else was the WM's doing.
void X11Window::seePosition(core::Point p) {
    auto it = std::find(asked_.begin(), asked_.end(), p);
    if (it != asked_.end()) {
        asked_.erase(asked_.begin(), it + 1);
        // An older request's answer is stale; the newest one's is where the
        // window is, also when a WM's own report came in between.
        if (!asked_.empty()) return;
    }
    if (p == pos_) return;
    pos_ = p;
    events_.onMoved(pos_);
}

core::Point X11Window::queryPosition() const {
    Context& c = context();
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(c.dpy, win_, c.root, 0, 0, &x, &y, &child);
    return {x, y};
}

void X11Window::setRegion(const core::Region* r) {
    if (r) region_ = *r;
    else region_.reset();
    applyShape();
    setDecorations();
    if (format_.opaque) invalidate({0, 0, size_.width, size_.height});  // the clear outside moves with the region
}

// The SHAPE regions. In a blended window the input region is what keeps
// clicks outside the watch for the windows below: its clear pixels alone
// would still take them. The bounding region is kept there too: the X server
// then still cuts the window if the compositing manager goes away (the
// window's visual stays ARGB), and a compositor spares the pixels outside it.
void X11Window::applyShape() {
    clearMaskSize_ = {};  // the clear outside follows the region (paint makes it again)
    if (!context().shape) return;  // the server said so once at start
    Display* d = context().dpy;
    if (!region_) {
        XShapeCombineMask(d, win_, ShapeBounding, 0, 0, None, ShapeSet);
        XShapeCombineMask(d, win_, ShapeInput, 0, 0, None, ShapeSet);
        return;
    }
    std::vector<XRectangle> rects;
    for (const core::Rect& r : region_->rects())
        rects.push_back({static_cast<short>(r.left), static_cast<short>(r.top),
                         static_cast<unsigned short>(r.width()), static_cast<unsigned short>(r.height())});
    for (int kind : {ShapeBounding, ShapeInput})
        XShapeCombineRectangles(d, win_, kind, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet,
                                YXBanded);
}

// The window type, read by the WM at the map, of a window with a region (the
// watch): UTILITY, a small tool window the user keeps at hand and moves. Shells
// that ignore the state hints (skip taskbar, sticky) can still tell by the type
// that it is no main window to tile or list, and the nine window managers that honour
// the hints treat it as before: they float it already (fixed size), and a
// utility window of its own group is never hidden with another program. Not
// DESKTOP (kept under every window, never moved nor focused, so no drag, menu
// keys or readout move), nor DOCK (above the windows, reserving room) nor
// NOTIFICATION or SPLASH (shown for a while, taking no input).
void X11Window::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Display* d = context().dpy;
    if (visible) {
        setStateProperty();  // a WM drops the state of a withdrawn window: it is ours to give again
        if (region_) setWindowType(win_, "_NET_WM_WINDOW_TYPE_UTILITY");
        placeAt_ = pos_;
        XMapWindow(d, win_);
        everMapped_ = true;
        invalidate({0, 0, size_.width, size_.height});
    } else {
        XUnmapWindow(d, win_);
        releaseAfterRarePath();  // a window hidden (the about window) ends a rare path
        // ICCCM: a withdrawn window tells the WM by a synthetic UnmapNotify.
        XEvent e{};
        e.xunmap = {UnmapNotify, 0, True, d, context().root, win_, False};
        sendToRoot(e);
    }
    XFlush(d);
}

void X11Window::raise() {
    Context& c = context();
    XRaiseWindow(c.dpy, win_);
    activate(win_);
    XFlush(c.dpy);
}

void X11Window::setCursor(CursorKind shape) {
    static Cursor arrow = XCreateFontCursor(context().dpy, XC_left_ptr);
    static Cursor hand = XCreateFontCursor(context().dpy, XC_hand2);
    XDefineCursor(context().dpy, win_, shape == CursorKind::HandPoint ? hand : arrow);
}

void X11Window::releaseCapture() { XUngrabPointer(context().dpy, CurrentTime); }

void X11Window::invalidate(const core::Rect& r) {
    core::Rect clipped = intersect(r, {0, 0, size_.width, size_.height});
    if (clipped.empty()) return;
    damage_ = unite(damage_, clipped);
    eventLoop().requestPaint(this);
}

// Now means on the screen: the caller may block next (a synchronous sound).
void X11Window::update() {
    if (damage_.empty()) return;
    paintPending();
    XFlush(context().dpy);
}

void X11Window::paintPending() {
    core::Rect dirty = damage_;
    damage_ = {};
    if (!dirty.empty() && visible_) paint(dirty);
}

void X11Window::ensureBuffer() {
    if (buffer_ && bufferSize_ == size_) return;
    Context& c = context();
    draw_.reset();
    if (buffer_) XFreePixmap(c.dpy, buffer_);
    buffer_ = XCreatePixmap(c.dpy, win_, size_.width, size_.height, format_.depth);
    bufferSize_ = size_;
    draw_ = std::make_unique<Drawing>(buffer_, gc_, format_);
    if (format_.opaque) {
        // what a paint leaves undrawn shows opaque, as in a window without
        // alpha, not as a hole of whatever the new pixmap held
        XSetForeground(c.dpy, gc_, format_.opaque);
        XFillRectangle(c.dpy, buffer_, gc_, 0, 0, size_.width, size_.height);
    }
}

// A blended window's outside of its region, as a bitmap of the window's
// size (1 outside the region); None without a region.
Pixmap X11Window::clearMask() {
    if (!region_) return None;
    if (clearMask_ && clearMaskSize_ == size_) return clearMask_;
    Display* d = context().dpy;
    if (clearMask_) XFreePixmap(d, clearMask_);
    clearMask_ = XCreatePixmap(d, win_, size_.width, size_.height, 1);
    clearMaskSize_ = size_;
    GC g = XCreateGC(d, clearMask_, 0, nullptr);
    XSetForeground(d, g, 1);
    XFillRectangle(d, clearMask_, g, 0, 0, size_.width, size_.height);
    XSetForeground(d, g, 0);
    for (const core::Rect& r : region_->rects()) XFillRectangle(d, clearMask_, g, r.left, r.top, r.width(), r.height());
    XFreeGC(d, g);
    return clearMask_;
}

// In a blended window the pixels outside the region become clear (alpha 0,
// premultiplied: black), whatever the paint drew there (the key colour).
void X11Window::clearOutside(const core::Rect& dirty) {
    Pixmap mask = format_.opaque ? clearMask() : None;
    if (!mask) return;
    Display* d = context().dpy;
    XSetClipMask(d, gc_, mask);
    XSetForeground(d, gc_, 0);
    XFillRectangle(d, buffer_, gc_, dirty.left, dirty.top, dirty.width(), dirty.height());
    XSetClipMask(d, gc_, None);
}

// The program draws the damage into the back buffer; one copy shows it.
void X11Window::paint(const core::Rect& dirty) {
    Display* d = context().dpy;
    ensureBuffer();
    draw_->clip(&dirty);
    X11Painter painter(*draw_);
    events_.onPaint(painter, dirty);
    draw_->clip(nullptr);
    clearOutside(dirty);
    XCopyArea(d, buffer_, win_, gc_, dirty.left, dirty.top, dirty.width(), dirty.height(), dirty.left, dirty.top);
    publishTexts(painter.texts());
}

// The texts the paint drew, as the property _VELMORA_TEXT on the window: what
// the end-to-end tests and tools outside read the readout by (xprop), since
// pixels alone do not say which time a screen shows. Cheap: the painter
// collects the strings it drew anyway, and the property is set only when
// they change, once a second while ticking (a short request, no round trip).
void X11Window::publishTexts(const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    // No string literal read per tick (their bytes lie among the program's
    // other constants, whose pages a read keeps mapped): characters, and the
    // atom looked up by its name once.
    std::string joined;
    for (const std::string& t : texts) {
        if (!joined.empty()) joined += '\n';
        joined += t;
    }
    if (joined == shownText_) return;
    shownText_ = joined;
    static const Atom text = atom("_VELMORA_TEXT");
    setTextProperty(win_, text, joined);
}

void X11Window::handleEvent(XEvent& e) {
    switch (e.type) {
    case Expose: onExpose(e.xexpose); break;
    case ConfigureNotify: onConfigure(e.xconfigure); break;
    case ReparentNotify: parent_ = e.xreparent.parent; break;
    case MapNotify: keepPlace(); break;
    case ButtonPress: case ButtonRelease: onButton(e.xbutton); break;
    case MotionNotify: onMotion(e.xmotion); break;
    case KeyPress: onKey(e.xkey); break;
    case ClientMessage: onClientMessage(e.xclient); break;
    default: break;
    }
}

void X11Window::onExpose(const XExposeEvent& e) {
    invalidate({e.x, e.y, e.x + e.width, e.y + e.height});
}

// Any client can send a ConfigureNotify (send_event set). Window managers do,
// to report a move in root coordinates (ICCCM 4.1.5): its position is taken,
// its size never, so nobody can shrink the painted area to nothing or make the
// back buffer huge. The size is the one the program gives the window.
void X11Window::onConfigure(const XConfigureEvent& e) {
    if (e.send_event) return seePosition({e.x, e.y});
    keepSize({e.width, e.height});
    // An unparented window's real event is in root coordinates; one inside a
    // WM frame is relative to the frame.
    seePosition(parent_ == context().root ? core::Point{e.x, e.y} : queryPosition());
}

// Resized by someone else (another client, a WM): ask for our size again, once
// for each size we are given, so a WM that insists is not answered for ever.
// Painting and the back buffer go on at our size; the server clips.
void X11Window::keepSize(core::Size real) {
    if (real == size_) {
        foreignSize_ = {};
        return;
    }
    if (real == foreignSize_) return;
    foreignSize_ = real;
    XResizeWindow(context().dpy, win_, size_.width, size_.height);
    invalidate({0, 0, size_.width, size_.height});
}

// Some window managers (i3) place a new floating window as if it had their
// frame, and only then drop the frame: once mapped, it is asked back to the
// place it was shown at.
void X11Window::keepPlace() {
    if (parent_ == context().root || queryPosition() == placeAt_) return;
    moveTo(placeAt_, true);
    XMoveWindow(context().dpy, win_, pos_.x, pos_.y);
}

void X11Window::onClientMessage(const XClientMessageEvent& e) {
    if (isDeleteRequest(e)) events_.onCloseRequest();
}

}  // namespace platform::x11
