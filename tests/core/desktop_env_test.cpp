// The desktop's rules over the environment: which languages, which folder.
#include "core/desktop_env.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The lambda holds its own copy of the map, so the lookup stays valid after the argument is gone.
// A name not in the map gives nullopt, while one set to "" gives an empty string; the rows need
// both.
core::EnvLookup envOf(std::map<std::string, std::string> vars) {
    return [vars](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

// The locale is the first non-empty one of LC_ALL, LC_MESSAGES and LANG. A non-empty LANGUAGE then
// puts its own list in place of it, unless that locale is C or POSIX. "pt_BR::de:" splits into
// pt_BR, nothing, de and nothing, which leaves two languages.
TEST(DesktopEnv, MessageLanguagesAsGettextReadsThem) {
    struct Case {
        std::map<std::string, std::string> env;
        std::vector<std::string> want;
    } cases[] = {
        {{}, {}},                                                          // nothing set: the C locale
        {{{"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}}, {"fr_FR"}},  // the more specific wins
        {{{"LC_ALL", "ru_RU"}, {"LC_MESSAGES", "fr_FR"}}, {"ru_RU"}},
        {{{"LC_ALL", ""}, {"LANG", "ja_JP"}}, {"ja_JP"}},                  // empty counts as unset
        {{{"LANGUAGE", "pt_BR::de:"}, {"LANG", "en_US"}}, {"pt_BR", "de"}},  // empty entries skipped
        {{{"LANGUAGE", "de"}, {"LANG", "C"}}, {}},                         // LANGUAGE is ignored under C
        {{{"LANGUAGE", "de"}, {"LC_ALL", "POSIX"}}, {}},
        {{{"LANGUAGE", ""}, {"LANG", "uk_UA"}}, {"uk_UA"}},
    };
    for (const Case& c : cases) EXPECT_EQ(core::messageLanguages(envOf(c.env)), c.want);
}

// Trailing slashes go before the name is added: "/srv/conf///" counts as "/srv/conf", and "/"
// shrinks to nothing, so the result is "/velmora/" and not "//velmora/".
TEST(DesktopEnv, ConfigFolderFollowsTheBaseDirectoryRule) {
    struct Case {
        // nullptr means the variable is unset; like "" and a relative path, it falls back to
        // .config under home.
        const char* xdg;
        std::string home, want;
    } cases[] = {
        {nullptr, "/home/ann", "/home/ann/.config/velmora/"},
        {"/srv/conf", "/home/ann", "/srv/conf/velmora/"},
        {"/srv/conf///", "/home/ann", "/srv/conf/velmora/"},
        {"relative/conf", "/home/ann", "/home/ann/.config/velmora/"},  // only an absolute path counts
        {"", "/home/ann/", "/home/ann/.config/velmora/"},
        {"/", "/home/ann", "/velmora/"},
        {nullptr, "/", "/.config/velmora/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::configFolder(c.xdg, c.home, "velmora"), c.want) << (c.xdg ? c.xdg : "(unset)");
}

}  // namespace
