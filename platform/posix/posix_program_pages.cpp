// Read-only segments given back; see program_pages.h.
// Implements: every PT_LOAD segment without write permission of every loaded
// object, found by dl_iterate_phdr, advised MADV_DONTNEED: clean file pages,
// so nothing is lost, only unmapped until touched again.
// Lacks: choosing pages by use (the kernel brings back what is used).
#include "platform/posix/posix_program_pages.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform::posix {

namespace {

int releaseSegments(dl_phdr_info* info, std::size_t, void* pageSize) {
    auto page = *static_cast<std::uintptr_t*>(pageSize);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) || ph.p_memsz == 0) continue;
        std::uintptr_t begin = (info->dlpi_addr + ph.p_vaddr) & ~(page - 1);
        std::uintptr_t end = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz + page - 1) & ~(page - 1);
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);  // a hint: its result does not matter
    }
    return 0;
}

}  // namespace

void releaseProgramPages() {
    auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    dl_iterate_phdr(releaseSegments, &page);
}

}  // namespace platform::posix
