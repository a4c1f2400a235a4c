// The long time text and the readout, from the five settings of a time
// format; the settings themselves come from the C library's strftime-style
// LC_TIME items.
#include "core/time_text.h"

#include <optional>
#include <vector>

namespace core {

namespace {

// One piece of a strftime format: literal text, or a conversion with its flags.
struct FormatToken {
    bool conversion = false;
    char letter = 0;       // the conversion character (H, M, p, ...)
    char flag = 0;         // '-', '_', '0' or 0
    std::string text;      // literal text
};

// %T, %R and %r stand for longer formats; %r is the locale's 12-hour format,
// which glibc replaces by "%I:%M:%S %p" when the locale leaves it empty.
std::string expandComposites(std::string_view fmt, std::string_view ampm, bool allowAmPm) {
    std::string out;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%' || i + 1 >= fmt.size()) { out += fmt[i]; continue; }
        char c = fmt[++i];
        if (c == 'T') out += "%H:%M:%S";
        else if (c == 'R') out += "%H:%M";
        else if (c == 'r' && allowAmPm)
            out += expandComposites(ampm.empty() ? "%I:%M:%S %p" : ampm, ampm, false);
        else { out += '%'; out += c; }
    }
    return out;
}

bool isFlag(char c) { return c == '-' || c == '_' || c == '0' || c == '^' || c == '#'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one conversion after its '%'; empty when the format ends inside it.
std::optional<FormatToken> readConversion(std::string_view fmt, std::size_t& i) {
    FormatToken t;
    t.conversion = true;
    for (; i < fmt.size() && isFlag(fmt[i]); ++i)
        if (fmt[i] != '^' && fmt[i] != '#') t.flag = fmt[i];
    while (i < fmt.size() && isDigit(fmt[i])) ++i;                  // field width
    if (i < fmt.size() && (fmt[i] == 'E' || fmt[i] == 'O')) ++i;    // alternative digits/era
    if (i >= fmt.size()) return std::nullopt;
    t.letter = fmt[i++];
    return t;
}

void appendLiteral(std::vector<FormatToken>& tokens, std::string_view text) {
    if (tokens.empty() || tokens.back().conversion) tokens.push_back({});
    tokens.back().text += text;
}

std::optional<std::vector<FormatToken>> tokenize(std::string_view fmt) {
    std::vector<FormatToken> tokens;
    std::size_t i = 0;
    while (i < fmt.size()) {
        if (fmt[i] != '%') { appendLiteral(tokens, fmt.substr(i++, 1)); continue; }
        ++i;
        std::optional<FormatToken> t = readConversion(fmt, i);
        if (!t) return std::nullopt;
        switch (t->letter) {
            case '%': appendLiteral(tokens, "%"); break;
            case 'n': appendLiteral(tokens, "\n"); break;
            case 't': appendLiteral(tokens, "\t"); break;
            default: tokens.push_back(*t); break;
        }
    }
    return tokens;
}

bool isHour(const FormatToken& t) {
    return t.conversion && (t.letter == 'H' || t.letter == 'I' || t.letter == 'k' || t.letter == 'l');
}
bool isDesignator(const FormatToken& t) { return t.conversion && (t.letter == 'p' || t.letter == 'P'); }

std::size_t findToken(const std::vector<FormatToken>& tokens, std::size_t from, bool (*match)(const FormatToken&)) {
    for (std::size_t i = from; i < tokens.size(); ++i)
        if (match(tokens[i])) return i;
    return tokens.size();
}

// %H and %I pad with zeros, %k and %l with blanks; a flag overrides either.
bool hourHasLeadingZero(const FormatToken& hour) {
    if (hour.flag == '-' || hour.flag == '_') return false;
    if (hour.flag == '0') return true;
    return hour.letter == 'H' || hour.letter == 'I';
}

std::string asciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::size_t codePoints(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

std::string twoDigits(int v) {
    return {char('0' + v / 10 % 10), char('0' + v % 10)};
}

std::string shownSeparator(const std::string& sep) {
    if (sep.empty()) return "";
    return codePoints(sep) == 1 ? sep : ":";
}

}  // namespace

TimeFormatSettings timeSettingsFromLangInfo(std::string_view tFmt, std::string_view tFmtAmPm,
                                            std::string_view amStr, std::string_view pmStr) {
    std::optional<std::vector<FormatToken>> tokens = tokenize(expandComposites(tFmt, tFmtAmPm, true));
    if (!tokens) return {};
    std::size_t hour = findToken(*tokens, 0, isHour);
    std::size_t minute = findToken(*tokens, hour, [](const FormatToken& t) { return t.conversion && t.letter == 'M'; });
    if (minute >= tokens->size()) return {};  // no hour, or no minutes after it
    if (minute > hour + 2 || (minute == hour + 2 && (*tokens)[hour + 1].conversion)) return {};

    const FormatToken& h = (*tokens)[hour];
    std::size_t designator = findToken(*tokens, 0, isDesignator);
    bool lower = designator < tokens->size() && (*tokens)[designator].letter == 'P';
    TimeFormatSettings s;
    s.twelveHour = (h.letter == 'I' || h.letter == 'l') && !(amStr.empty() && pmStr.empty());
    s.leadingZero = hourHasLeadingZero(h);
    s.designatorBefore = designator < hour;
    s.separator = minute == hour + 2 ? (*tokens)[hour + 1].text : "";
    // One separator serves both places: a format with a different text
    // after the minutes (ja_JP: "%H時%M分%S秒") has none to give.
    std::size_t second = findToken(*tokens, minute, [](const FormatToken& t) { return t.conversion && t.letter == 'S'; });
    if (second < tokens->size()) {
        const FormatToken& between = (*tokens)[minute + 1];
        bool same = second == minute + 1 ? s.separator.empty()
                                         : second == minute + 2 && !between.conversion && between.text == s.separator;
        if (!same) s.separator = ":";
    }
    s.am = lower ? asciiLower(std::string(amStr)) : std::string(amStr);
    s.pm = lower ? asciiLower(std::string(pmStr)) : std::string(pmStr);
    return s;
}

namespace {

std::string clockPart(const TimeFormatSettings& s, bool twoDigitHour, int hour, int minute, int second) {
    int shown = s.twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
    std::string sep = shownSeparator(s.separator);
    std::string h = twoDigitHour || shown >= 10 ? twoDigits(shown) : std::string(1, char('0' + shown));
    return h + sep + twoDigits(minute) + sep + twoDigits(second);
}

std::string timeText(const TimeFormatSettings& s, bool twoDigitHour, int hour, int minute, int second) {
    std::string clock = clockPart(s, twoDigitHour, hour, minute, second);
    if (!s.twelveHour) return clock;
    const std::string& designator = hour < 12 ? s.am : s.pm;
    return s.designatorBefore ? designator + " " + clock : clock + " " + designator;
}

}  // namespace

std::string formatTime(const TimeFormatSettings& s, int hour, int minute, int second) {
    return timeText(s, s.leadingZero, hour, minute, second);
}

std::string readoutText(const TimeFormatSettings& s, int hour, int minute, int second) {
    // The spaces as characters, not string literals: a literal's bytes lie among
    // the program's other constants, and reading them every tick keeps those
    // pages mapped.
    return ' ' + timeText(s, true, hour, minute, second) + ' ';
}

}  // namespace core
