#include "app/options.h"

#ifndef VELMORA_VERSION
#error "VELMORA_VERSION comes from the build's project version"
#endif

#include <cstdio>
#include <string_view>
#include <utility>

#include "framework/translation.h"

namespace options {
namespace {

// The code point of the well-formed UTF-8 sequence at the start of s, and its
// length; length 0 for a byte that starts none (stray, overlong, surrogate,
// beyond U+10FFFF, cut short).
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view s) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b = byte(0);
    if (b < 0x80) return {b, 1};
    std::size_t n = b > 0xF4 ? 0 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (n == 0 || s.size() < n) return {0, 0};
    char32_t c = b & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {0, 0};
        c = c << 6 | (byte(i) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
    return {c, n};
}

// Characters a terminal acts on or that reorder or hide the text around them.
bool unprintable(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

std::string hex(const char* format, unsigned v) {
    char buf[12];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// An argument as the user's shell would write it: 'text' when that shows it
// as it is, else $'...' with \xHH for control and stray bytes, \uHHHH for
// other unprintable characters, and \\ and \' for the backslash and the
// quote. What the terminal shows is never a command to it, and the quoted
// form can be pasted back.
std::string quoted(std::string_view arg) {
    bool plain = true;
    for (std::size_t i = 0; i < arg.size() && plain;) {
        auto [c, n] = decodeUtf8(arg.substr(i));
        plain = n != 0 && !unprintable(c) && c != '\'';
        i += n;
    }
    if (plain) return "'" + std::string(arg) + "'";
    std::string out = "$'";
    for (std::size_t i = 0; i < arg.size();) {
        auto [c, n] = decodeUtf8(arg.substr(i));
        if (n == 0) {
            out += hex("\\x%02x", static_cast<unsigned char>(arg[i]));
            n = 1;
        } else if (c == '\\' || c == '\'') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (unprintable(c)) {
            out += c < 0x80 ? hex("\\x%02x", static_cast<unsigned>(c)) : hex("\\u%04x", static_cast<unsigned>(c));
        } else {
            out += arg.substr(i, n);
        }
        i += n;
    }
    return out + "'";
}

CommandLine fault(const std::string& line) {
    CommandLine c;
    c.run = false;
    c.err = "velmora: " + line + "\n" + usage();
    c.status = 2;  // a usage error, as for other command-line tools
    return c;
}

// What is wrong with `arg`: a value given to an option that takes none, or
// an option we do not know.
std::string unknown(const std::string& arg) {
    std::string name = arg.substr(0, arg.find('='));
    for (const char* known : {"--help", "--version", "--reset-position"})
        if (name != arg && name == known) return vcl::FormatMessage("option %s takes no value", quoted(name));
    return vcl::FormatMessage("unknown option %s", quoted(arg));
}

CommandLine print(const std::string& text) {
    CommandLine c;
    c.run = false;
    c.out = text;
    return c;
}

}  // namespace

// In the user's language; the program's name and the options stay as typed.
std::string usage() {
    auto line = [](std::string_view text) { return std::string(vcl::Tr(text)) + "\n"; };
    return vcl::FormatMessage("Usage: %s", "velmora [--reset-position] [--backend=NAME] | --help | --version") + "\n" +
           line("A wristwatch on the desktop: drag it to move it, right-click it for its menu.") + "\n" +
           "  -h, --help        " + line("show this help and exit") +
           "  --version         " + line("show the version and exit") +
           "  --reset-position  " + line("open at the default place (10, 10) this time") +
           "  --backend=NAME    " + line("use this window system: x11, or wayland (a compositor with a layer shell)");
}

std::string version() { return std::string("velmora ") + VELMORA_VERSION + "\n"; }

CommandLine parse(const std::vector<std::string>& args) {
    bool help = false, showVersion = false, reset = false, optionsEnded = false;
    std::string backend;
    for (const std::string& a : args) {
        if (optionsEnded || a.size() < 2 || a[0] != '-')
            return fault(vcl::FormatMessage("unexpected argument %s", quoted(a)));
        if (a == "--") optionsEnded = true;
        else if (a == "-h" || a == "--help") help = true;
        else if (a == "--version") showVersion = true;
        else if (a == "--reset-position") reset = true;
        else if (a == "--backend=x11" || a == "--backend=wayland") backend = a.substr(10);
        else return fault(unknown(a));
    }
    if (help) return print(usage());
    if (showVersion) return print(version());
    CommandLine c;
    c.resetPosition = reset;
    c.backend = backend;
    return c;
}

}  // namespace options
