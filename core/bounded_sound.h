// The rules of a synchronous sound that cannot hold its caller for ever, the
// same on every system; the backend gives only the blocking play call and the
// way it runs apart from the caller and is given up.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "core/wave.h"

namespace core {

// How long a sound may hold its caller beyond its own length.
inline constexpr std::chrono::milliseconds kSoundGrace{1000};

// What a backend gives the runner below.
class SoundOutput {
public:
    enum class Apart {
        Ended,       // the job ended within the limit
        GivenUp,     // the limit passed, or the backend had cause to stop waiting sooner
        NotStarted,  // the job could not be started
    };

    virtual ~SoundOutput() = default;
    // Plays the sound to its end; false, returning at once, when it cannot
    // be played (no device, a format refused). Called inside the job, apart
    // from the caller. `name` is the sound's resource, `wave` its samples: a
    // backend plays whichever its system takes.
    virtual bool playBlocking(std::string_view name, const Wave& wave) = 0;
    // Runs `job` apart from the caller (a child process, a thread) and waits
    // for it at most `limit`; a job still running then is given up (killed,
    // or left to end by itself where killing it would wait as well).
    virtual Apart runApart(std::function<void()> job, std::chrono::milliseconds limit) = 0;
    // Whether a job given up earlier still runs.
    virtual bool stuck() = 0;
};

// What became of a sound (the program's caller sees only that the call returned).
enum class SoundEnd { Ended, GivenUp, Unplayable, Skipped, NotStarted };

// Plays the WAVE file `file` (the resource `name`) and returns when it has
// ended, at least the sound's length after it began also on a device that
// swallows the samples at once, or could not be played; at the latest the
// sound's length and kSoundGrace after the job began. One sound at a time:
// while a given-up one still runs, a new one is skipped at once, not piled
// behind it on the same device. Nothing starts for a file that is no
// playable PCM WAVE or holds no samples. A job given up may still read
// `file` and use `out` after the call: both must live as long as the program
// (the program's resources and a backend's static output do).
SoundEnd playBounded(std::string_view name, std::span<const std::uint8_t> file, SoundOutput& out);

}  // namespace core
