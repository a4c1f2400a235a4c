/*
 * Reads and writes string, integer and boolean settings in one profile file, keeping values it has
 * fetched ahead or written in memory. A read looks first at writes waiting in an open batch, then
 * at the remembered values, and goes to the file last. Writes go straight to the file unless a
 * batch is open; then they collect until Commit sends them in one call. The integer and boolean
 * methods all pass through the string ones, so they follow the same path.
 */
#include "framework/ini_file.h"

#include "core/int_parse.h"
#include "core/profile.h"
#include "framework/exception.h"
#include "framework/translation.h"
#include "platform/platform.h"

namespace vcl {
namespace {

bool sameKey(const TIniFile::Key& key, const std::string& section, const std::string& ident) {
    return core::profile::sameName(key.section, section) && core::profile::sameName(key.ident, ident);
}

}  // namespace

// The flag and the pending list belong to the file object, so only one batch may be open on it at
// a time.
TIniFile::Batch::Batch(TIniFile& file) : file_(file) {
    file_.batching_ = true;
    file_.pending_.clear();
}

// Without a Commit the collected writes are dropped here and never reach the file.
TIniFile::Batch::~Batch() {
    file_.batching_ = false;
    file_.pending_.clear();
}

void TIniFile::Batch::Commit() {
    std::vector<Value> writes = std::move(file_.pending_);
    file_.pending_.clear();
    file_.batching_ = false;
    // Order is kept, so for a key written as 1 and then 2 the remembered value ends as 2.
    std::vector<core::profile::Change> changes;
    for (const Value& w : writes) changes.push_back({w.key.section, w.key.ident, *w.value});
    // A refused write throws before the loop below, so memory does not take on values the file
    // lacks.
    if (!core::profile::writeStrings(platform::current().files(), file_.fileName_, changes)) file_.refused();
    for (const Value& w : writes) file_.remember(w.key.section, w.key.ident, *w.value);
}

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

TIniFile::~TIniFile() { UpdateFile(); }

void TIniFile::ReadKeys(const std::vector<Key>& keys) {
    std::vector<core::profile::Key> asked;
    for (const Key& k : keys) asked.push_back({k.section, k.ident});
    std::vector<std::optional<std::string>> values = core::profile::readStrings(platform::current().files(), fileName_, asked);
    // A key already known keeps its value, so one repeated in the list is added once.
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (!known(keys[i].section, keys[i].ident)) known_.push_back({keys[i], std::move(values[i])});
}

// The pointer is into known_ and is good only until the next value is added there.
TIniFile::Value* TIniFile::known(const std::string& section, const std::string& ident) {
    for (Value& v : known_)
        if (sameKey(v.key, section, ident)) return &v;
    return nullptr;
}

const TIniFile::Value* TIniFile::known(const std::string& section, const std::string& ident) const {
    return const_cast<TIniFile*>(this)->known(section, ident);
}

void TIniFile::remember(const std::string& section, const std::string& ident, const std::string& value) {
    if (Value* v = known(section, ident)) v->value = value;
    else known_.push_back({{section, ident}, value});
}

void TIniFile::refused() const { throw EIniFileException(FormatMessage("Unable to write to %s", fileName_)); }

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& def) const {
    // Newest first, so a key written twice in a batch reads back as its last value.
    for (auto w = pending_.rbegin(); w != pending_.rend(); ++w)
        if (sameKey(w->key, section, ident)) return *w->value;
    // A known key with no value was absent from the file: the default is returned without another
    // read.
    if (const Value* v = known(section, ident)) return v->value.value_or(def);
    return core::profile::readString(platform::current().files(), fileName_, section, ident, def);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) const {
    return core::readInteger(ReadString(section, ident, ""), def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    if (batching_) {
        pending_.push_back({{section, ident}, value});
        return;
    }
    if (!core::profile::writeString(platform::current().files(), fileName_, section, ident, value)) refused();
    remember(section, ident, value);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::UpdateFile() { core::profile::flush(platform::current().files(), fileName_); }

}  // namespace vcl
