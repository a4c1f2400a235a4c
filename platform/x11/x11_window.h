// A top-level X window behind platform::Window.
#pragma once
#include <X11/Xlib.h>


#include <deque>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/x11/x11_event_loop.h"
#include "platform/x11/x11_draw.h"

namespace platform::x11 {

class X11Window final : public Window, public EventHandler {
public:
    // The oldest of the program's windows that is open and shown (the main
    // one, which the program's dialogs belong to), or 0 when none is.
    static ::Window firstShown();

    X11Window(const WindowParams& p, WindowEvents& events);
    ~X11Window() override;

    core::Rect bounds() const override;
    core::Rect actualBounds() override;
    core::Size clientSize() const override { return size_; }
    void setBounds(const core::Rect& outer) override;
    void setSkipTaskbar(bool skip) override;
    void setIcons(const std::vector<core::IconImage>& icons) override;
    void setRegion(const core::Region* r) override;
    // The region it paints and takes input in (what setRegion gave it).
    std::optional<core::Region> region() const { return region_; }
    void setVisible(bool visible) override;
    bool visible() const override { return visible_; }
    void raise() override;
    void invalidate(const core::Rect& r) override;
    void update() override;
    void setCursor(CursorKind c) override;
    void releaseCapture() override;
    void systemMove(const MouseEvent& press) override;  // x11_move_loop.cpp

    void handleEvent(XEvent& e) override;
    void paintPending() override;

    Pixmap backBuffer() const { return buffer_; }  // none before the first paint

private:
    ::Window win_ = 0;
    WindowEvents& events_;
    bool decorated_;
    bool skipTaskbar_;
    bool visible_ = false;
    bool everMapped_ = false;
    core::Point pos_;                  // root position of the window's top-left
    core::Size size_;                  // as the program set it: never taken from events
    core::Size foreignSize_;           // a size someone else gave the window, already refused
    std::deque<core::Point> asked_;    // positions we asked for and have not seen confirmed
    ::Window parent_ = 0;              // the WM's frame once reparented
    core::Point placeAt_;              // where the window was shown or last moved by us
    std::optional<core::Region> region_;
    core::Rect damage_;
    PixelFormat format_;               // the screen's, or the blended ARGB one
    Pixmap buffer_ = 0;
    core::Size bufferSize_;
    Pixmap clearMask_ = 0;             // blended: 1 outside the region
    core::Size clearMaskSize_;         // empty when the region changed since
    GC gc_ = nullptr;
    std::unique_ptr<Drawing> draw_;    // on the buffer
    std::string shownText_;            // last _VELMORA_TEXT

    struct Click { Time time = 0; unsigned button = 0; core::Point root; bool second = false; };
    Click lastPress_;

    void setHints();
    void setDecorations();
    void setStateProperty();
    void applyShape();
    void paint(const core::Rect& dirty);
    void ensureBuffer();
    Pixmap clearMask();
    void clearOutside(const core::Rect& dirty);
    void publishTexts(const std::vector<std::string>& texts);
    void moveTo(core::Point p, bool report);   // our own move, remembered as asked
    void seePosition(core::Point p);           // a position the server reported
    core::Point queryPosition() const;
    void takeMoveAnswers();
    void keepPlace();

    void onExpose(const XExposeEvent& e);
    void onConfigure(const XConfigureEvent& e);
    void keepSize(core::Size real);
    void onButton(const XButtonEvent& e);
    void onMotion(XMotionEvent& e);
    void onKey(XKeyEvent& e);
    void onClientMessage(const XClientMessageEvent& e);

    void wmMove(const MouseEvent& press);
    void ownMove(const MouseEvent& press);
};

}  // namespace platform::x11
