// A path's folder, split at the last of the system's separators.
#include "core/path_text.h"

#include <gtest/gtest.h>

namespace {

struct FolderCase {
    const char* path;
    const char* separators;
    const char* folder;
};

const FolderCase kFolders[] = {
    {"/opt/velmora/velmora", "/", "/opt/velmora/"},
    {"/velmora", "/", "/"},
    {"velmora", "/", ""},                                    // a bare name
    {"", "/", ""},
    {"/opt/velmora/", "/", "/opt/velmora/"},                 // a folder already
    {"C:\\Program Files\\Velmora\\Velmora.exe", "\\:", "C:\\Program Files\\Velmora\\"},
    {"C:Velmora.exe", "\\:", "C:"},                          // a drive's current folder
    {"C:\\a/b\\c.exe", "\\:", "C:\\a/b\\"},                  // "/" is no separator there
    {"C:\\a\\b/c.exe", "\\/:", "C:\\a\\b/"},                 // for the file layer it is
    {"/opt/velmora\\x", "/\\", "/opt/velmora\\"},            // either system's spelling
    {"/opt/vel\\mora/x", "/", "/opt/vel\\mora/"},            // "\\" is a name's on POSIX
};

TEST(PathText, TheFolderEndsAtTheLastSeparator) {
    for (const auto& c : kFolders) {
        EXPECT_EQ(core::folderOf(std::string_view(c.path), c.separators), c.folder) << c.path;
        std::string path(c.path), separators(c.separators), folder(c.folder);
        EXPECT_EQ(core::folderOf(std::wstring(path.begin(), path.end()), std::wstring(separators.begin(), separators.end())),
                  std::wstring(folder.begin(), folder.end()))
            << c.path << " (wide)";
    }
}

}  // namespace
