// Sound output through ALSA.
#pragma once
#include "core/wave.h"

namespace platform::posix {

// Plays the wave on the "default" PCM and returns when it has ended, also on
// devices that take samples faster than they play them. Without a device, or
// when the device refuses the format, returns at once and says nothing.
// The sound plays in a child process and the wait for it is bounded: at most
// the sound's length and a second, however the sound system hangs; then the
// child is killed, and nothing of it (nor libasound) stays with the caller.
// When `watchFd` (>= 0, the display connection) is hung up by its peer the
// child is killed and the call returns at once, so the caller notices the
// loss without delay.
void playWave(const core::Wave& w, int watchFd = -1);

}  // namespace platform::posix
