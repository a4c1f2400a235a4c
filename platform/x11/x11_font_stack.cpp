// Loading the font stack by dlopen, and its fonts and colours.
// Implements: the function table resolved from libXft.so.2 and
// libfontconfig.so.1, loaded with fontconfig's configuration either on a
// helper thread (prefetch) or at first use; fonts matched with family
// fallback and no antialiasing, as the readout's glyphs were rendered, by
// the core protocol on colour-mapped screens, and per character a fallback
// font for what the first one lacks; Xft colours, the nearest cell
// of a full colour map; what failed, said once, when the stack cannot be
// loaded; unloading: fonts and colours freed, Xft's close-display hook run
// and taken out of the display (the library it points into is unmapped),
// FreeType's library (Xft never frees it) done, FcFini, dlclose, malloc_trim.
#include "platform/x11/x11_font_stack.h"

#include <X11/Xlibint.h>  // the display's extension hooks, which Xft's unloading must take out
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
#include "platform/x11/x11_glyph_strip.h"
#include "platform/x11/x11_rare_paths.h"
#include FT_FREETYPE_H

namespace platform::x11 {

namespace {

using posix::resolve;

std::string dlFailure() {
    const char* e = dlerror();
    return e ? e : "a library was not found";
}

// dlopen, dlsym and fontconfig's configuration: most of what the stack costs.
// Empty when loaded, else why not (dlerror is per thread: read here).
std::string load(FontStack& s, void*& xft, void*& fc, bool& shared) {
    // Libraries the program had before (linked, as the tests link them) are
    // left as they are when the stack is unloaded: their users' state stays.
    for (const char* name : {"libXft.so.2", "libfontconfig.so.1"})
        if (void* before = dlopen(name, RTLD_NOW | RTLD_NOLOAD)) {
            shared = true;
            dlclose(before);
        }
    xft = dlopen("libXft.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!xft) return dlFailure();
    fc = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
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
              resolve(xft, "XftDrawStringUtf8", s.drawStringUtf8) && resolve(xft, "XftFontClose", s.fontClose) &&
              resolve(xft, "XftColorFree", s.colorFree) && resolve(xft, "XftLockFace", s.lockFace) &&
              resolve(xft, "XftUnlockFace", s.unlockFace) && resolve(fc, "FcFini", s.fini);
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
            l->failure_ = load(l->table_, l->xft_, l->fc_, l->shared_);
            return nullptr;
        };
        if (pthread_attr_setstack(&attr, stack_, kStack) == 0 && pthread_create(&thread_, &attr, body, this) == 0)
            state_ = Loading;
        else
            munmap(stack_, kStack);
        pthread_attr_destroy(&attr);
    }

    // Loaded on the helper thread even when waited for: the deep calls of
    // fontconfig's configuration dirty a stack that is unmapped afterwards,
    // not the clock's own.
    const FontStack* get() {
        if (state_ == Idle) start();
        if (state_ == Loading) {
            pthread_join(thread_, nullptr);
            munmap(stack_, kStack);
        } else if (state_ == Idle) {
            failure_ = load(table_, xft_, fc_, shared_);
        }
        if (state_ != Done && !failure_.empty() && !said_) {
            std::fprintf(stderr, "velmora: cannot load the font libraries (%s): text is drawn in the X server's fonts\n",
                         failure_.c_str());
            said_ = true;
        }
        state_ = Done;
        return failure_.empty() ? &table_ : nullptr;
    }

    bool loaded() const { return state_ != Idle && failure_.empty(); }
    bool started() const { return state_ != Idle; }

    // After the caches are emptied: the libraries go, the next use loads them again.
    void unload() {
        if (state_ == Loading) get();
        if (!failure_.empty()) return;  // a stack that failed is not tried again
        if (!shared_) table_.fini();
        dlclose(xft_);
        dlclose(fc_);
        xft_ = fc_ = nullptr;
        table_ = {};
        failure_ = "not loaded";
        state_ = Idle;
    }
    void* xft() const { return xft_; }
    bool shared() const { return shared_; }

private:
    static constexpr std::size_t kStack = 1 << 20;
    enum State { Idle, Loading, Done } state_ = Idle;
    pthread_t thread_{};
    void* stack_ = nullptr;
    FontStack table_;
    void* xft_ = nullptr;
    void* fc_ = nullptr;
    bool shared_ = false;
    std::string failure_ = "not loaded";
    bool said_ = false;
};

Loader& loader() {
    static Loader l;
    return l;
}

}  // namespace

// The menu's captions come from its glyphs when the program carries them:
// then the stack is loaded only if a caption needs it.
void prefetchFontStack() {
    if (!menuGlyphs(context().scale).valid()) loader().start();
}

const FontStack* fontStack() { return loader().get(); }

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

namespace {
using FontKey = std::tuple<std::string, int, bool>;
struct Fallbacks {
    std::vector<XftFont*> fonts;  // found so far, in order
    std::set<char32_t> missing;   // characters no installed font has
};
// What the stack made, freed when it is unloaded.
struct Made {
    std::map<FontKey, XftFont*> fonts;
    std::map<FontKey, Fallbacks> fallbacks;
    std::unordered_map<core::Color, std::pair<XftColor, bool>> colors;  // bool: Xft allocated it
    int draws = 0;
    int scopes = 0;       // menus and boxes open
    bool kept = false;    // text outside them needed the stack
};
Made& made() {
    static Made m;
    return m;
}
}  // namespace

XftFont* stackFont(const Font& f) {
    auto& fonts = made().fonts;
    const FontStack* s = fontStack();
    if (!s) return nullptr;
    if (made().scopes == 0) made().kept = true;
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
    Fallbacks& fb = made().fallbacks[std::make_tuple(f.family, f.pixelHeight, f.bold)];
    for (XftFont* font : fb.fonts)
        if (s->charExists(cx.dpy, font, c)) return font;
    if (fb.missing.count(c)) return first;
    XftFont* font = openFont(*s, cx, f, c);
    if (!font || !s->charExists(cx.dpy, font, c)) {  // the first font's missing glyph shows it
        if (font) s->fontClose(cx.dpy, font);
        fb.missing.insert(c);
        return first;
    }
    fb.fonts.push_back(font);
    return font;
}

const XftColor* stackColor(core::Color c) {
    auto& colors = made().colors;
    const FontStack* s = fontStack();
    if (!s) return nullptr;
    auto it = colors.find(c);
    if (it != colors.end()) return &it->second.first;
    Context& cx = context();
    XRenderColor rc{static_cast<unsigned short>(core::red(c) * 257), static_cast<unsigned short>(core::green(c) * 257),
                    static_cast<unsigned short>(core::blue(c) * 257), 0xffff};
    XftColor xc{};
    bool allocated = s->colorAllocValue(cx.dpy, cx.visual, cx.colormap, &rc, &xc);
    if (!allocated) {
        xc.pixel = cx.pixel(c);  // a full colour map: the nearest cell
        xc.color = rc;
    }
    return &colors.emplace(c, std::make_pair(xc, allocated)).first->second.first;
}

XftDraw* stackDrawCreate(Drawable d, Visual* visual, Colormap colormap) {
    const FontStack* s = fontStack();
    XftDraw* draw = s ? s->drawCreate(context().dpy, d, visual, colormap) : nullptr;
    if (draw) ++made().draws;
    return draw;
}

void stackDrawDestroy(XftDraw* draw) {
    fontStack()->drawDestroy(draw);
    --made().draws;
}

bool fontStackLoaded() { return loader().started(); }

namespace {
// Runs and takes out the close-display hooks that point into libXft, as
// XCloseDisplay would run them: Xft's state of the display goes, and no hook
// is left to code that dlclose unmaps.
void closeXftOnDisplay(Display* d, void* xft) {
    Dl_info lib{};
    void* any = dlsym(xft, "XftFontOpen");
    if (!any || !dladdr(any, &lib)) return;
    for (_XExten* e = d->ext_procs; e; e = e->next) {
        Dl_info at{};
        if (!e->close_display || !dladdr(reinterpret_cast<void*>(e->close_display), &at) ||
            at.dli_fbase != lib.dli_fbase)
            continue;
        e->close_display(d, &e->codes);
        XESetCloseDisplay(d, e->codes.extension, nullptr);
    }
}
}  // namespace

void unloadFontStack() {
    Made& m = made();
    if (!loader().loaded() || m.draws > 0) return;
    const FontStack* s = fontStack();
    Context& cx = context();
    // FreeType's library, which Xft makes once and never frees: read from a face before the fonts go.
    FT_Library library = nullptr;
    auto done = reinterpret_cast<FT_Error (*)(FT_Library)>(dlsym(loader().xft(), "FT_Done_FreeType"));
    for (auto& [key, font] : m.fonts) {
        if (!font) continue;
        if (!library)
            if (FT_Face face = s->lockFace(font)) {
                library = face->glyph ? face->glyph->library : nullptr;
                s->unlockFace(font);
            }
    }
    for (auto& [key, font] : m.fonts)
        if (font) s->fontClose(cx.dpy, font);
    for (auto& [key, fb] : m.fallbacks)
        for (XftFont* font : fb.fonts) s->fontClose(cx.dpy, font);
    for (auto& [color, xc] : m.colors)
        if (xc.second) s->colorFree(cx.dpy, cx.visual, cx.colormap, &xc.first);
    m.fonts.clear();
    m.fallbacks.clear();
    m.colors.clear();
    if (!loader().shared()) {
        closeXftOnDisplay(cx.dpy, loader().xft());
        if (library && done) done(library);
    }
    loader().unload();
    malloc_trim(0);
}

FontStackScope::FontStackScope() { ++made().scopes; }

// The menu's and box's heap holes and the pages of code and data only they
// touched go back too (x11_rare_paths.h).
FontStackScope::~FontStackScope() {
    if (--made().scopes > 0) return;
    if (!made().kept) unloadFontStack();
    releaseAfterRarePath();
}

}  // namespace platform::x11
