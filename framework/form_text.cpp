/*
 * Parses a form's text in one pass by recursive descent, telling the sink of each object, property
 * and end as soon as it is read; a sink may therefore have received part of a form when a later
 * fault throws. The methods share one cursor, pos_, and its line number, line_, which must advance
 * together over every newline for the messages to be right. Binary values keep their digits as
 * well as their bytes, so that the digits can be decoded again later through the same lookup
 * table.
 */
#include "framework/form_text.h"

#include <array>
#include <cctype>

#include "framework/exception.h"

namespace vcl {

namespace {

std::string lowered(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Gives -1 for anything but a hexadecimal digit. The parameter is unsigned so that each value, 0
// to 255, is an index inside the table, which is built on the first call.
int hexValue(unsigned char c) {
    static const auto table = [] {
        std::array<signed char, 256> t;
        t.fill(-1);
        for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<signed char>(i);
        for (int i = 0; i < 6; ++i) t['a' + i] = t['A' + i] = static_cast<signed char>(10 + i);
        return t;
    }();
    return table[c];
}

// Keeps only a view of the text and references to the form's name and the sink, so all three must
// outlive the parser.
class TextParser {
public:
    TextParser(std::string_view text, const std::string& form, FormSink& sink) : s_(text), form_(form), sink_(sink) {}

    void run() {
        skipBlank();
        expectWord("object");
        object(0);
        skipBlank();
        if (pos_ < s_.size()) fail("text after the end of the form");
    }

private:
    std::string_view s_;
    const std::string& form_;
    FormSink& sink_;
    std::size_t pos_ = 0;
    int line_ = 1;

    [[noreturn]] void fail(const std::string& why) { throw EFormError(form_ + ", line " + std::to_string(line_) + ": " + why); }

    void skipBlank() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '\n') ++line_;
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
            ++pos_;
        }
    }
    // Moves past blanks even when the answer is no.
    bool at(char c) {
        skipBlank();
        return pos_ < s_.size() && s_[pos_] == c;
    }
    void expect(char c) {
        if (!at(c)) fail(std::string("'") + c + "' expected");
        ++pos_;
    }
    // The dot belongs to a name, so "Font.Height" is read as one word.
    static bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
    std::string ident() {
        skipBlank();
        std::size_t b = pos_;
        while (pos_ < s_.size() && identChar(s_[pos_])) ++pos_;
        if (b == pos_) fail("a name expected");
        return std::string(s_.substr(b, pos_ - b));
    }
    void expectWord(const char* w) {
        if (lowered(ident()) != w) fail(std::string("'") + w + "' expected");
    }
    // Looks ahead without consuming: line_ goes back along with pos_, or the newlines skipped here
    // would be counted twice. The result is empty where no name stands, and in lower case.
    std::string peekWord() {
        std::size_t p = pos_;
        int l = line_;
        skipBlank();
        std::size_t b = pos_;
        while (pos_ < s_.size() && identChar(s_[pos_])) ++pos_;
        std::string w(s_.substr(b, pos_ - b));
        pos_ = p, line_ = l;
        return lowered(w);
    }

    // "Name: TClass" after "object", then its properties and nested objects up to the matching "end".
    void object(int depth) {
        int line = line_;
        std::string name = ident();
        expect(':');
        std::string cls = ident();
        // The root has depth 0, so 64 levels pass and the 65th fails, before the sink hears of it.
        if (depth >= kMaxFormDepth) fail("objects nested too deep");
        sink_.object(name, cls, line);
        for (;;) {
            skipBlank();
            if (pos_ >= s_.size()) fail("'end' missing");
            std::string w = peekWord();
            if (w == "end") {
                ident();
                sink_.end();
                return;
            }
            if (w == "object") {
                ident();
                object(depth + 1);
                continue;
            }
            // Taken before the value is read, since a value may run over several lines.
            int at = line_;
            std::string prop = ident();
            expect('=');
            sink_.property(prop, value(), at);
        }
    }

    // The first character alone picks the kind of value, and each method called here starts with
    // the cursor still on that character.
    PropValue value() {
        skipBlank();
        if (pos_ >= s_.size()) fail("a value expected");
        char c = s_[pos_];
        if (c == '\'' || c == '#') return stringValue();
        if (c == '[') return setValue();
        if (c == '{') return binaryValue();
        if (c == '-' || c == '+' || c == '$' || std::isdigit(static_cast<unsigned char>(c))) return integerValue();
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            PropValue v;
            v.kind = PropValue::Ident;
            v.text = ident();
            return v;
        }
        fail(std::string("unexpected '") + c + "'");
    }

    PropValue integerValue() {
        bool neg = false;
        if (s_[pos_] == '-' || s_[pos_] == '+') neg = s_[pos_++] == '-';
        int base = 10;
        if (pos_ < s_.size() && s_[pos_] == '$') base = 16, ++pos_;
        std::size_t b = pos_;
        unsigned long long n = 0;
        while (pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_]))) {
            char d = s_[pos_];
            int dv = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : (std::tolower(d) - 'a' + 10);
            // The loop accepts hexadecimal digits in either base; in "12A" the decimal number
            // stops at the A, which the check after the loop then rejects.
            if (dv >= base) break;
            n = n * base + dv;
            // Tested at each digit, so n cannot overflow. The sign is applied afterwards:
            // $FFFFFFFF gives 4294967295, not -1, and -$10 gives -16.
            if (n > 0xFFFFFFFFull) fail("number too large");
            ++pos_;
        }
        // The first test catches a sign or '$' with no digits after it, the second a number that
        // runs into a name or a dot, as in 1.5.
        if (b == pos_ || (pos_ < s_.size() && (identChar(s_[pos_])))) fail("bad number");
        PropValue v;
        v.integer = neg ? -(long long)n : (long long)n;
        return v;
    }

    // 'text' runs, #code characters and '+' continuations, as one string.
    PropValue stringValue() {
        PropValue v;
        v.kind = PropValue::String;
        // Pieces that touch are joined without a '+': 'a'#13'b' is one string of three characters.
        // Across blanks or lines a '+' is needed.
        for (;;) {
            if (pos_ < s_.size() && s_[pos_] == '\'') {
                ++pos_;
                for (;;) {
                    if (pos_ >= s_.size() || s_[pos_] == '\n') fail("unterminated string");
                    if (s_[pos_] == '\'') {
                        // A doubled quote stands for one and does not end the run: 'It''s' gives
                        // It's.
                        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                            v.text += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    v.text += s_[pos_++];
                }
            } else if (pos_ < s_.size() && s_[pos_] == '#') {
                ++pos_;
                std::size_t b = pos_;
                unsigned long cp = 0;
                while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
                    cp = cp * 10 + (s_[pos_++] - '0');
                    if (cp > 0x10FFFF) fail("bad character code");
                }
                if (b == pos_) fail("bad character code");
                // The code is a Unicode code point: #233 adds the two bytes C3 A9.
                appendUtf8(v.text, cp);
            } else if (at('+')) {
                ++pos_;
                skipBlank();
                if (pos_ >= s_.size() || (s_[pos_] != '\'' && s_[pos_] != '#')) fail("a string expected after '+'");
            } else {
                return v;
            }
        }
    }

    PropValue setValue() {
        PropValue v;
        v.kind = PropValue::Set;
        expect('[');
        if (at(']')) {
            ++pos_;
            return v;
        }
        for (;;) {
            v.items.push_back(ident());
            if (at(']')) {
                ++pos_;
                return v;
            }
            // After a comma another name must follow, so [a,] is refused.
            expect(',');
        }
    }

    // Hexadecimal digits up to "}", blanks between them allowed; whole pairs
    // of digits go through a lookup table at a time.
    PropValue binaryValue() {
        PropValue v;
        v.kind = PropValue::Binary;
        expect('{');
        std::size_t start = pos_;
        // A byte needs two digits, so half of the remaining text is the most this value can fill;
        // the writes through `out` need no check, and the surplus is cut off at the end.
        v.bytes.resize((s_.size() - pos_) / 2);
        std::uint8_t* out = v.bytes.data();
        const char* text = s_.data();
        // The first digit of a pair still waiting for its second, or -1 for none.
        int hi = -1;
        for (;;) {
            while (hi < 0 && pos_ + 1 < s_.size()) {  // the common case: two digits
                int a = hexValue(static_cast<unsigned char>(text[pos_]));
                int b = hexValue(static_cast<unsigned char>(text[pos_ + 1]));
                // -1 has all its bits set, so one test finds a non-digit in either place; the
                // single steps below then handle the blank, the brace or the fault.
                if ((a | b) < 0) break;
                *out++ = std::uint8_t(a << 4 | b);
                pos_ += 2;
            }
            if (pos_ >= s_.size()) fail("'}' missing");
            unsigned char c = static_cast<unsigned char>(text[pos_++]);
            int d = hexValue(c);
            if (d < 0) {
                if (c == '}') break;
                if (c == '\n') ++line_;
                if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
                --pos_;
                fail(std::string("bad hexadecimal digit '") + char(c) + "'");
            }
            if (hi < 0) {
                // A pair may be split by blanks: in "4 A" the 4 waits here and the A completes
                // 0x4A.
                hi = d;
            } else {
                *out++ = std::uint8_t(hi << 4 | d);
                hi = -1;
            }
        }
        if (hi >= 0) fail("odd number of hexadecimal digits");
        v.bytes.resize(static_cast<std::size_t>(out - v.bytes.data()));
        v.bytes.shrink_to_fit();
        // pos_ is already past the brace, hence the -1. The view points into the parsed text,
        // blanks included, and is good only as long as that text.
        v.source = s_.substr(start, pos_ - 1 - start);
        return v;
    }
};

}  // namespace

void parseFormText(std::string_view text, const std::string& formName, FormSink& sink) {
    TextParser(text, formName, sink).run();
}

std::vector<std::uint8_t> binaryBytes(std::string_view digits) {
    std::vector<std::uint8_t> out;
    out.reserve(digits.size() / 2);
    int hi = -1;
    for (unsigned char c : digits) {
        int d = hexValue(c);
        // Anything else that is not a digit is skipped too, with no error: the digits are expected
        // to have passed binaryValue() already.
        if (d < 0) continue;  // the blanks between digits
        if (hi < 0) hi = d;
        else out.push_back(std::uint8_t(hi << 4 | d)), hi = -1;
    }
    return out;
}

}  // namespace vcl
