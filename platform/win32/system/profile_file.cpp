// Writing the settings file on Windows, below the seam: core declares it,
// this file calls the system through its wide-character functions, so a
// folder named in any script works. A write takes the folder's lock for the
// file (LockFileEx on a hidden ".<name>.lock" beside it), reads the file,
// rewrites the one line in memory, writes a new file beside the old one,
// flushes it and puts it in place in one step (MoveFileExW, replacing and
// writing through). Any failure leaves the old file as it was; two clocks
// in one folder take turns, so neither loses the other's keys.
#include <windows.h>

#include <random>
#include <string>

#include "core/profile.h"
#include "platform/win32/system/wide.h"

namespace core::profile {
namespace {

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    Handle& operator=(Handle&& o) noexcept {
        close();
        h_ = o.release();
        return *this;
    }
    HANDLE get() const { return h_; }
    HANDLE release() {
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h;
    }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    bool close() {
        if (!valid()) return true;
        bool ok = CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE h_;
};

// Everything up to and including the last "\", "/" or ":"; empty for a bare name.
std::wstring folderOf(const std::wstring& path) {
    std::size_t cut = path.find_last_of(L"\\/:");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

std::wstring nameOf(const std::wstring& path) {
    std::size_t cut = path.find_last_of(L"\\/:");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Holds the folder's lock for the settings file while the handle lives.
HANDLE lockFolder(const std::wstring& path) {
    std::wstring lockPath = folderOf(path) + L"." + nameOf(path) + L".lock";
    Handle h(CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!h.valid()) return INVALID_HANDLE_VALUE;
    OVERLAPPED at{};
    if (!LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) return INVALID_HANDLE_VALUE;
    return h.release();
}

// The whole file; "" when it does not exist, false when it cannot be read.
bool readAll(const std::wstring& path, std::string& text, bool& exists, DWORD& attributes) {
    text.clear();
    Handle h(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr));
    exists = h.valid();
    if (!exists) {
        DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(h.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    attributes = info.dwFileAttributes;
    char chunk[1 << 16];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h.get(), chunk, sizeof chunk, &n, nullptr)) return false;
        if (n == 0) return true;
        text.append(chunk, n);
    }
}

bool writeAll(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD n = 0;
        DWORD want = bytes.size() > (1u << 30) ? (1u << 30) : DWORD(bytes.size());
        if (!WriteFile(h, bytes.data(), want, &n, nullptr) || n == 0) return false;
        bytes.remove_prefix(n);
    }
    return true;
}

// Writes text to a new file beside path, flushes it and moves it over path.
// Removes the new file on failure.
bool replaceFile(const std::wstring& path, const std::string& text, DWORD attributes) {
    static std::mt19937_64 random{std::random_device{}()};
    std::wstring temp;
    Handle h;
    for (int attempt = 0; attempt < 100 && !h.valid(); ++attempt) {
        temp = folderOf(path) + L"." + nameOf(path) + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
               std::to_wstring(random() % 1000000000);
        // The final attributes from the start: the move keeps the new file's.
        h = Handle(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
        if (!h.valid() && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (!h.valid()) return false;
    bool ok = writeAll(h.get(), text) && FlushFileBuffers(h.get());
    ok = h.close() && ok;
    ok = ok && MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileW(temp.c_str());
    return ok;
}

}  // namespace

bool writeString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value) {
    std::wstring target = platform::win32::widen(path);
    Handle lock(lockFolder(target));
    if (!lock.valid()) return false;
    std::string text;
    bool exists = false;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (!readAll(target, text, exists, attributes)) return false;
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) return false;  // the system would refuse the write
    std::optional<std::string> updated = profileSet(text, section, key, value);
    if (!updated) return false;
    if (exists && *updated == text) return true;  // already stored: nothing to write
    DWORD keep = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    return replaceFile(target, *updated, keep ? keep : FILE_ATTRIBUTE_NORMAL);
}

bool flush(const std::string&) { return true; }

}  // namespace core::profile
