/*
 * Parses signed 32-bit integers strictly: one bad character rejects the whole text. parseInteger
 * strips leading blanks and a sign, then gives the rest to the hex or decimal reader, both of
 * which return unsigned values; the sign is applied last, in unsigned arithmetic, where negation
 * cannot overflow. readInteger turns a failure into the caller's default.
 */
#include "core/int_parse.h"

#include <string>

namespace core {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Up to eight hex digits, read as a 32-bit two's-complement pattern.
std::optional<std::uint32_t> parseHex(std::string_view digits) {
    // Eight digits fill 32 bits exactly, so the shift below never drops one.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    return value;
}

// Decimal magnitude; stops counting once it can no longer fit a 32-bit value.
std::optional<std::uint32_t> parseDecimal(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // 0x80000000 is let through for the sake of -2147483648. Testing after every digit also
        // keeps the 64-bit value from overflowing on long input.
        if (value > 0x80000000u) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Length of a hex marker at the start of text, 0 when there is none.
std::size_t hexMarker(std::string_view text) {
    if (text.empty()) return 0;
    if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return 1;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return 2;
    return 0;
}

}  // namespace

std::optional<std::int32_t> parseInteger(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return std::nullopt;
    bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    std::string_view rest = text.substr(i);
    if (std::size_t marker = hexMarker(rest)) {
        auto bits = parseHex(rest.substr(marker));
        if (!bits) return std::nullopt;
        // So "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1.
        return static_cast<std::int32_t>(negative ? 0u - *bits : *bits);  // wraps in 32 bits
    }
    auto magnitude = parseDecimal(rest);
    // Without a minus the limit is 2147483647: "2147483648" fails while "-2147483648" passes.
    if (!magnitude || (!negative && *magnitude > 0x7FFFFFFFu)) return std::nullopt;
    return static_cast<std::int32_t>(negative ? 0u - *magnitude : *magnitude);
}

std::int32_t readInteger(std::string_view text, std::int32_t def) {
    // Only a marker at the very start is replaced; " 0x1F" goes to parseInteger as it is and still
    // gives 31.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::string replaced = "$";
        replaced.append(text.substr(2));
        return parseInteger(replaced).value_or(def);
    }
    return parseInteger(text).value_or(def);
}

}  // namespace core
