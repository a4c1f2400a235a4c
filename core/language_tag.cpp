/*
 * Builds a catalog name from a language tag by splitting it at dashes or underscores, then looking
 * for a script and a region behind the language. The case helpers change ASCII letters only, so
 * the result does not depend on the locale.
 */
#include "core/language_tag.h"

#include <algorithm>
#include <vector>

namespace core {

namespace {
// Two letters or three digits, so the "419" of "es-419" counts.
bool isRegion(std::string_view part) {
    bool letters = part.size() == 2, digits = part.size() == 3;
    for (char c : part) {
        letters = letters && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
        digits = digits && c >= '0' && c <= '9';
    }
    return letters || digits;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string catalogName(std::string_view tag) {
    std::vector<std::string_view> parts;
    // The <= makes an empty tag yield one empty part, so parts[0] exists.
    for (std::size_t start = 0; start <= tag.size();) {
        std::size_t dash = std::min(tag.find_first_of("-_", start), tag.size());
        parts.push_back(tag.substr(start, dash - start));
        start = dash + 1;
    }
    std::string name;
    for (char c : parts[0]) name += lower(c);
    if (name.empty()) return name;
    std::string_view script, region;
    for (std::size_t i = 1; i < parts.size() && region.empty(); ++i) {
        if (parts[i].size() == 4 && script.empty()) script = parts[i];
        else if (isRegion(parts[i])) region = parts[i];
        else break;  // variants and extensions name no catalog
    }
    std::string script4;
    for (char c : script) script4 += lower(c);
    // "zh-Hant" becomes zh_TW, "zh-Hant-HK" keeps its own HK, and plain "zh" stays zh.
    if (region.empty() && name == "zh") region = script4 == "hant" ? "TW" : script4 == "hans" ? "CN" : "";
    if (region.empty()) return name;
    name += '_';
    for (char c : region) name += upper(c);
    return name;
}

}  // namespace core
