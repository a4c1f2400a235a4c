// The Windows file layer where other programs hold the settings file: one
// that opened it without sharing its deletion (an editor, a scanner) delays
// a write until it lets go, for about a second; held longer, the write is
// refused and the file stays as it was. Nothing of the layer's, nor of the
// system's, is left in the folder either way. A read-only file refuses writes.
// Another writer (tests/win32/profile_writer.cpp, a process of its own)
// holding the writers' lock makes a write wait about a second and refuse
// it; writers at once lose none of each other's keys; the copies of a
// writer that died are removed, or become the file when there is none.
// A folder deeper than the system's old path limit keeps its settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/profile.h"
#include "platform/windows/windows_profile_file.h"
#include "tests/support/file_fixture.h"

#include <windows.h>

namespace {

using namespace std::chrono_literals;

// profile_writer.exe, beside this program, run with args; its standard
// input a pipe whose end the test holds (closed: "let go").
class Writer {
public:
    explicit Writer(const std::wstring& args) {
        wchar_t self[MAX_PATH];
        DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring exe = std::filesystem::path(std::wstring(self, n)).parent_path() / L"profile_writer.exe";
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE readEnd = nullptr;
        if (!CreatePipe(&readEnd, &input_, &inherit, 0)) return;
        SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = readEnd;
        si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::wstring line = L"\"" + exe + L"\" " + args;
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
            process_ = pi.hProcess;
            CloseHandle(pi.hThread);
        }
        CloseHandle(readEnd);
    }
    ~Writer() {
        letGo();
        if (process_) {
            WaitForSingleObject(process_, 10000);
            CloseHandle(process_);
        }
    }
    bool started() const { return process_ != nullptr; }
    void letGo() {
        if (input_) CloseHandle(input_);
        input_ = nullptr;
    }
    bool running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
    // Its exit status once it has ended; -1 when it has not within 60 s.
    long status() {
        letGo();
        DWORD code = 0;
        if (WaitForSingleObject(process_, 60000) != WAIT_OBJECT_0 || !GetExitCodeProcess(process_, &code)) return -1;
        return long(code);
    }

private:
    HANDLE process_ = nullptr;
    HANDLE input_ = nullptr;
};

std::wstring wide(const std::string& s) { return std::filesystem::path(s).wstring(); }

// A writer of ini's own process holding its writers' lock, taken before this returns.
std::unique_ptr<Writer> holdLock(const std::string& ini) {
    std::wstring event = L"velmora-test-held-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                         std::to_wstring(GetTickCount64());
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    auto w = std::make_unique<Writer>(L"hold \"" + wide(ini) + L"\" " + event);
    bool taken = w->started() && WaitForSingleObject(held, 30000) == WAIT_OBJECT_0;
    CloseHandle(held);
    return taken ? std::move(w) : nullptr;
}

const std::string kOld = "[Position]\r\nX=1\r\n";

struct HeldCase {
    const char* what;
    std::chrono::milliseconds held;
    bool written;
};

const HeldCase kHeld[] = {
    {"let go after 300 ms: the write waits and is made", 300ms, true},
    {"held for 3 s: the write is refused", 3000ms, false},
};

TEST(Win32FileLayer, AFileHeldWithoutSharingItsDeletionDelaysTheWriteOrRefusesIt) {
    for (const HeldCase& c : kHeld) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        std::string ini = dir.file("Zamtrel.ini");
        test::spit(ini, kOld);
        std::wstring wide = std::filesystem::path(ini).wstring();
        HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        std::thread other([&] {
            std::this_thread::sleep_for(c.held);
            CloseHandle(h);
        });
        bool written = core::profile::writeString(platform::windows::files(), ini, "Position", "X", "2");
        other.join();
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(test::slurp(ini), c.written ? "[Position]\r\nX=2\r\n" : kOld);
        EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"Zamtrel.ini"});
    }
}

TEST(Win32FileLayer, AReaderHoldingTheFileOpenDoesNotStopAWrite) {
    test::TempDir dir;
    std::string ini = dir.file("Zamtrel.ini");
    test::spit(ini, kOld);
    auto reading = platform::windows::files().openForReading(ini);
    ASSERT_TRUE(reading.source);
    EXPECT_TRUE(core::profile::writeString(platform::windows::files(), ini, "Position", "X", "2"));
    EXPECT_EQ(test::slurp(ini), "[Position]\r\nX=2\r\n");
    char old[64];
    std::ptrdiff_t n = reading.source->read(old, sizeof old);
    EXPECT_EQ(std::string(old, n > 0 ? std::size_t(n) : 0), kOld);  // the reader's file, whole
    reading.source.reset();
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"Zamtrel.ini"});
}

TEST(Win32FileLayer, AReadOnlyFileRefusesTheWriteAndStaysAsItWas) {
    test::TempDir dir;
    std::string ini = dir.file("Zamtrel.ini");
    test::spit(ini, kOld);
    std::wstring wide = std::filesystem::path(ini).wstring();
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(core::profile::writeString(platform::windows::files(), ini, "Position", "X", "2"));
    EXPECT_EQ(test::slurp(ini), kOld);
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"Zamtrel.ini"});
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

struct LockCase {
    const char* what;
    const char* before;  // nullptr: no file yet
};

const LockCase kLockCases[] = {
    {"a file there", "[Position]\r\nX=1\r\n"},
    {"no file yet", nullptr},
};

TEST(Win32FileLayer, AnotherWriterHoldingTheLockMakesAWriteRefusedAfterAMomentAndMadeOnceItLetsGo) {
    for (const LockCase& c : kLockCases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        std::string ini = dir.file("Zamtrel.ini");
        if (c.before) test::spit(ini, c.before);
        auto holder = holdLock(ini);
        ASSERT_TRUE(holder);
        std::vector<std::string> held = test::namesIn(dir.path());  // with the holder's copy
        auto t0 = std::chrono::steady_clock::now();
        bool written = core::profile::writeString(platform::windows::files(), ini, "Position", "X", "2");
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
        std::printf("refused after %lld ms\n", static_cast<long long>(waited.count()));
        EXPECT_FALSE(written);
        EXPECT_TRUE(holder->running());  // refused while it holds the lock, not once it let go
        if (c.before) {
            EXPECT_EQ(test::slurp(ini), c.before);
        }
        EXPECT_EQ(test::namesIn(dir.path()), held);  // nothing of the refused write's
        EXPECT_EQ(holder->status(), 0);
        EXPECT_TRUE(core::profile::writeString(platform::windows::files(), ini, "Position", "X", "2"));
        EXPECT_EQ(core::profile::readString(platform::windows::files(), ini, "Position", "X", ""), "2");
        EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"Zamtrel.ini"});
    }
}

TEST(Win32FileLayer, WritersAtOnceLoseNoneOfEachOthersKeys) {
    test::TempDir dir;
    std::string ini = dir.file("Zamtrel.ini");
    const std::wstring at = L" \"" + wide(ini) + L"\" ";
    Writer a(L"write" + at + L"A 40"), b(L"write" + at + L"B 40");
    ASSERT_TRUE(a.started() && b.started());
    bool all = true;
    for (int i = 1; i <= 40; ++i) all = core::profile::writeString(platform::windows::files(), ini, "Writer", "C", std::to_string(i)) && all;
    EXPECT_TRUE(all);
    EXPECT_EQ(a.status(), 0);
    EXPECT_EQ(b.status(), 0);
    for (const char* key : {"A", "B", "C"}) EXPECT_EQ(core::profile::readString(platform::windows::files(), ini, "Writer", key, ""), "40") << key;
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"Zamtrel.ini"});
}

// What a writer killed at some step leaves: its copy, partial (".new") or
// complete (".ready"), with or without the file.
struct DeadCase {
    const char* what;
    const char* file;  // nullptr: none
    const char* copyName;
    const char* copy;
    const char* after;  // the file after Y=2 is written; nullptr: a new file with only that
    const char* otherName = nullptr;  // a second copy, written first
    const char* other = nullptr;
};

const DeadCase kDead[] = {
    {"a partial copy beside the file: removed", "[Position]\r\nX=1\r\n", ".Zamtrel.ini.7-1.new",
     "[Position]\r\nX=9", "[Position]\r\nX=1\r\nY=2\r\n"},
    {"a complete copy beside the file: the file stays, the copy goes", "[Position]\r\nX=1\r\n",
     ".Zamtrel.ini.7-1.ready", "[Position]\r\nX=9\r\n", "[Position]\r\nX=1\r\nY=2\r\n"},
    {"a complete copy with no file: it becomes the file", nullptr, ".Zamtrel.ini.7-1.ready",
     "; mine\r\n[Position]\r\nX=9\r\n[Other]\r\nA=b\r\n", "; mine\r\n[Position]\r\nX=9\r\nY=2\r\n[Other]\r\nA=b\r\n"},
    {"a partial copy with no file: removed, a new file made", nullptr, ".Zamtrel.ini.7-1.new", "[Position]\r\nX=9",
     nullptr},
    {"the old file renamed aside, with no file: it becomes the file", nullptr, ".Zamtrel.ini.7-1.old",
     "[Position]\r\nX=8\r\n", "[Position]\r\nX=8\r\nY=2\r\n"},
    {"the old file aside and the complete copy, with no file: the copy becomes it", nullptr, ".Zamtrel.ini.7-1.ready",
     "[Position]\r\nX=9\r\n", "[Position]\r\nX=9\r\nY=2\r\n", ".Zamtrel.ini.7-1.old", "[Position]\r\nX=8\r\n"},
};

TEST(Win32FileLayer, ADeadWritersCopiesAreRemovedOrBecomeTheFileThereIsNot) {
    for (const DeadCase& c : kDead) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        std::string ini = dir.file("Zamtrel.ini");
        if (c.file) test::spit(ini, c.file);
        if (c.otherName) test::spit(dir.file(c.otherName), c.other);
        test::spit(dir.file(c.copyName), c.copy);
        ASSERT_TRUE(core::profile::writeString(platform::windows::files(), ini, "Position", "Y", "2"));
        if (c.after) {
            EXPECT_EQ(test::slurp(ini), c.after);
        } else {
            EXPECT_EQ(core::profile::readString(platform::windows::files(), ini, "Position", "X", "none"), "none");
            EXPECT_EQ(core::profile::readString(platform::windows::files(), ini, "Position", "Y", ""), "2");
        }
        EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"Zamtrel.ini"});
    }
}

TEST(Win32FileLayer, WithNoFileAReaderReadsTheCompleteCopyThatIsToBecomeIt) {
    test::TempDir dir;
    std::string ini = dir.file("Zamtrel.ini");
    test::spit(dir.file(".Zamtrel.ini.7-1.new"), "[Position]\r\nX=8");
    EXPECT_EQ(core::profile::readString(platform::windows::files(), ini, "Position", "X", "none"), "none");
    test::spit(dir.file(".Zamtrel.ini.7-1.ready"), "[Position]\r\nX=9\r\n");
    EXPECT_EQ(core::profile::readString(platform::windows::files(), ini, "Position", "X", "none"), "9");
}

// A folder whose path is 300 characters long, made and removed by the
// system's calls in their "\\?\" form (the test's own, not the layer's).
class DeepFolder {
public:
    DeepFolder() {
        wchar_t full[MAX_PATH];
        DWORD n = GetFullPathNameW(wide(top_.path()).c_str(), MAX_PATH, full, nullptr);
        std::wstring path(full, n);
        while (path.size() < 300) {
            std::size_t remain = 300 - path.size();  // the last folder's name takes what is left
            path += L"\\" + std::wstring(remain > 62 ? 60 : remain - 1, L'd');
            if (!CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr)) return;
            made_.push_back(path);
        }
        path_ = path;
    }
    ~DeepFolder() {
        for (const std::wstring& name : names()) DeleteFileW((L"\\\\?\\" + path_ + L"\\" + name).c_str());
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) RemoveDirectoryW((L"\\\\?\\" + *it).c_str());
    }
    const std::wstring& path() const { return path_; }  // empty when it could not be made
    std::vector<std::string> namesUtf8() const {
        std::vector<std::string> out;
        for (const std::wstring& n : names()) out.push_back(std::filesystem::path(n).string());
        return out;
    }
    std::string contents(const std::wstring& name) const {
        HANDLE h = CreateFileW((L"\\\\?\\" + path_ + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        std::string out;
        if (h == INVALID_HANDLE_VALUE) return "(none)";
        char buf[256];
        for (DWORD got; ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0;) out.append(buf, got);
        CloseHandle(h);
        return out;
    }

private:
    std::vector<std::wstring> names() const {
        std::vector<std::wstring> out;
        WIN32_FIND_DATAW f;
        HANDLE find = FindFirstFileW((L"\\\\?\\" + path_ + L"\\*").c_str(), &f);
        if (find == INVALID_HANDLE_VALUE) return out;
        do
            if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.push_back(f.cFileName);
        while (FindNextFileW(find, &f));
        FindClose(find);
        std::sort(out.begin(), out.end());
        return out;
    }
    test::TempDir top_;
    std::vector<std::wstring> made_;
    std::wstring path_;
};

// Written in its "\" spelling and in its "/" one (which the layer cannot
// hand the system as it is): made, read back, rewritten, with nothing left
// beside it.
TEST(Win32FileLayer, AFolderDeeperThanThePathLimitKeepsItsSettings) {
    for (wchar_t sep : {L'\\', L'/'}) {
        SCOPED_TRACE(sep == L'/' ? "with /" : "with \\");
        DeepFolder deep;
        ASSERT_EQ(deep.path().size(), 300u) << "the folder could not be made";
        std::wstring folder = deep.path();
        if (sep == L'/') std::replace(folder.begin() + 3, folder.end(), L'\\', L'/');
        const std::string ini = std::filesystem::path(folder + sep + L"Zamtrel.ini").string();
        ASSERT_GT(ini.size(), std::size_t(MAX_PATH));
        auto& files = platform::windows::files();
        ASSERT_TRUE(core::profile::writeString(files, ini, "Position", "X", "1"));
        EXPECT_EQ(deep.contents(L"Zamtrel.ini"), "[Position]\r\nX=1\r\n");
        EXPECT_EQ(core::profile::readString(files, ini, "Position", "X", "none"), "1");
        ASSERT_TRUE(core::profile::writeString(files, ini, "Position", "X", "2"));
        ASSERT_TRUE(core::profile::writeString(files, ini, "Position", "Y", "3"));
        EXPECT_EQ(deep.contents(L"Zamtrel.ini"), "[Position]\r\nX=2\r\nY=3\r\n");
        EXPECT_EQ(core::profile::readString(files, ini, "Position", "X", "none"), "2");
        EXPECT_EQ(deep.namesUtf8(), std::vector<std::string>{"Zamtrel.ini"});
    }
}

TEST(Win32FileLayer, NewFilesEndTheirLinesAsTheSystemsProfileServiceDoes) {
    EXPECT_STREQ(platform::windows::files().newFileLineEnd(), "\r\n");
}

}  // namespace
