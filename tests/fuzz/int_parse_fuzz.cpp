// Fuzzes integer reading: no crash, and every accepted text means what its
// canonical decimal and hexadecimal spellings mean.
#include "core/int_parse.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    core::readInteger(text, 10);
    auto value = core::parseInteger(text);
    if (!value) return 0;
    if (core::parseInteger(std::to_string(*value)) != value) std::abort();
    char hex[16];
    std::snprintf(hex, sizeof hex, "$%X", static_cast<unsigned>(*value));
    if (core::parseInteger(hex) != value || core::readInteger(std::string("0x") + (hex + 1), 0) != *value) std::abort();
    return 0;
}
