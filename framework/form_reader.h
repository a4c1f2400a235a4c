// Reads a form description into an existing form, in either of its forms:
// the platform's binary form stream (form_binary.h; what the program embeds)
// or the text (form_text.h; the source in the tree, and what a user may
// edit). Components are made by class name, their properties set in stored
// order through the classes' property tables, events bound to the form's
// handlers by name.
#pragma once
#include <string>
#include <string_view>

namespace vcl {

class TComponent;

// The density a form is read for: the layout's places, sizes and font heights
// are multiplied by `scale`, the root's own place (screen pixels) is not; the
// description's pictures were drawn for `picturesDrawnFor`.
struct FormDensity {
    int scale = 1;
    int picturesDrawnFor = 1;
};

// Throws EFormError naming the form, the line (text) or byte (stream) and
// the fault. `lasting`: the description stays readable for the life of the
// program (embedded in it), so pictures may give back their decoded pixels
// and read them again.
void readForm(TComponent& root, const std::string& formName, std::string_view description, FormDensity density = {},
              bool lasting = false);

// Reads `root`'s description again, for another density, over what it made
// before: only what the density changes is set (the layout's places, sizes
// and font heights, and the pictures, Picture.Data); every other property,
// the root's place on the screen and the components stay as they are.
void rereadForm(TComponent& root, const std::string& formName, std::string_view description, FormDensity density);

}  // namespace vcl
