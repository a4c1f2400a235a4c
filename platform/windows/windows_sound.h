// Sound output through the system's PlaySound, on a thread of its own: the
// mechanism under the portable rules of core/bounded_sound.h.
#pragma once
#include <memory>

#include "core/bounded_sound.h"

namespace platform::windows {

class ThreadSound final : public core::SoundOutput {
public:
    // The program's WAVE resource of that name, found by the system among
    // the module's resources and played synchronously; false when it could
    // not be played (no device).
    bool playBlocking(std::string_view name, const core::Wave& wave) override;
    // The job on a thread, waited for at most `limit`; then the thread is
    // left to end by itself. Not stopped: the system's stop waits for a hung
    // device too.
    Apart runApart(std::function<void()> job, std::chrono::milliseconds limit) override;
    bool stuck() override;

private:
    struct Job;
    std::shared_ptr<Job> last_;  // the last job's, also when it was left running
};

}  // namespace platform::windows
