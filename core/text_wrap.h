// A message's text in the lines a box shows: split at its newlines (a
// carriage return before one dropped), each paragraph wrapped at spaces to
// the width the caller measures, a word wider than that broken between
// characters (never inside a UTF-8 sequence).
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace core {

// fits(line): whether line is narrow enough for the box.
std::vector<std::string> wrapText(const std::string& text, const std::function<bool(const std::string&)>& fits);

}  // namespace core
