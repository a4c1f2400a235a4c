// The "\\?\" form the Windows file layer gives long paths, case by case:
// drive and UNC paths at and past the length where the directory functions
// refuse them, with forward slashes, and the paths it leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "platform/windows/windows_long_path.h"

namespace {

using platform::windows::kLongPathFrom;
using platform::windows::longPath;

// A path of exactly n characters: head, then "x" folders to fill.
std::wstring padded(const std::wstring& head, std::size_t n, wchar_t sep = L'\\') {
    // Adds two characters at a time while they fit, so at most one "y" is left to add: from a head
    // of 3, n = 10 goes 3, 5, 7, 9 and then takes a "y", while n = 9 ends on a separator. A head
    // already longer than n comes back uncut.
    std::wstring p = head;
    while (p.size() + 2 <= n) p += std::wstring(1, L'x') + sep;
    while (p.size() < n) p += L'y';
    return p;
}

// Cuts each wide character down to one char, which keeps the text intact only for ASCII, as the
// paths below are; other characters could compare equal when they differ.
std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

struct Case {
    const char* what;
    std::wstring in, out;
};

TEST(LongPath, AbsoluteLongPathsArePrefixedTheOthersLeftAlone) {
    const std::size_t L = kLongPathFrom;
    const std::wstring longDrive = padded(L"C:\\", L), longUnc = padded(L"\\\\server\\share\\", L + 40);
    const std::wstring slashed = padded(L"D:/", L + 1, L'/');
    // The expected text has backslashes throughout, because the system takes a "\\?\" path
    // literally and no longer turns "/" into a separator.
    std::wstring slashedBack = slashed;
    for (wchar_t& c : slashedBack) c = c == L'/' ? L'\\' : c;
    std::wstring mixedUnc = padded(L"//server/share\\", L + 3, L'/');
    std::wstring mixedUncBack = mixedUnc;
    for (wchar_t& c : mixedUncBack) c = c == L'/' ? L'\\' : c;
    // For UNC rows, substr(1) drops one of the two leading backslashes, so "\\server\share\" is
    // expected as "\\?\UNC\server\share\". Long relative and rooted paths are expected unchanged:
    // the prefix would stop the system resolving them against the current folder or drive.
    const Case cases[] = {
        {"a short drive path", L"C:\\Velmora\\Zamtrel.ini", L"C:\\Velmora\\Zamtrel.ini"},
        {"a short one with slashes: the system normalises it itself", L"C:/Velmora/Zamtrel.ini",
         L"C:/Velmora/Zamtrel.ini"},
        {"one character short of the limit", padded(L"C:\\", L - 1), padded(L"C:\\", L - 1)},
        {"a drive path at the limit", longDrive, L"\\\\?\\" + longDrive},
        {"a drive path of 300 characters", padded(L"c:\\", 300), L"\\\\?\\" + padded(L"c:\\", 300)},
        {"a long drive path with slashes", slashed, L"\\\\?\\" + slashedBack},
        {"a long UNC path", longUnc, L"\\\\?\\UNC" + longUnc.substr(1)},
        {"a long UNC path with slashes", mixedUnc, L"\\\\?\\UNC" + mixedUncBack.substr(1)},
        {"a short UNC path", L"\\\\server\\share\\Zamtrel.ini", L"\\\\server\\share\\Zamtrel.ini"},
        {"a long relative path", padded(L"Velmora\\", L + 10), padded(L"Velmora\\", L + 10)},
        {"a long path relative to a drive's folder", padded(L"C:Velmora\\", L + 10), padded(L"C:Velmora\\", L + 10)},
        {"a long path rooted on the current drive", padded(L"\\Velmora\\", L + 10), padded(L"\\Velmora\\", L + 10)},
        {"already prefixed", L"\\\\?\\" + longDrive, L"\\\\?\\" + longDrive},
        {"already prefixed UNC", L"\\\\?\\UNC" + longUnc.substr(1), L"\\\\?\\UNC" + longUnc.substr(1)},
        {"a device path", padded(L"\\\\.\\C:\\", L + 5), padded(L"\\\\.\\C:\\", L + 5)},
        {"an object manager path", padded(L"\\??\\C:\\", L + 5), padded(L"\\??\\C:\\", L + 5)},
        {"empty", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the length shown
        // is the input's.
        EXPECT_EQ(narrow(longPath(c.in)), narrow(c.out)) << c.in.size() << " characters";
    }
}

}  // namespace
