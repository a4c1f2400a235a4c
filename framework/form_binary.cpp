#include "framework/form_binary.h"

#include <cstring>
#include <memory>

#include "framework/exception.h"

namespace vcl::formstream {

namespace {

void appendUtf8(std::string& out, std::uint32_t cp) {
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

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;  // letters only compared: the names are ASCII
    return true;
}

class StreamParser {
public:
    StreamParser(std::span<const std::uint8_t> b, const std::string& form, FormSink& sink)
        : b_(b), form_(form), sink_(sink) {}

    void run() {
        if (!isFormStream({reinterpret_cast<const char*>(b_.data()), b_.size()})) fail("not a form stream");
        pos_ = kSignature.size();
        object(0);
        if (pos_ != b_.size()) fail("bytes after the end of the form");
    }

private:
    std::span<const std::uint8_t> b_;
    const std::string& form_;
    FormSink& sink_;
    std::size_t pos_ = 0;

    [[noreturn]] void fail(const std::string& why) { failAt(pos_, why); }
    [[noreturn]] void failAt(std::size_t at, const std::string& why) {
        throw EFormError(form_ + ", byte " + std::to_string(at) + ": " + why);
    }

    void need(std::size_t n) {
        if (n > b_.size() - pos_) fail("the stream ends early");
    }
    std::uint8_t byte() {
        need(1);
        return b_[pos_++];
    }
    std::uint64_t little(int n) {
        need(std::size_t(n));
        std::uint64_t v = 0;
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
        if (depth >= kMaxFormDepth) fail("objects nested too deep");
        if ((byte() & 0xF0) != 0xF0) {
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
        case vaInt8: v.integer = std::int8_t(little(1)); break;
        case vaInt16: v.integer = std::int16_t(little(2)); break;
        case vaInt32: v.integer = std::int32_t(little(4)); break;
        case vaInt64: v.integer = static_cast<long long>(little(8)); break;
        case vaString:
        case vaLString: {
            v.kind = PropValue::String;
            auto s = type == vaString ? take(byte()) : counted(1);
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
                if (u >= 0xD800 && u < 0xDC00 && i + 3 < s.size()) {
                    std::uint32_t lo = s[i + 2] | std::uint32_t(s[i + 3]) << 8;
                    if (lo >= 0xDC00 && lo < 0xE000) {
                        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                        i += 2;
                    }
                }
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
            for (std::string item; !(item = shortString()).empty();) v.items.push_back(std::move(item));
            break;
        case vaBinary:
            v.kind = PropValue::Binary;
            v.view = counted(1);
            break;
        default:
            failAt(at, "value type " + std::to_string(type) + " is not read");
        }
        return v;
    }
};

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void putShort(std::vector<std::uint8_t>& out, std::string_view s) {
    if (s.size() > 255) throw EFormError("'" + std::string(s.substr(0, 32)) + "...' is too long for a form stream's name");
    out.push_back(std::uint8_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}
bool plainAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

void putValue(std::vector<std::uint8_t>& out, const PropValue& v) {
    switch (v.kind) {
    case PropValue::Integer: {
        long long n = v.integer;
        int size = n >= -128 && n <= 127 ? 1 : n >= -32768 && n <= 32767 ? 2 : n >= INT32_MIN && n <= INT32_MAX ? 4 : 8;
        out.push_back(size == 1 ? vaInt8 : size == 2 ? vaInt16 : size == 4 ? vaInt32 : vaInt64);
        for (int i = 0; i < size; ++i) out.push_back(std::uint8_t(static_cast<unsigned long long>(n) >> (8 * i)));
        break;
    }
    case PropValue::String:
        if (!plainAscii(v.text)) {
            out.push_back(vaUTF8String);
            put32(out, std::uint32_t(v.text.size()));
        } else if (v.text.size() <= 255) {
            out.push_back(vaString);
            out.push_back(std::uint8_t(v.text.size()));
        } else {
            out.push_back(vaLString);
            put32(out, std::uint32_t(v.text.size()));
        }
        out.insert(out.end(), v.text.begin(), v.text.end());
        break;
    case PropValue::Ident:
        if (equalsIgnoringCase(v.text, "true")) out.push_back(vaTrue);
        else if (equalsIgnoringCase(v.text, "false")) out.push_back(vaFalse);
        else if (equalsIgnoringCase(v.text, "nil")) out.push_back(vaNil);
        else out.push_back(vaIdent), putShort(out, v.text);
        break;
    case PropValue::Set:
        out.push_back(vaSet);
        for (const std::string& item : v.items) putShort(out, item);
        out.push_back(0);
        break;
    case PropValue::Binary: {
        auto b = v.binary();
        out.push_back(vaBinary);
        put32(out, std::uint32_t(b.size()));
        out.insert(out.end(), b.begin(), b.end());
        break;
    }
    }
}

}  // namespace

bool isFormStream(std::string_view bytes) { return bytes.substr(0, kSignature.size()) == kSignature; }

void parseFormStream(std::span<const std::uint8_t> bytes, const std::string& formName, FormSink& sink) {
    StreamParser(bytes, formName, sink).run();
}

// An object as written: its header and properties already in stream form,
// its nested objects after them.
struct StreamWriter::Node {
    std::vector<std::uint8_t> head;
    std::vector<std::unique_ptr<Node>> children;
    void writeTo(std::vector<std::uint8_t>& out) const {
        out.insert(out.end(), head.begin(), head.end());
        out.push_back(0);
        for (const auto& c : children) c->writeTo(out);
        out.push_back(0);
    }
};

StreamWriter::StreamWriter() = default;
StreamWriter::~StreamWriter() { delete root_; }

void StreamWriter::object(const std::string& name, const std::string& cls, int) {
    auto node = std::make_unique<Node>();
    putShort(node->head, cls);
    putShort(node->head, name);
    Node* raw = node.get();
    if (open_.empty()) {
        delete root_;
        root_ = node.release();
    } else {
        open_.back()->children.push_back(std::move(node));
    }
    open_.push_back(raw);
}

void StreamWriter::property(const std::string& name, PropValue v, int) {
    putShort(open_.back()->head, name);
    putValue(open_.back()->head, v);
}

void StreamWriter::end() { open_.pop_back(); }

std::vector<std::uint8_t> StreamWriter::bytes() const {
    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    if (root_) root_->writeTo(out);
    return out;
}

}  // namespace vcl::formstream
