// Shared-memory buffers.
// Implements: an anonymous memory file (memfd) per buffer, mapped here and
// handed to the compositor as an ARGB8888 wl_buffer, its release noted; a
// new buffer counts as all stale. Lacks: buffers larger than the window
// (a resize makes new ones).
#include "platform/wayland/wayland_shm.h"

#include <sys/mman.h>
#include <unistd.h>
#include "platform/wayland/wayland_client.h"

#include <algorithm>

#include "platform/wayland/wayland_context.h"

namespace platform::wayland {

namespace {

// Clears busy before the callback, because the callback may repaint at once and free() must then
// find this buffer available.
void released(void* data, wl_buffer*) {
    auto* b = static_cast<ShmBuffer*>(data);
    b->busy = false;
    if (b->onRelease) b->onRelease();
}
const wl_buffer_listener kBufferListener = {released};

}  // namespace

ShmBuffer::ShmBuffer(core::Size size) : size_(size) {
    stale = {0, 0, size.width, size.height};
    // Four bytes a pixel with no row padding: 300x200 gives a stride of 1200 and 240000 bytes.
    int stride = size.width * 4;
    bytes_ = static_cast<std::size_t>(stride) * static_cast<std::size_t>(size.height);
    int fd = memfd_create("velmora-shm", MFD_CLOEXEC);
    // Each early return leaves pixels_ and buffer_ null, which free() and the destructor test for.
    if (fd < 0) return;
    if (ftruncate(fd, static_cast<off_t>(bytes_)) != 0) {
        close(fd);
        return;
    }
    void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        return;
    }
    pixels_ = static_cast<std::uint32_t*>(p);
    wl_shm_pool* pool = wl_shm_create_pool(context().shm, fd, static_cast<int32_t>(bytes_));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, size.width, size.height, stride, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, and the mapping outlasts the descriptor, so both
    // can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(buffer_, &kBufferListener, this);
}

ShmBuffer::~ShmBuffer() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (pixels_) munmap(pixels_, bytes_);
}

void ShmBuffers::resize(core::Size size) {
    if (size == size_) return;
    size_ = size;
    buffers_[0].reset();
    buffers_[1].reset();
}

void ShmBuffers::damage(const core::Rect& r) {
    for (auto& b : buffers_) {
        // A buffer not made yet needs no note, as it starts out wholly stale.
        if (!b) continue;
        // Grows to the bounding box: 0,0,10,10 with 50,50,60,60 becomes 0,0,60,60. An empty
        // rectangle is replaced, or its zeros would stretch the box to the origin.
        b->stale = b->stale.empty() ? r
                                    : core::Rect{std::min(b->stale.left, r.left), std::min(b->stale.top, r.top),
                                                 std::max(b->stale.right, r.right), std::max(b->stale.bottom, r.bottom)};
    }
}

ShmBuffer* ShmBuffers::free() {
    for (auto& b : buffers_) {
        if (!b) {
            b = std::make_unique<ShmBuffer>(size_);
            // Looks up the pair's onRelease at call time, so the owner may set it later.
            b->onRelease = [this] { if (onRelease) onRelease(); };
        }
        if (!b->pixels()) return nullptr;
        if (!b->busy) return b.get();
    }
    return nullptr;
}

}  // namespace platform::wayland
