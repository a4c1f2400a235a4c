// Implements: core/profile_file.h's reading, rewriting and new-file line end,
// as below. Lacks: waiting for writers in other sessions or on other machines.
//
// The settings file's file layer on Windows, below the seam: core streams
// through it (core/profile_file.h); this file calls the system, always
// through its wide-character functions, so a folder named in any script
// keeps its settings (the ANSI functions lose every name outside the
// system's code page), and every path as the system's full one, in the
// "\\?\" form once it is long (windows_long_path.h), the copies beside the
// file too, so a folder deeper than MAX_PATH keeps its settings.
//
// The writers' lock is a named mutex of the session, named after the
// folder's identity (volume and file index, so two spellings of one folder
// share it) and the file's name. Not a lock on the settings file: the new
// copy is renamed over it, which the system refuses while anyone holds the
// file open. Not a lock file beside it either: the program keeps no file but
// its settings, and a mutex whose holder died is handed on by the system
// (abandoned), like a file lock. Two clocks in one folder, or any program of
// the session taking the same mutex, take turns and lose none of each
// other's keys; writers in other sessions or on other machines (a shared
// folder) do not wait for each other, but each still leaves a whole file.
// A writer waits for the lock about a second at most, so a writer that
// hangs while holding it costs the others a refused write, not a frozen
// clock.
//
// The new contents go to a hidden copy beside the file (".NAME.ID.new"),
// are flushed, and only then is the copy renamed ".NAME.ID.ready", so a
// copy under that name is always complete. It takes the old file's
// attributes and is renamed over the old file in one step (MoveFileExW),
// so the name always leads to a whole file, the old one or the new one,
// whenever the writer dies. Only while someone holds the file open (a
// reader, which shares its deletion) does the system refuse that rename;
// then the old file is renamed aside (".NAME.ID.old") and the copy goes to
// the free name. The next writer, under the lock, removes the copies a dead
// writer left: every ".new" and ".old" one, and a ".ready" one beside a
// file; a ".ready" one with no file beside it (a writer killed between the
// two renames, or before the first file's) becomes the file (an ".old" one
// where there is no ".ready" one). A reader that finds no file reads that
// copy instead.
#include "platform/windows/windows_profile_file.h"

#include "core/path_text.h"

#include <windows.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/windows/windows_long_path.h"
#include "platform/windows/windows_wide.h"

namespace platform::windows {
namespace {

using namespace core::profile::file;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kPatienceMs = 1000;  // the longest a writer waits for the lock or a held file

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h == nullptr ? INVALID_HANDLE_VALUE : h) {}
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
std::wstring folderOf(const std::wstring& path) { return core::folderOf(path, L"\\/:"); }

std::wstring nameOf(const std::wstring& path) {
    std::size_t cut = path.find_last_of(L"\\/:");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// The file named name in path's folder, in the form without the length
// limit when it needs it: the writers' names are longer than the file's.
std::wstring beside(const std::wstring& path, const std::wstring& name) { return longPath(folderOf(path) + name); }

bool endsWith(const std::wstring& s, const std::wstring& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The path as the system's own full form (drive, "\\" separators, no "."
// or ".."), which every call below takes alike; a long one prefixed so the
// calls take it past MAX_PATH (windows_long_path.h).
std::wstring systemPath(const std::string& utf8) {
    std::wstring wide = platform::windows::widen(utf8);
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return longPath(wide);
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size()) return longPath(wide);
    full.resize(n);
    return longPath(full);
}

bool missingError(DWORD e) { return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND; }

// Errors of a file held, for a moment, by someone else: a program that
// opened it without sharing.
bool heldError(DWORD e) { return e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION; }

// Calls attempt() until it succeeds, or fails other than by heldError, or
// about a second has passed; its result.
template <class F>
bool patiently(F attempt) {
    ULONGLONG until = GetTickCount64() + kPatienceMs;
    for (;;) {
        if (attempt()) return true;
        if (!heldError(GetLastError()) || GetTickCount64() >= until) return false;
        Sleep(10);
    }
}

// The copies writers make of path, by their state (see Win32Rewrite).
const std::wstring kPartial = L".new";
const std::wstring kComplete = L".ready";
const std::wstring kAside = L".old";

struct Copy {
    std::wstring path;
    FILETIME written;
    int rank;  // as the file where there is none: 2 the new contents, 1 the old ones, 0 never
};

// The writers' copies of path now in its folder, the one to take for the
// file where there is none last.
std::vector<Copy> copiesOf(const std::wstring& path) {
    std::vector<Copy> copies;
    std::wstring prefix = L"." + nameOf(path) + L".";
    WIN32_FIND_DATAW f;
    HANDLE find = FindFirstFileW(beside(path, prefix + L"*").c_str(), &f);
    if (find == INVALID_HANDLE_VALUE) return copies;
    do {
        std::wstring name = f.cFileName;
        if ((f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.compare(0, prefix.size(), prefix) != 0) continue;
        int rank = endsWith(name, kComplete) ? 2 : endsWith(name, kAside) ? 1 : 0;
        if (rank > 0 || endsWith(name, kPartial)) copies.push_back({beside(path, name), f.ftLastWriteTime, rank});
    } while (FindNextFileW(find, &f));
    FindClose(find);
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return a.rank != b.rank ? a.rank < b.rank : CompareFileTime(&a.written, &b.written) < 0;
    });
    return copies;
}

// The copy to take for path where there is no file, or empty.
std::wstring bestCopy(const std::wstring& path) {
    std::vector<Copy> copies = copiesOf(path);
    return copies.empty() || copies.back().rank == 0 ? std::wstring() : copies.back().path;
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES || !missingError(GetLastError());
}

// The writers' lock of path, held: the mutex (see the top of this file).
// A mutex belongs to the thread that took it, so a rewrite begins and ends
// on one thread, and a thread never begins a second rewrite of a file
// while its first lives (it would be let in).
Handle takeLock(const std::wstring& path) {
    std::wstring folder = folderOf(path);
    // Without its last separator, but a drive's root keeps it ("\\?\C:" is the volume).
    bool root = folder.size() >= 2 && folder[folder.size() - 2] == L':';
    if (folder.size() > 3 && !root && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    if (folder.empty()) folder = L".";
    Handle dir(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!dir.valid() || !GetFileInformationByHandle(dir.get(), &info)) return Handle();
    // The name as the file system compares it (without regard to case), hashed to bound its length.
    std::wstring name = nameOf(path);
    CharUpperBuffW(name.data(), DWORD(name.size()));
    unsigned long long hash = 14695981039346656037ull;
    for (wchar_t c : name) hash = (hash ^ unsigned(c)) * 1099511628211ull;
    wchar_t mutexName[96];
    wsprintfW(mutexName, L"Local\\Velmora.settings.%08lx.%08lx%08lx.%08lx%08lx", info.dwVolumeSerialNumber,
              info.nFileIndexHigh, info.nFileIndexLow, static_cast<unsigned long>(hash >> 32),
              static_cast<unsigned long>(hash & 0xffffffffu));
    Handle mutex(CreateMutexW(nullptr, FALSE, mutexName));
    if (!mutex.valid()) return Handle();
    DWORD got = WaitForSingleObject(mutex.get(), kPatienceMs);
    // Abandoned: its holder died, and any copy it left is removed or adopted next.
    if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) return Handle();
    return mutex;
}

// Only a plain file on a disk is read: no folder, device or pipe.
bool plainFile(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

Handle openToRead(const std::wstring& path) {
    return Handle(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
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

// The attributes a file may be given that it had: what the user set.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

class Win32Rewrite final : public Rewrite {
public:
    Win32Rewrite(std::wstring path, Handle lock) : path_(std::move(path)), lock_(std::move(lock)) {}

    ~Win32Rewrite() override {
        temp_.close();
        if (!tempPath_.empty()) DeleteFileW(tempPath_.c_str());
        if (!readyPath_.empty()) DeleteFileW(readyPath_.c_str());
        old_.close();
        ReleaseMutex(lock_.get());
    }

    bool start() {
        sweep();
        DWORD error = ERROR_SUCCESS;
        bool opened = patiently([&] {
            old_ = openToRead(path_);
            error = old_.valid() ? ERROR_SUCCESS : GetLastError();
            return old_.valid();
        });
        std::vector<char> security;
        if (opened) {
            BY_HANDLE_FILE_INFORMATION info;
            if (!plainFile(old_.get(), info) || (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) return false;
            attributes_ = info.dwFileAttributes & kKeptAttributes;
            security = securityOf(path_);
        } else if (!missingError(error)) {
            return false;
        }
        oldSource_ = HandleSource(old_.get());
        // The old file's permissions from the copy's first byte (a new file's: the folder's).
        SECURITY_ATTRIBUTES sa{sizeof sa, security.empty() ? nullptr : security.data(), FALSE};
        static std::mt19937_64 random{std::random_device{}()};
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::wstring stem = L"." + nameOf(path_) + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(random() % 1000000000);
            tempPath_ = beside(path_, stem + kPartial);
            temp_ = Handle(CreateFileW(tempPath_.c_str(), GENERIC_WRITE | DELETE, 0, &sa, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN, nullptr));
            if (temp_.valid()) {
                readyName_ = beside(path_, stem + kComplete);
                asideName_ = beside(path_, stem + kAside);
                return true;
            }
            if (GetLastError() != ERROR_FILE_EXISTS) break;
        }
        tempPath_.clear();
        return false;
    }

    Source* old() override { return old_.valid() ? &oldSource_ : nullptr; }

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
        if (!ok || !SetFileAttributesW(tempPath_.c_str(), attributes_ ? attributes_ : FILE_ATTRIBUTE_NORMAL))
            return false;
        // Complete and durable: only now under the name that says so.
        if (!MoveFileExW(tempPath_.c_str(), readyName_.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
        tempPath_.clear();
        readyPath_ = readyName_;
        old_.close();  // open here, it would refuse the rename over it
        if (!patiently([&] { return place(); })) return false;
        readyPath_.clear();
        return true;
    }

private:
    std::wstring path_;
    Handle lock_;
    Handle old_;
    HandleSource oldSource_{INVALID_HANDLE_VALUE};
    DWORD attributes_ = 0;
    std::wstring tempPath_;   // the copy being written
    std::wstring readyName_;  // its name once complete
    std::wstring asideName_;  // the old file's while it makes way
    std::wstring readyPath_;  // the complete copy not yet in place
    Handle temp_;

    // The complete copy in the file's place: in one step, or in two while
    // someone holds the file open, sharing its deletion (see the top of
    // this file). False with a held error while the file is held without
    // sharing its deletion.
    bool place() {
        constexpr DWORD kOver = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
        if (MoveFileExW(readyPath_.c_str(), path_.c_str(), kOver)) return true;
        if (GetLastError() != ERROR_ACCESS_DENIED) return false;
        if (!MoveFileExW(path_.c_str(), asideName_.c_str(), MOVEFILE_WRITE_THROUGH)) {
            DWORD e = GetLastError();
            SetLastError(e == ERROR_ACCESS_DENIED ? ERROR_SHARING_VIOLATION : e);
            return false;
        }
        if (!MoveFileExW(readyPath_.c_str(), path_.c_str(), MOVEFILE_WRITE_THROUGH)) {
            DWORD e = GetLastError();
            MoveFileExW(asideName_.c_str(), path_.c_str(), MOVEFILE_WRITE_THROUGH);  // the old one back
            SetLastError(e);
            return false;
        }
        DeleteFileW(asideName_.c_str());  // gone once its readers let go
        return true;
    }

    // The old file's access list, as a security descriptor; empty when it cannot be read.
    static std::vector<char> securityOf(const std::wstring& path) {
        DWORD need = 0;
        GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &need);
        std::vector<char> sd(need);
        if (need == 0 || !GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, sd.data(), need, &need)) sd.clear();
        return sd;
    }

    // The copies of writers that died: only the lock's holder writes one, so
    // every one found now is left over. With no file beside them the best
    // (see copiesOf) becomes the file; the others go, but whole ones stay
    // while there is still no file.
    void sweep() {
        std::vector<Copy> copies = copiesOf(path_);
        bool file = exists(path_);
        for (std::size_t i = copies.size(); i-- > 0 && !file;)
            if (copies[i].rank > 0 && MoveFileExW(copies[i].path.c_str(), path_.c_str(), MOVEFILE_WRITE_THROUGH)) {
                copies.erase(copies.begin() + std::ptrdiff_t(i));
                file = true;
            }
        for (const Copy& c : copies)
            if (file || c.rank == 0) DeleteFileW(c.path.c_str());
    }
};

class Win32Files final : public Layer {
public:
    Opened openForReading(const std::string& path) override;
    std::unique_ptr<Rewrite> beginRewrite(const std::string& path) override;
    // The system's own profile service ends its lines so.
    const char* newFileLineEnd() override { return "\r\n"; }
};

Opened Win32Files::openForReading(const std::string& path) {
    std::wstring wide = systemPath(path);
    Handle h = openToRead(wide);
    DWORD error = h.valid() ? ERROR_SUCCESS : GetLastError();
    // No file, but a whole copy: that is the file (the next writer makes it
    // so; a writer between its two renames does so in a moment). Looked for
    // under the name again when the copy went there meanwhile.
    for (int look = 0; look < 3 && missingError(error); ++look) {
        std::wstring copy = bestCopy(wide);
        if (!copy.empty()) h = openToRead(copy);
        if (!h.valid()) h = openToRead(wide);
        error = h.valid() ? ERROR_SUCCESS : GetLastError();
        if (copy.empty()) break;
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

std::unique_ptr<Rewrite> Win32Files::beginRewrite(const std::string& path) {
    std::wstring wide = systemPath(path);
    Handle lock = takeLock(wide);
    if (!lock.valid()) return nullptr;
    auto r = std::make_unique<Win32Rewrite>(wide, std::move(lock));
    if (!r->start()) return nullptr;
    return r;
}

}  // namespace

core::profile::file::Layer& files() {
    static Win32Files layer;
    return layer;
}

}  // namespace platform::windows
