// Resources embedded in the executable on Windows: bound by the resource
// script, found by the system's own lookup.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace platform::windows {

// The module's resource of that type ("RCDATA", "ICON", "GROUP_ICON" as the
// system's numbered types, others by name) and name; empty when missing.
std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name);

// Takes the resource's pages out of the working set (read once at start).
void releaseResource(std::span<const std::uint8_t> bytes);

}  // namespace platform::windows
