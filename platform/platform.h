// The seam between the portable program and the system: windows, painting,
// the event loop, menus and boxes, and the system's services the portable
// layers need (settings files, embedded resources, clock, locale, sound).
// Everything above it (framework/, controls/, app/) is standard C++ and
// includes no other platform header. Each backend implements every member:
// x11/ and wayland/ (the Linux program, over the POSIX services of posix/),
// win32/ (the Windows program, over the services of windows/) and headless/
// (the in-process tests on either system, over that system's services).
// The Windows program and the tests link one backend, which defines
// platform::current(); the Linux program links X11 and Wayland, and linux/
// defines current() as the one selectBackend() chose.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/color.h"
#include "core/icon.h"
#include "core/profile_file.h"
#include "core/geometry.h"
#include "core/region.h"
#include "core/surface.h"
#include "core/time_text.h"
#include "core/wave.h"

namespace platform {

enum class Button { Left, Right, Middle };

// Modifier and button state at the time of a mouse event.
enum Shift : unsigned {
    ShiftKey = 1, CtrlKey = 2, AltKey = 4,
    LeftDown = 8, RightDown = 16, MiddleDown = 32,
    DoubleClick = 64,  // the press is the second of a double-click
};

struct MouseEvent {
    enum Kind { Press, Release, Motion } kind = Motion;
    Button button = Button::Left;  // Press and Release only
    unsigned shift = 0;
    core::Point pos;                // window coordinates
    core::Point root;               // screen coordinates
};

// A key pressed with the focus in a window, numbered as the virtual keys of the
// system this program was made for; a backend names only the keys below.
enum KeyCode : unsigned { KeyReturn = 0x0D, KeyEscape = 0x1B, KeySpace = 0x20 };

struct KeyEvent {
    unsigned key = 0;               // a KeyCode
    unsigned shift = 0;             // ShiftKey, CtrlKey, AltKey
};

// How a popup menu was opened: one the keyboard opened has its first item
// highlighted at once, so that Return chooses it, as the systems' own do.
enum class OpenedBy { Mouse, Keyboard };

enum class CursorKind { Arrow, HandPoint };
enum class MessageIcon { Error, Information };

struct Font {
    std::string family;             // first choice; the backend falls back to a sans with Cyrillic
    int pixelHeight = 11;           // character height
    bool bold = false;
};

// Drawing into a window's back buffer during a paint; shown when the paint ends.
class Painter {
public:
    virtual ~Painter() = default;
    virtual void fillRect(const core::Rect& r, core::Color c) = 0;
    // src scaled into dst (nearest pixel). The backend may keep a converted copy
    // of src between paints while src.generation() is unchanged.
    virtual void drawImage(const core::Surface& src, const core::Rect& dst) = 0;
    // Whether the backend holds src, as it is now, drawn at this size, and
    // draws it so again without reading src's pixels for as long as src keeps
    // its identity and generation: the owner may then release them.
    virtual bool keepsImage(const core::Surface& src, core::Size size) = 0;
    // Text with its cell's top-left at (x, y).
    virtual void drawText(const Font& f, int x, int y, std::string_view utf8, core::Color c) = 0;
};

// What a window tells the program; the framework's forms implement it.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void onPaint(Painter& p, const core::Rect& dirty) = 0;
    virtual void onMouse(const MouseEvent& e) = 0;
    virtual void onMoved(core::Point outerTopLeft) = 0;  // moved by the window system
    virtual void onCloseRequest() = 0;                   // the window manager's close
    virtual void onContextKey() = 0;                     // the Menu key or Shift+F10, with the focus
    virtual void onKey(const KeyEvent& e) = 0;           // another key, with the focus
    // The window system put the window on a monitor of another density:
    // Platform::screen().scale is now that monitor's factor, and the window
    // is at the place the system chose for it. Kept at one density, a window
    // need not hear it (X: the factor is read once).
    virtual void onScaleChanged() {}
};

struct WindowParams {
    core::Rect bounds;              // outer rectangle, screen coordinates
    bool decorated = true;          // false: no frame, no caption
    bool skipTaskbar = true;        // no taskbar or pager entry
    std::string title;              // UTF-8; set at creation only
};

class Window {
public:
    virtual ~Window() = default;
    virtual core::Rect bounds() const = 0;          // outer rectangle, screen coordinates
    // Where the window system has the window now, asked of it. bounds() is the
    // place last asked for or reported, and neither need be real: a window
    // manager may refuse a move, and any client can send a false report. When
    // the two differ the window takes the real place and tells onMoved first.
    virtual core::Rect actualBounds() = 0;
    virtual core::Size clientSize() const = 0;      // the client area, frame excluded
    virtual void setBounds(const core::Rect& outer) = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    // The window's icon, in one size or several for screens of higher
    // density, the program's own size first; a backend that takes one size
    // only keeps the first.
    virtual void setIcons(const std::vector<core::IconImage>& icons) = 0;
    // Window region in the outer rectangle's coordinates; nullptr removes it.
    // A window with a region is shown undecorated. The caller keeps what it
    // set: the window is not asked for it back.
    virtual void setRegion(const core::Region* r) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool visible() const = 0;
    virtual void raise() = 0;                        // to the front, with focus
    virtual void invalidate(const core::Rect& r) = 0;  // client coordinates
    virtual void update() = 0;                       // carry out pending paints now
    virtual void setCursor(CursorKind c) = 0;
    virtual void releaseCapture() = 0;
    // The system's modal move loop, begun by the press `press`. Returns when the
    // user has ended the move (button up, or Escape, which puts the window back);
    // timers and paints go on meanwhile.
    virtual void systemMove(const MouseEvent& press) = 0;
};

struct MenuItem {
    std::string caption;            // UTF-8; "-" is a separator
    bool checked = false;
    bool enabled = true;
    int id = 0;                     // what popupMenu gives when this item is chosen
    std::vector<MenuItem> items;    // non-empty: a submenu
};

struct Monitor {
    core::Rect area;
};

struct ScreenInfo {
    core::Size size;
    int depth = 24;                 // bits per pixel of the default visual
    std::vector<Monitor> monitors;  // at least one
    // Screen pixels per pixel of the layout, which is drawn for 96 pixels per
    // inch (core/display_scale): on X read once when the program starts, on
    // Windows that of the program's window (the system's before it has one).
    int scale = 1;
    core::PixelFormat format() const { return depth <= 16 ? core::PixelFormat::Rgb565 : core::PixelFormat::Rgb24; }
};

struct LocalTime {
    int year, month, day, hour, minute, second, millisecond;
};

using TimerId = int;

class Platform {
public:
    virtual ~Platform() = default;

    virtual std::unique_ptr<Window> createWindow(const WindowParams& p, WindowEvents& events) = 0;

    // A repeating timer whose ticks fall on whole multiples of the interval
    // of the wall clock. Ticks that fall due while the program is busy are not
    // made up: one tick runs, then the next multiple.
    virtual TimerId startTimer(int intervalMs, std::function<void()> tick) = 0;
    virtual void stopTimer(TimerId id) = 0;

    virtual void run() = 0;          // the event loop, until quit()
    virtual void quit() = 0;

    // Modal; gives the chosen item's id, or 0 when the menu was dismissed.
    virtual int popupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by) = 0;
    virtual void messageBox(const std::string& title, const std::string& text, MessageIcon icon) = 0;

    virtual core::Point cursorPos() = 0;
    virtual ScreenInfo screen() = 0;
    virtual core::Size textExtent(const Font& f, std::string_view utf8) = 0;

    // Plays the program's own WAVE resource of that name (findResource),
    // synchronously: returns when it has been played, or could not be (no such
    // resource, no device), and at the latest a grace after the sound's
    // length, however the sound system hangs. A backend that plays sounds
    // hands core::playBounded (core/bounded_sound.h), which keeps those rules
    // for every system, its core::SoundOutput: the blocking play call (Windows
    // hands the name to its sound service, ALSA takes the samples) and how
    // that call runs apart from the clock and is given up at the limit.
    virtual void playSound(std::string_view resourceName) = 0;

    virtual LocalTime localTime() = 0;                  // rereads the time zone
    // The user's locale's time format: read at the first call, and again after
    // each change of settings the system announces, where it announces them.
    virtual core::TimeFormatSettings timeFormat() = 0;

    virtual std::optional<std::string> getEnv(const std::string& name) = 0;
    virtual void setEnv(const std::string& name, const std::string& value) = 0;
    // The folder that holds the settings file, with its trailing separator:
    // the executable's own folder (its path split at the platform's last
    // separator), or for an installed copy the user's configuration folder of
    // the program. `create`: an installed copy's folder is made, for the user
    // alone, when it is missing; one that cannot be made fails at the write.
    virtual std::string settingsFolder(bool create) = 0;
    // The user's languages for the program's texts, most wanted first, named
    // as POSIX locales name them (ll, ll_CC, with a .codeset or @modifier
    // where given). Empty: the C locale, which asks for the source texts.
    virtual std::vector<std::string> userLanguages() = 0;
    // The system's layer under the settings file (core/profile_file.h): how
    // it is read, locked and replaced there.
    virtual core::profile::file::Layer& files() = 0;

    // The program's own embedded resource of that type and name
    // (core/resources.h), found the system's way; empty when missing.
    virtual std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name) = 0;
    // Tells the system a resource's bytes will not be read again soon (data
    // read once at start), so its pages need not stay in memory.
    virtual void releaseResource(std::span<const std::uint8_t> bytes) = 0;
};

Platform& current();

// Chooses the window system the program talks to, before the first
// current(): `forced` names one (the command line's --backend: "x11" or
// "wayland"), "" leaves it to the system's rules (on Linux the native
// Wayland backend where the compositor offers a layer shell, else X11).
// False, with the reason, when the forced one cannot start here. A program
// made with one backend starts it for "" and refuses any other name.
bool selectBackend(std::string_view forced, std::string& why);

}  // namespace platform
