#include "core/resources.h"

#include <strings.h>

#include <string>

namespace core {

namespace {
bool sameName(std::string_view a, const char* b) {
    std::string s(a);
    return strcasecmp(s.c_str(), b) == 0;
}
}  // namespace

std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name) {
    for (const ResourceEntry& e : resourceTable())
        if (sameName(type, e.type) && sameName(name, e.name)) return {e.data, e.size};
    return {};
}

}  // namespace core
