// The clock's menu in the user's language on the system itself (run under
// Wine, one ctest entry a locale): the system names the user's language
// (GetUserPreferredUILanguages, through the Windows backend), and the
// system's own popup menu, as the app's clock form opens it, reads back in
// that language: its catalog's texts, the form's own Russian for Russian,
// English for a language that does not ship.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/platform.h"

#include <windows.h>

namespace {

// The menu's items and its submenu's, "-" a separator, as the system holds them.
std::vector<std::string> captions(HMENU menu) {
    std::vector<std::string> out;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        wchar_t text[128] = L"";
        int length = GetMenuStringW(menu, UINT(i), text, 128, MF_BYPOSITION);
        int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
        std::string utf8(std::size_t(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), bytes, nullptr, nullptr);
        out.push_back(length > 0 ? utf8 : "-");
        if (HMENU sub = GetSubMenu(menu, i))
            for (const std::string& c : captions(sub)) out.push_back("  " + c);
    }
    return out;
}

// The captions of the system's popup menu the form's menu opens, read
// from inside its modal loop (where the platform's timers still tick),
// then closed; empty when no menu showed within about five seconds.
std::vector<std::string> openedMenu(vcl::TForm1& form) {
    std::vector<std::string> seen;
    int ticks = 0;
    auto& sys = platform::current();
    platform::TimerId timer = sys.startTimer(50, [&] {
        HWND popup = FindWindowW(L"#32768", nullptr);
        HMENU menu = popup ? reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)) : nullptr;
        if (menu || ++ticks > 100) {
            if (menu) seen = captions(menu);
            EndMenu();
        }
    });
    form.PopupMenu1->Popup(form.Left() + 86, form.Top() + 110);
    sys.stopTimer(timer);
    return seen;
}

struct Expected {
    const char* language;  // the catalogs' name the system gives (userLanguages' first)
    std::vector<std::string> menu;
};

const std::vector<std::string> kEnglish = {"Settings", "  Laugh every hour", "-", "About Velmora", "-", "Quit"};
const Expected kExpected[] = {
    {"en_US", kEnglish},
    {"de_DE", {"Einstellungen", "  Jede Stunde lachen", "-", "Über Velmora", "-", "Beenden"}},
    {"ru_RU", {"Настройка", "  Смеяться каждый час", "-", "О программе", "-", "Закрыть"}},
    {"sv_SE", kEnglish},  // no Swedish catalog
};

// VELMORA_EXPECT_LOCALE names the run's locale (its LANG), one of kExpected's.
TEST(Win32MenuLanguage, TheMenuIsInTheLanguageTheSystemNamesForTheUser) {
    const char* locale = std::getenv("VELMORA_EXPECT_LOCALE");
    if (!locale) GTEST_SKIP() << "run with LANG and VELMORA_EXPECT_LOCALE (en_US, de_DE, ru_RU or sv_SE)";
    const Expected* want = nullptr;
    for (const Expected& e : kExpected)
        if (std::string(e.language) == locale) want = &e;
    ASSERT_NE(want, nullptr) << locale << " has no expected menu";
    std::vector<std::string> languages = platform::current().userLanguages();
    ASSERT_FALSE(languages.empty());
    EXPECT_EQ(languages.front(), want->language) << "the system's language for the user";

    vcl::TApplication app;
    app.Initialize();
    app.CreateForm(vcl::Form1);
    ASSERT_NE(vcl::Form1, nullptr);
    EXPECT_EQ(openedMenu(*vcl::Form1), want->menu);
}

}  // namespace
