// Giving back the memory that only start-up used.
#pragma once

namespace platform::posix {

// Drops the resident pages of the read-only segments of the program and of
// the libraries it has loaded (code, constants, the embedded resources):
// after start-up most are not used again, and those that are come back from
// the page cache at their next use, a minor fault each. Writable segments,
// relocated ones included, are left alone.
void releaseProgramPages();

}  // namespace platform::posix
