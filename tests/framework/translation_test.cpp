// The user's language: which catalogs the environment asks for, in which
// order, and what a lookup gives.
#include "framework/translation.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/headless/headless_platform.h"

namespace {

using Env = std::map<std::string, std::string>;

vcl::EnvLookup lookupIn(const Env& env) {
    return [&env](const std::string& name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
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
        EXPECT_EQ(joined(vcl::MessageLanguages(lookupIn(c.env))), c.languages) << env;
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
    {{"de"}, "О программе", "О программе"},                   // no translation: the source text
    {{"fr", "de", "en"}, "О программе", "About"},             // languages without it are passed over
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
    EXPECT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes["en"], sizes["de"]) << "every text in both languages";
    EXPECT_GE(sizes["de"], 5u) << "four menu captions and the error text";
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
