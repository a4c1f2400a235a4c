// INI text: reading one value and rewriting one line, on byte streams.
// One byte-at-a-time line scanner serves both, so reader and writer agree on
// every line, and no line is ever held whole: names and values keep only the
// bytes that can matter, whatever the length of the line. A rewrite reads the
// old file twice in chunks (once to find where the change goes, once to copy
// it around the change), so its memory does not grow with the file either.
// Files are reached only through the file layer (core/profile_file.h).
#include "core/profile.h"

#include "core/profile_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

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

enum class LineKind { Other, Section, Key };

struct Line {
    LineKind kind;
    bool matches;      // the wanted section or key
    std::size_t begin;  // offsets in the input: content [begin, end), line break [end, next)
    std::size_t end;
    std::size_t next;
};

// Splits input into lines (LF, CRLF, lone CR) and classifies each one. A
// byte-order mark at the very start belongs to no line: it stays in the
// input's offsets, so a rewrite copies it, but hides no section.
class LineScanner {
public:
    LineScanner(std::string_view section, std::string_view key)
        : section_(section), key_(key), sectionName_(section.size()), keyName_(key.size()),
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
    // The first line break seen, LF before any: how new lines end.
    std::string_view lineBreak() const { return firstBreak_.empty() ? "\n" : firstBreak_; }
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
            if (state_ == State::Value) keyMatches_ = keyName_.equalsName(key_);
            break;
        case State::SectionName:
            if (c == ']') state_ = State::SectionTail;
            else sectionName_.add(c);
            break;
        case State::Key:
            if (c == '=') {
                state_ = State::Value;
                keyMatches_ = keyName_.equalsName(key_);
            } else {
                keyName_.add(c);
            }
            break;
        case State::Value: value_.add(c); break;
        default: break;
        }
    }

    // How many of bytes cannot change what the current line is or holds (the
    // rest of a comment, a name already too long to match, the value of
    // another key): skipped at memory speed up to the next byte that can.
    std::size_t idleRun(std::string_view bytes) const {
        char stop = 0;  // one more byte that ends the run, besides the line breaks
        switch (state_) {
        case State::Comment:
        case State::SectionTail: break;
        case State::SectionName:
            if (!sectionName_.longerThan(section_.size())) return 0;
            stop = ']';
            break;
        case State::Key:
            if (!keyName_.longerThan(key_.size())) return 0;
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
        Line line{LineKind::Other, false, lineBegin_, end, next};
        if (state_ == State::SectionTail) {
            line.kind = LineKind::Section;
            line.matches = sectionName_.equalsName(section_);
        } else if (state_ == State::Value) {
            line.kind = LineKind::Key;
            line.matches = keyName_.equalsName(key_);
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

    std::string_view section_, key_;
    Field sectionName_, keyName_, value_;
    State state_ = State::Start;
    std::size_t offset_ = 0;
    std::size_t lineBegin_ = 0;
    bool afterCr_ = false;
    bool keyMatches_ = false;  // in a value: its key is the wanted one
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

// Reading: the first line of key inside the first section of that name.
struct Lookup {
    bool inSection = false;
    std::optional<std::string> found;

    bool operator()(const Line& line, const LineScanner& scanner) {
        if (line.kind == LineKind::Section) {
            if (inSection) return false;  // the section ended without the key
            inSection = line.matches;
        } else if (line.kind == LineKind::Key && inSection && line.matches) {
            found = scanner.value();
            return false;
        }
        return true;
    }
};

// Writing: where the key is, or the line after which it goes.
struct Plan {
    std::string_view value;
    bool inSection = false;
    std::optional<Line> keyLine;  // the key's line, to be replaced
    std::string keySpelling;      // the key as that line spells it
    bool unchanged = false;       // that line's value reads as the value already
    std::optional<Line> anchor;   // the section's header or its last key line

    bool operator()(const Line& line, const LineScanner& scanner) {
        if (line.kind == LineKind::Section) {
            if (inSection) return false;
            inSection = line.matches;
            if (inSection) anchor = line;
        } else if (line.kind == LineKind::Key && inSection) {
            if (line.matches) {
                keyLine = line;
                keySpelling = scanner.keySpelling();
                unchanged = scanner.valueHolds(value);
                return false;
            }
            anchor = line;
        }
        return true;
    }
};

// One change of the old text: the bytes [from, to) give way to text.
struct Edit {
    std::size_t from = 0;
    std::size_t to = 0;
    std::string text;
    bool unchanged = false;  // the key reads as the value already: nothing to write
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

// The first pass: where key goes in old. It stops at the end of the first
// matching section; a new section needs the whole text. Nothing when old cannot be read.
std::optional<Edit> planEdit(file::Source& old, std::string_view section, std::string_view key,
                             std::string_view value) {
    LineScanner scanner(section, key);
    Plan plan;
    plan.value = value;
    if (!scan(old, scanner, plan)) return std::nullopt;
    std::string br(scanner.lineBreak());
    std::string entry = std::string(key) + "=" + std::string(value);
    Edit edit;
    if (plan.keyLine) {
        edit = {plan.keyLine->begin, plan.keyLine->end, plan.keySpelling + "=" + std::string(value), plan.unchanged};
    } else if (plan.anchor) {
        const Line& after = *plan.anchor;
        edit.from = edit.to = after.next;
        edit.text = (after.next == after.end ? br : "") + entry + br;
    } else {
        edit.from = edit.to = scanner.offset();
        edit.text = (scanner.endsOpen() ? br : "") + "[" + std::string(section) + "]" + br + entry + br;
    }
    return edit;
}

// The second pass: old copied to sink in chunks with edit made. False when old
// cannot be read, ends before the edit's place, or sink refuses bytes.
template <class Sink>
bool applyEdit(file::Source& old, const Edit& edit, Sink&& sink) {
    std::unique_ptr<char[]> chunk(new char[kChunk]);  // not cleared: only read into
    std::size_t pos = 0;  // offset in old of chunk's first byte
    bool placed = false;
    for (;;) {
        if (!placed && pos == edit.from) {
            if (!sink(std::string_view(edit.text))) return false;
            placed = true;
        }
        std::ptrdiff_t got = old.read(chunk.get(), kChunk);
        if (got < 0) return false;
        if (got == 0) return placed && pos >= edit.to;
        std::string_view bytes(chunk.get(), static_cast<std::size_t>(got));
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t here = pos + at;
            std::size_t left = bytes.size() - at;
            if (here < edit.from) {
                std::size_t n = std::min(left, edit.from - here);
                if (!sink(bytes.substr(at, n))) return false;
                at += n;
            } else if (!placed) {
                if (!sink(std::string_view(edit.text))) return false;
                placed = true;
            } else if (here < edit.to) {
                at += std::min(left, edit.to - here);  // the replaced line
            } else {
                if (!sink(bytes.substr(at))) return false;
                at = bytes.size();
            }
        }
        pos += bytes.size();
    }
}

std::optional<std::string> lookUp(file::Source& src, std::string_view section, std::string_view key) {
    LineScanner scanner(section, key);
    Lookup lookup;
    if (!scan(src, scanner, lookup)) return std::nullopt;
    return lookup.found;
}

}  // namespace

std::optional<std::string> profileGet(std::string_view text, std::string_view section, std::string_view key) {
    TextSource src(text);
    return lookUp(src, section, key);
}

std::optional<std::string> profileGet(file::Source& in, std::string_view section, std::string_view key) {
    return lookUp(in, section, key);
}

std::optional<std::string> profileSet(std::string_view text, std::string_view section, std::string_view key,
                                      std::string_view value) {
    if (!storable(section, key, value)) return std::nullopt;
    TextSource src(text);
    std::optional<Edit> edit = planEdit(src, section, key, value);
    std::string out;
    out.reserve(text.size() + edit->text.size());
    src.rewind();
    applyEdit(src, *edit, [&out](std::string_view bytes) {
        out += bytes;
        return true;
    });
    return out;
}

std::string readString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view def) {
    file::Opened file = file::openForReading(path);
    if (file.found != file::Found::file) return std::string(def);
    return lookUp(*file.source, section, key).value_or(std::string(def));
}

bool writeString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value) {
    if (!storable(section, key, value)) return false;
    // A value already stored needs no lock and no file: a click in a
    // read-only folder that changes nothing must not fail.
    file::Opened current = file::openForReading(path);
    if (current.found == file::Found::refused) return false;
    if (current.found == file::Found::file) {
        std::optional<Edit> edit = planEdit(*current.source, section, key, value);
        if (!edit) return false;
        if (edit->unchanged) return true;
    }
    current.source.reset();

    std::unique_ptr<file::Rewrite> rewrite = file::beginRewrite(path);
    if (!rewrite) return false;
    TextSource none("");
    file::Source& old = rewrite->old() ? *rewrite->old() : none;
    std::optional<Edit> edit = planEdit(old, section, key, value);  // again: another writer may have been first
    if (!edit) return false;
    if (edit->unchanged) return true;
    if (!old.rewind()) return false;
    auto sink = [&rewrite](std::string_view bytes) { return rewrite->write(bytes.data(), bytes.size()); };
    return applyEdit(old, *edit, sink) && rewrite->commit();
}

bool flush(const std::string&) { return true; }

}  // namespace core::profile
