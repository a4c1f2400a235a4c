// TIniFile: one settings file; creating the object only stores the path, and
// the file is never held open. A read is one pass over the file, unless the
// handler named its keys first (ReadKeys: all of them from one pass); a write
// is one rewrite, unless it is made inside a Batch (all of the batch's writes
// in one rewrite, at its Commit).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vcl {

class TIniFile {
public:
    struct Key {
        std::string section, ident;
    };

    // The writes made on one TIniFile while it lives go into one rewrite of
    // the file at Commit(): one lock, one new file, one flush of it and one of
    // its folder, so a reader or a kill sees all of them or none. Commit() is
    // where a refusal is raised: the handler calls it after its last write,
    // so the error box comes at the same moment as when the last write was
    // refused on its own. Without Commit() (an exception left the handler) the
    // writes are dropped and the file stays as it was; the destructor never throws.
    class Batch {
    public:
        explicit Batch(TIniFile& file);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Throws EIniFileException "Unable to write to <path>" when the rewrite is refused; the file is then untouched.
        void Commit();

    private:
        TIniFile& file_;
    };

    explicit TIniFile(std::string fileName);
    ~TIniFile();  // flushes; never throws
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    // Reads keys in one pass over the file; the reads of them that follow are
    // answered from that pass (a write made through this object is seen by them).
    void ReadKeys(const std::vector<Key>& keys);

    std::string ReadString(const std::string& section, const std::string& ident, const std::string& def) const;
    int ReadInteger(const std::string& section, const std::string& ident, int def) const;
    bool ReadBool(const std::string& section, const std::string& ident, bool def) const;

    // Each throws EIniFileException "Unable to write to <path>" when the
    // write is refused; inside a Batch, Commit() does.
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);

    void UpdateFile();  // asks the service to write out its copy; the outcome is ignored
    const std::string& FileName() const { return fileName_; }

private:
    struct Value {
        Key key;
        std::optional<std::string> value;  // nothing: not in the file
    };
    Value* known(const std::string& section, const std::string& ident);
    const Value* known(const std::string& section, const std::string& ident) const;
    void remember(const std::string& section, const std::string& ident, const std::string& value);
    [[noreturn]] void refused() const;

    std::string fileName_;
    std::vector<Value> known_;    // keys read by ReadKeys, and values written since
    std::vector<Value> pending_;  // the open batch's writes, in order
    bool batching_ = false;
};

}  // namespace vcl
