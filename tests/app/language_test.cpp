// The clock in the user's language: the menu's captions and the error text
// under Russian, C/POSIX, English, German, French and Japanese locales, and
// English for a language that does not ship; the items and their
// handlers stay what the form description made them.
#include "tests/support/clock_fixture.h"

namespace test {
namespace {

struct LanguageCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> captions;  // top to bottom, the submenu's item last
    std::string error;                  // the error box's text, %s for the path
};

const std::vector<std::string> kRussian = {"Настройка", "-", "О программе", "-", "Закрыть", "Смеяться каждый час"};
const std::vector<std::string> kEnglish = {"Settings", "-", "About Velmora", "-", "Quit", "Laugh every hour"};
const std::vector<std::string> kGerman = {"Einstellungen", "-", "Über Velmora", "-", "Beenden", "Jede Stunde lachen"};
const std::vector<std::string> kFrench = {"Paramètres", "-", "À propos de Velmora", "-", "Quitter", "Rire toutes les heures"};
const std::vector<std::string> kJapanese = {"設定", "-", "Velmora について", "-", "終了", "毎時笑う"};
const char* const kEnglishError = "Unable to write to %s";
const char* const kGermanError = "%s kann nicht geschrieben werden";

const LanguageCase kCases[] = {
    {"no locale", {}, kRussian, kEnglishError},
    {"C", {{"LC_ALL", "C"}, {"LANGUAGE", "de"}}, kRussian, kEnglishError},
    {"POSIX", {{"LANG", "POSIX"}}, kRussian, kEnglishError},
    {"Russian", {{"LANG", "ru_RU.UTF-8"}}, kRussian, kEnglishError},
    {"Russian first", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "ru:de"}}, kRussian, kEnglishError},
    {"English", {{"LANG", "en_US.UTF-8"}}, kEnglish, kEnglishError},
    {"German", {{"LANG", "de_DE.UTF-8"}}, kGerman, kGermanError},
    {"Austrian", {{"LC_MESSAGES", "de_AT.UTF-8"}, {"LANG", "en_US.UTF-8"}}, kGerman, kGermanError},
    {"French", {{"LANG", "fr_FR.UTF-8"}}, kFrench, "Impossible d’écrire dans %s"},
    {"LANGUAGE list", {{"LANG", "sv_SE.UTF-8"}, {"LANGUAGE", "fr:en:de"}}, kFrench, "Impossible d’écrire dans %s"},
    {"Japanese", {{"LANG", "ja_JP.UTF-8"}}, kJapanese, "%s に書き込めません"},
    {"not shipped", {{"LANG", "sv_SE.UTF-8"}}, kEnglish, kEnglishError},
    {"not shipped, then German", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "sv:de"}}, kGerman, kGermanError},
};

class LanguageTest : public ClockTest {
protected:
    std::vector<std::string> shownCaptions() {
        std::vector<std::string> out;
        for (const auto& i : sys.menusShown.back()) out.push_back(i.caption);
        out.push_back(sys.menusShown.back()[0].items.at(0).caption);
        return out;
    }
    void chooseLaugh() {
        sys.menuAnswer = [](const std::vector<platform::MenuItem>& items, core::Point) { return items[0].items[0].id; };
        sys.contextKey(clock());  // no mouse-up, which would store the position first
    }
};

TEST_F(LanguageTest, MenuCaptionsAndTheErrorTextFollowTheLocale) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (const auto& [k, v] : c.env) sys.setEnv(k, v);
        fs::create_directory(ini());  // the settings file cannot be written
        start();
        chooseLaugh();
        ASSERT_EQ(sys.menusShown.size(), 1u);
        EXPECT_EQ(shownCaptions(), c.captions);
        EXPECT_EQ(vcl::Form1->N1->Caption, "Закрыть") << "the item keeps its source text";
        EXPECT_FALSE(vcl::laugh) << "the translated item still runs its handler";
        ASSERT_EQ(sys.messageBoxes.size(), 1u);
        std::string path = ini().string();
        std::string want = c.error;
        want.replace(want.find("%s"), 2, path);
        want += ".";
        EXPECT_EQ(sys.messageBoxes[0].text, want);
        EXPECT_EQ(sys.messageBoxes[0].title, "Velmora");
    }
}

}  // namespace
}  // namespace test
