// INI text: reading values and rewriting lines, on byte streams.
// One byte-at-a-time line scanner serves both, so reader and writer agree on
// every line, and no line is ever held whole: names and values keep only the
// bytes that can matter, whatever the length of the line. The scanner looks
// for several names at once, so the keys a handler reads come from one pass,
// and the keys it writes go into one rewrite. A rewrite reads the old file
// twice in chunks (once to find where the changes go, once to copy it around
// them), so its memory does not grow with the file either.
// Files are reached only through the file layer (core/profile_file.h).
// UTF-16 files are decoded to UTF-8 on the way in and encoded back on the way
// out, so the scanner sees one kind of text.
#include "core/profile.h"

#include "core/profile_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace core::profile {
namespace {

constexpr std::size_t kChunk = 1 << 16;  // bytes read at a time
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // UTF-8, as editors write it

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// A name or value of one line: its first cap bytes after the leading blanks,
// and its length up to the last non-blank byte, so it can be trimmed at any size.
class Field {
public:
    explicit Field(std::size_t cap) : cap_(cap) {}

    void add(char c) {
        if (seen_ == 0 && isBlank(c)) return;
        if (head_.size() < cap_) head_ += c;
        ++seen_;
        if (!isBlank(c)) {
            length_ = seen_;
            last_ = c;
        }
    }

    bool equalsName(std::string_view name) const {
        return length_ == name.size() && equalsIgnoringCase(spelling(), name);
    }

    // No later byte can make it equal to a name of size bytes.
    bool longerThan(std::size_t size) const { return length_ > size; }

    // Trimmed, as far as the cap holds it: a name as the line spells it.
    std::string_view spelling() const { return std::string_view(head_).substr(0, length_); }

    // Trimmed, without one pair of enclosing quotes, at most kMaxValue bytes.
    std::string value() const {
        auto [from, count] = unquoted();
        return head_.substr(from, std::min(count, kMaxValue));
    }

    // Whether the value reads as exactly text, not cut at the cap.
    bool holds(std::string_view text) const {
        auto [from, count] = unquoted();
        return count == text.size() && from + count <= head_.size() && head_.compare(from, count, text) == 0;
    }

    void clear() {
        head_.clear();
        seen_ = length_ = 0;
        last_ = 0;
    }

private:
    std::pair<std::size_t, std::size_t> unquoted() const {
        bool quoted = length_ >= 2 && (head_[0] == '"' || head_[0] == '\'') && last_ == head_[0];
        return quoted ? std::pair{std::size_t{1}, length_ - 2} : std::pair{std::size_t{0}, length_};
    }

    std::string head_;
    std::size_t cap_;
    std::size_t seen_ = 0;    // bytes after the leading blanks
    std::size_t length_ = 0;  // up to and including the last non-blank byte
    char last_ = 0;
};

// The section or key names one scan looks for, each once (a name is the
// same name in any case), so one pass serves every key a caller asks for.
class Names {
public:
    // The name's index in the list; added when it is new.
    int add(std::string_view name) {
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (equalsIgnoringCase(names_[i], name)) return static_cast<int>(i);
        names_.push_back(name);
        longest_ = std::max(longest_, name.size());
        return static_cast<int>(names_.size() - 1);
    }
    // The index of the name a field holds, -1 for none.
    int find(const Field& field) const {
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (field.equalsName(names_[i])) return static_cast<int>(i);
        return -1;
    }
    // Whether more bytes could still make the field one of the names: it is
    // no longer than they are and begins one of them.
    bool mayBecome(const Field& field) const {
        if (field.longerThan(longest_)) return false;
        std::string_view soFar = field.spelling();
        for (std::string_view name : names_) {
            if (soFar.size() > name.size()) continue;
            std::size_t i = 0;
            while (i < soFar.size() && lowerAscii(soFar[i]) == lowerAscii(name[i])) ++i;
            if (i == soFar.size()) return true;
        }
        return false;
    }
    std::size_t longest() const { return longest_; }
    std::size_t size() const { return names_.size(); }

private:
    std::vector<std::string_view> names_;
    std::size_t longest_ = 0;
};

enum class LineKind { Other, Section, Key };

struct Line {
    LineKind kind;
    int which;         // a section's or key's index among the wanted names, -1 for none
    std::size_t begin;  // offsets in the input: content [begin, end), line break [end, next)
    std::size_t end;
    std::size_t next;
};

// Splits input into lines (LF, CRLF, lone CR) and classifies each one. A
// byte-order mark at the very start belongs to no line: it stays in the
// input's offsets, so a rewrite copies it, but hides no section.
class LineScanner {
public:
    LineScanner(const Names& sections, const Names& keys)
        : sections_(sections), keys_(keys), sectionName_(sections.longest()), keyName_(keys.longest()),
          value_(kMaxValue + 1) {}

    // Feeds the next bytes; onLine(line, scanner) returns false to stop, and so does feed.
    template <class OnLine>
    bool feed(std::string_view bytes, OnLine&& onLine) {
        if (inMark_) bytes = takeMark(bytes);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            char c = bytes[i];
            if (afterCr_) {
                afterCr_ = false;
                if (!deliver(offset_ - 1, offset_ + (c == '\n'), c == '\n' ? "\r\n" : "\r", onLine)) return false;
                if (c == '\n') {
                    ++offset_;
                    continue;
                }
            }
            if (c == '\r') {
                afterCr_ = true;  // CRLF or a lone CR: decided by the next byte
            } else if (c == '\n') {
                if (!deliver(offset_, offset_ + 1, "\n", onLine)) return false;
            } else {
                put(c);
                std::size_t skip = idleRun(bytes.substr(i + 1));
                i += skip;
                offset_ += skip;
            }
            ++offset_;
        }
        return true;
    }

    // Ends the input: delivers a last line that has no line break.
    template <class OnLine>
    void finish(OnLine&& onLine) {
        if (inMark_) endMark();
        if (afterCr_) {
            deliver(offset_ - 1, offset_, "\r", onLine);
        } else if (offset_ > lineBegin_) {
            endsOpen_ = true;
            deliver(offset_, offset_, "", onLine);
        }
    }

    std::string value() const { return value_.value(); }
    bool valueHolds(std::string_view text) const { return value_.holds(text); }
    std::string_view keySpelling() const { return keyName_.spelling(); }
    std::size_t offset() const { return offset_; }
    // The first line break seen, or none before any: how new lines end.
    std::string_view lineBreak(std::string_view none) const { return firstBreak_.empty() ? none : firstBreak_; }
    // After finish: the last line has no line break.
    bool endsOpen() const { return endsOpen_; }

private:
    enum class State { Start, SectionName, SectionTail, Comment, Key, Value };

    // Takes the bytes of a byte-order mark at the start of the input; the
    // rest is ordinary bytes. Outside the byte loop, which it would slow down.
    std::string_view takeMark(std::string_view bytes) {
        while (inMark_ && !bytes.empty()) {
            if (bytes.front() != kByteOrderMark[offset_]) {
                endMark();
                break;
            }
            bytes.remove_prefix(1);
            if (++offset_ == kByteOrderMark.size()) endMark();
        }
        return bytes;
    }

    // The bytes so far are the whole mark (the first line starts after it) or
    // only began like it (they are ordinary bytes of the first line).
    void endMark() {
        inMark_ = false;
        if (offset_ == kByteOrderMark.size()) lineBegin_ = offset_;
        else
            for (std::size_t i = 0; i < offset_; ++i) put(kByteOrderMark[i]);
    }

    void put(char c) {
        switch (state_) {
        case State::Start:
            if (isBlank(c)) break;
            state_ = c == '[' ? State::SectionName : c == ';' ? State::Comment : c == '=' ? State::Value : State::Key;
            if (state_ == State::Key) keyName_.add(c);
            if (state_ == State::Value) keyMatches_ = keys_.find(keyName_) >= 0;
            break;
        case State::SectionName:
            if (c == ']') state_ = State::SectionTail;
            else sectionName_.add(c);
            break;
        case State::Key:
            if (c == '=') {
                state_ = State::Value;
                keyMatches_ = keys_.find(keyName_) >= 0;
            } else {
                keyName_.add(c);
            }
            break;
        case State::Value: value_.add(c); break;
        default: break;
        }
    }

    // How many of bytes cannot change what the current line is or holds (the
    // rest of a comment, a name that begins none of the wanted ones, the value
    // of another key): skipped at memory speed up to the next byte that can.
    std::size_t idleRun(std::string_view bytes) const {
        char stop = 0;  // one more byte that ends the run, besides the line breaks
        switch (state_) {
        case State::Comment:
        case State::SectionTail: break;
        case State::SectionName:
            if (sections_.mayBecome(sectionName_)) return 0;
            stop = ']';
            break;
        case State::Key:
            if (keys_.mayBecome(keyName_)) return 0;
            stop = '=';
            break;
        case State::Value:
            if (keyMatches_) return 0;
            break;
        default: return 0;
        }
        std::size_t run = bytes.size();
        auto cut = [&](char c) {
            if (const void* at = std::memchr(bytes.data(), c, run)) run = static_cast<std::size_t>(static_cast<const char*>(at) - bytes.data());
        };
        cut('\n');  // first: it bounds the other searches by the line
        cut('\r');
        if (stop) cut(stop);
        return run;
    }

    template <class OnLine>
    bool deliver(std::size_t end, std::size_t next, std::string_view lineBreak, OnLine& onLine) {
        if (firstBreak_.empty()) firstBreak_ = lineBreak;
        Line line{LineKind::Other, -1, lineBegin_, end, next};
        if (state_ == State::SectionTail) {
            line.kind = LineKind::Section;
            line.which = sections_.find(sectionName_);
        } else if (state_ == State::Value) {
            line.kind = LineKind::Key;
            line.which = keys_.find(keyName_);
        }
        bool more = onLine(line, *this);
        state_ = State::Start;
        sectionName_.clear();
        keyName_.clear();
        value_.clear();
        keyMatches_ = false;
        lineBegin_ = next;
        return more;
    }

    const Names& sections_;
    const Names& keys_;
    Field sectionName_, keyName_, value_;
    State state_ = State::Start;
    std::size_t offset_ = 0;
    std::size_t lineBegin_ = 0;
    bool afterCr_ = false;
    bool keyMatches_ = false;  // in a value: its key is a wanted one
    bool inMark_ = true;  // the bytes so far are the start of a byte-order mark
    bool endsOpen_ = false;
    std::string_view firstBreak_;
};

// Feeds src through scanner until onLine stops or the input ends; false when src cannot be read.
template <class OnLine>
bool scan(file::Source& src, LineScanner& scanner, OnLine& onLine) {
    std::unique_ptr<char[]> chunk(new char[kChunk]);  // not cleared: only read into
    for (;;) {
        std::ptrdiff_t n = src.read(chunk.get(), kChunk);
        if (n < 0) return false;
        if (n == 0) break;
        if (!scanner.feed(std::string_view(chunk.get(), static_cast<std::size_t>(n)), onLine)) return true;
    }
    scanner.finish(onLine);
    return true;
}

// A text or a stream as a source.
class TextSource : public file::Source {
public:
    explicit TextSource(std::string_view text) : text_(text) {}
    std::ptrdiff_t read(char* buffer, std::size_t size) override {
        std::size_t n = text_.copy(buffer, size, at_);
        at_ += n;
        return static_cast<std::ptrdiff_t>(n);
    }
    bool rewind() override {
        at_ = 0;
        return true;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// ---- Encodings. An 8-bit file is its bytes. A file that begins with a
// UTF-16 byte-order mark (FF FE little-endian, as Notepad saves "Unicode";
// FE FF big-endian) is read by the system's profile service as UTF-16 and
// written back as such: here its text is UTF-8, the program's own, with the
// mark as the UTF-8 mark (so it belongs to no line and a rewrite keeps it),
// and a rewrite encodes it back in the file's byte order, unit for unit.

enum class Encoding { Bytes, Utf16Le, Utf16Be };

// What a UTF-16 text is decoded for. To read a value, as the system reads
// it: a lone surrogate is U+FFFD, an odd last byte is nothing. To copy the
// file: a lone surrogate takes the 3-byte form of its code point, which the
// encoder turns back into the same unit, and an odd last byte fails the read,
// so no rewrite can drop or shift what it cannot decode.
enum class Use { Read, Copy };

bool isHigh(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The UTF-8 bytes of code point c (a surrogate in its 3-byte form) into out: their count.
std::size_t utf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// Whether text is well-formed UTF-8 (no surrogates): what may go into a UTF-16 file.
bool wellFormedUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
        unsigned char c = b(0);
        std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((b(k) & 0xC0) != 0x80) return false;
        if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0) || (c == 0xF0 && b(1) < 0x90) ||
            (c == 0xF4 && b(1) >= 0x90))
            return false;  // overlong, a surrogate, beyond U+10FFFF
        i += n;
    }
    return true;
}

// A file's text as the scanner reads it: an 8-bit file's bytes as they are,
// a UTF-16 file's as UTF-8. The first bytes tell which; encoding() says it
// from the first read on. Reads in chunks of its own, so memory stays bounded.
class Decoded final : public file::Source {
public:
    Decoded(file::Source& raw, Use use) : raw_(raw), use_(use), in_(new char[kChunk]) {}

    Encoding encoding() const { return encoding_; }

    std::ptrdiff_t read(char* buffer, std::size_t size) override {
        if (!started_) {
            started_ = true;
            if (!fill(2)) return -1;
            encoding_ = mark(0xFF, 0xFE) ? Encoding::Utf16Le : mark(0xFE, 0xFF) ? Encoding::Utf16Be : Encoding::Bytes;
        }
        if (encoding_ != Encoding::Bytes) return decode(buffer, size);
        if (at_ == end_) return raw_.read(buffer, size);  // past the first read: straight through
        std::size_t n = std::min(size, end_ - at_);
        std::memcpy(buffer, in_.get() + at_, n);
        at_ += n;
        return static_cast<std::ptrdiff_t>(n);
    }

    bool rewind() override {
        if (!raw_.rewind()) return false;
        started_ = ended_ = false;
        at_ = end_ = pendingAt_ = pendingSize_ = 0;
        return true;
    }

private:
    bool mark(unsigned char a, unsigned char b) const {
        return end_ - at_ >= 2 && static_cast<unsigned char>(in_[at_]) == a && static_cast<unsigned char>(in_[at_ + 1]) == b;
    }

    // At least need bytes buffered, unless the file ends first; false when it cannot be read.
    bool fill(std::size_t need) {
        if (at_ > 0) {
            std::memmove(in_.get(), in_.get() + at_, end_ - at_);
            end_ -= at_;
            at_ = 0;
        }
        while (end_ < need && !ended_) {
            std::ptrdiff_t n = raw_.read(in_.get() + end_, kChunk - end_);
            if (n < 0) return false;
            if (n == 0) ended_ = true;
            end_ += static_cast<std::size_t>(n);
        }
        return true;
    }

    char32_t unitAt(std::size_t at) const {
        auto a = static_cast<unsigned char>(in_[at]), b = static_cast<unsigned char>(in_[at + 1]);
        return encoding_ == Encoding::Utf16Le ? char32_t(a | b << 8) : char32_t(b | a << 8);
    }

    std::ptrdiff_t decode(char* buffer, std::size_t size) {
        std::size_t out = 0;
        for (; out < size; ++out) {
            if (pendingAt_ == pendingSize_) {
                if (end_ - at_ < 4 && !ended_ && !fill(4)) return -1;
                std::size_t left = end_ - at_;
                if (left == 0) break;
                if (left == 1) {  // an odd last byte: no character
                    if (out > 0) break;
                    if (use_ == Use::Copy) return -1;
                    at_ = end_;
                    break;
                }
                char32_t c = unitAt(at_);
                at_ += 2;
                if (isHigh(c) && left >= 4 && isLow(unitAt(at_))) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(at_) - 0xDC00);
                    at_ += 2;
                } else if ((isHigh(c) || isLow(c)) && use_ == Use::Read) {
                    c = 0xFFFD;
                }
                pendingSize_ = utf8(c, pending_);
                pendingAt_ = 0;
            }
            buffer[out] = pending_[pendingAt_++];
        }
        return static_cast<std::ptrdiff_t>(out);
    }

    file::Source& raw_;
    Use use_;
    std::unique_ptr<char[]> in_;  // raw bytes [at_, end_) not yet handed out
    std::size_t at_ = 0, end_ = 0;
    bool started_ = false, ended_ = false;
    Encoding encoding_ = Encoding::Bytes;
    char pending_[4] = {};  // a character's UTF-8 bytes [pendingAt_, pendingSize_) not yet handed out
    std::size_t pendingAt_ = 0, pendingSize_ = 0;
};

// A copy's UTF-8 (a lone surrogate in its 3-byte form) encoded back into
// UTF-16 of one byte order and handed to out in chunks. False, once and for
// all, at bytes that are no such UTF-8 or when out refuses bytes.
template <class Out>
class Utf16Encoder {
public:
    Utf16Encoder(Encoding encoding, Out& out) : littleEndian_(encoding == Encoding::Utf16Le), out_(out) {
        units_.reserve(kChunk + 4);
    }

    bool operator()(std::string_view bytes) {
        for (char byte : bytes) {
            auto c = static_cast<unsigned char>(byte);
            if (need_ == 0 && c < 0x80) {
                put(c);
            } else if (need_ == 0) {
                need_ = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
                if (need_ == 0) return ok_ = false;
                least_ = need_ == 1 ? 0x80 : need_ == 2 ? 0x800 : 0x10000;
                code_ = c & (0x3F >> need_);
            } else {
                if ((c & 0xC0) != 0x80) return ok_ = false;
                code_ = code_ << 6 | (c & 0x3F);
                if (--need_ > 0) continue;
                if (code_ < least_ || code_ > 0x10FFFF) return ok_ = false;
                if (code_ >= 0x10000) {
                    put(0xD800 + ((code_ - 0x10000) >> 10));
                    put(0xDC00 + ((code_ - 0x10000) & 0x3FF));
                } else {
                    put(code_);
                }
            }
            if (units_.size() >= kChunk && !flush()) return false;
        }
        return ok_;
    }

    // The last bytes out; false when a character was left unfinished.
    bool finish() { return need_ == 0 && ok_ && flush(); }

private:
    void put(char32_t unit) {
        char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
        units_ += littleEndian_ ? lo : hi;
        units_ += littleEndian_ ? hi : lo;
    }

    bool flush() {
        if (!units_.empty() && !out_(std::string_view(units_))) ok_ = false;
        units_.clear();
        return ok_;
    }

    bool littleEndian_;
    Out& out_;
    std::string units_;
    int need_ = 0;  // continuation bytes still to come
    char32_t code_ = 0, least_ = 0;
    bool ok_ = true;
};

// Which wanted section the lines are in: only a section's first occurrence
// counts (later ones of the same name are kept but unread), and keys before
// the first section belong to none.
struct SectionWalk {
    std::vector<char> seen, ended;  // per wanted section
    int current = -1;

    explicit SectionWalk(std::size_t sections) : seen(sections, 0), ended(sections, 0) {}

    // At a section's line: false when it is none of the wanted ones' first.
    bool enter(const Line& line) {
        if (current >= 0) ended[static_cast<std::size_t>(current)] = 1;
        current = -1;
        if (line.which < 0 || seen[static_cast<std::size_t>(line.which)]) return false;
        seen[static_cast<std::size_t>(line.which)] = 1;
        current = line.which;
        return true;
    }
    bool hasEnded(int section) const { return ended[static_cast<std::size_t>(section)] != 0; }
};

// Reading: for each key asked, its first line inside the first section of
// that name. Stops once every key is found or its section has ended.
struct Lookup {
    struct Query {
        int section, key;
        std::optional<std::string> found;
    };
    std::vector<Query> queries;
    SectionWalk walk;

    Lookup(std::vector<Query> asked, std::size_t sections) : queries(std::move(asked)), walk(sections) {}

    bool operator()(const Line& line, const LineScanner& scanner) {
        if (line.kind == LineKind::Section) {
            walk.enter(line);
            return !resolved();
        }
        if (line.kind != LineKind::Key || walk.current < 0 || line.which < 0) return true;
        for (Query& q : queries)
            if (q.section == walk.current && q.key == line.which && !q.found) q.found = scanner.value();
        return !resolved();
    }

    bool resolved() const {
        for (const Query& q : queries)
            if (!q.found && !walk.hasEnded(q.section)) return false;
        return true;
    }
};

// Writing: for each key, its line (to be replaced), and for each section the
// line after which a new key goes (its header or its last key line).
struct Plan {
    struct Target {
        int section, key;
        std::string_view value;
        std::optional<Line> line;  // the key's line
        std::string spelling;      // the key as that line spells it
        bool unchanged = false;    // that line's value reads as the value already
    };
    std::vector<Target> targets;
    SectionWalk walk;
    std::vector<std::optional<Line>> anchors;  // per section

    Plan(std::vector<Target> wanted, std::size_t sections)
        : targets(std::move(wanted)), walk(sections), anchors(sections) {}

    bool operator()(const Line& line, const LineScanner& scanner) {
        if (line.kind == LineKind::Section) {
            if (walk.enter(line)) anchors[static_cast<std::size_t>(line.which)] = line;
            return !resolved();
        }
        if (line.kind != LineKind::Key || walk.current < 0) return true;
        anchors[static_cast<std::size_t>(walk.current)] = line;
        if (line.which < 0) return true;
        for (Target& t : targets)
            if (t.section == walk.current && t.key == line.which && !t.line) {
                t.line = line;
                t.spelling = scanner.keySpelling();
                t.unchanged = scanner.valueHolds(t.value);
            }
        return !resolved();
    }

    bool resolved() const {
        for (const Target& t : targets)
            if (!t.line && !walk.hasEnded(t.section)) return false;
        return true;
    }
};

// One change of the old text: the bytes [from, to) give way to text.
struct Edit {
    std::size_t from = 0;
    std::size_t to = 0;
    std::string text;
    int kind = 0;               // at one offset: 0 a replaced line, 1 keys after a line, 2 new sections at the end
    bool leadingBreak = false;  // text begins with a line break that ends the line before it
};

bool cleanName(std::string_view name) {
    return !name.empty() && !isBlank(name.front()) && !isBlank(name.back()) &&
           name.find_first_of("\r\n") == std::string_view::npos;
}

bool storable(std::string_view section, std::string_view key, std::string_view value) {
    return cleanName(section) && section.find(']') == std::string_view::npos && cleanName(key) &&
           key.find('=') == std::string_view::npos && key.front() != ';' && key.front() != '[' &&
           value.find_first_of("\r\n") == std::string_view::npos;
}

// The changes of one rewrite: each key once, at the place it is first named,
// with the value it is last given; and whether every change as asked is
// UTF-8, which a UTF-16 file needs. Made one after another, a change that
// cannot be stored stops the rest, even one a later change overrides; so a
// batch holding one is refused whole. And a key given two different values
// has been rewritten by the first by the time the second finds it, so it is
// rewritten even when its last value reads as the file's already.
struct Batch {
    std::vector<Change> changes;
    std::vector<char> changedTwice;  // per change
    bool utf8 = true;
};

std::optional<Batch> prepared(std::span<const Change> asked) {
    Batch batch;
    for (const Change& c : asked) {
        if (!storable(c.section, c.key, c.value)) return std::nullopt;
        batch.utf8 = batch.utf8 && wellFormedUtf8(c.section) && wellFormedUtf8(c.key) && wellFormedUtf8(c.value);
        auto same = std::find_if(batch.changes.begin(), batch.changes.end(), [&](const Change& o) {
            return equalsIgnoringCase(o.section, c.section) && equalsIgnoringCase(o.key, c.key);
        });
        if (same == batch.changes.end()) {
            batch.changes.push_back(c);
            batch.changedTwice.push_back(0);
            continue;
        }
        if (same->value != c.value) batch.changedTwice[static_cast<std::size_t>(same - batch.changes.begin())] = 1;
        same->value = c.value;
    }
    return batch;
}

// The first pass: where each change goes in old. It stops once every key is
// found or its section has ended; a new section needs the whole text. New
// lines end like old's first line, or with none when old has no line break.
// The edits come sorted by offset, none for a key that reads as its value
// already, so none at all means nothing to write. Nothing when old cannot be
// read, or is UTF-16 and the names or a value are no UTF-8.
std::optional<std::vector<Edit>> planEdits(Decoded& old, const Batch& batch, std::string_view none) {
    const std::vector<Change>& changes = batch.changes;
    Names sections, keys;
    std::vector<Plan::Target> targets;
    for (const Change& c : changes) targets.push_back({sections.add(c.section), keys.add(c.key), c.value, {}, {}, false});
    LineScanner scanner(sections, keys);
    Plan plan(std::move(targets), sections.size());
    if (!scan(old, scanner, plan)) return std::nullopt;
    if (old.encoding() != Encoding::Bytes && !batch.utf8) return std::nullopt;
    std::string br(scanner.lineBreak(none));
    std::vector<Edit> edits;
    // Keys new to a section that exists go, in order, after its anchor; keys
    // of a section that does not, under one new header at the end.
    std::vector<int> editOfSection(sections.size(), -1);
    for (std::size_t i = 0; i < plan.targets.size(); ++i) {
        const Plan::Target& t = plan.targets[i];
        std::string entry = std::string(changes[i].key) + "=" + std::string(t.value) + br;
        if (t.line) {
            if (!t.unchanged || batch.changedTwice[i]) edits.push_back({t.line->begin, t.line->end, t.spelling + "=" + std::string(t.value), 0, false});
            continue;
        }
        int& at = editOfSection[static_cast<std::size_t>(t.section)];
        if (at < 0) {
            at = static_cast<int>(edits.size());
            if (const std::optional<Line>& after = plan.anchors[static_cast<std::size_t>(t.section)]) {
                bool open = after->next == after->end;
                edits.push_back({after->next, after->next, open ? br : "", 1, open});
            } else {
                bool open = scanner.endsOpen();
                edits.push_back({scanner.offset(), scanner.offset(),
                                 (open ? br : "") + "[" + std::string(changes[i].section) + "]" + br, 2, open});
            }
        }
        edits[static_cast<std::size_t>(at)].text += entry;
    }
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.from != b.from ? a.from < b.from : a.kind < b.kind; });
    // What is inserted ends with a line break, so text inserted right after
    // it needs none of its own before it.
    for (std::size_t i = 1; i < edits.size(); ++i)
        if (edits[i].leadingBreak && edits[i - 1].kind > 0 && edits[i - 1].from == edits[i].from)
            edits[i].text.erase(0, br.size());
    return edits;
}

// The second pass: old copied to sink in chunks with the edits made (sorted,
// not overlapping). False when old cannot be read, ends before an edit's
// place, or sink refuses bytes.
template <class Sink>
bool applyEdits(file::Source& old, const std::vector<Edit>& edits, Sink&& sink) {
    std::unique_ptr<char[]> chunk(new char[kChunk]);  // not cleared: only read into
    std::size_t pos = 0;   // offset in old of chunk's first byte
    std::size_t next = 0;  // the first edit not yet done
    bool placed = false;   // its text is written, the bytes it replaces not yet passed
    for (;;) {
        std::ptrdiff_t got = old.read(chunk.get(), kChunk);
        if (got < 0) return false;
        if (got == 0) break;
        std::string_view bytes(chunk.get(), static_cast<std::size_t>(got));
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t here = pos + at;
            std::size_t left = bytes.size() - at;
            if (next == edits.size() || here < edits[next].from) {
                std::size_t n = next == edits.size() ? left : std::min(left, edits[next].from - here);
                if (!sink(bytes.substr(at, n))) return false;
                at += n;
            } else if (!placed) {
                if (!sink(std::string_view(edits[next].text))) return false;
                placed = true;
            } else if (here < edits[next].to) {
                at += std::min(left, edits[next].to - here);  // the replaced line
            } else {
                ++next;
                placed = false;
            }
        }
        pos += bytes.size();
    }
    for (; next < edits.size(); ++next, placed = false) {  // what goes at the very end
        if (!placed && (edits[next].from != pos || !sink(std::string_view(edits[next].text)))) return false;
        if (edits[next].to > pos) return false;
    }
    return true;
}

// The second pass in old's encoding: old's bytes, or its UTF-16 encoded back, to sink.
template <class Sink>
bool copyWithEdits(Decoded& old, const std::vector<Edit>& edits, Sink& sink) {
    if (old.encoding() == Encoding::Bytes) return applyEdits(old, edits, sink);
    Utf16Encoder<Sink> encoder(old.encoding(), sink);
    return applyEdits(old, edits, encoder) && encoder.finish();
}

std::vector<std::optional<std::string>> lookUp(file::Source& src, std::span<const Key> asked) {
    Names sections, keys;
    std::vector<Lookup::Query> queries;
    for (const Key& k : asked) queries.push_back({sections.add(k.section), keys.add(k.key), std::nullopt});
    Decoded text(src, Use::Read);
    LineScanner scanner(sections, keys);
    Lookup lookup(std::move(queries), sections.size());
    std::vector<std::optional<std::string>> values(asked.size());
    if (!scan(text, scanner, lookup)) return values;
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = std::move(lookup.queries[i].found);
    return values;
}

// Without the lock: whether every key reads as its value already, so that
// nothing needs writing.
bool storedAlready(file::Layer& files, const std::string& path, const Batch& batch) {
    file::Opened current = files.openForReading(path);
    if (current.found != file::Found::file) return false;
    Decoded text(*current.source, Use::Copy);
    std::optional<std::vector<Edit>> edits = planEdits(text, batch, files.newFileLineEnd());
    return edits && edits->empty();
}

}  // namespace

bool sameName(std::string_view a, std::string_view b) { return equalsIgnoringCase(a, b); }

std::optional<std::string> profileGet(std::string_view text, std::string_view section, std::string_view key) {
    TextSource src(text);
    return profileGet(src, section, key);
}

std::optional<std::string> profileGet(file::Source& in, std::string_view section, std::string_view key) {
    const Key asked[] = {{section, key}};
    return std::move(lookUp(in, asked)[0]);
}

std::vector<std::optional<std::string>> profileGet(file::Source& in, std::span<const Key> keys) {
    return lookUp(in, keys);
}

std::optional<std::string> profileSet(std::string_view text, std::string_view section, std::string_view key,
                                      std::string_view value, std::string_view newLineEnd) {
    const Change change[] = {{section, key, value}};
    return profileSet(text, change, newLineEnd);
}

std::optional<std::string> profileSet(std::string_view text, std::span<const Change> changes,
                                      std::string_view newLineEnd) {
    std::optional<Batch> batch = prepared(changes);
    if (!batch) return std::nullopt;
    TextSource src(text);
    Decoded old(src, Use::Copy);
    std::optional<std::vector<Edit>> edits = planEdits(old, *batch, newLineEnd);
    if (!edits || !old.rewind()) return std::nullopt;
    std::string out;
    out.reserve(text.size() + 64);
    auto append = [&out](std::string_view bytes) {
        out += bytes;
        return true;
    };
    if (!copyWithEdits(old, *edits, append)) return std::nullopt;
    return out;
}

std::string readString(file::Layer& files, const std::string& path, std::string_view section,
                       std::string_view key, std::string_view def) {
    const Key asked[] = {{section, key}};
    return readStrings(files, path, asked)[0].value_or(std::string(def));
}

std::vector<std::optional<std::string>> readStrings(file::Layer& files, const std::string& path,
                                                    std::span<const Key> keys) {
    file::Opened file = files.openForReading(path);
    if (file.found != file::Found::file) return std::vector<std::optional<std::string>>(keys.size());
    return lookUp(*file.source, keys);
}

bool writeString(file::Layer& files, const std::string& path, std::string_view section,
                 std::string_view key, std::string_view value) {
    const Change change[] = {{section, key, value}};
    return writeStrings(files, path, change);
}

// The lock comes first and the file is planned under it: one pass to find
// the places, one to copy, and no pass before the lock (another writer may
// change the file meanwhile, so that pass would have to be made again). Only
// when the rewrite is refused is the file read without the lock, for a click
// in a read-only folder that changes nothing must not fail.
bool writeStrings(file::Layer& files, const std::string& path, std::span<const Change> changes) {
    std::optional<Batch> batch = prepared(changes);
    if (!batch) return false;
    if (batch->changes.empty()) return true;
    std::unique_ptr<file::Rewrite> rewrite = files.beginRewrite(path);
    if (!rewrite) return storedAlready(files, path, *batch);
    TextSource none("");
    Decoded old(rewrite->old() ? *rewrite->old() : none, Use::Copy);
    std::optional<std::vector<Edit>> edits = planEdits(old, *batch, files.newFileLineEnd());
    if (!edits) return false;
    if (edits->empty()) return true;  // stored already: the rewrite ends without a commit
    if (!old.rewind()) return false;
    auto sink = [&rewrite](std::string_view bytes) { return rewrite->write(bytes.data(), bytes.size()); };
    return copyWithEdits(old, *edits, sink) && rewrite->commit();
}

bool flush(file::Layer&, const std::string&) { return true; }

}  // namespace core::profile
