// The time format table's strings are the installed locales' own LC_TIME
// items (nl_langinfo), and the settings read from those items are the table's.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <string>

#include "tests/support/lang_info_cases.h"

namespace {

using test::kLangInfo;
using test::LangInfoCase;

// Locales that are not installed are named and left out.
TEST(TimeSettings, TableMatchesInstalledLocales) {
    int checked = 0;
    for (const LangInfoCase& c : kLangInfo) {
        if (!c.locale) continue;
        locale_t loc = newlocale(LC_TIME_MASK, c.locale, nullptr);
        if (!loc) {
            std::printf("locale %s not installed (tools/ensure-locales): its row uses the table's strings\n", c.locale);
            continue;
        }
        SCOPED_TRACE(c.locale);
        EXPECT_STREQ(nl_langinfo_l(T_FMT, loc), c.tFmt);
        EXPECT_STREQ(nl_langinfo_l(T_FMT_AMPM, loc), c.tFmtAmPm);
        EXPECT_STREQ(nl_langinfo_l(AM_STR, loc), c.am);
        EXPECT_STREQ(nl_langinfo_l(PM_STR, loc), c.pm);
        test::expectSettings(core::timeSettingsFromLangInfo(nl_langinfo_l(T_FMT, loc), nl_langinfo_l(T_FMT_AMPM, loc),
                                                            nl_langinfo_l(AM_STR, loc), nl_langinfo_l(PM_STR, loc)),
                             c.expected);
        freelocale(loc);
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "none of the named locales is installed";
}

}  // namespace
