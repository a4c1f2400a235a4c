// The message box on a real X server: what the window says about itself,
// where it stands, how it wraps, and every way of closing it. A "user" thread
// with its own connection finds the box and closes it while the test's thread
// sits in the box's modal loop.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_message_box.h"
#include "tests/x11/x11_test_support.h"

namespace {

using platform::MessageIcon;
using platform::x11::runMessageBox;

struct Seen {
    std::string name, instance, klass;
    std::vector<std::string> type, state;
    std::vector<std::string> actions;  // _NET_WM_ALLOWED_ACTIONS, which a window manager sets
    std::vector<long> motif;           // _MOTIF_WM_HINTS
    ::Window transientFor = 0;
    int x = 0, y = 0, w = 0, h = 0;
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    bool focused = false;
};

class User {
public:
    User() : dpy_(XOpenDisplay(nullptr)) {}
    ~User() { XCloseDisplay(dpy_); }

    // The mapped top-level window called "Velmora", or 0.
    ::Window waitForBox() {
        ::Window found = 0;
        poll([&] { return (found = findBox()) != 0; });
        return found;
    }

    bool waitForGone() {
        return poll([&] { return findBox() == 0; });
    }

    bool waitForFocus(::Window w) {
        return poll([&] {
            ::Window f;
            int revert;
            XGetInputFocus(dpy_, &f, &revert);
            return f == w;
        });
    }

    Seen look(::Window w) {
        Seen s;
        char* name = nullptr;
        if (XFetchName(dpy_, w, &name) && name) { s.name = name; XFree(name); }
        XClassHint ch{};
        if (XGetClassHint(dpy_, w, &ch)) { s.instance = ch.res_name; s.klass = ch.res_class; XFree(ch.res_name); XFree(ch.res_class); }
        s.type = atoms(w, "_NET_WM_WINDOW_TYPE");
        s.state = atoms(w, "_NET_WM_STATE");
        s.actions = atoms(w, "_NET_WM_ALLOWED_ACTIONS");
        s.motif = longs(w, "_MOTIF_WM_HINTS");
        XGetTransientForHint(dpy_, w, &s.transientFor);
        XWindowAttributes wa;
        XGetWindowAttributes(dpy_, w, &wa);
        ::Window child;
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &s.x, &s.y, &child);
        s.w = wa.width;
        s.h = wa.height;
        XSizeHints sh{};
        long supplied;
        XGetWMNormalHints(dpy_, w, &sh, &supplied);
        s.minW = sh.min_width; s.minH = sh.min_height; s.maxW = sh.max_width; s.maxH = sh.max_height;
        return s;
    }

    void sendDelete(::Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, w, False, NoEventMask, &e);
        XSync(dpy_, False);
    }

    core::Size screen() { return {DisplayWidth(dpy_, 0), DisplayHeight(dpy_, 0)}; }

    // Pixels of the box in [x0, x1) x [y0, y1) whose value is `pixel`.
    int count(::Window w, int x0, int y0, int x1, int y1, unsigned long pixel) {
        XImage* img = XGetImage(dpy_, w, x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
        if (!img) return -1;
        int n = 0;
        for (int y = 0; y < y1 - y0; ++y)
            for (int x = 0; x < x1 - x0; ++x) n += XGetPixel(img, x, y) == pixel;
        XDestroyImage(img);
        return n;
    }

    bool windowManager() {
        return !atoms(DefaultRootWindow(dpy_), "_NET_SUPPORTED").empty();
    }

private:
    ::Display* dpy_;

    bool poll(const std::function<bool()>& cond) {
        for (int i = 0; i < 500; ++i) {  // up to about 5 s
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // A window manager puts the box inside a frame: look two levels down.
    ::Window findBox(::Window under = 0, int depth = 0) {
        if (!under) under = DefaultRootWindow(dpy_);
        ::Window rootRet, parent, *kids = nullptr, found = 0;
        unsigned n = 0;
        XQueryTree(dpy_, under, &rootRet, &parent, &kids, &n);
        for (unsigned i = 0; i < n && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes wa;
            if (XFetchName(dpy_, kids[i], &name) && name) {
                if (std::string(name) == "Velmora" && XGetWindowAttributes(dpy_, kids[i], &wa) &&
                    wa.map_state == IsViewable)
                    found = kids[i];
                XFree(name);
            }
            if (!found && depth < 2) found = findBox(kids[i], depth + 1);
        }
        if (kids) XFree(kids);
        return found;
    }

    std::vector<std::string> atoms(::Window w, const char* prop) {
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        std::vector<std::string> out;
        XGetWindowProperty(dpy_, w, XInternAtom(dpy_, prop, False), 0, 32, False, XA_ATOM, &type, &format, &n, &after,
                           &data);
        for (unsigned long i = 0; i < n; ++i) {
            char* a = XGetAtomName(dpy_, reinterpret_cast<Atom*>(data)[i]);
            out.push_back(a);
            XFree(a);
        }
        if (data) XFree(data);
        return out;
    }

    std::vector<long> longs(::Window w, const char* prop) {
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(dpy_, w, XInternAtom(dpy_, prop, False), 0, 16, False, AnyPropertyType, &type, &format, &n,
                           &after, &data);
        std::vector<long> out;
        for (unsigned long i = 0; i < n && format == 32; ++i) out.push_back(reinterpret_cast<long*>(data)[i]);
        if (data) XFree(data);
        return out;
    }
};

void xdo(const std::string& args) { ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args; }

// Shows a box while `act` plays the user; gives what the user saw of it.
// Should `act` fail to close it, the window manager's close ends the test.
Seen showWhile(const std::string& text, MessageIcon icon, const std::function<void(User&, ::Window, Seen&)>& act,
               ::Window owner = 0) {
    platform::x11::context();
    Seen seen;
    std::thread user([&] {
        User u;
        ::Window w = u.waitForBox();
        if (!w) return ADD_FAILURE() << "no box appeared";
        seen = u.look(w);
        seen.focused = u.waitForFocus(w);
        act(u, w, seen);
        if (!u.waitForGone()) {
            ADD_FAILURE() << "the box stayed open";
            u.sendDelete(w);
        }
    });
    runMessageBox("Velmora", text, icon, owner);
    user.join();
    return seen;
}

bool has(const std::vector<std::string>& v, const char* s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(MessageBoxTest, IsAFixedSizeDialogCentredOnTheScreen) {
    Seen s = showWhile("Unable to write to /tmp/x/Zamtrel.ini.", MessageIcon::Error,
                       [](User& u, ::Window w, Seen&) { u.sendDelete(w); });
    core::Size screen = User().screen();
    int slack = User().windowManager() ? 24 : 1;  // a frame's caption pushes the box down
    EXPECT_EQ(s.name, "Velmora");
    EXPECT_EQ(s.instance, "velmora");
    EXPECT_EQ(s.klass, "Velmora");
    EXPECT_TRUE(has(s.type, "_NET_WM_WINDOW_TYPE_DIALOG"));
    EXPECT_TRUE(has(s.state, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(has(s.state, "_NET_WM_STATE_SKIP_PAGER"));
    EXPECT_EQ(s.minW, s.w);
    EXPECT_EQ(s.maxW, s.w);
    EXPECT_EQ(s.minH, s.h);
    EXPECT_EQ(s.maxH, s.h);
    EXPECT_NEAR(s.x + s.w / 2, screen.width / 2, slack);
    EXPECT_NEAR(s.y + s.h / 2, screen.height / 2, slack);
    EXPECT_TRUE(s.focused) << "the box has the focus, asked for with or without a window manager";
}

// The box belongs to the program's window and is a dialog in every hint a
// window manager reads: moved and closed only (Motif functions), border,
// caption and menu only (decorations), one size. openbox, here, allows no
// maximise or resize; minimise it keeps for every dialog, whatever the hints.
TEST(MessageBoxTest, BelongsToItsOwnerAndOffersNoMinimiseMaximiseOrResize) {
    platform::x11::Context& cx = platform::x11::context();
    ::Window owner = XCreateSimpleWindow(cx.dpy, cx.root, 10, 10, 100, 100, 0, 0, 0);
    XStoreName(cx.dpy, owner, "the clock");
    XMapWindow(cx.dpy, owner);
    XSync(cx.dpy, False);
    Seen s = showWhile("Unable to write.", MessageIcon::Error, [](User& u, ::Window w, Seen&) { u.sendDelete(w); }, owner);
    XDestroyWindow(cx.dpy, owner);
    XSync(cx.dpy, False);
    EXPECT_EQ(s.transientFor, owner);
    ASSERT_EQ(s.motif.size(), 5u);
    EXPECT_EQ(s.motif[0], 1 | 2) << "functions and decorations given";
    EXPECT_EQ(s.motif[1], 4 | 32) << "move and close only: no resize (2), minimise (8), maximise (16)";
    EXPECT_EQ(s.motif[2], 2 | 8 | 16) << "border, caption, menu: no resize handles, minimise or maximise button";
    if (!User().windowManager()) return;
    EXPECT_TRUE(has(s.actions, "_NET_WM_ACTION_CLOSE")) << "the window manager read the hints";
    EXPECT_TRUE(has(s.actions, "_NET_WM_ACTION_MOVE"));
    for (const char* no : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_FALSE(has(s.actions, no)) << no;
}

// The text shows right of the icon, and OK inside its button, clear of the
// button's frames: whatever draws it, the font stack or the server's core fonts.
TEST(MessageBoxTest, TheTextAndOkShow) {
    const unsigned long black = platform::x11::context().pixel(core::rgb(0, 0, 0));
    int text = 0, ok = 0;
    showWhile("Unable to write to /tmp/x/Zamtrel.ini.", MessageIcon::Error, [&](User& u, ::Window w, Seen& s) {
        // OK: 75 by 23, centred, 12 above the bottom; its frames reach 5 pixels in.
        const int left = (s.w - 75) / 2, top = s.h - 12 - 23;
        text = u.count(w, 12 + 32 + 12, 12, s.w - 12, top - 4, black);
        ok = u.count(w, left + 5, top + 5, left + 75 - 5, top + 23 - 5, black);
        u.sendDelete(w);
    });
    EXPECT_GT(text, 60) << "the text's ink";
    EXPECT_GT(ok, 10) << "OK's ink";
}

TEST(MessageBoxTest, AnyKeyCloses) {
    for (const char* key : {"Return", "space", "Escape", "KP_Enter", "a"}) {
        Seen s = showWhile("Press a key.", MessageIcon::Information, [&](User&, ::Window, Seen&) { xdo(std::string("key ") + key); });
        EXPECT_TRUE(s.focused) << key;
    }
}

TEST(MessageBoxTest, ClickOnOkCloses) {
    showWhile("Click OK.", MessageIcon::Information, [](User&, ::Window, Seen& s) {
        // OK is centred at the bottom, 23 pixels high, 12 above the bottom edge.
        xdo("mousemove " + std::to_string(s.x + s.w / 2) + " " + std::to_string(s.y + s.h - 12 - 11) + " click 1");
    });
}

// On a screen of s times the density the box is s times as large, OK where s
// times the layout puts it; the width follows the text, hinted at each size.
TEST(MessageBoxTest, AtTheDensityThatManyTimesLarger) {
    const std::string text = "Unable to write to /tmp/x/Zamtrel.ini.";
    auto clickOk = [](int s) {
        return [s](User&, ::Window, Seen& b) {
            xdo("mousemove " + std::to_string(b.x + b.w / 2) + " " + std::to_string(b.y + b.h - (12 + 11) * s) + " click 1");
        };
    };
    Seen one = showWhile(text, MessageIcon::Error, clickOk(1));
    for (int s : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "s=" << s);
        x11test::Density d(s);
        Seen box = showWhile(text, MessageIcon::Error, clickOk(s));
        EXPECT_EQ(box.h, s * one.h) << "margins, icon and button s times as large";
        EXPECT_NEAR(box.w, s * one.w, s * one.w / 25);
        EXPECT_EQ(box.minW, box.w);
        EXPECT_EQ(box.maxH, box.h);
    }
    x11test::Density d(2);
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "слово word ";
    Seen wrapped = showWhile(longText, MessageIcon::Error, [](User& u, ::Window w, Seen&) { u.sendDelete(w); });
    EXPECT_LE(wrapped.w, 2 * (400 + 100)) << "wrapped near twice 400 pixels of text";
    EXPECT_GT(wrapped.w, 2 * 300);
}

TEST(MessageBoxTest, LongTextWrapsAndLinesStack) {
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "слово word ";
    Seen one = showWhile("One line.", MessageIcon::Error, [](User& u, ::Window w, Seen&) { u.sendDelete(w); });
    Seen three = showWhile("First\nSecond\nThird", MessageIcon::Error, [](User& u, ::Window w, Seen&) { u.sendDelete(w); });
    Seen wrapped = showWhile(longText, MessageIcon::Error, [](User& u, ::Window w, Seen&) { u.sendDelete(w); });
    Seen unbroken = showWhile(std::string(300, 'W'), MessageIcon::Error, [](User& u, ::Window w, Seen&) { u.sendDelete(w); });
    EXPECT_GT(three.h, one.h) << "newlines start new lines";
    EXPECT_LE(wrapped.w, 400 + 100) << "wrapped near 400 pixels of text";
    EXPECT_GT(wrapped.h, three.h) << "the long text takes several lines";
    EXPECT_LE(unbroken.w, 400 + 100) << "a word longer than a line is broken too";
    EXPECT_GT(unbroken.h, one.h);
}

}  // namespace
