// Loading the font stack by dlopen, and its fonts and colours.
// Implements: the function table resolved from libXft.so.2 and
// libfontconfig.so.1, loaded with fontconfig's configuration either on a
// helper thread (prefetch) or at first use; fonts matched with family
// fallback and no antialiasing, as the readout's glyphs were rendered, by
// the core protocol on colour-mapped screens, and per character a fallback
// font for what the first one lacks; Xft colours, the nearest cell
// of a full colour map; what failed, said once, when the stack cannot be
// loaded. Lacks: unloading (Xft leaves hooks in the display).
#include "platform/x11/x11_font_stack.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/posix/posix_loaded_symbol.h"
#include "platform/x11/x11_context.h"

namespace platform::x11 {

namespace {

using posix::resolve;

std::string dlFailure() {
    const char* e = dlerror();
    return e ? e : "a library was not found";
}

// dlopen, dlsym and fontconfig's configuration: most of what the stack costs.
// Empty when loaded, else why not (dlerror is per thread: read here).
std::string load(FontStack& s) {
    void* xft = dlopen("libXft.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!xft) return dlFailure();
    void* fc = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!fc) return dlFailure();
    bool ok = resolve(fc, "FcInit", s.init) && resolve(fc, "FcPatternCreate", s.patternCreate) &&
              resolve(fc, "FcPatternAddString", s.patternAddString) &&
              resolve(fc, "FcPatternAddDouble", s.patternAddDouble) &&
              resolve(fc, "FcPatternAddInteger", s.patternAddInteger) &&
              resolve(fc, "FcPatternAddBool", s.patternAddBool) && resolve(fc, "FcPatternDestroy", s.patternDestroy) &&
              resolve(fc, "FcPatternAddCharSet", s.patternAddCharSet) &&
              resolve(fc, "FcCharSetCreate", s.charSetCreate) && resolve(fc, "FcCharSetAddChar", s.charSetAddChar) &&
              resolve(fc, "FcCharSetDestroy", s.charSetDestroy) && resolve(xft, "XftCharExists", s.charExists) &&
              resolve(xft, "XftFontMatch", s.fontMatch) && resolve(xft, "XftFontOpenPattern", s.fontOpenPattern) &&
              resolve(xft, "XftFontOpen", s.fontOpen) && resolve(xft, "XftTextExtentsUtf8", s.textExtentsUtf8) &&
              resolve(xft, "XftColorAllocValue", s.colorAllocValue) && resolve(xft, "XftDrawCreate", s.drawCreate) &&
              resolve(xft, "XftDrawDestroy", s.drawDestroy) &&
              resolve(xft, "XftDrawSetClipRectangles", s.drawSetClipRectangles) &&
              resolve(xft, "XftDrawSetClip", s.drawSetClip) &&
              resolve(xft, "XftDrawStringUtf8", s.drawStringUtf8);
    if (!ok) return dlFailure();
    return s.init() ? "" : "fontconfig's configuration cannot be read";
}

// The loading runs on a thread of its own when prefetched. It gets a stack of
// ours, unmapped when it ends, and allocates from the one malloc arena, so
// nothing of the thread stays resident.
class Loader {
public:
    void start() {
        if (state_ != Idle) return;
        mallopt(M_ARENA_MAX, 1);
        stack_ = mmap(nullptr, kStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (stack_ == MAP_FAILED) return;
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        auto body = [](void* self) -> void* {
            auto* l = static_cast<Loader*>(self);
            l->failure_ = load(l->table_);
            return nullptr;
        };
        if (pthread_attr_setstack(&attr, stack_, kStack) == 0 && pthread_create(&thread_, &attr, body, this) == 0)
            state_ = Loading;
        else
            munmap(stack_, kStack);
        pthread_attr_destroy(&attr);
    }

    const FontStack* get() {
        if (state_ == Loading) {
            pthread_join(thread_, nullptr);
            munmap(stack_, kStack);
        } else if (state_ == Idle) {
            failure_ = load(table_);
        }
        if (state_ != Done && !failure_.empty())
            std::fprintf(stderr, "velmora: cannot load the font libraries (%s): text is drawn in the X server's fonts\n",
                         failure_.c_str());
        state_ = Done;
        return failure_.empty() ? &table_ : nullptr;
    }

private:
    static constexpr std::size_t kStack = 1 << 20;
    enum State { Idle, Loading, Done } state_ = Idle;
    pthread_t thread_{};
    void* stack_ = nullptr;
    FontStack table_;
    std::string failure_ = "not loaded";
};

Loader& loader() {
    static Loader l;
    return l;
}

}  // namespace

void prefetchFontStack() { loader().start(); }

const FontStack* fontStack() {
    static const FontStack* s = loader().get();
    return s;
}

namespace {

// All families in one pattern: fontconfig takes the first one installed,
// and both fallbacks cover Cyrillic. With `needed`, the pattern also asks for
// that character: fontconfig weighs the character set above the family, so
// the match is the nearest font that has it.
XftFont* openFont(const FontStack& s, Context& c, const Font& f, char32_t needed = 0) {
    FcPattern* p = s.patternCreate();
    if (needed) {
        FcCharSet* set = s.charSetCreate();
        s.charSetAddChar(set, needed);
        s.patternAddCharSet(p, FC_CHARSET, set);  // the pattern keeps its own reference
        s.charSetDestroy(set);
    }
    for (const char* family : {f.family.c_str(), "Liberation Sans", "DejaVu Sans"})
        if (*family) s.patternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    s.patternAddDouble(p, FC_PIXEL_SIZE, f.pixelHeight > 0 ? f.pixelHeight : 11);
    s.patternAddInteger(p, FC_WEIGHT, f.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    s.patternAddBool(p, FC_ANTIALIAS, FcFalse);  // crisp and identical on every run
    // XRender composites glyphs onto colour-mapped pixels with a black box
    // around each: there, glyphs are drawn by the core protocol in the pixel.
    const FcBool render = c.visual->c_class == TrueColor ? FcTrue : FcFalse;
    s.patternAddBool(p, XFT_RENDER, render);
    FcResult result;
    FcPattern* match = s.fontMatch(c.dpy, c.screen, p, &result);
    s.patternDestroy(p);
    XftFont* font = match ? s.fontOpenPattern(c.dpy, match) : nullptr;
    if (!font) {
        if (match) s.patternDestroy(match);
        font = s.fontOpen(c.dpy, c.screen, XFT_FAMILY, XftTypeString, "sans", XFT_PIXEL_SIZE, XftTypeDouble, 11.0,
                          XFT_RENDER, XftTypeBool, render, nullptr);
    }
    return font;
}

}  // namespace

XftFont* stackFont(const Font& f) {
    static std::map<std::tuple<std::string, int, bool>, XftFont*> fonts;
    const FontStack* s = fontStack();
    if (!s) return nullptr;
    auto key = std::make_tuple(f.family, f.pixelHeight, f.bold);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    return fonts.emplace(key, openFont(*s, context(), f)).first->second;
}

// A fallback found for one character serves the next ones it has, so a
// Japanese menu asks fontconfig about one font, not about each character.
XftFont* stackFontFor(const Font& f, char32_t c) {
    XftFont* first = stackFont(f);
    const FontStack* s = fontStack();
    Context& cx = context();
    if (!first || s->charExists(cx.dpy, first, c)) return first;
    struct Fallbacks {
        std::vector<XftFont*> fonts;            // found so far, in order
        std::set<char32_t> missing;             // characters no installed font has
    };
    static std::map<std::tuple<std::string, int, bool>, Fallbacks> all;
    Fallbacks& fb = all[std::make_tuple(f.family, f.pixelHeight, f.bold)];
    for (XftFont* font : fb.fonts)
        if (s->charExists(cx.dpy, font, c)) return font;
    if (fb.missing.count(c)) return first;
    XftFont* font = openFont(*s, cx, f, c);
    if (!font || !s->charExists(cx.dpy, font, c)) {  // the first font's missing glyph shows it
        fb.missing.insert(c);
        return first;
    }
    fb.fonts.push_back(font);
    return font;
}

const XftColor* stackColor(core::Color c) {
    static std::unordered_map<core::Color, XftColor> colors;
    const FontStack* s = fontStack();
    if (!s) return nullptr;
    auto it = colors.find(c);
    if (it != colors.end()) return &it->second;
    Context& cx = context();
    XRenderColor rc{static_cast<unsigned short>(core::red(c) * 257), static_cast<unsigned short>(core::green(c) * 257),
                    static_cast<unsigned short>(core::blue(c) * 257), 0xffff};
    XftColor xc{};
    if (!s->colorAllocValue(cx.dpy, cx.visual, cx.colormap, &rc, &xc)) {
        xc.pixel = cx.pixel(c);  // a full colour map: the nearest cell
        xc.color = rc;
    }
    return &colors.emplace(c, xc).first->second;
}

}  // namespace platform::x11
