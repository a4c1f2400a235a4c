#include "framework/ini_file.h"

#include "core/int_parse.h"
#include "core/profile.h"
#include "framework/exception.h"
#include "framework/translation.h"
#include "platform/platform.h"

namespace vcl {

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

TIniFile::~TIniFile() { UpdateFile(); }

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& def) const {
    return core::profile::readString(platform::current().files(), fileName_, section, ident, def);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) const {
    return core::readInteger(ReadString(section, ident, ""), def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    if (!core::profile::writeString(platform::current().files(), fileName_, section, ident, value))
        throw EIniFileException(FormatMessage("Unable to write to %s", fileName_));
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::UpdateFile() { core::profile::flush(platform::current().files(), fileName_); }

}  // namespace vcl
