// The clock and time format on Windows.
// Implements: local time with milliseconds (GetLocalTime); the wall clock
// (GetSystemTimePreciseAsFileTime) and the monotonic one (the performance
// counter) in nanoseconds; the user locale's five time-format settings
// (GetLocaleInfoEx). Lacks: noticing a changed locale by itself (the backend
// reads it again when the system announces one).
#include "platform/windows/windows_clock.h"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/windows/windows_wide.h"

namespace platform::windows {

namespace {
std::optional<std::wstring> localeText(LCTYPE what) {
    wchar_t buf[LOCALE_NAME_MAX_LENGTH > 128 ? LOCALE_NAME_MAX_LENGTH : 128];
    int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, buf, int(std::size(buf)));
    if (n <= 0) return std::nullopt;
    return std::wstring(buf, std::size_t(n - 1));  // n counts the terminating zero
}

// A numeric setting ("0", "1"); def when it cannot be read.
int localeNumber(LCTYPE what, int def) {
    std::optional<std::wstring> t = localeText(what);
    if (!t || t->empty()) return def;
    return (*t)[0] == L'0' ? 0 : 1;
}
}  // namespace

LocalTime readLocalTime() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

core::TimeFormatSettings readTimeFormat() {
    core::TimeFormatSettings s;
    s.twelveHour = localeNumber(LOCALE_ITIME, 1) == 0;
    s.leadingZero = localeNumber(LOCALE_ITLZERO, 0) != 0;
    s.designatorBefore = localeNumber(LOCALE_ITIMEMARKPOSN, 0) != 0;
    // A separator that cannot be read counts as ":"; formatTime turns a long one into ":".
    std::optional<std::wstring> sep = localeText(LOCALE_STIME);
    s.separator = sep ? narrow(*sep) : ":";
    s.am = narrow(localeText(LOCALE_S1159).value_or(L""));
    s.pm = narrow(localeText(LOCALE_S2359).value_or(L""));
    return s;
}

long long wallClockNs() {
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    // 100 ns units since 1601, UTC.
    constexpr long long k1601To1970 = 116444736000000000LL;
    return (static_cast<long long>(u.QuadPart) - k1601To1970) * 100;
}

long long monotonicNs() {
    static const long long frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart > 0 ? f.QuadPart : 1;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    // In two parts, so that a long uptime does not overflow.
    return c.QuadPart / frequency * 1'000'000'000LL + c.QuadPart % frequency * 1'000'000'000LL / frequency;
}

}  // namespace platform::windows
