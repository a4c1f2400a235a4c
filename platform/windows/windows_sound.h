// Sound output through the system's PlaySound.
#pragma once
#include <string_view>

namespace platform::windows {

// Plays the program's WAVE resource of that name with PlaySound (the system
// finds it among the module's resources) and returns when it has ended, or
// could not be played (no device), or at the latest 2 s after its length; and
// at once, playing nothing, while an earlier sound still hangs in the system.
void playResource(std::string_view name);

}  // namespace platform::windows
