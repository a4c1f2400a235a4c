// The user's language: which catalogs the environment asks for, in which
// order, and what a lookup gives.
#include "framework/translation.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/headless/headless_platform.h"

namespace {

using Env = std::map<std::string, std::string>;

// The languages to try for a user with that environment, asked of the
// platform (the headless one takes them from its environment by the POSIX rules).
std::vector<std::string> languagesFor(const Env& env) {
    auto& sys = platform::headless::instance();
    Env saved = sys.environment();
    sys.environment() = env;
    std::vector<std::string> languages = vcl::UserLanguages();
    sys.environment() = saved;
    return languages;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

struct LanguageCase {
    Env env;
    const char* languages;  // in the order they are tried
};

const LanguageCase kLanguageCases[] = {
    {{}, ""},                                                          // no locale at all: C
    {{{"LANG", "C"}}, ""},
    {{{"LANG", "POSIX"}, {"LANGUAGE", "de"}}, ""},                     // LANGUAGE is not read under C/POSIX
    {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de"}}, ""},
    {{{"LANG", "de_AT.UTF-8"}}, "de_AT de"},
    {{{"LANG", "de_DE.UTF-8@euro"}}, "de_DE@euro de@euro de_DE de"},
    {{{"LANG", "ru_RU.UTF-8"}}, "ru_RU ru"},
    {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_CH.UTF-8"}}, "de_CH de"},   // LC_MESSAGES before LANG
    {{{"LC_MESSAGES", "de_CH.UTF-8"}, {"LC_ALL", "en_GB.UTF-8"}}, "en_GB en"}, // LC_ALL before both
    {{{"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}}, "de_DE de"},          // empty counts as unset
    {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de:fr_FR:en"}}, "de fr_FR fr en"},
    {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "::de_AT::de:"}}, "de_AT de"},    // empty entries skipped, no repeats
    {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", ""}}, "en_US en"},
    {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, "de"},                 // as gettext: only plain C ignores LANGUAGE
    {{{"LANG", "C.UTF-8"}}, "C"},
};

TEST(Translation, LanguagesAreChosenFromTheEnvironmentAsGettextDoes) {
    for (const auto& c : kLanguageCases) {
        std::string env;
        for (const auto& [k, v] : c.env) env += k + "=" + v + " ";
        EXPECT_EQ(joined(languagesFor(c.env)), c.languages) << env;
    }
}

constexpr vcl::CatalogEntry kDe[] = {{"A %s", "%s B"}, {"Закрыть", "Schließen"}, {"Настройка", "Einstellungen"}};
constexpr vcl::CatalogEntry kDeAt[] = {{"Закрыть", "Zumachen"}};
constexpr vcl::CatalogEntry kEn[] = {{"Закрыть", "Close"}, {"О программе", "About"}};
constexpr vcl::Catalog kCatalogs[] = {{"de", kDe}, {"de_AT", kDeAt}, {"en", kEn}};

struct LookupCase {
    std::vector<std::string> languages;
    const char* msgid;
    const char* shown;
};

const LookupCase kLookups[] = {
    {{}, "Закрыть", "Закрыть"},                               // C: the source text
    {{"de_DE", "de"}, "Закрыть", "Schließen"},
    {{"de_AT", "de"}, "Закрыть", "Zumachen"},                 // the nearer catalog first
    {{"de_AT", "de"}, "Настройка", "Einstellungen"},          // ... and the wider one for what it lacks
    {{"de"}, "О программе", "About"},                         // no translation: English, not the source
    {{"fr", "de", "en"}, "О программе", "About"},             // languages without it are passed over
    {{"xx"}, "Закрыть", "Close"},                             // a language that does not ship: English
    {{"C"}, "Закрыть", "Закрыть"},                            // C.UTF-8, or C named in LANGUAGE: the source
    {{"POSIX", "de"}, "Закрыть", "Закрыть"},
    {{"ru_RU", "ru", "en"}, "Закрыть", "Закрыть"},            // Russian is the source: never another language
    {{"de"}, "Unknown", "Unknown"},
    {{"de"}, "", ""},
};

TEST(Translation, ALookupGivesTheFirstLanguageThatHasTheText) {
    for (const auto& c : kLookups)
        EXPECT_EQ(vcl::Translate(c.msgid, c.languages, kCatalogs), c.shown) << c.msgid << " in " << joined(c.languages);
}

TEST(Translation, TheShippedCatalogsAreSortedForTheLookupAndComplete) {
    std::map<std::string, std::size_t> sizes;
    for (const vcl::Catalog& c : vcl::Catalogs()) {
        sizes[std::string(c.language)] = c.entries.size();
        for (std::size_t i = 1; i < c.entries.size(); ++i)
            EXPECT_LT(c.entries[i - 1].msgid, c.entries[i].msgid) << c.language;
        for (const auto& e : c.entries) EXPECT_EQ(vcl::Translate(e.msgid, {std::string(c.language)}), e.msgstr);
    }
    std::string shipped;
    for (const auto& [language, size] : sizes) {
        shipped += (shipped.empty() ? "" : " ") + language;
        EXPECT_EQ(size, sizes["en"]) << "every text in " << language;
    }
    EXPECT_EQ(shipped, "cs de en es fr it ja ko nl pl pt_BR tr uk zh_CN");
    EXPECT_GE(sizes["en"], 13u) << "four menu captions, the error text, --help and the usage errors";
}

// What a user sees, from the environment to the shipped catalogs.
struct ShownCase {
    Env env;
    const char* settings;  // "Настройка" as shown
    const char* quit;      // "Закрыть" as shown
};

const ShownCase kShown[] = {
    {{}, "Настройка", "Закрыть"},
    {{{"LANG", "C"}}, "Настройка", "Закрыть"},
    {{{"LANG", "POSIX"}}, "Настройка", "Закрыть"},
    {{{"LANG", "C.UTF-8"}}, "Настройка", "Закрыть"},
    {{{"LANG", "ru_RU.UTF-8"}}, "Настройка", "Закрыть"},
    {{{"LC_ALL", "C"}, {"LANGUAGE", "fr"}}, "Настройка", "Закрыть"},             // C ignores LANGUAGE
    {{{"LANG", "en_US.UTF-8"}}, "Settings", "Quit"},
    {{{"LANG", "de_DE.UTF-8"}}, "Einstellungen", "Beenden"},
    {{{"LANG", "de_AT.UTF-8"}}, "Einstellungen", "Beenden"},
    {{{"LANG", "fr_FR.UTF-8"}}, "Paramètres", "Quitter"},
    {{{"LANG", "fr_FR.UTF-8@euro"}}, "Paramètres", "Quitter"},
    {{{"LC_MESSAGES", "fr_CA.utf8"}, {"LANG", "de_DE.UTF-8"}}, "Paramètres", "Quitter"},
    {{{"LANG", "es"}}, "Configuración", "Salir"},
    {{{"LANG", "es_MX.UTF-8"}}, "Configuración", "Salir"},
    {{{"LANG", "it_IT.UTF-8"}}, "Impostazioni", "Esci"},
    {{{"LANG", "pt_BR.UTF-8"}}, "Configurações", "Sair"},
    {{{"LANG", "pt_PT.UTF-8"}}, "Settings", "Quit"},                              // Brazilian is not European Portuguese
    {{{"LANG", "pl_PL.UTF-8"}}, "Ustawienia", "Zakończ"},
    {{{"LANG", "uk_UA.UTF-8"}}, "Налаштування", "Вийти"},
    {{{"LANG", "nl_BE.UTF-8"}}, "Instellingen", "Afsluiten"},
    {{{"LANG", "tr_TR.UTF-8"}}, "Ayarlar", "Çık"},
    {{{"LANG", "cs_CZ.UTF-8"}}, "Nastavení", "Ukončit"},
    {{{"LANG", "ja_JP.UTF-8"}}, "設定", "終了"},
    {{{"LANG", "zh_CN.UTF-8"}}, "设置", "退出"},
    {{{"LANG", "zh_TW.UTF-8"}}, "Settings", "Quit"},                              // Traditional does not ship
    {{{"LANG", "zh"}}, "Settings", "Quit"},
    {{{"LANG", "ko_KR.UTF-8"}}, "설정", "끝내기"},
    {{{"LANG", "xx_YY.UTF-8"}}, "Settings", "Quit"},                              // unknown: English
    {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr:de"}}, "Paramètres", "Quitter"},
    {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "xx:de"}}, "Einstellungen", "Beenden"},
    {{{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "zh_TW:ja"}}, "設定", "終了"},
    {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "pt:ru"}}, "Настройка", "Закрыть"},  // Russian asked for: the source
    {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "zh_TW"}}, "Settings", "Quit"},
};

TEST(Translation, EachEnvironmentShowsItsShippedCatalogOrEnglishOrTheSource) {
    for (const auto& c : kShown) {
        std::string env;
        for (const auto& [k, v] : c.env) env += k + "=" + v + " ";
        auto languages = languagesFor(c.env);
        EXPECT_EQ(vcl::Translate("Настройка", languages), c.settings) << env;
        EXPECT_EQ(vcl::Translate("Закрыть", languages), c.quit) << env;
    }
}

struct FormatCase {
    Env env;
    const char* shown;
};

const FormatCase kFormats[] = {
    {{}, "Unable to write to /x/100% y/Zamtrel.ini"},
    {{{"LANG", "ru_RU.UTF-8"}}, "Unable to write to /x/100% y/Zamtrel.ini"},
    {{{"LANG", "en_GB.UTF-8"}}, "Unable to write to /x/100% y/Zamtrel.ini"},
    {{{"LANG", "de_DE.UTF-8"}}, "/x/100% y/Zamtrel.ini kann nicht geschrieben werden"},
    {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de"}}, "/x/100% y/Zamtrel.ini kann nicht geschrieben werden"},
    {{{"LANG", "fr_FR.UTF-8"}}, "Impossible d’écrire dans /x/100% y/Zamtrel.ini"},
    {{{"LANG", "ja_JP.UTF-8"}}, "/x/100% y/Zamtrel.ini に書き込めません"},
    {{{"LANG", "sv_SE.UTF-8"}}, "Unable to write to /x/100% y/Zamtrel.ini"},
};

TEST(Translation, TheErrorTextIsFormedInTheUsersLanguageWithThePathAsItIs) {
    auto& sys = platform::headless::instance();
    for (const auto& c : kFormats) {
        sys.reset();
        for (const auto& [k, v] : c.env) sys.setEnv(k, v);
        EXPECT_EQ(vcl::FormatMessage("Unable to write to %s", "/x/100% y/Zamtrel.ini"), c.shown);
    }
    sys.reset();
    EXPECT_EQ(vcl::FormatMessage("%s and %s, 100%%", "a%sb"), "a%sb and %s, 100%") << "only the first %s takes the argument";
}

}  // namespace
