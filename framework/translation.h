// The user's language. The texts of the form descriptions and the program's
// own messages are the source texts; catalogs compiled in from po/*.po give
// them in other languages, chosen from the user's languages as the system
// gives them (platform::Platform::userLanguages), with English for a
// language that does not ship.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

struct CatalogEntry {
    std::string_view msgid, msgstr;
};
struct Catalog {
    std::string_view language;            // "de", "pt_BR"
    std::span<const CatalogEntry> entries;  // sorted by msgid, byte order
};
std::span<const Catalog> Catalogs();      // generated from po/*.po at build time

// The languages to try, most wanted first: each of the user's languages
// (ll[_CC][.codeset][@modifier]) followed by its shorter forms
// (de_AT.UTF-8@euro: de_AT@euro, de@euro, de_AT, de), none twice. Empty:
// the source texts.
std::vector<std::string> MessageLanguages(const std::vector<std::string>& userLanguages);

// The text in the first language that has it; the source language (ru, and
// C or POSIX) gives the text unchanged. When no language of a user's list
// has it, English does (a French or Chinese user without a catalog reads
// English, not Russian); an empty list (the C locale) gives the source text.
std::string_view Translate(std::string_view msgid, const std::vector<std::string>& languages,
                           std::span<const Catalog> catalogs = Catalogs());

// The languages to try for this process's user (platform::current()'s).
std::vector<std::string> UserLanguages();

// A text in the user's language.
std::string_view Tr(std::string_view msgid);

// A message in the user's language with its "%s" replaced by arg.
std::string FormatMessage(std::string_view msgid, std::string_view arg);

}  // namespace vcl
