// Resources embedded in the executable, found by type and name at run time.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace core {

// Types as the resource script names them: "WAVE", "RCDATA", "GROUP_ICON", "ICON".
// Names are matched without regard to case; an empty span when missing.
std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name);

struct ResourceEntry {
    const char* type;
    const char* name;
    const std::uint8_t* data;
    std::size_t size;
};

// The table the build generates from resources/resources.list.
std::span<const ResourceEntry> resourceTable();

}  // namespace core

namespace core {

// Tells the system the resource's bytes will not be read again soon, so its
// pages need not stay resident (they are read back from the executable if
// they are). For data read once at start, such as the form descriptions.
void releaseResource(std::span<const std::uint8_t> bytes);

}  // namespace core
