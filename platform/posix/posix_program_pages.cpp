// Read-only segments given back; see program_pages.h.
// Implements: every PT_LOAD segment without write permission of every loaded
// object, found by dl_iterate_phdr, advised MADV_DONTNEED: clean file pages,
// so nothing is lost, only unmapped until touched again. The ranges are all
// found first and advised after: reading a program header after its page had
// gone would bring back that page and, by the kernel's fault-around, every
// page of the dynamic tables beside it.
// Lacks: choosing pages by use (the kernel brings back what is used).
#include "platform/posix/posix_program_pages.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform::posix {

namespace {

struct Range {
    std::uintptr_t begin, end;
};

// Enough for the program and the libraries a clock loads; more are advised in a second pass.
struct Ranges {
    static constexpr int kMost = 256;
    Range range[kMost];
    int count = 0;
    int skip = 0;  // ranges advised in an earlier pass
    int seen = 0;
    std::uintptr_t page = 0;
};

int collect(dl_phdr_info* info, std::size_t, void* data) {
    auto& r = *static_cast<Ranges*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) || ph.p_memsz == 0) continue;
        if (r.seen++ < r.skip || r.count == Ranges::kMost) continue;
        std::uintptr_t begin = (info->dlpi_addr + ph.p_vaddr) & ~(r.page - 1);
        std::uintptr_t end = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz + r.page - 1) & ~(r.page - 1);
        r.range[r.count++] = {begin, end};
    }
    return 0;
}

}  // namespace

// Placed with the tick's code (hot): it runs after start-up's pages are gone,
// and a page of code it brought back would stay.
__attribute__((hot)) void releaseProgramPages() {
    Ranges r;
    r.page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    do {
        r.count = 0;
        r.seen = 0;
        dl_iterate_phdr(collect, &r);
        for (int i = 0; i < r.count; ++i)  // a hint: its result does not matter
            madvise(reinterpret_cast<void*>(r.range[i].begin), r.range[i].end - r.range[i].begin, MADV_DONTNEED);
        r.skip += r.count;
    } while (r.count == Ranges::kMost);
}

}  // namespace platform::posix
