// What Velmora.exe carries, read through the system's resource services
// from the executable itself (loaded as data): every entry of the program's
// resource list under the system's type for it, in the language the program
// carries it in, byte for byte the file it was made from; the version record
// and the manifest; and that the system's icon lookup by name gives the
// program's icon. Run in the folder of Velmora.exe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// One line of resources/resources.list: its type and name as written there,
// and the file its bytes come from.
struct Listed {
    const wchar_t* type;
    const wchar_t* name;
    const char* file;
};

const Listed kListed[] = {
#include "program_resources.inc"
};

constexpr LANGID kRussian = MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA);  // 0x0419
constexpr LANGID kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);         // 0

// The system's numbered type for a listed type name; any other name is its own type.
const wchar_t* systemType(const std::wstring& listed) {
    if (listed == L"RCDATA") return MAKEINTRESOURCEW(10);
    if (listed == L"ICON") return MAKEINTRESOURCEW(3);
    if (listed == L"GROUP_ICON") return MAKEINTRESOURCEW(14);
    return listed.c_str();
}

// A name of digits is a numbered resource, as the list writes the icons.
std::wstring systemName(const std::wstring& listed) {
    return listed.find_first_not_of(L"0123456789") == std::wstring::npos ? L"#" + listed : listed;
}

// The window descriptions are neutral; the sound and the icons are Russian.
LANGID carriedIn(const std::wstring& listed) { return listed == L"RCDATA" ? kNeutral : kRussian; }

std::string fileBytes(const char* path) {
    std::string out;
    if (FILE* f = std::fopen(path, "rb")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

class ProgramResources : public ::testing::Test {
protected:
    HMODULE exe = LoadLibraryExW(L"Velmora.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    void TearDown() override {
        if (exe) FreeLibrary(exe);
    }
    std::vector<LANGID> languages(const wchar_t* type, const wchar_t* name) {
        std::vector<LANGID> out;
        EnumResourceLanguagesW(
            exe, type, name,
            [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR to) -> BOOL {
                reinterpret_cast<std::vector<LANGID>*>(to)->push_back(language);
                return TRUE;
            },
            reinterpret_cast<LONG_PTR>(&out));
        return out;
    }
    std::string bytes(const wchar_t* type, const wchar_t* name, LANGID language) {
        HRSRC info = FindResourceExW(exe, type, name, language);
        if (!info) return {};
        const void* data = LockResource(LoadResource(exe, info));
        return data ? std::string(static_cast<const char*>(data), SizeofResource(exe, info)) : std::string();
    }
};

TEST_F(ProgramResources, EveryListedResourceIsThereInItsLanguageAsItsFile) {
    ASSERT_NE(exe, nullptr) << "Velmora.exe not found in the current folder";
    ASSERT_GE(std::size(kListed), 9u) << "the sound, the icon group, five icons and two window descriptions";
    for (const Listed& l : kListed) {
        SCOPED_TRACE(narrow(std::wstring(l.type) + L" " + l.name));
        std::wstring type = l.type, name = systemName(l.name);
        std::string expected = fileBytes(l.file);
        ASSERT_FALSE(expected.empty()) << "cannot read " << l.file;
        std::string carried = bytes(systemType(type), name.c_str(), carriedIn(type));
        ASSERT_FALSE(carried.empty()) << "missing in its language";
        EXPECT_TRUE(carried == expected) << carried.size() << " bytes carried, " << expected.size() << " in " << l.file;
        // The lookup by language falls back to another one; the list of the
        // resource's languages does not.
        EXPECT_EQ(languages(systemType(type), name.c_str()), std::vector<LANGID>{carriedIn(type)});
    }
}

TEST_F(ProgramResources, TheVersionRecordNamesTheProductAndItsVersion) {
    ASSERT_NE(exe, nullptr);
    std::string v = bytes(MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), kRussian);
    ASSERT_GE(v.size(), sizeof(VS_FIXEDFILEINFO));
    auto has = [&](const std::wstring& text) {
        std::string utf16(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
        return v.find(utf16) != std::string::npos;
    };
    EXPECT_TRUE(has(L"ProductName"));
    EXPECT_TRUE(has(L"Velmora"));
    EXPECT_TRUE(has(L"ProductVersion"));
    EXPECT_TRUE(has(std::wstring(VELMORA_VERSION_W)));
    EXPECT_TRUE(has(L"041904B0")) << "the strings are Russian's, in UTF-16";
    // The fixed part: its signature, then the file's version as numbers.
    std::size_t at = v.find(std::string("\xBD\x04\xEF\xFE", 4));
    ASSERT_NE(at, std::string::npos);
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, v.data() + at, sizeof fixed);
    EXPECT_EQ(HIWORD(fixed.dwFileVersionMS), VELMORA_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed.dwFileVersionMS), VELMORA_VERSION_MINOR);
}

TEST_F(ProgramResources, TheManifestRunsAsTheInvokerOnTheCommonControls) {
    ASSERT_NE(exe, nullptr);
    std::string m = bytes(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), kNeutral);
    EXPECT_NE(m.find("requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << m;
    EXPECT_NE(m.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(m.find("name=\"Velmora\""), std::string::npos);
}

TEST_F(ProgramResources, TheIconIsFoundByNameAsTheSystemLooksItUp) {
    ASSERT_NE(exe, nullptr);
    HICON icon = LoadIconW(exe, L"MAINICON");
    ASSERT_NE(icon, nullptr);
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    BITMAP b{};
    GetObjectW(ii.hbmMask, sizeof b, &b);
    EXPECT_EQ(b.bmWidth, 32);
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
}

// The program's icon group as the system reads it: its sizes in order, the
// image the system picks for each size being that size's own (and one it
// can make an icon of, the 256-pixel PNG too), and no icon image in the
// program that the group does not name.
TEST_F(ProgramResources, TheIconGroupHoldsEachSizeAndTheProgramNoOtherIconImage) {
    ASSERT_NE(exe, nullptr);
    std::string g = bytes(MAKEINTRESOURCEW(14), L"MAINICON", kRussian);
    ASSERT_GE(g.size(), 6u);
    auto u8 = [&](std::size_t at) { return unsigned(static_cast<unsigned char>(g[at])); };
    unsigned count = u8(4) | u8(5) << 8;
    ASSERT_EQ(g.size(), 6 + 14 * std::size_t(count));
    std::vector<int> sizes, ids;
    for (unsigned i = 0; i < count; ++i) {
        sizes.push_back(u8(6 + 14 * i) ? int(u8(6 + 14 * i)) : 256);
        ids.push_back(int(u8(6 + 14 * i + 12) | u8(6 + 14 * i + 13) << 8));
    }
    EXPECT_EQ(sizes, (std::vector<int>{32, 16, 24, 48, 256})) << "32 pixels first";
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(std::to_string(sizes[i]) + " pixels");
        int picked = LookupIconIdFromDirectoryEx(reinterpret_cast<PBYTE>(g.data()), TRUE, sizes[i], sizes[i], LR_DEFAULTCOLOR);
        EXPECT_EQ(picked, ids[i]);
        std::string im = bytes(MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(ids[i]), kRussian);
        ASSERT_FALSE(im.empty());
        HICON icon = CreateIconFromResourceEx(reinterpret_cast<PBYTE>(im.data()), DWORD(im.size()), TRUE, 0x00030000,
                                              sizes[i], sizes[i], LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr);
        ICONINFO ii{};
        ASSERT_TRUE(GetIconInfo(icon, &ii));
        BITMAP b{};
        GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof b, &b);
        EXPECT_EQ(b.bmWidth, sizes[i]);
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
        DestroyIcon(icon);
    }
    std::vector<int> carried;
    EnumResourceNamesW(
        exe, MAKEINTRESOURCEW(3),
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR to) -> BOOL {
            if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<int>*>(to)->push_back(int(reinterpret_cast<ULONG_PTR>(name)));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&carried));
    std::sort(carried.begin(), carried.end());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(carried, ids) << "every icon image the program carries is one of its group's";
}

}  // namespace
