#include "framework/form_reader.h"

#include <array>
#include <cctype>
#include <stdexcept>
#include <vector>

#include "framework/component.h"
#include "framework/controls.h"
#include "framework/exception.h"
#include "framework/menus.h"

namespace vcl {

namespace {

void appendUtf8(std::string& out, unsigned long cp) {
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

class Reader {
public:
    Reader(TComponent& root, std::string form, std::string_view text, FormDensity density, bool lasting,
           bool again = false)
        : root_(root), form_(std::move(form)), s_(text), again_(again) {
        ctx_.root = &root;
        ctx_.scale = density.scale;
        ctx_.picturesDrawnFor = density.picturesDrawnFor;
        ctx_.lasting = lasting;
    }

    void run() {
        skipBlank();
        expectWord("object");
        std::string name = ident(), cls;
        expect(':');
        cls = ident();
        if (lower(cls) != lower(root_.classInfo().name)) fail("the description is of " + cls + ", not of " + root_.classInfo().name);
        if (again_) {
            body(root_);
            return;
        }
        root_.Name = name;
        root_.ComponentState |= csLoading;
        body(root_);
        skipBlank();
        if (pos_ < s_.size()) fail("text after the end of the form");
        for (auto& f : ctx_.fixups) resolve(f);
        for (TComponent* c : loaded_) c->Loaded();
        root_.Loaded();
    }

private:
    TComponent& root_;
    std::string form_;
    std::string_view s_;
    bool again_;  // read again for another density (rereadForm)
    std::size_t pos_ = 0;
    int line_ = 1;
    ReadContext ctx_;
    std::vector<TComponent*> loaded_;

    [[noreturn]] void fail(const std::string& why) { throw EFormError(form_ + ", line " + std::to_string(line_) + ": " + why); }

    void skipBlank() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '\n') ++line_;
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
            ++pos_;
        }
    }
    bool at(char c) {
        skipBlank();
        return pos_ < s_.size() && s_[pos_] == c;
    }
    void expect(char c) {
        if (!at(c)) fail(std::string("'") + c + "' expected");
        ++pos_;
    }
    static bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
    std::string ident() {
        skipBlank();
        std::size_t b = pos_;
        while (pos_ < s_.size() && identChar(s_[pos_])) ++pos_;
        if (b == pos_) fail("a name expected");
        return std::string(s_.substr(b, pos_ - b));
    }
    void expectWord(const char* w) {
        if (lower(ident()) != w) fail(std::string("'") + w + "' expected");
    }
    std::string peekWord() {
        std::size_t p = pos_;
        int l = line_;
        skipBlank();
        std::size_t b = pos_;
        while (pos_ < s_.size() && identChar(s_[pos_])) ++pos_;
        std::string w(s_.substr(b, pos_ - b));
        pos_ = p, line_ = l;
        return lower(w);
    }

    // Properties and nested objects up to the matching "end".
    void body(TComponent& c) {
        for (;;) {
            skipBlank();
            if (pos_ >= s_.size()) fail("'end' missing");
            std::string w = peekWord();
            if (w == "end") {
                ident();
                return;
            }
            if (w == "object") {
                ident();
                child(c);
                continue;
            }
            property(c);
        }
    }

    void property(TComponent& c) {
        int line = line_;
        std::string name = ident();
        expect('=');
        PropValue v = value();
        ctx_.line = line;
        if (again_ && !scaled(c, lower(name)) && lower(name) != "picture.data") return;
        if (v.kind == PropValue::Integer && scaled(c, lower(name))) v.integer *= ctx_.scale;
        const PropertyInfo* p = c.classInfo().findProperty(name);
        if (!p) {
            line_ = line;
            fail("unknown property '" + name + "' of " + c.classInfo().name);
        }
        try {
            p->set(c, v, ctx_);
        } catch (const std::invalid_argument& e) {
            line_ = line;
            fail("bad value of " + name + ": " + e.what());
        } catch (const Exception& e) {
            line_ = line;
            fail("bad value of " + name + ": " + e.what());
        }
    }

    // The layout's lengths, which the density multiplies: the places and sizes
    // of controls, a form's size and every font's height. A form's own place
    // is in screen pixels and stays as stored.
    bool scaled(const TComponent& c, const std::string& name) const {
        if (name == "width" || name == "height" || name == "clientwidth" || name == "clientheight" ||
            name == "font.height")
            return true;
        return (name == "left" || name == "top") && &c != &root_;
    }

    void child(TComponent& parent) {
        std::string name = ident();
        expect(':');
        std::string cls = ident();
        if (again_) {
            TComponent* made = root_.FindComponent(name);
            if (!made) fail("no component '" + name + "' made from this description");
            body(*made);
            return;
        }
        const ClassInfo* info = findClass(cls);
        if (!info || !info->create) fail("unknown class '" + cls + "'");
        if (root_.FindComponent(name)) fail("duplicate component name '" + name + "'");
        TComponent* c = info->create(&root_);
        c->Name = name;
        c->ComponentState |= csLoading;
        loaded_.push_back(c);
        attach(parent, *c);
        if (const Published* pub = root_.published()) {
            auto it = pub->fields.find(lower(name));
            if (it != pub->fields.end()) it->second(&root_, c);
        }
        body(*c);
    }

    void attach(TComponent& parent, TComponent& c) {
        if (auto* item = dynamic_cast<TMenuItem*>(&c)) {
            if (auto* m = dynamic_cast<TPopupMenu*>(&parent)) m->Items()->Add(item);
            else if (auto* p = dynamic_cast<TMenuItem*>(&parent)) p->Add(item);
            else fail("menu item '" + c.Name + "' outside a menu");
        } else if (auto* ctl = dynamic_cast<TControl*>(&c)) {
            auto* w = dynamic_cast<TWinControl*>(&parent);
            if (!w) fail("control '" + c.Name + "' inside a component that holds no controls");
            ctl->SetParent(w);
        }
    }

    void resolve(const ReadContext::Fixup& f) {
        line_ = f.line;  // the reference's own line
        TComponent* target = root_.FindComponent(f.name);
        if (!target) fail("unknown component '" + f.name + "'");
        try {
            f.set(target);
        } catch (const std::invalid_argument& e) {
            fail(e.what());
        }
    }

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
            if (dv >= base) break;
            n = n * base + dv;
            if (n > 0xFFFFFFFFull) fail("number too large");
            ++pos_;
        }
        if (b == pos_ || (pos_ < s_.size() && (identChar(s_[pos_]) ))) fail("bad number");
        PropValue v;
        v.integer = neg ? -(long long)n : (long long)n;
        return v;
    }

    // 'text' runs, #code characters and '+' continuations, as one string.
    PropValue stringValue() {
        PropValue v;
        v.kind = PropValue::String;
        for (;;) {
            if (pos_ < s_.size() && s_[pos_] == '\'') {
                ++pos_;
                for (;;) {
                    if (pos_ >= s_.size() || s_[pos_] == '\n') fail("unterminated string");
                    if (s_[pos_] == '\'') {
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
            expect(',');
        }
    }

    // Hexadecimal digits up to "}", blanks between them allowed; the pictures
    // make this the bulk of a description (and of the time to the first
    // window), so whole pairs of digits go through a lookup table at a time.
    PropValue binaryValue() {
        PropValue v;
        v.kind = PropValue::Binary;
        expect('{');
        std::size_t start = pos_;
        v.bytes.resize((s_.size() - pos_) / 2);
        std::uint8_t* out = v.bytes.data();
        const char* text = s_.data();
        int hi = -1;
        for (;;) {
            while (hi < 0 && pos_ + 1 < s_.size()) {  // the common case: two digits
                int a = hexValue(static_cast<unsigned char>(text[pos_]));
                int b = hexValue(static_cast<unsigned char>(text[pos_ + 1]));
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
                hi = d;
            } else {
                *out++ = std::uint8_t(hi << 4 | d);
                hi = -1;
            }
        }
        if (hi >= 0) fail("odd number of hexadecimal digits");
        v.bytes.resize(static_cast<std::size_t>(out - v.bytes.data()));
        v.bytes.shrink_to_fit();
        v.source = s_.substr(start, pos_ - 1 - start);
        return v;
    }

public:
    static int hexValue(unsigned char c) {
        static const auto table = [] {
            std::array<signed char, 256> t;
            t.fill(-1);
            for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<signed char>(i);
            for (int i = 0; i < 6; ++i) t['a' + i] = t['A' + i] = static_cast<signed char>(10 + i);
            return t;
        }();
        return table[c];
    }
};

}  // namespace

void readForm(TComponent& root, const std::string& formName, std::string_view text, FormDensity density, bool lasting) {
    registerStandardClasses();
    Reader(root, formName, text, density, lasting).run();
}

// Only an embedded description is read again, and it lasts.
void rereadForm(TComponent& root, const std::string& formName, std::string_view text, FormDensity density) {
    Reader(root, formName, text, density, true, true).run();
}

std::vector<std::uint8_t> binaryBytes(std::string_view digits) {
    std::vector<std::uint8_t> out;
    out.reserve(digits.size() / 2);
    int hi = -1;
    for (unsigned char c : digits) {
        int d = Reader::hexValue(c);
        if (d < 0) continue;  // the blanks between digits
        if (hi < 0) hi = d;
        else out.push_back(std::uint8_t(hi << 4 | d)), hi = -1;
    }
    return out;
}

}  // namespace vcl
