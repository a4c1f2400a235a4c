// Sound output through ALSA, each sound in a child process of its own: the
// mechanism under the portable rules of core/bounded_sound.h.
#pragma once
#include "core/bounded_sound.h"
#include "platform/posix/posix_bounded_child.h"

namespace platform::posix {

class ChildSound final : public core::SoundOutput {
public:
    // A descriptor (the display connection) whose hang-up by its peer ends
    // the wait at once and kills the child, so that the caller notices the
    // loss without delay; -1: none.
    void watch(int fd) { watchFd_ = fd; }

    // In the child: the samples on the "default" PCM, written and drained.
    // False without a device, or when it refuses the format; says nothing.
    bool playBlocking(std::string_view name, const core::Wave& wave) override;
    // Forked, not re-executed: the job runs on a copy of the caller's memory
    // and loads libasound there, so the caller never maps the library. At the
    // limit the child is killed and reaped, and nothing of it stays.
    Apart runApart(std::function<void()> job, std::chrono::milliseconds limit) override;
    bool stuck() override { return child_.busy(); }

private:
    BoundedChild child_;
    int watchFd_ = -1;
};

}  // namespace platform::posix
