// The bounded sound's rules; the backend's mechanism does the rest.
#include "core/bounded_sound.h"

#include <optional>
#include <string>
#include <thread>

namespace core {

SoundEnd playBounded(std::string_view name, std::span<const std::uint8_t> file, SoundOutput& out) {
    std::optional<Wave> wave = parseWave(file);
    if (!wave || wave->frames() == 0) return SoundEnd::Unplayable;
    if (out.stuck()) return SoundEnd::Skipped;
    const auto length = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(wave->seconds()));
    // A given-up job may outlive this call: it keeps its own name and wave;
    // the samples stay in `file` (see the header).
    auto job = [&out, name = std::string(name), w = *wave, length] {
        const auto end = std::chrono::steady_clock::now() + length;
        // A device that swallows the samples at once must not shorten the
        // sound; one that cannot play it holds nothing. Until the clock says
        // so: some systems' sleeps end a little early.
        if (out.playBlocking(name, w))
            while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_until(end);
    };
    switch (out.runApart(job, length + kSoundGrace)) {
    case SoundOutput::Apart::Ended: return SoundEnd::Ended;
    case SoundOutput::Apart::GivenUp: return SoundEnd::GivenUp;
    case SoundOutput::Apart::NotStarted: break;
    }
    return SoundEnd::NotStarted;
}

}  // namespace core
