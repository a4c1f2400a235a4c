#include "framework/translation.h"

#include <algorithm>

#include "platform/platform.h"

namespace vcl {

namespace {

constexpr std::string_view kSourceLanguage = "ru";  // the form descriptions' texts
// Shown to a user whose languages all lack a text: more readers know it than
// the source's Russian, and it is what the program's own messages are written in.
constexpr std::string_view kFallbackLanguage = "en";

// The names that ask for the source texts: Russian, and the C locale named
// in LANGUAGE or left by a C.UTF-8 locale.
bool isSource(std::string_view language) {
    return language == kSourceLanguage || language == "C" || language == "POSIX";
}

// ll[_CC][.codeset][@modifier] -> ll_CC@modifier, ll@modifier, ll_CC, ll; the
// codeset does not matter, every catalog is UTF-8.
void addForms(std::string_view name, std::vector<std::string>& out) {
    std::string_view modifier, rest = name;
    if (auto at = rest.find('@'); at != rest.npos) modifier = rest.substr(at), rest = rest.substr(0, at);
    rest = rest.substr(0, rest.find('.'));
    std::string_view language = rest.substr(0, rest.find('_'));
    if (language.empty()) return;
    std::vector<std::string> forms;
    if (!modifier.empty()) forms = {std::string(rest) + std::string(modifier), std::string(language) + std::string(modifier)};
    forms.push_back(std::string(rest));
    forms.push_back(std::string(language));
    for (auto& f : forms)
        if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(std::move(f));
}

const Catalog* findCatalog(std::span<const Catalog> catalogs, std::string_view language) {
    for (const Catalog& c : catalogs)
        if (c.language == language) return &c;
    return nullptr;
}

std::optional<std::string_view> lookUp(const Catalog& c, std::string_view msgid) {
    auto it = std::lower_bound(c.entries.begin(), c.entries.end(), msgid,
                               [](const CatalogEntry& e, std::string_view id) { return e.msgid < id; });
    if (it != c.entries.end() && it->msgid == msgid) return it->msgstr;
    return std::nullopt;
}

}  // namespace

std::vector<std::string> MessageLanguages(const std::vector<std::string>& userLanguages) {
    std::vector<std::string> out;
    for (const std::string& name : userLanguages) addForms(name, out);
    return out;
}

std::string_view Translate(std::string_view msgid, const std::vector<std::string>& languages,
                           std::span<const Catalog> catalogs) {
    for (const std::string& language : languages) {
        if (isSource(language)) return msgid;
        if (const Catalog* c = findCatalog(catalogs, language))
            if (auto text = lookUp(*c, msgid)) return *text;
    }
    if (!languages.empty())
        if (const Catalog* c = findCatalog(catalogs, kFallbackLanguage))
            if (auto text = lookUp(*c, msgid)) return *text;
    return msgid;
}

std::vector<std::string> UserLanguages() {
    return MessageLanguages(platform::current().userLanguages());
}

std::string_view Tr(std::string_view msgid) { return Translate(msgid, UserLanguages()); }

std::string FormatMessage(std::string_view msgid, std::string_view arg) {
    std::string_view format = Tr(msgid);
    std::string out;
    bool placed = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        bool conversion = format[i] == '%' && i + 1 < format.size();
        if (conversion && format[i + 1] == '%') out += '%', ++i;
        else if (conversion && format[i + 1] == 's' && !placed) out += arg, ++i, placed = true;
        else out += format[i];
    }
    return out;
}

}  // namespace vcl
