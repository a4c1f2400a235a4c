// A window's ARGB8888 pixels shared with the compositor (wl_shm): two
// buffers, so one is written while the compositor may still read the other.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/geometry.h"

struct wl_buffer;

namespace platform::wayland {

class ShmBuffer {
public:
    ShmBuffer(core::Size size);   // pixels() empty when the memory could not be had
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    std::uint32_t* pixels() const { return pixels_; }
    core::Size size() const { return size_; }
    bool busy = false;            // attached and not yet released by the compositor
    core::Rect stale;             // what changed since this buffer was last written
    std::function<void()> onRelease;  // the compositor gave it back

private:
    core::Size size_;
    wl_buffer* buffer_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
    std::size_t bytes_ = 0;
};

// The pair of a window; every change is noted in both, and the free one is
// brought up to date before it is shown.
class ShmBuffers {
public:
    void resize(core::Size size);                 // drops the buffers when the size differs
    void damage(const core::Rect& r);             // changed in the picture
    // A buffer not in the compositor's hands (made at the first need), or
    // nullptr when both are and a third is not worth it (the caller paints later).
    ShmBuffer* free();
    core::Size size() const { return size_; }
    std::function<void()> onRelease;  // a buffer came back: a paint put off may go on

private:
    core::Size size_;
    std::unique_ptr<ShmBuffer> buffers_[2];
};

}  // namespace platform::wayland
