// The text form of form descriptions: "object Name: TClass", properties
// "Name = value" (integers, 'strings' with #codes and '+' joins, identifiers,
// [sets], {hexadecimal bytes}), nested objects, "end".
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "framework/form_value.h"

namespace vcl {

// Calls `sink` for each part of `text` in stored order. Throws EFormError
// "<formName>, line N: <fault>" for a text that is not a description.
void parseFormText(std::string_view text, const std::string& formName, FormSink& sink);

// The bytes of a binary value's digits (PropValue::source) read before.
std::vector<std::uint8_t> binaryBytes(std::string_view digits);

}  // namespace vcl
