// The settings file's file layer on Windows, below the seam: core streams
// through it (core/profile_file.h); this file calls the system, always
// through its wide-character functions, so a folder named in any script
// keeps its settings (the ANSI functions lose every name outside the
// system's code page).
//
// A rewrite locks the settings file itself (LockFileEx), so the lock leaves
// no file of its own; where there is no file yet, an empty one is made under
// the name first and locked alike (it reads as no file). A writer that got
// the lock of a file already replaced under the same name tries again on the
// present one, so two clocks in one folder take turns, also over the first
// file, and neither loses the other's keys. The new contents go to a hidden
// file beside it, are flushed, and replace the old file (ReplaceFileW, which
// works while others hold the old file open and gives the new file the old
// one's attributes and permissions). A file another program holds open
// without sharing its deletion delays the replacement a little, not for ever.
//
// ReplaceFileW is not one step for readers: between moving the old file away
// and the new one in, the name is free. A reader that finds no file while a
// writer's new copy lies beside it waits for that copy a moment.
#include "core/profile_file.h"

#include <windows.h>

#include <random>

#include "platform/win32/system/wide.h"

namespace core::profile::file {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& o) noexcept : h_(o.h_) { o.h_ = INVALID_HANDLE_VALUE; }
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            close();
            h_ = o.h_;
            o.h_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    ~Handle() { close(); }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h;
    }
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

// The path as the system's own full form (drive, "\\" separators, no "."
// or ".."), which every call below takes alike: ReplaceFileW, for one,
// refuses a path that begins with "/".
std::wstring systemPath(const std::string& utf8) {
    std::wstring wide = platform::win32::widen(utf8);
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return wide;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size()) return wide;
    full.resize(n);
    return full;
}

bool missingError(DWORD e) { return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND; }

// Errors of a file held, for a moment, by someone else: a program that
// opened it without sharing its deletion.
bool heldError(DWORD e) {
    return e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION || e == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// The name is in its folder (also while its file's deletion is pending).
bool listed(const std::wstring& path) {
    WIN32_FIND_DATAW f;
    HANDLE find = FindFirstFileW(path.c_str(), &f);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return true;
}

// Calls attempt() until it succeeds, or fails other than by heldError, or
// about a second has passed; its result.
template <class F>
bool patiently(F attempt) {
    ULONGLONG until = GetTickCount64() + 1000;
    for (;;) {
        if (attempt()) return true;
        if (!heldError(GetLastError()) || GetTickCount64() >= until) return false;
        Sleep(10);
    }
}

// The pattern of the new copies writers make of path (see RewriteWin32::start).
std::wstring newCopies(const std::wstring& path) { return folderOf(path) + L"." + nameOf(path) + L".*.new"; }

bool anyNewCopy(const std::wstring& path) { return listed(newCopies(path)); }

// Only a plain file on a disk is read: no folder, device or pipe.
bool plainFile(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

class HandleSource final : public Source {
public:
    explicit HandleSource(HANDLE h) : h_(h) {}
    std::ptrdiff_t read(char* buffer, std::size_t size) override {
        DWORD n = 0;
        DWORD want = size > (1u << 30) ? (1u << 30) : DWORD(size);
        if (!ReadFile(h_, buffer, want, &n, nullptr)) return -1;
        return std::ptrdiff_t(n);
    }
    bool rewind() override {
        LARGE_INTEGER zero{};
        return SetFilePointerEx(h_, zero, nullptr, FILE_BEGIN) != 0;
    }

private:
    HANDLE h_;
};

// A source that owns its handle.
class FileSource final : public Source {
public:
    explicit FileSource(HANDLE h) : h_(h), src_(h) {}
    std::ptrdiff_t read(char* buffer, std::size_t size) override { return src_.read(buffer, size); }
    bool rewind() override { return src_.rewind(); }

private:
    Handle h_;
    HandleSource src_;
};

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

class RewriteWin32 final : public Rewrite {
public:
    // locked: the old file, locked; made: it is the empty one this writer made
    // under the name because there was none.
    RewriteWin32(std::wstring path, Handle locked, bool oldHidden, bool made)
        : path_(std::move(path)), locked_(std::move(locked)), old_(locked_.get()), wasHidden_(oldHidden), made_(made) {}

    ~RewriteWin32() override {
        if (!tempPath_.empty()) {
            temp_.close();
            DeleteFileW(tempPath_.c_str());
        }
        // Without a commit there was no file, and there is none again: the
        // empty one goes while the lock is still held.
        if (made_ && !committed_) DeleteFileW(path_.c_str());
        // Closing the old file's handle releases the lock.
    }

    bool start() {
        sweep();
        static std::mt19937_64 random{std::random_device{}()};
        for (int attempt = 0; attempt < 100; ++attempt) {
            tempPath_ = folderOf(path_) + L"." + nameOf(path_) + L"." + std::to_wstring(GetCurrentProcessId()) +
                        L"-" + std::to_wstring(random() % 1000000000) + L".new";
            temp_ = Handle(CreateFileW(tempPath_.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN, nullptr));
            if (temp_.valid()) return true;
            if (GetLastError() != ERROR_FILE_EXISTS) break;
        }
        tempPath_.clear();
        return false;
    }

    Source* old() override { return made_ ? nullptr : &old_; }

    bool write(const char* bytes, std::size_t size) override {
        while (size > 0) {
            DWORD n = 0;
            DWORD want = size > (1u << 30) ? (1u << 30) : DWORD(size);
            if (!WriteFile(temp_.get(), bytes, want, &n, nullptr) || n == 0) return false;
            bytes += n;
            size -= n;
        }
        return true;
    }

    bool commit() override {
        if (!temp_.valid()) return false;
        bool ok = FlushFileBuffers(temp_.get()) != 0;
        ok = temp_.close() && ok;
        if (!ok || !replace()) return false;
        tempPath_.clear();
        committed_ = true;
        // The new file goes visible like the one it replaced.
        DWORD attributes = GetFileAttributesW(path_.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) && !wasHidden_)
            SetFileAttributesW(path_.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_HIDDEN));
        return true;
    }

private:
    std::wstring path_;
    Handle locked_;
    HandleSource old_;
    bool wasHidden_;
    bool made_;
    bool committed_ = false;
    std::wstring tempPath_;
    Handle temp_;

    // The new copy in the old file's place, once no other program holds the
    // old file without sharing its deletion (ReplaceFileW would fail then, and
    // Wine's leaves a file of its own behind). When the system moved the old
    // file away but could not move the new one in, the name is free: the new
    // one goes there by a plain move, rather than the settings being lost.
    bool replace() {
        bool free = patiently([&] {
            return Handle(CreateFileW(path_.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr)).valid();
        });
        if (!free) return false;
        bool replaced = patiently([&] {
            return ReplaceFileW(path_.c_str(), tempPath_.c_str(), nullptr,
                                REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
        });
        if (replaced) return true;
        if (GetLastError() != ERROR_UNABLE_TO_MOVE_REPLACEMENT) return false;
        return MoveFileExW(tempPath_.c_str(), path_.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    }

    // New files of writers that died before committing: only the lock's
    // holder writes one beside an existing file, so every one found now is
    // left over.
    void sweep() {
        WIN32_FIND_DATAW f;
        HANDLE find = FindFirstFileW(newCopies(path_).c_str(), &f);
        if (find == INVALID_HANDLE_VALUE) return;
        do {
            if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folderOf(path_) + f.cFileName).c_str());
        } while (FindNextFileW(find, &f));
        FindClose(find);
    }
};

}  // namespace

Opened openForReading(const std::string& path) {
    std::wstring wide = systemPath(path);
    auto open = [&] {
        return Handle(CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    Handle h = open();
    DWORD error = h.valid() ? ERROR_SUCCESS : GetLastError();
    // A writer between moving the old file out and the new one in: a moment.
    // Opened once more after the last look for its copy, which may have come in.
    for (ULONGLONG until = GetTickCount64() + 250; missingError(error) && GetTickCount64() < until;) {
        bool coming = anyNewCopy(wide);
        h = open();
        error = h.valid() ? ERROR_SUCCESS : GetLastError();
        if (!coming) break;
        Sleep(1);
    }
    Opened out;
    if (!h.valid()) {
        out.found = missingError(error) ? Found::missing : Found::refused;
        return out;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!plainFile(h.get(), info)) {
        out.found = Found::refused;
        return out;
    }
    out.source = std::make_unique<FileSource>(h.release());  // the source owns it now
    out.found = Found::file;
    return out;
}

std::unique_ptr<Rewrite> beginRewrite(const std::string& path) {
    std::wstring wide = systemPath(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        Handle h;
        bool made = false;
        // The present file, or an empty one made under the name (only while
        // the name is free) to hold the lock of the first file's writer. A
        // name that is listed but cannot be opened is an abandoned empty file
        // on its way out (see ~RewriteWin32): gone as soon as its handles are.
        // A name that is free while a writer's new copy lies beside it is in
        // the middle of that writer's replacement: the copy comes in a moment,
        // and an empty file made there now would make it fail (a copy left by
        // a writer that died is waited for only so long).
        ULONGLONG copyDue = GetTickCount64() + 500;
        bool opened = patiently([&] {
            h = Handle(CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
            if (h.valid()) return true;
            DWORD e = GetLastError();
            if (e == ERROR_ACCESS_DENIED && listed(wide)) SetLastError(ERROR_SHARING_VIOLATION);
            if (!missingError(e)) return false;
            if (GetTickCount64() < copyDue && anyNewCopy(wide)) {
                SetLastError(ERROR_SHARING_VIOLATION);
                return false;
            }
            h = Handle(CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
            made = h.valid();
            if (!made && GetLastError() == ERROR_FILE_EXISTS) SetLastError(ERROR_SHARING_VIOLATION);  // another was first
            return made;
        });
        if (!opened) return nullptr;
        BY_HANDLE_FILE_INFORMATION mine;
        OVERLAPPED whole{};
        if (!plainFile(h.get(), mine) || (mine.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ||
            !LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
            if (made) DeleteFileW(wide.c_str());
            return nullptr;
        }
        // The lock counts only while the name still leads to this file: a
        // writer before us may have replaced it while we waited.
        Handle now(CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        BY_HANDLE_FILE_INFORMATION there;
        if (!now.valid() || !GetFileInformationByHandle(now.get(), &there) || !sameFile(mine, there)) continue;
        auto r = std::make_unique<RewriteWin32>(wide, std::move(h), (mine.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0,
                                                made);
        if (!r->start()) return nullptr;
        return r;
    }
    return nullptr;
}

}  // namespace core::profile::file

namespace core::profile::file {

const char* newFileLineEnd() { return "\r\n"; }

}  // namespace core::profile::file
