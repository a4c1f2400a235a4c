// The popup menu's layout and behaviour; see menu_model.h.
#include "platform/menu/menu_model.h"

#include <algorithm>

namespace platform::menu {

// Lays out a popup menu and its submenus as a stack of levels, and turns pointer events and keys
// into one chosen item id. Each level after the first is the submenu of the highlighted row in the
// level before it, so changing a highlight first closes what lies deeper. The pointer and the keys
// share setHot and openSubmenu, and view_ hears of levels opened, closed or changed. open() must
// come first; done_ ends the menu, with result_ set only when a command was picked.
bool isSeparator(const MenuItem& m) { return m.caption == "-"; }
bool selectable(const MenuItem& m) { return !isSeparator(m) && m.enabled; }

// The level keeps a pointer to items, not a copy, so the vector must outlive it. With an edge of
// 2, rows of 20 and separators of 8, a command, a separator and a command span y 2-22, 22-30 and
// 30-50, and the height is 52.
Level layoutLevel(const std::vector<MenuItem>& items, const Metrics& m, const MeasureWidth& width) {
    Level l;
    l.items = &items;
    const int edge = m.edge(), h = m.rowHeight();
    int y = edge, textW = 0;
    for (const MenuItem& it : items) {
        int rowH = isSeparator(it) ? m.separatorHeight() : h;
        l.rows.push_back({edge, y, 0, y + rowH});
        y += rowH;
        if (!isSeparator(it)) textW = std::max(textW, width(it.caption));
    }
    const int w = edge + m.gutter() + textW + m.arrowSpace() + edge;
    // Right sides wait until here because the widest caption is known only after the loop.
    for (core::Rect& r : l.rows) r.right = w - edge;
    l.size = {w, y + edge};
    return l;
}

int rowAt(const Level& l, core::Point p) {
    for (int i = 0; i < int(l.rows.size()); ++i)
        if (l.rows[i].contains(p)) return i;
    return -1;
}

Model::Model(const std::vector<MenuItem>& items, const Metrics& m, MeasureWidth width, View& view)
    : metrics_(m), width_(std::move(width)), view_(view), items_(items) {}

void Model::addLevel(const std::vector<MenuItem>& items, int parentRow) {
    Level l = layoutLevel(items, metrics_, width_);
    l.parentRow = parentRow;
    levels_.push_back(std::move(l));
    view_.opened(levels_.size() - 1);
}

void Model::open(OpenedBy by) {
    if (items_.empty()) { done_ = true; return; }
    addLevel(items_, -1);
    if (by == OpenedBy::Keyboard) moveHot(1);  // from nothing to the first item that can be chosen
}

void Model::openSubmenu(int level, bool highlightFirst) {
    Level& l = levels_[level];
    if (l.hot < 0) return;
    const MenuItem& m = (*l.items)[l.hot];
    if (m.items.empty() || !m.enabled) return;
    // A level already open below this one belongs to the hot row, since setHot closes it before
    // the row changes, so it is kept. Afterwards levels_ is indexed anew: the push may have moved
    // what l refers to.
    if (std::size_t(level) + 1 >= levels_.size()) addLevel(m.items, l.hot);
    if (!highlightFirst || levels_[level + 1].hot >= 0) return;
    const std::vector<MenuItem>& sub = *levels_[level + 1].items;
    for (int i = 0; i < int(sub.size()); ++i)
        if (selectable(sub[i])) { setHot(level + 1, i); return; }
}

void Model::closeFrom(std::size_t level) {
    while (levels_.size() > level) {
        // Innermost first, and told before the pop, while the index still names a level.
        view_.closed(levels_.size() - 1);
        levels_.pop_back();
    }
}

void Model::setHot(int level, int row) {
    closeFrom(level + 1);
    Level& l = levels_[level];
    if (row >= 0 && !selectable((*l.items)[row])) row = -1;
    if (l.hot == row) return;
    l.hot = row;
    view_.changed(level);
}

// A submenu the pointer opened without highlighting a row in it leaves the keys with its parent.
int Model::keyLevel() const {
    for (int li = int(levels_.size()) - 1; li > 0; --li)
        if (levels_[li].hot >= 0) return li;
    return 0;
}

void Model::motion(int level, core::Point p) {
    if (done_ || waitRelease_ || levels_.empty()) return;
    if (level < 0 || level >= int(levels_.size())) {
        // Off every menu: only the innermost highlight goes; openers of open submenus keep theirs.
        Level& last = levels_.back();
        if (last.hot >= 0) { last.hot = -1; view_.changed(levels_.size() - 1); }
        return;
    }
    int row = rowAt(levels_[level], p);
    if (row < 0) return;  // on the border
    armed_ = true;
    // Moving within a row whose submenu is open skips setHot, which would close that submenu only
    // for openSubmenu to open it again.
    if (levels_[level].hot != row || std::size_t(level) + 1 == levels_.size()) setHot(level, row);
    openSubmenu(level, false);
}

void Model::press(int level, core::Point p, Button b) {
    if (done_ || waitRelease_) return;
    if (level < 0 || level >= int(levels_.size())) {
        // Outside every level (on Wayland also another surface of ours, which
        // the compositor does not count as outside): dismissed, hidden now,
        // its release swallowed too.
        closeFrom(0);
        waitRelease_ = true;
        return;
    }
    armed_ = true;
    int row = rowAt(levels_[level], p);
    if (row >= 0) { setHot(level, row); openSubmenu(level, false); }
}

void Model::release(int level, core::Point p, Button b) {
    if (waitRelease_) { done_ = true; return; }
    if (done_ || !armed_) return;  // the release of the opening click, where it began
    if (level < 0 || level >= int(levels_.size())) return;
    int row = rowAt(levels_[level], p);
    if (row < 0) return;
    const MenuItem& m = (*levels_[level].items)[row];
    // Releasing on a separator, a disabled item or an item with a submenu leaves the menu open.
    if (selectable(m) && m.items.empty()) { result_ = m.id; done_ = true; }
}

void Model::moveHot(int dir) {
    int li = keyLevel();
    closeFrom(li + 1);
    Level& l = levels_[li];
    int n = int(l.items->size());
    // With 4 rows and no highlight, down starts at 3 and first tries 0; up starts at 0 and first
    // tries 3, as -1 % 4 is -1 and adding n brings it into range.
    int start = l.hot >= 0 ? l.hot : (dir > 0 ? n - 1 : 0);
    for (int step = 1; step <= n; ++step) {
        int i = ((start + dir * step) % n + n) % n;
        if (selectable((*l.items)[i])) { setHot(li, i); return; }
    }
}

void Model::moveTo(bool first) {
    int li = keyLevel();
    closeFrom(li + 1);
    const std::vector<MenuItem>& items = *levels_[li].items;
    for (int k = 0; k < int(items.size()); ++k) {
        int i = first ? k : int(items.size()) - 1 - k;
        if (selectable(items[i])) { setHot(li, i); return; }
    }
}

void Model::enterOrChoose(bool chooseCommands) {
    int li = keyLevel();
    Level& l = levels_[li];
    if (l.hot < 0) return;
    const MenuItem& m = (*l.items)[l.hot];
    // No check of enabled is needed, as setHot refuses rows that cannot be chosen.
    if (!m.items.empty()) openSubmenu(li, true);
    else if (chooseCommands) { result_ = m.id; done_ = true; }
}

// Left and Escape both close the innermost submenu; with one level left, only Escape ends the
// menu.
void Model::escape(bool fromTop) {
    if (levels_.size() > 1) closeFrom(levels_.size() - 1);
    else if (fromTop) done_ = true;
}

void Model::key(KeyAction a) {
    if (done_ || levels_.empty()) return;
    switch (a) {
    case KeyAction::Up: moveHot(-1); break;
    case KeyAction::Down: moveHot(1); break;
    case KeyAction::Home: moveTo(true); break;
    case KeyAction::End: moveTo(false); break;
    case KeyAction::Right: enterOrChoose(false); break;
    case KeyAction::Return: case KeyAction::Space: enterOrChoose(true); break;
    case KeyAction::Left: escape(false); break;
    case KeyAction::Escape: escape(true); break;
    default: break;
    }
}

}  // namespace platform::menu
