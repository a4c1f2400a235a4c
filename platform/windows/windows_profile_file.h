// The settings file's layer on Windows (core/profile_file.h).
#pragma once
#include "core/profile_file.h"

namespace platform::windows {

// The one layer of the process: locks, copies and renames as profile_file.cpp says.
core::profile::file::Layer& files();

}  // namespace platform::windows
