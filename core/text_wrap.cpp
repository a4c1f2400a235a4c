// Wrapping a message's text; see text_wrap.h.
#include "core/text_wrap.h"

namespace core {
namespace {

using Fits = std::function<bool(const std::string&)>;

// Bytes of the UTF-8 sequence that starts with b.
std::size_t utf8Length(unsigned char b) { return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

// Adds word to line and pushes each line that fills up; the unfinished rest stays in line, so the
// caller can go on appending to it.
void breakWord(std::vector<std::string>& lines, std::string& line, const std::string& word, const Fits& fits) {
    // A word wider than the box goes on character by character.
    for (std::size_t i = 0; i < word.size();) {
        std::size_t n = utf8Length(static_cast<unsigned char>(word[i]));
        std::string ch = word.substr(i, n);
        // The test for an empty line lets a single character wider than the box still take a line
        // of its own.
        if (!line.empty() && !fits(line + ch)) { lines.push_back(line); line.clear(); }
        if (!(line.empty() && ch == " ")) line += ch;
        i += n;
    }
}

void wrapParagraph(std::vector<std::string>& lines, const std::string& para, const Fits& fits) {
    std::string line;
    std::size_t pos = 0;
    // pos may equal the size: after a trailing space one empty word follows, so "a " keeps its
    // blank if that fits, and an empty paragraph still passes through once.
    while (pos <= para.size()) {
        std::size_t sp = para.find(' ', pos);
        std::string word = para.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
        std::string joined = line.empty() ? word : line + " " + word;
        if (fits(joined)) line = joined;
        else if (!line.empty() && fits(word)) { lines.push_back(line); line = word; }
        else breakWord(lines, line, line.empty() ? word : " " + word, fits);
        if (sp == std::string::npos) break;
        pos = sp + 1;
    }
    // Pushed even when empty, so a blank line in the text stays a blank line in the result.
    lines.push_back(line);
}

}  // namespace

std::vector<std::string> wrapText(const std::string& text, const Fits& fits) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        // "a\n" gives "a" and then an empty paragraph, hence two lines.
        std::size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        wrapParagraph(lines, para, fits);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace core
