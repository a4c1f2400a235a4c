// The system's language tags as the catalogs name their languages.
#include "core/language_tag.h"

#include <gtest/gtest.h>

namespace {

struct TagCase {
    const char* tag;
    const char* catalog;
};

const TagCase kTags[] = {
    {"de-DE", "de_DE"},
    {"de", "de"},
    {"pt-BR", "pt_BR"},
    {"EN-us", "en_US"},
    {"ru-RU", "ru_RU"},
    {"zh-Hant-TW", "zh_TW"},
    {"zh-Hans-CN", "zh_CN"},
    {"zh-Hant", "zh_TW"},   // no region: the script's
    {"zh-Hans", "zh_CN"},
    {"sr-Latn-RS", "sr_RS"},
    {"es-419", "es_419"},   // a numeric region
    {"ca-ES-valencia", "ca_ES"},
    {"de-1996", "de"},      // a variant names no catalog
    {"en_GB", "en_GB"},     // already a catalog's name
    {"", ""},
};

TEST(LanguageTag, SystemTagsBecomeCatalogNames) {
    for (const auto& c : kTags) EXPECT_EQ(core::catalogName(c.tag), c.catalog) << c.tag;
}

}  // namespace
