#include "controls/window_shape.h"

#include <optional>

#include "controls/ImageShape.h"
#include "core/shape_builder.h"
#include "framework/forms.h"

namespace vcl {

namespace {
constexpr const char* kShapeFlag = "zelvo";  // set once any control of the process has shaped a window
}

void applyWindowShape(TImageShape& c) {
    // Without a parent form there is no window to shape.
    auto* form = dynamic_cast<TCustomForm*>(c.Parent());
    TGraphic* g = c.Picture()->Graphic();
    if (!form || !g) return;
    platform::Platform& sys = platform::current();
    core::PixelFormat format = sys.screen().format();

    // An opaque bitmap's own pixels are what drawing it at its own size would
    // give (the shape compares them under the screen format's mask), so they
    // are read in place; other pictures are drawn at their own size on a
    // surface that stores colours as the screen does.
    auto* bitmap = dynamic_cast<TBitmap*>(g);
    std::optional<core::Surface> drawn;
    if (!bitmap || bitmap->Transparent()) {
        drawn.emplace(std::max(g->Width(), 0), std::max(g->Height(), 0), format);
        TCanvas canvas;
        canvas.setSurface(&*drawn);
        g->Draw(canvas, drawn->bounds());
        canvas.clear();
    }
    const core::Surface& source = drawn ? *drawn : bitmap->pixels();
    core::Region shape = core::buildControlShape(source, {c.Width(), c.Height()}, c.DestRect(), format);

    core::Rect outer = form->GetWindowRect();  // creates the window when it does not exist yet
    core::Rect client = form->GetClientRect();
    core::Point off = core::shapeOffset(outer, {client.width(), client.height()}, {c.Left(), c.Top()});
    shape.offset(off.x, off.y);

    std::optional<std::string> flag = sys.getEnv(kShapeFlag);
    if (flag && *flag == "set") {
        // Keep the shapes of other controls: take away only this control's old part.
        core::Region present = form->GetWindowRgn().value_or(core::Region{}).subtracted(c.SavedShape);
        c.SavedShape = shape;
        shape = present.united(shape);
    } else {
        c.SavedShape = shape;
        sys.setEnv(kShapeFlag, "set");
    }
    form->SetWindowRgn(&shape);
}

}  // namespace vcl
