// Reads a text form description into an existing form: components are made
// by class name, their properties set in stored order through the classes'
// property tables, events bound to the form's handlers by name.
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

// Throws EFormError naming the form, the line and the fault.
void readForm(TComponent& root, const std::string& formName, std::string_view text, FormDensity density = {});

}  // namespace vcl
