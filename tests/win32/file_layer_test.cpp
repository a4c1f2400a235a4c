// The Windows file layer where other programs hold the settings file: one
// that opened it without sharing its deletion (an editor, a scanner) delays
// a write until it lets go, for about a second; held longer, the write is
// refused and the file stays as it was. Nothing of the layer's, nor of the
// system's, is left in the folder either way. A read-only file refuses writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "core/profile.h"
#include "tests/support/file_fixture.h"

#include <windows.h>

namespace {

using namespace std::chrono_literals;

const std::string kOld = "[Position]\r\nX=1\r\n";

struct HeldCase {
    const char* what;
    std::chrono::milliseconds held;
    bool written;
};

const HeldCase kHeld[] = {
    {"let go after 300 ms: the write waits and is made", 300ms, true},
    {"held for 3 s: the write is refused", 3000ms, false},
};

TEST(Win32FileLayer, AFileHeldWithoutSharingItsDeletionDelaysTheWriteOrRefusesIt) {
    for (const HeldCase& c : kHeld) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        std::string ini = dir.file("Zamtrel.ini");
        test::spit(ini, kOld);
        std::wstring wide = std::filesystem::path(ini).wstring();
        HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        std::thread other([&] {
            std::this_thread::sleep_for(c.held);
            CloseHandle(h);
        });
        bool written = core::profile::writeString(ini, "Position", "X", "2");
        other.join();
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(test::slurp(ini), c.written ? "[Position]\r\nX=2\r\n" : kOld);
        EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"Zamtrel.ini"});
    }
}

TEST(Win32FileLayer, AReadOnlyFileRefusesTheWriteAndStaysAsItWas) {
    test::TempDir dir;
    std::string ini = dir.file("Zamtrel.ini");
    test::spit(ini, kOld);
    std::wstring wide = std::filesystem::path(ini).wstring();
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(core::profile::writeString(ini, "Position", "X", "2"));
    EXPECT_EQ(test::slurp(ini), kOld);
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"Zamtrel.ini"});
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
