// One property value as a form description stores it, and the events a
// description is read as, whatever its form (the text or the binary stream):
// each form's parser calls a FormSink; the form reader that builds the
// components is one sink, the binary stream's writer another.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

struct PropValue {
    enum Kind { Integer, String, Ident, Set, Binary } kind = Integer;
    long long integer = 0;
    std::string text;                 // String (UTF-8) or Ident
    std::vector<std::string> items;   // Set
    // Binary: read from a text, its bytes decoded into `bytes` and `source`
    // the digits in the description; read from a binary stream, `view` the
    // bytes where they stand in the stream (no copy).
    std::vector<std::uint8_t> bytes;
    std::string_view source;
    std::span<const std::uint8_t> view;

    std::span<const std::uint8_t> binary() const { return view.data() ? view : std::span<const std::uint8_t>(bytes); }
};

class FormSink {
public:
    virtual ~FormSink() = default;
    // `where`: the line (text) or the byte offset (binary stream) the part starts at.
    virtual void object(const std::string& name, const std::string& cls, int where) = 0;
    virtual void property(const std::string& name, PropValue v, int where) = 0;
    virtual void end() = 0;  // of the innermost object begun
};

// Appends code point `cp` (at most 0x10FFFF) in UTF-8, the encoding of
// every string a description's value holds.
inline void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6)), out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18)), out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
    }
}

// The deepest nesting of objects a description may have: a reader's
// recursion stays bounded whatever the bytes.
inline constexpr int kMaxFormDepth = 64;

}  // namespace vcl
