// What Velmora.exe carries, read through the system's resource services
// from the executable itself (loaded as data): every entry of the program's
// resource list under the system's type for it, in the language the program
// carries it in, byte for byte the file it was made from; the version record
// (as the shell reads it) and the manifest; and that the system's icon lookup by name gives the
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

unsigned u8at(const std::string& s, std::size_t at) { return static_cast<unsigned char>(s[at]); }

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
    ASSERT_GE(std::size(kListed), 7u) << "the sound, the icon group, three icons and two window descriptions";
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

// The version record as the shell reads it (GetFileVersionInfoW and
// VerQueryValueW on the file): language-neutral strings in Unicode, the
// record itself a neutral resource, and the fixed part's version numbers.
TEST_F(ProgramResources, TheVersionRecordIsLanguageNeutralAndNamesTheProductAndItsVersion) {
    ASSERT_NE(exe, nullptr);
    EXPECT_EQ(languages(MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1)), std::vector<LANGID>{kNeutral});
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(L"Velmora.exe", &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> record(size);
    ASSERT_TRUE(GetFileVersionInfoW(L"Velmora.exe", 0, size, record.data()));
    void* at = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", &at, &length));
    ASSERT_EQ(length, 4u) << "one language and code page";
    const WORD* translation = static_cast<const WORD*>(at);
    EXPECT_EQ(translation[0], 0x0000) << "LANG_NEUTRAL";
    EXPECT_EQ(translation[1], 0x04b0) << "Unicode (1200)";
    auto value = [&](const std::wstring& name) -> std::wstring {
        void* text = nullptr;
        UINT chars = 0;
        std::wstring key = L"\\StringFileInfo\\000004b0\\" + name;
        if (!VerQueryValueW(record.data(), key.c_str(), &text, &chars) || !text) return L"(missing)";
        return std::wstring(static_cast<const wchar_t*>(text), chars && static_cast<const wchar_t*>(text)[chars - 1] == 0 ? chars - 1 : chars);
    };
    EXPECT_EQ(narrow(value(L"ProductName")), "Velmora");
    EXPECT_EQ(narrow(value(L"OriginalFilename")), "Velmora.exe");
    EXPECT_EQ(narrow(value(L"InternalName")), "Velmora");
    EXPECT_EQ(value(L"ProductVersion"), std::wstring(VELMORA_VERSION_W));
    EXPECT_EQ(value(L"FileVersion"), std::wstring(VELMORA_VERSION_W));
    EXPECT_NE(value(L"FileDescription"), L"(missing)");
    EXPECT_NE(value(L"CompanyName"), L"(missing)");
    // The licence's holder and year, as LICENSE's own copyright line has them.
    std::string license = fileBytes(VELMORA_LICENSE);
    std::size_t line = license.find("Copyright");
    ASSERT_NE(line, std::string::npos) << "no copyright line in " << VELMORA_LICENSE;
    std::string holder = license.substr(line, license.find_first_of("\r\n", line) - line);
    EXPECT_EQ(narrow(value(L"LegalCopyright")), holder);
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), VELMORA_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), VELMORA_VERSION_MINOR);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
}

TEST_F(ProgramResources, TheManifestRunsAsTheInvokerOnTheCommonControlsAwareOfDensityAndLongPaths) {
    ASSERT_NE(exe, nullptr);
    std::string m = bytes(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), kNeutral);
    EXPECT_NE(m.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos) << m;
    EXPECT_NE(m.find(">true/pm</dpiAware>"), std::string::npos) << "the systems before per-monitor v2";
    EXPECT_NE(m.find("requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << m;
    EXPECT_NE(m.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(m.find("name=\"Velmora\""), std::string::npos);
    // Paths past MAX_PATH, where the system allows them (the 2016 settings' element).
    EXPECT_NE(m.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>"),
              std::string::npos);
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

// The program's icon group as the system reads it: three 32-pixel images of
// 2, 8 and 16 colours, each one the system makes an icon of; at the screen's
// colours the system picks one of 4 bits; beside it the groups of one image
// each the window's icon is drawn from at 2 and 3 times the density; and no
// icon image in the program that no group names.
TEST_F(ProgramResources, TheIconGroupHoldsItsThreeImagesAndTheProgramNoOtherIconImage) {
    ASSERT_NE(exe, nullptr);
    std::string g = bytes(MAKEINTRESOURCEW(14), L"MAINICON", kRussian);
    ASSERT_EQ(g.size(), 48u);
    auto u8 = [&](std::size_t at) { return unsigned(static_cast<unsigned char>(g[at])); };
    auto u16 = [&](std::size_t at) { return u8(at) | u8(at + 1) << 8; };
    EXPECT_EQ(u16(0), 0u);
    EXPECT_EQ(u16(2), 1u) << "an icon directory";
    ASSERT_EQ(u16(4), 3u);
    struct Entry {
        unsigned colours, bpp, size, id;
    };
    const Entry want[] = {{2, 1, 304, 1}, {8, 4, 744, 2}, {16, 4, 744, 3}};
    std::vector<int> ids;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        std::size_t e = 6 + 14 * i;
        EXPECT_EQ(u8(e), 32u);
        EXPECT_EQ(u8(e + 1), 32u);
        EXPECT_EQ(u8(e + 2), want[i].colours);
        EXPECT_EQ(u8(e + 3), 0u);
        EXPECT_EQ(u16(e + 4), 1u) << "planes";
        EXPECT_EQ(u16(e + 6), want[i].bpp);
        EXPECT_EQ(u16(e + 8) | u16(e + 10) << 16, want[i].size);
        EXPECT_EQ(u16(e + 12), want[i].id);
        ids.push_back(int(u16(e + 12)));
        std::string im = bytes(MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(want[i].id), kRussian);
        ASSERT_EQ(im.size(), want[i].size);
        HICON icon = CreateIconFromResourceEx(reinterpret_cast<PBYTE>(im.data()), DWORD(im.size()), TRUE, 0x00030000,
                                              32, 32, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr);
        ICONINFO ii{};
        ASSERT_TRUE(GetIconInfo(icon, &ii));
        BITMAP b{};
        GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof b, &b);
        EXPECT_EQ(b.bmWidth, 32);
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
        DestroyIcon(icon);
    }
    HDC screen = GetDC(nullptr);
    const int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    // The system ranks by bits per pixel, which the images of 8 and 16
    // colours share: either is the one picked on a screen of 4 bits or more.
    if (depth >= 4) {
        int picked = LookupIconIdFromDirectoryEx(reinterpret_cast<PBYTE>(g.data()), TRUE, 32, 32, LR_DEFAULTCOLOR);
        EXPECT_TRUE(picked == 2 || picked == 3) << picked << " on a screen of " << depth << " bits";
    }
    std::vector<int> carried;
    EnumResourceNamesW(
        exe, MAKEINTRESOURCEW(3),
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR to) -> BOOL {
            // a named icon image would be none of the groups' (-1)
            reinterpret_cast<std::vector<int>*>(to)->push_back(IS_INTRESOURCE(name) ? int(reinterpret_cast<ULONG_PTR>(name)) : -1);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&carried));
    std::vector<std::wstring> groups;
    EnumResourceNamesW(
        exe, MAKEINTRESOURCEW(14),
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR to) -> BOOL {
            reinterpret_cast<std::vector<std::wstring>*>(to)->push_back(IS_INTRESOURCE(name) ? L"#" : name);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&groups));
    std::sort(groups.begin(), groups.end());
    // MAINICON, and the window's icons for screens of 2 and 3 times the density.
    EXPECT_EQ(groups, (std::vector<std::wstring>{L"MAINICON", L"MAINICON@2", L"MAINICON@3"}));
    for (const std::wstring& other : groups) {
        if (other == L"MAINICON") continue;
        std::string d = bytes(MAKEINTRESOURCEW(14), other.c_str(), kRussian);
        ASSERT_GE(d.size(), 6u + 14u) << narrow(other);
        const int scale = other.back() - L'0';
        ASSERT_EQ(u8at(d, 4), 1u) << narrow(other) << ": one image";
        EXPECT_EQ(u8at(d, 6), unsigned(32 * scale)) << narrow(other);
        ids.push_back(int(u8at(d, 6 + 12) | u8at(d, 6 + 13) << 8));
    }
    std::sort(ids.begin(), ids.end());
    std::sort(carried.begin(), carried.end());
    EXPECT_EQ(carried, ids) << "every icon image the program carries is one of its groups'";
}

}  // namespace
