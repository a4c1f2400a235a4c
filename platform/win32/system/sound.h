// Sound output through the system's PlaySound.
#pragma once
#include "core/wave.h"

namespace platform::win32 {

// Plays the wave and returns when it has ended, or when it could not be
// played (no device), or at the latest a little after its length.
void playWave(const core::Wave& w);

}  // namespace platform::win32
