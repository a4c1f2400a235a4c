/*
 * Derives a language list and a configuration path purely as text: variables for the languages
 * come through the lookup passed in, and no folder is checked or created.
 */
#include "core/desktop_env.h"

#include <algorithm>

namespace core {

namespace {

std::string localeName(const EnvLookup& env) {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (auto v = env(var); v && !v->empty()) return *v;
    return "C";
}

// `path` with one trailing "/", however many it had.
std::string withSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path != "/") path += '/';
    return path;
}

}  // namespace

std::vector<std::string> messageLanguages(const EnvLookup& env) {
    std::string locale = localeName(env);
    std::vector<std::string> out;
    if (locale == "C" || locale == "POSIX") return out;
    std::string list = env("LANGUAGE").value_or("");
    if (list.empty()) list = locale;
    // After the last entry start is size + 1, which ends the loop. "de::en" gives de and en, since
    // the second colon sits at start itself.
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t colon = std::min(list.find(':', start), list.size());
        if (colon > start) out.push_back(list.substr(start, colon - start));
        start = colon + 1;
    }
    return out;
}

std::string configFolder(const char* xdgConfigHome, const std::string& home, const std::string& app) {
    bool absolute = xdgConfigHome && xdgConfigHome[0] == '/';
    std::string base = absolute ? withSlash(xdgConfigHome) : withSlash(home) + ".config/";
    return base + app + "/";
}

}  // namespace core
