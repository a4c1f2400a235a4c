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

// The deepest nesting of objects a description may have: a reader's
// recursion stays bounded whatever the bytes.
inline constexpr int kMaxFormDepth = 64;

}  // namespace vcl
