// The tests' own walk over a binary form stream (the form the build embeds
// descriptions in), written from the format apart from the program's reader
// so that a fault in one is not hidden by the same fault in the other: the
// signature "TPF0", objects of class and name (short strings), properties
// (short-string name, type byte, value) ending with a zero byte, nested
// objects ending with a zero byte.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace test {

struct StreamValue {
    std::uint8_t type = 0;
    long long integer = 0;                  // the integer types (2, 3, 4, 19)
    std::span<const std::uint8_t> payload;  // a string's, an identifier's or binary data's bytes
};

// Calls `each(object name, property name, value)` for every property in
// stored order; false for a stream it cannot walk whole.
inline bool forEachStreamProperty(std::span<const std::uint8_t> s,
                                  const std::function<void(const std::string&, const std::string&, const StreamValue&)>& each) {
    std::size_t p = 4;
    if (s.size() < 4 || std::string_view(reinterpret_cast<const char*>(s.data()), 4) != "TPF0") return false;
    auto has = [&](std::size_t n) { return n <= s.size() - p; };
    auto shortString = [&](std::string& out) {
        if (!has(1) || !has(1 + std::size_t(s[p]))) return false;
        out.assign(reinterpret_cast<const char*>(&s[p + 1]), s[p]);
        p += 1 + std::size_t(s[p]);
        return true;
    };
    auto little = [&](int n, std::uint64_t& v) {
        if (!has(std::size_t(n))) return false;
        v = 0;
        for (int i = 0; i < n; ++i) v |= std::uint64_t(s[p + i]) << (8 * i);
        p += std::size_t(n);
        return true;
    };
    std::function<bool()> object = [&]() {
        std::string cls, name, prop;
        if (!shortString(cls) || !shortString(name)) return false;
        for (;;) {
            if (!has(1)) return false;
            if (s[p] == 0) break;
            if (!shortString(prop) || !has(1)) return false;
            StreamValue v;
            v.type = s[p++];
            std::uint64_t n = 0;
            switch (v.type) {
            case 2: if (!little(1, n)) return false; v.integer = std::int8_t(n); break;
            case 3: if (!little(2, n)) return false; v.integer = std::int16_t(n); break;
            case 4: if (!little(4, n)) return false; v.integer = std::int32_t(n); break;
            case 19: if (!little(8, n)) return false; v.integer = static_cast<long long>(n); break;
            case 6: case 7:  // short string, identifier
                if (!has(1)) return false;
                n = s[p++];
                break;
            case 10: case 12: case 20:  // binary, long string, UTF-8 string
                if (!little(4, n)) return false;
                break;
            case 8: case 9: case 13: break;  // False, True, nil
            case 11:  // set: names up to an empty one
                for (std::string item = "-"; !item.empty();)
                    if (!shortString(item)) return false;
                break;
            default: return false;
            }
            if (v.type == 6 || v.type == 7 || v.type == 10 || v.type == 12 || v.type == 20) {
                if (!has(n)) return false;
                v.payload = s.subspan(p, std::size_t(n));
                p += std::size_t(n);
            }
            each(name, prop, v);
        }
        ++p;
        for (;;) {
            if (!has(1)) return false;
            if (s[p] == 0) break;
            if (!object()) return false;
        }
        ++p;
        return true;
    };
    return object() && p == s.size();
}

// The value of `object`.`property`, if the stream has it.
inline std::optional<StreamValue> streamProperty(std::span<const std::uint8_t> s, std::string_view object,
                                                 std::string_view property) {
    std::optional<StreamValue> found;
    forEachStreamProperty(s, [&](const std::string& o, const std::string& p, const StreamValue& v) {
        if (!found && o == object && p == property) found = v;
    });
    return found;
}

}  // namespace test
