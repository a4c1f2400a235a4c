// Reads a text form description into an existing form: components are made
// by class name, their properties set in stored order through the classes'
// property tables, events bound to the form's handlers by name.
#pragma once
#include <string>
#include <string_view>

namespace vcl {

class TComponent;

// Throws EFormError naming the form, the line and the fault.
void readForm(TComponent& root, const std::string& formName, std::string_view text);

}  // namespace vcl
