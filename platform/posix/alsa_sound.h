// Sound output through ALSA.
#pragma once
#include "core/wave.h"

namespace platform::posix {

// Plays the wave on the "default" PCM and returns when it has ended, also on
// devices that take samples faster than they play them. Without a device, or
// when the device refuses the format, returns at once and says nothing.
void playWave(const core::Wave& w);

}  // namespace platform::posix
