#include "core/resources.h"

#include <string_view>

namespace core {

namespace {
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Resource names match without regard to ASCII case, as the system's lookup does.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}
}  // namespace

std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name) {
    for (const ResourceEntry& e : resourceTable())
        if (sameName(type, e.type) && sameName(name, e.name)) return {e.data, e.size};
    return {};
}

}  // namespace core
