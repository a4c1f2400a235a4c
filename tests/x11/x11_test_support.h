// Helpers of the X11 backend tests: an observer connection of its own (what
// another client, the WM or a user would see), a recorder of window events,
// and running the backend's loop until a condition holds.
#pragma once
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>


#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/x11_context.h"

namespace x11test {

inline long long nowMs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Runs the backend's loop until `until` holds or timeoutMs have passed; gives `until`'s last value.
inline bool pump(const std::function<bool()>& until, int timeoutMs = 3000) {
    auto& p = platform::current();
    long long end = nowMs() + timeoutMs;
    bool ok = false;
    auto id = p.startTimer(10, [&] {
        ok = until();
        if (ok || nowMs() >= end) p.quit();
    });
    p.run();
    p.stopTimer(id);
    return ok;
}

inline void settle(int ms = 100) { pump([] { return false; }, ms); }

struct Observer {
    Display* d = XOpenDisplay(nullptr);
    ~Observer() { if (d) XCloseDisplay(d); }

    Atom atom(const char* n) const { return XInternAtom(d, n, False); }

    std::string title(::Window w) const {
        Atom type; int format; unsigned long n, after; unsigned char* data = nullptr;
        std::string s;
        if (XGetWindowProperty(d, w, atom("_NET_WM_NAME"), 0, 1024, False, AnyPropertyType, &type, &format, &n,
                               &after, &data) == Success && data)
            s.assign(reinterpret_cast<char*>(data), n);
        if (data) XFree(data);
        return s;
    }

    // Our windows are children of the root or of a WM frame.
    ::Window find(const std::string& t, ::Window under = 0) const {
        if (!under) under = DefaultRootWindow(d);
        ::Window r, parent, *kids = nullptr;
        unsigned n = 0;
        ::Window found = 0;
        if (!XQueryTree(d, under, &r, &parent, &kids, &n)) return 0;
        for (unsigned i = 0; i < n && !found; ++i) found = title(kids[i]) == t ? kids[i] : find(t, kids[i]);
        if (kids) XFree(kids);
        return found;
    }

    std::vector<unsigned long> longs(::Window w, const char* prop) const {
        Atom type; int format; unsigned long n, after; unsigned char* data = nullptr;
        std::vector<unsigned long> v;
        if (XGetWindowProperty(d, w, atom(prop), 0, 1024, False, AnyPropertyType, &type, &format, &n, &after,
                               &data) == Success && data && format == 32)
            v.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + n);
        if (data) XFree(data);
        return v;
    }

    std::string text(::Window w, const char* prop) const {
        Atom type; int format; unsigned long n, after; unsigned char* data = nullptr;
        std::string s;
        if (XGetWindowProperty(d, w, atom(prop), 0, 65536, False, AnyPropertyType, &type, &format, &n, &after,
                               &data) == Success && data && format == 8)
            s.assign(reinterpret_cast<char*>(data), n);
        if (data) XFree(data);
        return s;
    }

    core::Point rootPos(::Window w) const {
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        return {x, y};
    }

    bool viewable(::Window w) const {
        XWindowAttributes a;
        return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
    }

    bool wmRunning() const {
        return !longs(DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK").empty();
    }
};

struct Recorder : platform::WindowEvents {
    std::function<void(platform::Painter&, const core::Rect&)> paintFn;
    std::function<void(const platform::MouseEvent&)> mouseFn;
    std::vector<platform::MouseEvent> mice;
    std::vector<core::Point> moves;
    std::vector<core::Rect> paints;
    int closes = 0;
    int contextKeys = 0;
    std::vector<platform::KeyEvent> keys;

    void onPaint(platform::Painter& p, const core::Rect& dirty) override {
        paints.push_back(dirty);
        if (paintFn) paintFn(p, dirty);
    }
    void onMouse(const platform::MouseEvent& e) override {
        mice.push_back(e);
        if (mouseFn) mouseFn(e);
    }
    void onMoved(core::Point p) override { moves.push_back(p); }
    void onCloseRequest() override { ++closes; }
    void onContextKey() override { ++contextKeys; }
    void onKey(const platform::KeyEvent& e) override { keys.push_back(e); }

    std::vector<platform::MouseEvent> presses() const {
        std::vector<platform::MouseEvent> v;
        for (auto& m : mice) if (m.kind == platform::MouseEvent::Press) v.push_back(m);
        return v;
    }
};

// The display's density factor, as the context read it at start, set for one
// test: the menu, the message box and their canvas take it when they open.
class Density {
public:
    explicit Density(int s) : was_(platform::x11::context().scale) { platform::x11::context().scale = s; }
    ~Density() { platform::x11::context().scale = was_; }
    Density(const Density&) = delete;
    Density& operator=(const Density&) = delete;

private:
    int was_;
};

// A shell command in a child process (xdotool), while the loop goes on.
struct Child {
    pid_t pid = -1;
    int status = -1;
    explicit Child(const std::string& cmd) {
        pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    bool done() {
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) pid = -1;
        return pid <= 0;
    }
    ~Child() {
        if (pid > 0) { kill(pid, SIGTERM); waitpid(pid, &status, 0); }
    }
};

// A mapped, undecorated window with its X id as seen by the observer.
struct Shown {
    std::unique_ptr<platform::Window> w;
    ::Window xid = 0;
};

inline Shown show(Observer& o, Recorder& r, const std::string& title, core::Rect bounds, bool decorated = false) {
    Shown s;
    s.w = platform::current().createWindow({bounds, decorated, true, title}, r);
    s.w->setVisible(true);
    pump([&] { return (s.xid = o.find(title)) != 0 && o.viewable(s.xid); });
    settle(50);
    return s;
}

}  // namespace x11test
