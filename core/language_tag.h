// Language names as the system's settings give them (BCP 47 tags: "de-DE",
// "zh-Hant-TW") turned into the names of the program's catalogs (po/*.po:
// "de_DE", "zh_TW"), which follow the POSIX locale naming.
#pragma once
#include <string>
#include <string_view>

namespace core {

// ll[-Script][-CC][-...] -> ll_CC, or ll without a region. Chinese without a
// region takes the one its script is written in (Hant: zh_TW, Hans: zh_CN).
// Empty for an empty tag.
std::string catalogName(std::string_view tag);

}  // namespace core
