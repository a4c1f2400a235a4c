// The clock in the user's language: the menu's captions and the error text
// under Russian, C/POSIX, English and German locales; the items and their
// handlers stay what the form description made them.
#include "tests/support/clock_fixture.h"

namespace test {
namespace {

struct LanguageCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> captions;  // top to bottom, the submenu's item last
    std::string error;                  // the error box's text before the path
};

const std::vector<std::string> kRussian = {"Настройка", "-", "О программе", "-", "Закрыть", "Смеяться каждый час"};
const std::vector<std::string> kEnglish = {"Settings", "-", "About", "-", "Close", "Laugh every hour"};
const std::vector<std::string> kGerman = {"Einstellungen", "-", "Über das Programm", "-", "Schließen", "Jede Stunde lachen"};

const LanguageCase kCases[] = {
    {"no locale", {}, kRussian, "Unable to write to "},
    {"C", {{"LC_ALL", "C"}, {"LANGUAGE", "de"}}, kRussian, "Unable to write to "},
    {"POSIX", {{"LANG", "POSIX"}}, kRussian, "Unable to write to "},
    {"Russian", {{"LANG", "ru_RU.UTF-8"}}, kRussian, "Unable to write to "},
    {"Russian first", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "ru:de"}}, kRussian, "Unable to write to "},
    {"English", {{"LANG", "en_US.UTF-8"}}, kEnglish, "Unable to write to "},
    {"German", {{"LANG", "de_DE.UTF-8"}}, kGerman, ""},
    {"Austrian", {{"LC_MESSAGES", "de_AT.UTF-8"}, {"LANG", "en_US.UTF-8"}}, kGerman, ""},
    {"LANGUAGE list", {{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "fr:en:de"}}, kEnglish, "Unable to write to "},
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
        std::string want = c.error.empty() ? path + " kann nicht geschrieben werden." : c.error + path + ".";
        EXPECT_EQ(sys.messageBoxes[0].text, want);
        EXPECT_EQ(sys.messageBoxes[0].title, "Velmora");
    }
}

}  // namespace
}  // namespace test
