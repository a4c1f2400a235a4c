// Headless windows; see headless_window.h.
// Implements: every Window member, recorded; paints into a surface of the
// screen's format. Lacks: a frame drawn (its size is the tests' setting).
#include "platform/headless/headless_window.h"

#include <algorithm>

#include "platform/headless/headless_painter.h"
#include "platform/headless/headless_platform.h"

namespace platform::headless {

HeadlessWindow::HeadlessWindow(HeadlessPlatform& owner, const WindowParams& p, WindowEvents& ev)
    : params(p), skipTaskbar(p.skipTaskbar), events(ev), owner_(owner), bounds_(p.bounds), placed_(p.bounds) {}

HeadlessWindow::~HeadlessWindow() { owner_.forget(this); }

core::Point HeadlessWindow::clientOrigin() const {
    if (!params.decorated || shape) return {0, 0};
    return {owner_.frame.width, owner_.frame.height};
}

core::Size HeadlessWindow::clientSize() const {
    if (!params.decorated) return {bounds_.width(), bounds_.height()};
    // A decorated window: the bottom frame is as thick as a side frame.
    return {bounds_.width() - 2 * owner_.frame.width, bounds_.height() - owner_.frame.height - owner_.frame.width};
}

void HeadlessWindow::setRegion(const core::Region* r) {
    ++regionSets;
    if (r) shape = *r;
    else shape.reset();
}

void HeadlessWindow::setVisible(bool v) {
    if (v && !everShown) {
        everShown = true;
        skipTaskbarAtFirstShow = skipTaskbar;
        hadRegionAtFirstShow = shape.has_value();
    }
    shown = v;
    if (v) invalidate({0, 0, clientSize().width, clientSize().height});
}

void HeadlessWindow::invalidate(const core::Rect& r) {
    if (r.empty()) return;
    pending = pending.empty() ? r
                              : core::Rect{std::min(pending.left, r.left), std::min(pending.top, r.top),
                                           std::max(pending.right, r.right), std::max(pending.bottom, r.bottom)};
}

void HeadlessWindow::update() {
    if (!shown || pending.empty()) return;
    core::Size cs = clientSize();
    if (pixels.width() != cs.width || pixels.height() != cs.height)
        pixels = core::Surface(cs.width, cs.height, owner_.screenInfo.format()), pending = {0, 0, cs.width, cs.height};
    core::Rect dirty = core::intersect(pending, {0, 0, cs.width, cs.height});
    pending = {};
    texts.clear();
    SurfacePainter p(pixels, texts, dirty);
    events.onPaint(p, dirty);
}

void HeadlessWindow::paintAll() {
    invalidate({0, 0, clientSize().width, clientSize().height});
    update();
}

namespace {
core::Rect at(const core::Rect& r, core::Point p) { return {p.x, p.y, p.x + r.width(), p.y + r.height()}; }
}  // namespace

// A window manager that refuses moves keeps the window where it is, at the
// asked size; the program is told nothing, as X tells nothing of a request
// that was not carried out.
void HeadlessWindow::setBounds(const core::Rect& outer) {
    bounds_ = outer;
    placed_ = owner_.refuseMoves ? at(outer, {placed_.left, placed_.top}) : outer;
}

core::Rect HeadlessWindow::actualBounds() {
    if (!(placed_.left == bounds_.left && placed_.top == bounds_.top)) {
        bounds_ = at(bounds_, {placed_.left, placed_.top});
        events.onMoved({placed_.left, placed_.top});
    }
    return bounds_;
}

void HeadlessWindow::moveTo(core::Point p) {
    bounds_ = at(bounds_, p);
    placed_ = at(placed_, p);
    events.onMoved(p);
}

void HeadlessWindow::falseMoveReport(core::Point p) {
    bounds_ = at(bounds_, p);
    events.onMoved(p);
}

void HeadlessWindow::moveToDensity(core::Point p, int scale) {
    owner_.screenInfo.scale = scale;
    moveTo(p);
    events.onScaleChanged();
}

void HeadlessWindow::releaseCapture() { ++owner_.captureReleases; }

void HeadlessWindow::systemMove(const MouseEvent&) {
    ++owner_.systemMoves;
    if (owner_.moveScript) owner_.moveScript(*this);
    actualBounds();  // as the real backends end theirs: where the move left the window
}

}  // namespace platform::headless
