/*
 * Collects a form's sink calls into a tree of nodes and turns the tree into stream bytes on
 * request. Each property is encoded at once into the head of the innermost open object, while
 * nested objects wait as its children, so a property given after a nested object still lands
 * before it. Calls must nest: object() opens, property() needs an open object, end() closes the
 * innermost.
 */
#include "framework/form_stream_writer.h"

#include <cstdint>
#include <memory>
#include <string_view>

#include "framework/exception.h"
#include "framework/form_binary.h"

namespace vcl::formstream {

namespace {

// Setting bit 0x20 maps 'T' (0x54) and 't' (0x74) to one value; against a word of letters, only
// the same letter in either case matches.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;  // letters only compared: the names are ASCII
    return true;
}

// Lowest byte first: 258 goes out as 02 01 00 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void putShort(std::vector<std::uint8_t>& out, std::string_view s) {
    // The length takes one byte. A length of 0 also ends a set and a property list, so an item's
    // or property's name must not be empty.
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
        // The ranges are signed: 127 takes one byte, 200 takes two (C8 00), -1 takes one (FF).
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
        // A zero length ends the items: [a, b] is 01 61 01 62 00 after the type byte.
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

// An object as written: its header and properties already in stream form,
// its nested objects after them.
struct StreamWriter::Node {
    std::vector<std::uint8_t> head;
    std::vector<std::unique_ptr<Node>> children;
    void writeTo(std::vector<std::uint8_t>& out) const {
        out.insert(out.end(), head.begin(), head.end());
        // This zero ends the properties, the later one the children; an object without children
        // closes with 00 00.
        out.push_back(0);
        for (const auto& c : children) c->writeTo(out);
        out.push_back(0);
    }
};

StreamWriter::StreamWriter() = default;
// root_ owns the whole tree through the children's unique_ptrs; open_ merely points into it.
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
    // The pointer stays good when the parent's vector grows, since the node itself does not move.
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
