// Resources embedded in the executable on POSIX systems: the build binds
// them in with .incbin and generates their table (resources/CMakeLists.txt);
// they are searched here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform::posix {

struct ResourceEntry {
    const char* type;
    const char* name;
    const std::uint8_t* data;
    std::size_t size;
};

// The table the build generates from resources/resources.list.
std::span<const ResourceEntry> resourceTable();

// The entry of that type and name in the table, both matched without regard
// to ASCII case, as the system's lookup on Windows does; empty when missing.
std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name);

// Tells the system the resource's bytes will not be read again soon, so its
// pages need not stay resident (they are read back from the executable if
// they are). For data read once at start, such as the form descriptions.
void releaseResource(std::span<const std::uint8_t> bytes);

// The resource's bytes copied, once, into the process's own memory, and that
// copy for as long as the program runs; empty when missing. For the few
// bytes every tick reads (the readout's glyphs): read in place, each tick
// would keep a page of the executable mapped and, by the kernel's
// fault-around, the pages beside it; the copy sits among the heap's pages
// the tick writes anyway.
std::span<const std::uint8_t> keptResource(std::string_view type, std::string_view name);

}  // namespace platform::posix
