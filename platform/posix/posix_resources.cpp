// Embedded resources on POSIX systems: the table the build generates from
// resources/resources.list, linked into the program.
// Implements: findResource (types and names without regard to ASCII case, as
// the Windows lookup matches them), releaseResource (madvise of the whole
// pages inside the bytes), keptResource (a copy on the heap per resource,
// made at the first call, never freed). Lacks: resources of other files.
#include "platform/posix/posix_resources.h"

#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace platform::posix {

namespace {
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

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

void releaseResource(std::span<const std::uint8_t> bytes) {
    auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    auto begin = (reinterpret_cast<std::uintptr_t>(bytes.data()) + page - 1) & ~(page - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size()) & ~(page - 1);
    // Only whole pages inside the resource; the advice is a hint, its result does not matter.
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

std::span<const std::uint8_t> keptResource(std::string_view type, std::string_view name) {
    static std::map<std::string, std::vector<std::uint8_t>> copies;
    std::span<const std::uint8_t> bytes = findResource(type, name);
    if (bytes.empty()) return {};
    std::vector<std::uint8_t>& copy = copies[std::string(type) + '/' + std::string(name)];
    if (copy.empty()) {
        copy.assign(bytes.begin(), bytes.end());
        releaseResource(bytes);
    }
    return copy;
}

}  // namespace platform::posix
