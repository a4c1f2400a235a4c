// The test program's embedded resources, found as the program finds them:
// through the running platform (platform::Platform::findResource).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/platform.h"

namespace test {

inline std::span<const std::uint8_t> programResource(std::string_view type, std::string_view name) {
    return platform::current().findResource(type, name);
}

}  // namespace test
