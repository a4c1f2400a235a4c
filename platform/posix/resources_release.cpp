#include <sys/mman.h>
#include <unistd.h>

#include "core/resources.h"

namespace core {

void releaseResource(std::span<const std::uint8_t> bytes) {
    auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    auto begin = (reinterpret_cast<std::uintptr_t>(bytes.data()) + page - 1) & ~(page - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size()) & ~(page - 1);
    // Only whole pages inside the resource; the advice is a hint, its result does not matter.
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

}  // namespace core
