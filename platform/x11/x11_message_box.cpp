// Message box of the X11 backend, drawn in the classic grey 3D look.
// Implements: a managed, fixed-size dialog window (title, WM_CLASS, dialog
// type, no taskbar or pager entry, on every desktop, no minimise,
// WM_DELETE_WINDOW), centred on the pointer's
// monitor; error and information icons; text split at newlines and wrapped at
// word boundaries; a default OK button with a focus frame, pressed with the
// mouse (press and release on it) or closed by any key; focus taken after the
// first paint, with or without a window manager; double-buffered paint.
// Lacks: buttons other than OK, a beep, owner (transient-for) windows.
#include "platform/x11/x11_message_box.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_pointer.h"
#include "platform/x11/x11_widget_draw.h"
#include "platform/x11/x11_wm.h"

namespace platform::x11 {
namespace {

using namespace widget;

const Font BoxFont{"MS Sans Serif", 12};
constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int WrapWidth = 400;   // longer lines are wrapped
constexpr int MinWidth = 200;
constexpr int ButtonW = 75, ButtonH = 23;
constexpr core::Color ErrorRed = core::rgb(0xFF, 0x00, 0x00);
constexpr core::Color ErrorEdge = core::rgb(0x80, 0x00, 0x00);
constexpr core::Color InfoBlue = core::rgb(0x10, 0x40, 0xE0);
constexpr core::Color InfoEdge = core::rgb(0x00, 0x00, 0x80);

// Bytes of the UTF-8 sequence that starts with b.
size_t utf8Length(unsigned char b) { return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

class MessageBox {
public:
    MessageBox(Context& cx, MessageIcon icon) : cx_(cx), font_(cx.font(BoxFont)), icon_(icon) {}
    ~MessageBox();
    void run(const std::string& title, const std::string& text);

private:
    void wrap(const std::string& text);
    void wrapParagraph(const std::string& para);
    void breakWord(std::string& line, const std::string& word);
    void layout();
    void create(const std::string& title);
    void setProperties(const std::string& title);
    void setSizeHints(core::Point pos);
    void takeFocus();
    void paint();
    void paintIcon();
    void paintButton();
    bool claim(XEvent& e);
    void onButton(const XButtonEvent& b, bool press);
    void onMotion(const XMotionEvent& m);
    void onKey(XKeyEvent& k);
    void onClientMessage(const XClientMessageEvent& c);
    int fits(const std::string& s) const { return textWidth(cx_, font_, s) <= WrapWidth; }

    Context& cx_;
    XftFont* font_;
    MessageIcon icon_;
    std::vector<std::string> lines_;
    core::Size size_;
    core::Point textAt_;
    core::Rect button_;
    ::Window win_ = 0;
    std::unique_ptr<Canvas> canvas_;
    bool focused_ = false;   // focus asked for after the first paint
    bool pressed_ = false;   // left button went down on OK and is still down
    bool inside_ = false;    // ... and the pointer is over OK
    bool done_ = false;
};

MessageBox::~MessageBox() {
    canvas_.reset();
    if (win_) XDestroyWindow(cx_.dpy, win_);
    XFlush(cx_.dpy);
}

// ---- text and layout -----------------------------------------------------

void MessageBox::wrap(const std::string& text) {
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        wrapParagraph(para);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

void MessageBox::wrapParagraph(const std::string& para) {
    std::string line;
    size_t pos = 0;
    while (pos <= para.size()) {
        size_t sp = para.find(' ', pos);
        std::string word = para.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
        std::string joined = line.empty() ? word : line + " " + word;
        if (fits(joined)) line = joined;
        else if (!line.empty() && fits(word)) { lines_.push_back(line); line = word; }
        else breakWord(line, line.empty() ? word : " " + word);
        if (sp == std::string::npos) break;
        pos = sp + 1;
    }
    lines_.push_back(line);
}

void MessageBox::breakWord(std::string& line, const std::string& word) {
    // A word wider than the box goes on character by character.
    for (size_t i = 0; i < word.size();) {
        size_t n = utf8Length(static_cast<unsigned char>(word[i]));
        std::string ch = word.substr(i, n);
        if (!line.empty() && !fits(line + ch)) { lines_.push_back(line); line.clear(); }
        if (!(line.empty() && ch == " ")) line += ch;
        i += n;
    }
}

void MessageBox::layout() {
    int lineH = font_->ascent + font_->descent;
    int textW = 0;
    for (const std::string& l : lines_) textW = std::max(textW, textWidth(cx_, font_, l));
    int textH = int(lines_.size()) * lineH;
    int textX = Margin + IconSize + Margin;
    int textY = Margin + std::max(0, (IconSize - textH) / 2);  // short texts sit level with the icon
    int contentBottom = std::max(Margin + IconSize, textY + textH);
    int width = std::max({textX + textW + Margin + 4, MinWidth, ButtonW + 2 * Margin});
    textAt_ = {textX, textY};
    int buttonTop = contentBottom + Margin + 2;
    button_ = {(width - ButtonW) / 2, buttonTop, (width - ButtonW) / 2 + ButtonW, buttonTop + ButtonH};
    size_ = {width, button_.bottom + Margin};
}

// ---- window --------------------------------------------------------------

void MessageBox::create(const std::string& title) {
    core::Rect mon = monitorAt(queryPointer().root);
    core::Point pos{mon.left + (mon.width() - size_.width) / 2, mon.top + (mon.height() - size_.height) / 2};
    XSetWindowAttributes a{};
    a.background_pixel = cx_.pixel(Face);
    a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                   ButtonMotionMask | StructureNotifyMask;
    win_ = XCreateWindow(cx_.dpy, cx_.root, pos.x, pos.y, size_.width, size_.height, 0, cx_.depth, InputOutput,
                         cx_.visual, CWBackPixel | CWEventMask, &a);
    setProperties(title);
    setSizeHints(pos);
    canvas_ = std::make_unique<Canvas>(cx_, win_, size_);
    paint();
    XMapRaised(cx_.dpy, win_);
    XFlush(cx_.dpy);
}

void MessageBox::setProperties(const std::string& title) {
    XStoreName(cx_.dpy, win_, title.c_str());
    setTextProperty(win_, atom("_NET_WM_NAME"), title);
    setClassHint(win_, "velmora");
    setDeleteProtocol(win_);
    setWindowType(win_, "_NET_WM_WINDOW_TYPE_DIALOG");
    // Off the taskbar, so on every desktop, and with a frame that offers to move and close only.
    setPresence(win_, false);
    setMotifHints(win_, true, false);
    setInputHints(win_);
}

// North-west gravity: a window manager puts its frame there, the box sits a caption lower.
void MessageBox::setSizeHints(core::Point pos) { setFixedGeometryHints(win_, pos.x, pos.y, size_.width, size_.height); }

void MessageBox::takeFocus() {
    focused_ = true;
    activate(win_);  // without a window manager focus follows the pointer root, so a key would miss the box
}

// ---- painting ------------------------------------------------------------

void MessageBox::paint() {
    canvas_->fill({0, 0, size_.width, size_.height}, Face);
    paintIcon();
    int lineH = font_->ascent + font_->descent;
    for (size_t i = 0; i < lines_.size(); ++i)
        canvas_->text(font_, textAt_.x, textAt_.y + int(i) * lineH + font_->ascent, lines_[i], Text);
    paintButton();
    canvas_->show();
}

void MessageBox::paintIcon() {
    const int x = Margin, y = Margin;
    bool error = icon_ == MessageIcon::Error;
    core::Rect face{x, y, x + IconSize - 2, y + IconSize - 2};
    canvas_->disc(face.offset(2, 2), Shadow);
    canvas_->disc(face, error ? ErrorRed : InfoBlue);
    canvas_->ring(face, error ? ErrorEdge : InfoEdge);
    if (error) {
        canvas_->line(x + 9, y + 9, x + 20, y + 20, 4, Light);
        canvas_->line(x + 20, y + 9, x + 9, y + 20, 4, Light);
        return;
    }
    canvas_->disc({x + 12, y + 5, x + 17, y + 10}, Light);             // the dot of the i
    canvas_->fill({x + 12, y + 12, x + 17, y + 23}, Light);            // its stem
    canvas_->fill({x + 10, y + 12, x + 12, y + 14}, Light);            // upper serif
    canvas_->fill({x + 10, y + 22, x + 19, y + 24}, Light);            // foot
}

void MessageBox::paintButton() {
    const core::Rect& r = button_;
    bool down = pressed_ && inside_;
    canvas_->bevel(r, Text, Text);  // the default button's dark frame
    core::Rect in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (down) canvas_->bevel(in, Shadow, Shadow);
    else canvas_->raisedEdge(in, Light, Face);
    int shift = down ? 1 : 0;
    int tw = textWidth(cx_, font_, "OK");
    int baseline = r.top + (ButtonH - font_->ascent - font_->descent) / 2 + font_->ascent;
    canvas_->text(font_, r.left + (ButtonW - tw) / 2 + shift, baseline + shift, "OK", Text);
    canvas_->dottedFrame({r.left + 4, r.top + 4, r.right - 4, r.bottom - 4}, Text);
}

// ---- input ---------------------------------------------------------------

bool MessageBox::claim(XEvent& e) {
    bool ours = e.xany.window == win_;
    switch (e.type) {
    case Expose:
        if (!ours) return false;
        if (e.xexpose.count == 0) canvas_->show();
        if (!focused_) takeFocus();
        return true;
    case KeyPress: if (ours) onKey(e.xkey); return true;
    case ButtonPress: case ButtonRelease: if (ours) onButton(e.xbutton, e.type == ButtonPress); return true;
    case MotionNotify: if (ours) onMotion(e.xmotion); return true;
    case KeyRelease: case EnterNotify: case LeaveNotify: return true;  // the program's other windows wait
    case ClientMessage: if (ours) onClientMessage(e.xclient); return ours;
    default: return ours;
    }
}

void MessageBox::onKey(XKeyEvent& k) {
    // Any key dismisses a box with only OK; a lone modifier (say, the start of Alt+Tab) does not.
    if (!IsModifierKey(XLookupKeysym(&k, 0))) done_ = true;
}

void MessageBox::onButton(const XButtonEvent& b, bool press) {
    if (b.button != Button1) return;
    bool over = button_.contains({b.x, b.y});
    if (press) {
        pressed_ = inside_ = over;
    } else {
        if (pressed_ && over) done_ = true;
        pressed_ = false;
    }
    paint();
}

void MessageBox::onMotion(const XMotionEvent& m) {
    if (!pressed_) return;
    bool over = button_.contains({m.x, m.y});
    if (over == inside_) return;
    inside_ = over;
    paint();
}

void MessageBox::onClientMessage(const XClientMessageEvent& c) {
    if (isDeleteRequest(c)) done_ = true;
}

void MessageBox::run(const std::string& title, const std::string& text) {
    wrap(text);
    layout();
    create(title);
    cx_.modalLoop([this](XEvent& e) { return claim(e); }, [this] { return done_; });
}

}  // namespace

void runMessageBox(const std::string& title, const std::string& text, MessageIcon icon) {
    MessageBox box(context(), icon);
    box.run(title, text);
}

}  // namespace platform::x11
