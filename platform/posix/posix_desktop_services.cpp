// The desktop backends' shared services.
// Implements: local time and the locale's time format (posix_clock), the
// environment, the settings folder (beside the program, or for an installed
// copy the user's configuration folder), the settings file's layer, the
// user's languages from the environment, the embedded resources, the bounded
// sound in a child. Lacks: nothing of these members.
#include "platform/posix/posix_desktop_services.h"

#include <cstdlib>

#include "core/desktop_env.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_profile_file.h"
#include "platform/posix/posix_resources.h"
#include "platform/posix/posix_settings_folder.h"
#include "platform/posix/posix_sound.h"

namespace platform::posix {

LocalTime DesktopServices::localTime() { return readLocalTime(); }

core::TimeFormatSettings DesktopServices::timeFormat() {
    static const core::TimeFormatSettings format = readTimeFormat();
    return format;
}

std::optional<std::string> DesktopServices::getEnv(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

void DesktopServices::setEnv(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
}

std::string DesktopServices::settingsFolder(bool create) {
#ifdef VELMORA_INSTALLED  // the packaged build: the program's folder is not the user's
    std::string folder = core::configFolder(std::getenv("XDG_CONFIG_HOME"), homeFolder(std::getenv("HOME")), "velmora");
    if (create) makeFolders(folder);
    return folder;
#else
    return executableFolder();
#endif
}

core::profile::file::Layer& DesktopServices::files() { return posix::files(); }

std::vector<std::string> DesktopServices::userLanguages() {
    return core::messageLanguages([this](const std::string& name) { return getEnv(name); });
}

std::span<const std::uint8_t> DesktopServices::findResource(std::string_view type, std::string_view name) {
    return posix::findResource(type, name);
}

void DesktopServices::releaseResource(std::span<const std::uint8_t> bytes) { posix::releaseResource(bytes); }

void DesktopServices::playWatching(std::string_view resourceName, int fd) {
    static ChildSound sound;
    sound.watch(fd);
    core::playBounded(resourceName, posix::findResource("WAVE", resourceName), sound);
}

}  // namespace platform::posix
