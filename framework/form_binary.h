// The binary form of form descriptions, the platform's form stream: the
// signature "TPF0", then the root object. An object: its class name and its
// name as short strings (a length byte, the characters), its properties (a
// short-string name and a typed value each) ending with a zero byte, its
// nested objects ending with a zero byte. A value: a type byte (ValueType),
// then integers little-endian in 1, 2, 4 or 8 bytes, short strings, strings
// and binary data as a 32-bit length and the bytes, a set as short strings
// ending with an empty one. The build writes the program's descriptions in
// this form (form_stream_writer.h, resources/form_convert.cpp), so they are read without a text or
// hexadecimal pass and their pictures are bytes ready to use.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/form_value.h"

namespace vcl::formstream {

enum ValueType : std::uint8_t {
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6, vaIdent = 7,
    vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13, vaCollection = 14,
    vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19, vaUTF8String = 20, vaDouble = 21,
};

inline constexpr std::string_view kSignature = "TPF0";

// Whether `bytes` begin as a form stream does (a text description cannot).
bool isFormStream(std::string_view bytes);

// Calls `sink` for each part of the stream in stored order; a Binary value's
// view points into `bytes`. Throws EFormError "<formName>, byte N: <fault>"
// for a truncated stream, a length beyond its end, a value type this reader
// does not take, or bytes after the root object; never reads outside `bytes`.
void parseFormStream(std::span<const std::uint8_t> bytes, const std::string& formName, FormSink& sink);

}  // namespace vcl::formstream
