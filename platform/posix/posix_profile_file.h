// The settings file's layer on POSIX systems (core/profile_file.h).
#pragma once
#include "core/profile_file.h"

namespace platform::posix {

// The one layer of the process: locks, links and renames as posix_profile_file.cpp says.
core::profile::file::Layer& files();

}  // namespace platform::posix
