// TIniFile on POSIX: a write into a folder the user may not write to is
// refused with the full path and leaves the file as it was.
#include "framework/ini_file.h"

#include "framework/exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/file_fixture.h"

namespace fs = std::filesystem;

namespace {

// Permission bits do not stop root, so the write runs as nobody in a child.
TEST(IniFile, WriteIntoReadOnlyFolderThrowsAndKeepsTheFile) {
    test::TempDir dir;
    const std::string ini = dir.file("Zamtrel.ini");
    test::spit(ini, "[Position]\nX=1\n");
    fs::permissions(ini, static_cast<fs::perms>(0666));
    fs::permissions(dir.path(), static_cast<fs::perms>(0555));
    const std::string report = test::inChild([&]() -> std::string {
        if (std::string dropped = test::dropPrivileges(); !dropped.empty()) return "SKIP: " + dropped;
        try {
            vcl::TIniFile file(ini);
            file.WriteInteger("Position", "X", 5);
        } catch (const vcl::EIniFileException& e) {
            return e.what();
        }
        return "written";
    });
    if (report.rfind("SKIP", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "Unable to write to " + ini);
    EXPECT_EQ(test::slurp(ini), "[Position]\nX=1\n");
}

}  // namespace
