// The embedded resources: a kept resource is the resource's bytes in memory
// of the process's own, copied once and the same copy for every caller; a
// missing one is empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/posix/posix_resources.h"

namespace {

// Whether p lies inside the bytes of some embedded resource.
bool insideEmbedded(const std::uint8_t* p) {
    for (const platform::posix::ResourceEntry& e : platform::posix::resourceTable())
        if (p >= e.data && p < e.data + e.size) return true;
    return false;
}

}  // namespace

TEST(KeptResource, IsACopyOfTheBytesMadeOnceOutsideTheEmbeddedData) {
    for (const char* name : {"READOUT_GLYPHS", "readout_glyphs"}) {
        SCOPED_TRACE(name);
        std::span<const std::uint8_t> embedded = platform::posix::findResource("RCDATA", "READOUT_GLYPHS");
        ASSERT_FALSE(embedded.empty());
        std::span<const std::uint8_t> kept = platform::posix::keptResource("RCDATA", name);
        ASSERT_EQ(kept.size(), embedded.size());
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), embedded.begin()));
        EXPECT_FALSE(insideEmbedded(kept.data())) << "read in place, not copied";
        EXPECT_EQ(platform::posix::keptResource("RCDATA", name).data(), kept.data()) << "copied again";
    }
}

TEST(KeptResource, MissingIsEmpty) {
    EXPECT_TRUE(platform::posix::keptResource("RCDATA", "NO_SUCH_RESOURCE").empty());
    EXPECT_TRUE(platform::posix::keptResource("NO_SUCH_TYPE", "READOUT_GLYPHS").empty());
}
