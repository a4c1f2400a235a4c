// The clock's window on Wayland: a surface of the wlroots layer shell on the
// `bottom` layer (under the windows, on every workspace, in no task list),
// placed by its margins on the output that holds its place.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/region.h"
#include "core/surface.h"
#include "platform/platform.h"
#include "platform/wayland/wayland_event_loop.h"
#include "platform/wayland/wayland_shm.h"

struct wl_surface;
struct wl_callback;
struct zwlr_layer_surface_v1;
struct wp_fractional_scale_v1;

namespace platform::wayland {

class WaylandWindow final : public Window, public PaintTarget {
public:
    static WaylandWindow* of(wl_surface* s);  // ours, or nullptr
    static WaylandWindow* firstShown();
    static void outputsChangedAll();  // every window's outputsChanged()

    WaylandWindow(const WindowParams& p, WindowEvents& events);
    ~WaylandWindow() override;

    core::Rect bounds() const override;
    core::Rect actualBounds() override { return bounds(); }  // the margins are ours alone to set
    core::Size clientSize() const override { return size_; }
    void setBounds(const core::Rect& outer) override;
    void setSkipTaskbar(bool) override {}   // a layer surface is in no task list
    void setIcons(const std::vector<core::IconImage>&) override {}  // nothing shows one
    void setRegion(const core::Region* r) override;
    void setVisible(bool visible) override;
    bool visible() const override { return visible_; }
    void raise() override {}
    void invalidate(const core::Rect& r) override;
    void update() override;
    void setCursor(CursorKind) override {}
    void releaseCapture() override {}
    void systemMove(const MouseEvent& press) override;  // wayland_move_loop.cpp

    void paintPending() override;

    // The window's density factor: its output's scale, rounded to the
    // factors the pictures exist for.
    int density() const { return density_; }
    wl_surface* surface() const { return surface_; }
    zwlr_layer_surface_v1* layer() const { return layer_; }  // the menu's popups are its children

    // ---- input (wayland_input.cpp) ----
    // Surface-local pointer positions in the layout's units.
    void pointerMotion(double x, double y, std::uint32_t timeMs);
    void pointerMoved(double dx, double dy);  // relative motion
    void pointerFrame();                      // the events of one moment are in
    void pointerButton(Button b, bool press, std::uint32_t timeMs);
    void pointerLeft() {}
    // A key with the focus (the keyboard's part calls it): Escape ends our
    // own move and puts the window back; others go to the program.
    void key(const KeyEvent& e);
    void contextKey() { events_.onContextKey(); }

    // ---- the compositor's answers ----
    void configured(std::uint32_t serial, std::uint32_t w, std::uint32_t h);
    void closed();
    void preferredScale(std::uint32_t scale120);
    void placeApplied(wl_callback* cb);
    void outputsChanged();  // an output's scale or place may differ now

private:
    WindowEvents& events_;
    core::Point pos_;               // the layout place asked for
    core::Size size_;               // in the picture's pixels
    std::optional<core::Region> region_;
    bool visible_ = false;
    int density_ = 1;
    std::uint32_t fractional120_ = 0;  // the compositor's preferred scale, where it says one

    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    wp_fractional_scale_v1* fractional_ = nullptr;
    int output_ = -1;               // the output the layer surface is on
    core::Point origin_;            // that output's top-left when the margins were set
    bool configured_ = false;
    core::Surface picture_;
    core::Rect damage_;
    ShmBuffers buffers_;

    // Our pointer positions are relative to the surface where the compositor
    // had it when it sent them: a move counts once it has answered the
    // commit that made it (a sync callback after each moving commit).
    core::Point applied_;
    std::deque<std::pair<wl_callback*, core::Point>> moving_;

    // Pointer state for the program's mouse events.
    core::Point pointer_;           // surface-local, layout units
    unsigned buttons_ = 0;          // LeftDown, RightDown, MiddleDown
    // While a button is held: the pointer in the layout, from its place at
    // the press and its relative motions since (where the compositor has them).
    struct Held { double x, y; bool relative; };  // relative: such motions came in this grab
    std::optional<Held> held_;
    bool frameMotion_ = false, frameRelative_ = false;  // what the current frame brought
    static bool framed();
    struct Click { std::uint32_t time = 0; Button button = Button::Left; core::Point root; bool second = false; bool any = false; };
    Click lastPress_;

    // The own move loop's state, while it runs.
    struct Move { core::Point start, pressRoot; bool ended = false; };
    std::optional<Move> move_;

    void createSurface();
    void destroySurface();
    void applyPlace();              // margins, with a commit
    core::Point outputOrigin() const;
    void applyInputRegion();
    void applyDensity();
    void commitMoved();
    bool rehome();                  // onto the output that holds the place, when another
    void moveFollow();              // the own move: the pointer moved
    core::Point root() const;       // the pointer in the layout
    void pointed();                 // the pointer moved to root()
    MouseEvent mouseEvent(MouseEvent::Kind k) const;
};

}  // namespace platform::wayland
