/*
 * Reads a binary form description and reports its objects and properties to a FormSink in stored
 * order. run checks the signature, then object calls itself for nested objects and value decodes
 * each typed value. Reads go through need, which checks the bytes left, and all of them move the
 * shared position pos_. The first fault throws EFormError with a byte offset, so a sink may
 * already have received part of the form by then.
 */
#include "framework/form_binary.h"

#include "framework/exception.h"

namespace vcl::formstream {

namespace {

class StreamParser {
public:
    StreamParser(std::span<const std::uint8_t> b, const std::string& form, FormSink& sink)
        : b_(b), form_(form), sink_(sink) {}

    void run() {
        if (!isFormStream({reinterpret_cast<const char*>(b_.data()), b_.size()})) fail("not a form stream");
        pos_ = kSignature.size();
        object(0);
        // The root object must use up the stream exactly.
        if (pos_ != b_.size()) fail("bytes after the end of the form");
    }

private:
    // The input, the form's name and the sink are borrowed and must outlive the parser.
    std::span<const std::uint8_t> b_;
    const std::string& form_;
    FormSink& sink_;
    // Never exceeds b_.size(); need relies on this for its subtraction.
    std::size_t pos_ = 0;

    [[noreturn]] void fail(const std::string& why) { failAt(pos_, why); }
    [[noreturn]] void failAt(std::size_t at, const std::string& why) {
        throw EFormError(form_ + ", byte " + std::to_string(at) + ": " + why);
    }

    void need(std::size_t n) {
        // Compares with the bytes left, since pos_ + n could overflow for a huge n.
        if (n > b_.size() - pos_) fail("the stream ends early");
    }
    std::uint8_t byte() {
        need(1);
        return b_[pos_++];
    }
    std::uint64_t little(int n) {
        need(std::size_t(n));
        std::uint64_t v = 0;
        // The lowest byte comes first: 2C 01 gives 0x2C + (0x01 << 8) = 300.
        for (int i = 0; i < n; ++i) v |= std::uint64_t(b_[pos_ + i]) << (8 * i);
        pos_ += std::size_t(n);
        return v;
    }
    std::span<const std::uint8_t> take(std::size_t n) {
        need(n);
        auto s = b_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // A 32-bit length and that many units of `unit` bytes.
    std::span<const std::uint8_t> counted(std::size_t unit) {
        std::size_t at = pos_;
        std::uint64_t n = little(4);
        // Dividing the bytes left avoids overflow in n * unit. With 3 bytes left and units of 2, a
        // length of 1 passes and 2 fails. The error points at the length, not past it.
        if (n > (b_.size() - pos_) / unit) failAt(at, "length " + std::to_string(n) + " beyond the end of the stream");
        return take(std::size_t(n) * unit);
    }
    std::string shortString() {
        std::size_t n = byte();
        auto s = take(n);
        return std::string(reinterpret_cast<const char*>(s.data()), s.size());
    }
    std::string name(const char* what) {
        std::size_t at = pos_;
        std::string n = shortString();
        if (n.empty()) failAt(at, std::string(what) + " expected");
        return n;
    }

    void object(int depth) {
        std::size_t at = pos_;
        // Each level of nesting is a recursive call, so the limit also bounds the stack used.
        if (depth >= kMaxFormDepth) fail("objects nested too deep");
        if ((byte() & 0xF0) != 0xF0) {
            // The byte was no prefix but the length of the class name, so it is given back to be
            // read again.
            --pos_;
        } else {
            std::uint8_t flags = b_[pos_ - 1] & 0x0F;
            if (flags & ~0x02) failAt(at, "inherited or inline objects are not read");
            PropValue place = value();  // the child's place among its siblings, which the stored order gives
            if (place.kind != PropValue::Integer) failAt(at, "bad position of an object");
        }
        std::string cls = name("a class name");
        std::string n = name("a name");
        sink_.object(n, cls, int(at));
        // A zero where a name's length would stand ends the list, so a property name is never
        // empty here. The nested objects below end the same way.
        while (peek() != 0) {
            std::size_t p = pos_;
            std::string prop = shortString();
            sink_.property(prop, value(), int(p));
        }
        ++pos_;
        while (peek() != 0) object(depth + 1);
        ++pos_;
        sink_.end();
    }
    std::uint8_t peek() {
        need(1);
        return b_[pos_];
    }

    PropValue value() {
        std::size_t at = pos_;
        PropValue v;
        std::uint8_t type = byte();
        switch (type) {
        // The integer cases set no kind and rely on PropValue starting out as Integer. The signed
        // casts restore negative numbers: the byte FF becomes -1.
        case vaInt8: v.integer = std::int8_t(little(1)); break;
        case vaInt16: v.integer = std::int16_t(little(2)); break;
        case vaInt32: v.integer = std::int32_t(little(4)); break;
        case vaInt64: v.integer = static_cast<long long>(little(8)); break;
        case vaString:
        case vaLString: {
            v.kind = PropValue::String;
            auto s = type == vaString ? take(byte()) : counted(1);
            // The byte E9, for example, becomes U+00E9, which takes two bytes in UTF-8.
            for (std::uint8_t c : s) appendUtf8(v.text, c);  // single bytes: their own code points
            break;
        }
        case vaUTF8String: {
            v.kind = PropValue::String;
            auto s = counted(1);
            v.text.assign(reinterpret_cast<const char*>(s.data()), s.size());
            break;
        }
        case vaWString: {
            v.kind = PropValue::String;
            auto s = counted(2);
            for (std::size_t i = 0; i < s.size(); i += 2) {
                std::uint32_t u = s[i] | std::uint32_t(s[i + 1]) << 8;
                // Joins a high and a low surrogate, if a whole second unit is left. D83D DE00
                // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                if (u >= 0xD800 && u < 0xDC00 && i + 3 < s.size()) {
                    std::uint32_t lo = s[i + 2] | std::uint32_t(s[i + 3]) << 8;
                    if (lo >= 0xDC00 && lo < 0xE000) {
                        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                        i += 2;
                    }
                }
                // A joined pair is at least 0x10000, so only an unpaired half is caught here.
                if (u >= 0xD800 && u < 0xE000) failAt(at, "a lone surrogate in a wide string");
                appendUtf8(v.text, u);
            }
            break;
        }
        case vaIdent:
            v.kind = PropValue::Ident;
            v.text = name("an identifier");
            break;
        case vaFalse: v.kind = PropValue::Ident, v.text = "False"; break;
        case vaTrue: v.kind = PropValue::Ident, v.text = "True"; break;
        case vaNil: v.kind = PropValue::Ident, v.text = "nil"; break;
        case vaSet:
            v.kind = PropValue::Set;
            // The empty string that ends the set is read but not stored.
            for (std::string item; !(item = shortString()).empty();) v.items.push_back(std::move(item));
            break;
        case vaBinary:
            v.kind = PropValue::Binary;
            // Points into the input without a copy, so the input must stay alive as long as the
            // view is used.
            v.view = counted(1);
            break;
        default:
            failAt(at, "value type " + std::to_string(type) + " is not read");
        }
        return v;
    }
};

}  // namespace

// On input shorter than the signature, substr returns what there is and the comparison is simply
// false.
bool isFormStream(std::string_view bytes) { return bytes.substr(0, kSignature.size()) == kSignature; }

void parseFormStream(std::span<const std::uint8_t> bytes, const std::string& formName, FormSink& sink) {
    StreamParser(bytes, formName, sink).run();
}

}  // namespace vcl::formstream
