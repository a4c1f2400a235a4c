// The popup menu's layout and behaviour, apart from the windows or surfaces
// that show it: sizes at the density, rows, hit tests, the highlight,
// submenus and the choice, by pointer and by keys. Shared by the backends
// that draw their own menu (x11_menu, wayland_menu); portable: tested
// without a display.
#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "core/classic_look.h"
#include "core/geometry.h"
#include "platform/platform.h"
#include "platform/menu/menu_keys.h"

namespace platform::menu {

// The look at the base density (core/classic_look); an output of s times it
// multiplies every length.
using namespace core::classic::menu;
const Font MenuFont{core::classic::FontFamily, core::classic::FontHeight};

bool isSeparator(const MenuItem& m);
bool selectable(const MenuItem& m);

struct Metrics {
    int s = 1;           // the density factor
    int fontHeight = 0;  // the menu font's, at that density
    int edge() const { return Edge * s; }
    int gutter() const { return Gutter * s; }
    int arrowSpace() const { return ArrowSpace * s; }
    int separatorHeight() const { return SeparatorHeight * s; }
    int rowHeight() const { return fontHeight > 0 ? fontHeight + RowPadding * s : 18 * s; }
};

using MeasureWidth = std::function<int(std::string_view utf8)>;

struct Level {
    const std::vector<MenuItem>* items = nullptr;
    core::Size size;
    std::vector<core::Rect> rows;  // the level's own coordinates, one per item
    int hot = -1;                  // highlighted row
    int parentRow = -1;            // the row of the level below that opened it
};

Level layoutLevel(const std::vector<MenuItem>& items, const Metrics& m, const MeasureWidth& width);
// The row under p (the level's coordinates); -1 on the border or outside.
int rowAt(const Level& l, core::Point p);

// What the menu asks of its surfaces.
class View {
public:
    virtual ~View() = default;
    virtual void opened(std::size_t level) = 0;  // a level was added at the end: show it
    virtual void closed(std::size_t level) = 0;  // the last level, this one, goes
    virtual void changed(std::size_t level) = 0; // its highlight moved: paint again
};

class Model {
public:
    Model(const std::vector<MenuItem>& items, const Metrics& m, MeasureWidth width, View& view);

    // Opens the top level; opened by the keyboard, its first item is highlighted.
    void open(OpenedBy by);
    const std::vector<Level>& levels() const { return levels_; }
    const Metrics& metrics() const { return metrics_; }

    // Pointer over level `level` at p, its coordinates; level -1: off every menu.
    void motion(int level, core::Point p);
    void press(int level, core::Point p, Button b);
    void release(int level, core::Point p, Button b);
    void key(KeyAction a);
    // The window system dismissed the menu (a click outside it).
    void dismiss() { done_ = true; }
    // Dismissed by a press on none of its levels, waiting for that press's release.
    bool dismissing() const { return waitRelease_; }

    bool done() const { return done_; }
    int result() const { return result_; }  // the chosen item's id, 0 when dismissed

private:
    void openSubmenu(int level, bool highlightFirst);
    void closeFrom(std::size_t level);
    void setHot(int level, int row);
    int keyLevel() const;
    void moveHot(int dir);
    void moveTo(bool first);
    void enterOrChoose(bool chooseCommands);
    void escape(bool fromTop);
    void addLevel(const std::vector<MenuItem>& items, int parentRow);

    Metrics metrics_;
    MeasureWidth width_;
    View& view_;
    const std::vector<MenuItem>& items_;
    std::vector<Level> levels_;
    bool waitRelease_ = false;  // dismissed by a press: swallow its release too
    bool armed_ = false;  // a release may choose: the pointer has moved onto an item or pressed inside
    bool done_ = false;
    int result_ = 0;
};

}  // namespace platform::menu
