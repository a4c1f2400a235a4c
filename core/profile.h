// The profile-string service: reading and writing one value of an INI file.
// Sections in square brackets, key=value lines; names matched without
// regard to case. Writes keep every other byte of the file as it was and
// replace the file atomically. Files are reached through the file layer of
// core/profile_file.h (the layer each call is given), in chunks: memory stays bounded whatever the file's size.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile_file.h"

namespace core::profile {

constexpr std::size_t kMaxValue = 2047;  // characters of a value returned at most

// A key asked for, and a key to be set. Names match without regard to case.
struct Key {
    std::string_view section;
    std::string_view key;
};
struct Change {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// Whether two section or key names are the same name (ASCII case folded).
bool sameName(std::string_view a, std::string_view b);

// The value of key in section, or def when the file, the section or the key
// is missing, or the file is not one to read (a folder, a FIFO, another
// user's link: see core/profile_file.h). Never creates the file.
std::string readString(file::Layer& files, const std::string& path, std::string_view section,
                       std::string_view key, std::string_view def);

// Sets key in section to value, creating the file, the section or the key as
// needed; a file made new, or one without a line break yet, gets the
// layer's line end (files.newFileLineEnd()). False when the write could
// not be made; the old file is then untouched.
// When the key already reads as value the file is left as it is (the lock
// is taken and given back, and a rewrite refused then still succeeds).
bool writeString(file::Layer& files, const std::string& path, std::string_view section,
                 std::string_view key, std::string_view value);

// The values of keys, in their order, from one open of the file and one pass
// over it (stopping once every key is found or its section has ended): each
// the value, or nothing when the file, the section or the key is missing, or
// the file is not one to read. Never creates the file.
std::vector<std::optional<std::string>> readStrings(file::Layer& files, const std::string& path,
                                                    std::span<const Key> keys);

// Sets every key of changes in one rewrite: one lock, one new file, one
// commit, so a reader or a kill sees all of them changed or none. Each
// change replaces only its own key, in the file as it is under the lock;
// the result is the one of writing them one after another (a key named twice
// takes its last value; only in a file whose lines end in lone CRs may the
// line breaks differ, where a new line's CR would have met a LF). False, and the old file untouched, when the rewrite
// cannot be made or any change cannot be stored. When every key already reads
// as its value nothing is written, and nothing is needed of the folder: a
// refused rewrite then still succeeds.
bool writeStrings(file::Layer& files, const std::string& path, std::span<const Change> changes);

// Writes pending changes to disk. Writes are not cached, so this only reports success.
bool flush(file::Layer& files, const std::string& path);

// The text layer under the file functions; standard C++ only.
//
// Layout rules: a line's leading blanks (space, tab) are skipped; "[name]"
// opens a section (text after the first "]" ignored, a "[" line without "]"
// is no header); a line beginning with ";" is a comment; "key=value" is a key
// line, split at the first "="; any other line is ignored. Blanks around names
// and values are dropped, and one pair of enclosing double or single quotes is
// removed from a value. Lines end at LF, CRLF or a lone CR. Only the first
// section of a name counts (later ones of the same name are kept but unread),
// and within it the first line of a key. Keys before the first section belong
// to no section. A UTF-8 byte-order mark at the start of the text belongs to
// no line (it hides no section) and is kept by a rewrite.
//
// Encodings: names and values are UTF-8 inside the program, and an 8-bit text
// is taken byte for byte (a UTF-8 file reads as it is). A text that begins
// with a UTF-16 byte-order mark, FF FE (little-endian, what Notepad saves as
// "Unicode") or FE FF (big-endian), is UTF-16, as the system's profile
// service reads it: decoded to UTF-8 to be read, and rewritten in UTF-16 of
// its byte order with its mark, every other unit kept. In such a text a lone
// surrogate reads as U+FFFD and is copied unchanged by a rewrite; an odd last
// byte reads as nothing, and no rewrite is made of such a text (it stays as it
// is); names or a value that are not well-formed UTF-8 are not stored in it.

// The value of key in section, or nothing when the section or the key is missing.
std::optional<std::string> profileGet(std::string_view text, std::string_view section,
                                      std::string_view key);

// The same, read from a source in chunks: memory stays bounded whatever the
// input (binary data, lines of any length), and reading stops at the end of
// the first matching section. (No iostreams: the Windows program links the
// C++ library statically, and its streams would be most of the executable.)
std::optional<std::string> profileGet(file::Source& in, std::string_view section,
                                      std::string_view key);

// Several keys in one pass over the source: each the value or nothing.
std::vector<std::optional<std::string>> profileGet(file::Source& in, std::span<const Key> keys);

// text with key in section set to value, every other byte kept: an existing
// line becomes "key=value" (the key as the line spells it, its line end kept);
// a new key goes right after the last key line of its section (before blank
// lines and comments that follow it); a new section goes at the end of the
// file, after a line break when the file does not end with one. New lines end
// like the file's first line, with newLineEnd for a text without line breaks.
// Nothing when the names or the value cannot be stored so that they read back:
// an empty name, a line break, blanks at the ends of a name, "]" in a section
// name, "=" in a key or a key beginning with ";" or "[".
std::optional<std::string> profileSet(std::string_view text, std::string_view section,
                                      std::string_view key, std::string_view value,
                                      std::string_view newLineEnd = "\n");

// text with every change made, as if made one after another by the call above.
std::optional<std::string> profileSet(std::string_view text, std::span<const Change> changes,
                                      std::string_view newLineEnd = "\n");

}  // namespace core::profile
