// Top-level windows.
// Implements: creation owned by the hidden owner window (no taskbar button of
// their own; the owner's shown for a window that wants one), bounds as the
// system has them, titles, icons drawn from the seam's pixels at the system's
// two icon sizes, window regions (SetWindowRgn) and reading them back,
// showing, raising, cursors, paints through a back buffer, mouse input with
// capture while a button is held, the seam's keys, the keyboard's context
// menu, the system's move loop; the owner window, which also counts the
// system's announcements of changed settings and carries the loop's timers;
// the pointer's position; the active program window dialogs belong to; a
// change of density (WM_DPICHANGED): the system's rectangle, the icons at
// the new sizes, the program told.
// Lacks: resizing by the user (the size is fixed).
#include "platform/win32/win32_window.h"

#include <algorithm>
#include <vector>

#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_monitors.h"
#include "platform/windows/windows_wide.h"

namespace platform::win32 {

using windows::widen;

namespace {
std::vector<Win32Window*>& liveWindows() {
    static std::vector<Win32Window*> w;
    return w;
}

core::Rect toRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

static_assert(VK_RETURN == KeyReturn && VK_ESCAPE == KeyEscape && VK_SPACE == KeySpace, "the seam's keys are the system's");

short lowWord(LPARAM lp) { return short(LOWORD(lp)); }
short highWord(LPARAM lp) { return short(HIWORD(lp)); }

// HRGN from the banded rectangle list, in one call.
HRGN toHrgn(const core::Region& r) {
    std::vector<core::Rect> rects = r.rects();
    std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* h = reinterpret_cast<RGNDATA*>(data.data());
    h->rdh.dwSize = sizeof(RGNDATAHEADER);
    h->rdh.iType = RDH_RECTANGLES;
    h->rdh.nCount = DWORD(rects.size());
    h->rdh.nRgnSize = DWORD(rects.size() * sizeof(RECT));
    core::Rect b = r.bounds();
    h->rdh.rcBound = {b.left, b.top, b.right, b.bottom};
    auto* out = reinterpret_cast<RECT*>(h->Buffer);
    for (std::size_t i = 0; i < rects.size(); ++i) out[i] = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
    return ExtCreateRegion(nullptr, DWORD(data.size()), h);
}

// The region's rectangles back into a banded region, row by row.
core::Region fromHrgn(HRGN rgn) {
    DWORD size = GetRegionData(rgn, 0, nullptr);
    if (size == 0) return {};
    std::vector<char> data(size);
    auto* h = reinterpret_cast<RGNDATA*>(data.data());
    if (GetRegionData(rgn, size, h) == 0) return {};
    std::vector<RECT> rects(reinterpret_cast<RECT*>(h->Buffer), reinterpret_cast<RECT*>(h->Buffer) + h->rdh.nCount);
    std::stable_sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    core::Region::Builder builder;
    for (std::size_t i = 0; i < rects.size();) {
        std::size_t j = i;
        while (j < rects.size() && rects[j].top == rects[i].top && rects[j].bottom == rects[i].bottom) ++j;
        for (LONG y = rects[i].top; y < rects[i].bottom; ++y)
            for (std::size_t k = i; k < j; ++k) builder.addRun(y, rects[k].left, rects[k].right);
        i = j;
    }
    return builder.finish();
}

HICON iconFrom(const core::IconImage& img, int size) {
    if (img.width <= 0 || img.height <= 0) return nullptr;
    BITMAPV5HEADER bh{};
    bh.bV5Size = sizeof bh;
    bh.bV5Width = size;
    bh.bV5Height = -size;
    bh.bV5Planes = 1;
    bh.bV5BitCount = 32;
    bh.bV5Compression = BI_BITFIELDS;
    bh.bV5RedMask = 0x00FF0000;
    bh.bV5GreenMask = 0x0000FF00;
    bh.bV5BlueMask = 0x000000FF;
    bh.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bh), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour) return nullptr;
    auto* px = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            px[y * size + x] = img.argb[std::size_t(y * img.height / size) * img.width + std::size_t(x * img.width / size)];
    // The alpha channel decides; the mask is all zero (opaque), not left undefined.
    std::vector<BYTE> zeros(std::size_t((size + 15) / 16 * 2) * size, 0);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, zeros.data());
    ICONINFO ii{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}
}  // namespace

namespace {

unsigned announcedChanges = 0;

LRESULT CALLBACK ownerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER) {
        eventLoop().wake();
        return 0;
    }
    if (msg == WM_SETTINGCHANGE) ++announcedChanges;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

unsigned settingsChanges() { return announcedChanges; }

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

const wchar_t* windowClass(WNDPROC windowProc) {
    static const wchar_t* name = [&] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.style = CS_DBLCLKS;
        c.lpfnWndProc = windowProc;
        c.hInstance = instance();
        c.hIcon = LoadIconW(instance(), L"MAINICON");
        c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        c.lpszClassName = L"VelmoraWindow";
        RegisterClassExW(&c);
        return c.lpszClassName;
    }();
    return name;
}

HWND ownerWindow() {
    static HWND owner = [] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = ownerProc;
        c.hInstance = instance();
        c.hIcon = LoadIconW(instance(), L"MAINICON");
        c.lpszClassName = L"VelmoraApplication";
        RegisterClassExW(&c);
        // The caption and the system menu make its taskbar button an ordinary one.
        return CreateWindowExW(0, c.lpszClassName, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                               GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                               nullptr, nullptr, instance(), nullptr);
    }();
    return owner;
}

void showTaskbarButton(bool show, const std::wstring& title) {
    HWND owner = ownerWindow();
    if (show) SetWindowTextW(owner, title.c_str());
    if (bool(IsWindowVisible(owner)) != show) ShowWindow(owner, show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

core::Point cursorPos() {
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

namespace {
HWND rescaled = nullptr;  // the window whose density changed, while the program hears of it
}

HWND densityWindow() { return rescaled ? rescaled : activeProgramWindow(); }

HWND activeProgramWindow() {
    HWND active = GetActiveWindow();
    for (Win32Window* w : liveWindows())
        if (w->hwnd() == active) return active;
    for (Win32Window* w : liveWindows())
        if (w->visible()) return w->hwnd();
    return nullptr;
}

Win32Window::Win32Window(const WindowParams& p, WindowEvents& events)
    : events_(events), title_(widen(p.title)), cursor_(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW))) {
    DWORD style = p.decorated ? WS_OVERLAPPEDWINDOW : WS_POPUP;
    // Owned by the application's hidden window: no taskbar button of its own.
    hwnd_ = CreateWindowExW(0, windowClass(&Win32Window::proc), title_.c_str(), style | WS_CLIPCHILDREN,
                            p.bounds.left, p.bounds.top, p.bounds.width(), p.bounds.height(), ownerWindow(), nullptr,
                            instance(), this);
    liveWindows().push_back(this);
    if (!p.skipTaskbar) setSkipTaskbar(false);
}

Win32Window::~Win32Window() {
    auto& all = liveWindows();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    freeBuffer();
    for (HICON i : icons_)
        if (i) DestroyIcon(i);
}

core::Rect Win32Window::bounds() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return toRect(r);
}

// bounds() asks the system already, and each move the system makes reaches
// the program as WM_MOVE: there is no other idea of the place to correct.
core::Rect Win32Window::actualBounds() { return bounds(); }

core::Size Win32Window::clientSize() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return {r.right - r.left, r.bottom - r.top};
}

void Win32Window::setBounds(const core::Rect& outer) {
    SetWindowPos(hwnd_, nullptr, outer.left, outer.top, outer.width(), outer.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void Win32Window::setSkipTaskbar(bool skip) { showTaskbarButton(!skip, title_); }

// Of the images given, each of the system's two icon sizes at the window's
// density gets the smallest at least that large (else the largest), scaled to it.
void Win32Window::setIcons(const std::vector<core::IconImage>& all) {
    iconImages_ = all;
    if (all.empty()) return;
    const int dpi = dpiOf(hwnd_);
    const int sizes[2] = {metricAt(SM_CXICON, dpi), metricAt(SM_CXSMICON, dpi)};
    for (int i = 0; i < 2; ++i) {
        const core::IconImage* pick = &all.front();
        for (const core::IconImage& img : all) {
            bool bigEnough = img.width >= sizes[i], pickBigEnough = pick->width >= sizes[i];
            if (bigEnough ? !pickBigEnough || img.width < pick->width : !pickBigEnough && img.width > pick->width)
                pick = &img;
        }
        HICON h = iconFrom(*pick, sizes[i]);
        if (!h) continue;
        SendMessageW(hwnd_, WM_SETICON, i == 0 ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(h));
        if (icons_[i]) DestroyIcon(icons_[i]);
        icons_[i] = h;
    }
}

void Win32Window::setRegion(const core::Region* r) {
    // The window owns the region from here on.
    SetWindowRgn(hwnd_, r ? toHrgn(*r) : nullptr, TRUE);
}

std::optional<core::Region> Win32Window::region() const {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    std::optional<core::Region> out;
    if (GetWindowRgn(hwnd_, rgn) != ERROR) out = fromHrgn(rgn);
    DeleteObject(rgn);
    return out;
}

void Win32Window::setVisible(bool v) { ShowWindow(hwnd_, v ? SW_SHOWNORMAL : SW_HIDE); }

bool Win32Window::visible() const { return IsWindowVisible(hwnd_) != 0; }

void Win32Window::raise() {
    SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(hwnd_);
}

void Win32Window::invalidate(const core::Rect& r) {
    RECT rc{r.left, r.top, r.right, r.bottom};
    InvalidateRect(hwnd_, &rc, FALSE);
}

void Win32Window::update() { UpdateWindow(hwnd_); }

void Win32Window::setCursor(CursorKind c) {
    cursor_ = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(c == CursorKind::HandPoint ? IDC_HAND : IDC_ARROW));
    POINT p;
    if (GetCursorPos(&p) && WindowFromPoint(p) == hwnd_) SetCursor(cursor_);
}

void Win32Window::releaseCapture() { ReleaseCapture(); }

void Win32Window::systemMove(const MouseEvent&) {
    ReleaseCapture();
    // The move command with the caption's hit-test code, as if the caption bar
    // were grabbed; the default window procedure runs the modal move loop.
    SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

void Win32Window::freeBuffer() {
    if (bufferDc_) {
        SelectObject(bufferDc_, bufferOld_);
        DeleteDC(bufferDc_);
        bufferDc_ = nullptr;
    }
    if (buffer_) DeleteObject(buffer_);
    buffer_ = nullptr;
}

void Win32Window::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    core::Size size = clientSize();
    core::Rect dirty = core::intersect(toRect(ps.rcPaint), {0, 0, size.width, size.height});
    if (!dirty.empty()) {
        if (!bufferDc_ || !(bufferSize_ == size)) {
            freeBuffer();
            bufferDc_ = CreateCompatibleDC(dc);
            buffer_ = CreateCompatibleBitmap(dc, size.width, size.height);
            bufferOld_ = SelectObject(bufferDc_, buffer_);
            bufferSize_ = size;
        }
        HRGN clip = CreateRectRgn(dirty.left, dirty.top, dirty.right, dirty.bottom);
        SelectClipRgn(bufferDc_, clip);
        DeleteObject(clip);
        Win32Painter painter(bufferDc_, images_);
        events_.onPaint(painter, dirty);
        SelectClipRgn(bufferDc_, nullptr);
        BitBlt(dc, dirty.left, dirty.top, dirty.width(), dirty.height(), bufferDc_, dirty.left, dirty.top, SRCCOPY);
    }
    EndPaint(hwnd_, &ps);
}

void Win32Window::mouse(MouseEvent::Kind kind, Button b, bool doubleClick, WPARAM wp, LPARAM lp) {
    MouseEvent e;
    e.kind = kind;
    e.button = b;
    e.pos = {lowWord(lp), highWord(lp)};
    POINT root{e.pos.x, e.pos.y};
    ClientToScreen(hwnd_, &root);
    e.root = {root.x, root.y};
    if (wp & MK_SHIFT) e.shift |= ShiftKey;
    if (wp & MK_CONTROL) e.shift |= CtrlKey;
    if (GetKeyState(VK_MENU) < 0) e.shift |= AltKey;
    if (wp & MK_LBUTTON) e.shift |= LeftDown;
    if (wp & MK_RBUTTON) e.shift |= RightDown;
    if (wp & MK_MBUTTON) e.shift |= MiddleDown;
    if (doubleClick) e.shift |= DoubleClick;
    // Moves keep arriving while a button is held, wherever the cursor runs.
    if (kind == MouseEvent::Press) SetCapture(hwnd_);
    if (kind == MouseEvent::Release && !(wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == hwnd_)
        ReleaseCapture();
    events_.onMouse(e);
}

LRESULT CALLBACK Win32Window::proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->handle(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Win32Window::handle(UINT msg, WPARAM wp, LPARAM lp) {
    using K = MouseEvent::Kind;
    switch (msg) {
        case WM_PAINT: paint(); return 0;
        case WM_ERASEBKGND: return 1;  // the paint covers everything
        case WM_LBUTTONDOWN: mouse(K::Press, Button::Left, false, wp, lp); return 0;
        case WM_LBUTTONDBLCLK: mouse(K::Press, Button::Left, true, wp, lp); return 0;
        case WM_RBUTTONDOWN: mouse(K::Press, Button::Right, false, wp, lp); return 0;
        case WM_RBUTTONDBLCLK: mouse(K::Press, Button::Right, true, wp, lp); return 0;
        case WM_MBUTTONDOWN: mouse(K::Press, Button::Middle, false, wp, lp); return 0;
        case WM_MBUTTONDBLCLK: mouse(K::Press, Button::Middle, true, wp, lp); return 0;
        case WM_LBUTTONUP: mouse(K::Release, Button::Left, false, wp, lp); return 0;
        case WM_RBUTTONUP: mouse(K::Release, Button::Right, false, wp, lp); return 0;  // the program opens its own menu
        case WM_MBUTTONUP: mouse(K::Release, Button::Middle, false, wp, lp); return 0;
        case WM_MOUSEMOVE: mouse(K::Motion, Button::Left, false, wp, lp); return 0;
        case WM_KEYDOWN:
            // The keys the seam names; the system's own numbers are the seam's.
            // A repeat (the key was down already: bit 30) is the press that
            // chose in a menu still held, not a new one for this window.
            if ((wp == VK_ESCAPE || wp == VK_RETURN || wp == VK_SPACE) && !(lp & (1 << 30))) {
                unsigned shift = 0;
                if (GetKeyState(VK_SHIFT) < 0) shift |= ShiftKey;
                if (GetKeyState(VK_CONTROL) < 0) shift |= CtrlKey;
                events_.onKey({unsigned(wp), shift});
                return 0;
            }
            break;
        case WM_CONTEXTMENU:
            // Only the keyboard's (the Menu key, Shift+F10) arrive here: the
            // right button's release never reaches the default procedure.
            if (lp == -1) events_.onContextKey();
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lp) == HTCLIENT) {
                SetCursor(cursor_);
                return TRUE;
            }
            break;
        case WM_MOVE: {
            core::Rect b = bounds();
            events_.onMoved({b.left, b.top});
            return 0;
        }
        case WM_CLOSE: events_.onCloseRequest(); return 0;
        case WM_DPICHANGED: {
            // On a monitor of another density: the system's rectangle for it,
            // the icons at its sizes, then the program lays itself out again
            // at the factor of this window's density.
            const RECT& r = *reinterpret_cast<const RECT*>(lp);
            SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
            std::vector<core::IconImage> images = iconImages_;
            setIcons(images);
            HWND before = rescaled;
            rescaled = hwnd_;
            events_.onScaleChanged();
            rescaled = before;
            return 0;
        }
        default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace platform::win32
