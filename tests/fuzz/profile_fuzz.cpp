// Fuzzes the INI reader and rewriter. Input: section, key and value as
// backslash-terminated strings, then the file's bytes. Besides not crashing:
// the reader in chunks agrees with the one on a string, a stored plain value
// reads back, a second write of it changes nothing, other keys read as before,
// and a UTF-16 text stays UTF-16: its mark first, whole units only; a batch
// of changes gives what its writes give one by one, and several keys read in
// one pass what each gives alone.
#include "core/profile.h"
#include "tests/support/chunked_source.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

using namespace core::profile;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A value that reads back as written: no blanks at its ends, no enclosing quotes.
bool plain(const std::string& v) {
    if (v.empty()) return true;
    if (isBlank(v.front()) || isBlank(v.back())) return false;
    return !(v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front());
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string section = input.ConsumeRandomLengthString(40);
    std::string key = input.ConsumeRandomLengthString(40);
    std::string value = input.ConsumeRandomLengthString(3000);
    std::string otherKey = input.ConsumeRandomLengthString(40);
    std::string text = input.ConsumeRemainingBytesAsString();

    auto read = profileGet(text, section, key);
    test::ChunkedSource chunks(text);
    check(profileGet(chunks, section, key) == read);
    check(!read || read->size() <= kMaxValue);

    // Changes in one batch are made or refused as the same writes one after
    // another, and leave the keys reading as those do. (Byte for byte only
    // nearly: a lone CR that a first write ends its line with joins a LF
    // after it into one line break for the second; tests/core/profile_batch_test.cpp
    // compares whole texts.) Keys read in one pass as each read alone.
    const Change batch[] = {{section, key, value}, {"Options", otherKey, "1"}, {section, otherKey, "2"}};
    const Key keys[] = {{section, key}, {"Options", otherKey}, {section, otherKey}};
    std::optional<std::string> oneByOne = text;
    for (const Change& c : batch)
        if (oneByOne) oneByOne = profileSet(*oneByOne, c.section, c.key, c.value);
    std::optional<std::string> together = profileSet(text, batch);
    check(together.has_value() == oneByOne.has_value());
    if (together)
        for (const Key& k : keys) check(profileGet(*together, k.section, k.key) == profileGet(*oneByOne, k.section, k.key));
    test::ChunkedSource again(text);
    auto all = profileGet(again, keys);
    for (std::size_t i = 0; i < 3; ++i) check(all[i] == profileGet(text, keys[i].section, keys[i].key));

    auto after = profileSet(text, section, key, value);
    if (!after) return 0;
    bool utf16 = text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0;
    if (utf16) check(after->compare(0, 2, text, 0, 2) == 0 && after->size() % 2 == 0 && text.size() % 2 == 0);
    if (plain(value)) check(profileGet(*after, section, key) == value.substr(0, kMaxValue));
    check(profileSet(*after, section, key, value) == after);
    if (!sameName(otherKey, key)) check(profileGet(*after, section, otherKey) == profileGet(text, section, otherKey));
    return 0;
}
