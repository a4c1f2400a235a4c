// Resources embedded in the executable, as the portable code asks for them:
// a lookup by type and name that the running system provides
// (platform::Platform::findResource).
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace core {

// Types as the resource script names them: "WAVE", "RCDATA", "GROUP_ICON", "ICON".
// Names are matched without regard to case; an empty span when missing.
using ResourceLookup = std::function<std::span<const std::uint8_t>(std::string_view type, std::string_view name)>;

}  // namespace core
