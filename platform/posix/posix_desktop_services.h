// The members of the Platform that the Linux program's window-system
// backends (X11, Wayland) share: the system's services under the seam that
// have nothing to do with the window system. A backend derives from this and
// adds windows, the loop, menus, boxes, screens, text and sound.
#pragma once
#include "platform/platform.h"

namespace platform::posix {

class DesktopServices : public Platform {
public:
    LocalTime localTime() override;
    // Nothing announces a change of the locale here: the one read at the start.
    core::TimeFormatSettings timeFormat() override;
    std::optional<std::string> getEnv(const std::string& name) override;
    void setEnv(const std::string& name, const std::string& value) override;
    std::string settingsFolder(bool create) override;
    core::profile::file::Layer& files() override;
    std::vector<std::string> userLanguages() override;
    std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name) override;
    void releaseResource(std::span<const std::uint8_t> bytes) override;

protected:
    // Plays the resource in a child process whose wait also ends when the
    // window system's connection `fd` hangs up (core::playBounded's rules).
    void playWatching(std::string_view resourceName, int fd);
};

}  // namespace platform::posix
