// TIniFile: one settings file, each read or write one call of the profile
// service; the file is never held open, and creating the object only stores
// the path.
#pragma once
#include <string>

namespace vcl {

class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    ~TIniFile();  // flushes; never throws
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    std::string ReadString(const std::string& section, const std::string& ident, const std::string& def) const;
    int ReadInteger(const std::string& section, const std::string& ident, int def) const;
    bool ReadBool(const std::string& section, const std::string& ident, bool def) const;

    // Each throws EIniFileException "Unable to write to <path>" when the write is refused.
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);

    void UpdateFile();  // asks the service to write out its copy; the outcome is ignored
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

}  // namespace vcl
