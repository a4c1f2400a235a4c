// INI text: reading one value and rewriting one line, on a stream or a string.
// One byte-at-a-time line scanner serves both, so reader and writer agree on
// every line, and no line is ever held whole: names and values keep only the
// bytes that can matter, whatever the length of the line.
#include "core/profile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace core::profile {
namespace {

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
        return length_ == name.size() && equalsIgnoringCase(std::string_view(head_).substr(0, length_), name);
    }

    // Trimmed, without one pair of enclosing quotes, at most kMaxValue bytes.
    std::string value() const {
        bool quoted = length_ >= 2 && (head_[0] == '"' || head_[0] == '\'') && last_ == head_[0];
        std::size_t from = quoted ? 1 : 0;
        std::size_t count = std::min(quoted ? length_ - 2 : length_, kMaxValue);
        return head_.substr(from, count);
    }

    void clear() {
        head_.clear();
        seen_ = length_ = 0;
        last_ = 0;
    }

private:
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

// Splits input into lines (LF, CRLF, lone CR) and classifies each one.
class LineScanner {
public:
    LineScanner(std::string_view section, std::string_view key)
        : section_(section), key_(key), sectionName_(section.size()), keyName_(key.size()),
          value_(kMaxValue + 1) {}

    // Feeds the next bytes; onLine(line, scanner) returns false to stop, and so does feed.
    template <class OnLine>
    bool feed(std::string_view bytes, OnLine&& onLine) {
        for (char c : bytes) {
            if (afterCr_) {
                afterCr_ = false;
                if (!deliver(offset_ - 1, offset_ + (c == '\n'), onLine)) return false;
                if (c == '\n') {
                    ++offset_;
                    continue;
                }
            }
            if (c == '\r') {
                afterCr_ = true;  // CRLF or a lone CR: decided by the next byte
            } else if (c == '\n') {
                if (!deliver(offset_, offset_ + 1, onLine)) return false;
            } else {
                put(c);
            }
            ++offset_;
        }
        return true;
    }

    // Ends the input: delivers a last line that has no line break.
    template <class OnLine>
    void finish(OnLine&& onLine) {
        if (afterCr_)
            deliver(offset_ - 1, offset_, onLine);
        else if (offset_ > lineBegin_)
            deliver(offset_, offset_, onLine);
    }

    std::string value() const { return value_.value(); }

private:
    enum class State { Start, SectionName, SectionTail, Comment, Key, Value };

    void put(char c) {
        switch (state_) {
        case State::Start:
            if (isBlank(c)) break;
            state_ = c == '[' ? State::SectionName : c == ';' ? State::Comment : c == '=' ? State::Value : State::Key;
            if (state_ == State::Key) keyName_.add(c);
            break;
        case State::SectionName:
            if (c == ']') state_ = State::SectionTail;
            else sectionName_.add(c);
            break;
        case State::Key:
            if (c == '=') state_ = State::Value;
            else keyName_.add(c);
            break;
        case State::Value: value_.add(c); break;
        default: break;
        }
    }

    template <class OnLine>
    bool deliver(std::size_t end, std::size_t next, OnLine& onLine) {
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
        lineBegin_ = next;
        return more;
    }

    std::string_view section_, key_;
    Field sectionName_, keyName_, value_;
    State state_ = State::Start;
    std::size_t offset_ = 0;
    std::size_t lineBegin_ = 0;
    bool afterCr_ = false;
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
    bool inSection = false;
    std::optional<Line> keyLine;  // the key's line, to be replaced
    std::optional<Line> anchor;   // the section's header or its last key line

    bool operator()(const Line& line, const LineScanner&) {
        if (line.kind == LineKind::Section) {
            if (inSection) return false;
            inSection = line.matches;
            if (inSection) anchor = line;
        } else if (line.kind == LineKind::Key && inSection) {
            if (line.matches) {
                keyLine = line;
                return false;
            }
            anchor = line;
        }
        return true;
    }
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

// The key as a key line spells it: trimmed, up to the first "=".
std::string_view keySpelling(std::string_view content) {
    content = content.substr(0, content.find('='));
    std::size_t first = content.find_first_not_of(" \t");
    std::size_t last = content.find_last_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : content.substr(first, last - first + 1);
}

std::string lineBreakOf(std::string_view text) {
    std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) return "\n";
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return "\r\n";
    return std::string(1, text[at]);
}

}  // namespace

std::optional<std::string> profileGet(std::string_view text, std::string_view section, std::string_view key) {
    LineScanner scanner(section, key);
    Lookup lookup;
    if (scanner.feed(text, lookup)) scanner.finish(lookup);
    return lookup.found;
}

std::optional<std::string> profileGet(std::istream& in, std::string_view section, std::string_view key) {
    LineScanner scanner(section, key);
    Lookup lookup;
    std::string chunk(1 << 16, '\0');
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        if (!scanner.feed(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())), lookup))
            return lookup.found;
    }
    scanner.finish(lookup);
    return lookup.found;
}

std::optional<std::string> profileSet(std::string_view text, std::string_view section, std::string_view key,
                                      std::string_view value) {
    if (!storable(section, key, value)) return std::nullopt;
    LineScanner scanner(section, key);
    Plan plan;
    if (scanner.feed(text, plan)) scanner.finish(plan);
    std::string br = lineBreakOf(text);
    std::string out(text);
    if (plan.keyLine) {
        const Line& line = *plan.keyLine;
        std::string entry(keySpelling(text.substr(line.begin, line.end - line.begin)));
        out.replace(line.begin, line.end - line.begin, entry + "=" + std::string(value));
    } else if (plan.anchor) {
        const Line& after = *plan.anchor;
        std::string entry = (after.next == after.end ? br : "") + std::string(key) + "=" + std::string(value) + br;
        out.insert(after.next, entry);
    } else {
        bool open = !text.empty() && text.back() != '\n' && text.back() != '\r';
        out += (open ? br : "") + "[" + std::string(section) + "]" + br;
        out += std::string(key) + "=" + std::string(value) + br;
    }
    return out;
}

std::string readString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view def) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::string(def);  // a FIFO would block
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string(def);
    return profileGet(in, section, key).value_or(std::string(def));
}

}  // namespace core::profile
