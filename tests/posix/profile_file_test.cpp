// The settings file's POSIX file layer seen as another user on the machine
// would try it: files planted beside the settings file and links planted at
// its folder, its temporary copy opened while it is written, the lock (and
// another user holding it), files and folders swapped for links during writes.
// As root (CI) the clock runs as one user and the planter is another; cases
// that need two users are skipped, with the reason, only when not root.
#include "core/profile.h"
#include "platform/posix/posix_profile_file.h"
#include "platform/posix/posix_settings_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/file_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using platform::posix::files;
using test::inChild;
using test::namesIn;
using test::runningAsRoot;
using test::slurp;
using test::spit;

namespace {

constexpr uid_t kUser = 4242;   // runs the clock
constexpr uid_t kOther = 5555;  // another user of the machine

uid_t clockUser() { return runningAsRoot() ? kUser : ::geteuid(); }
uid_t otherUser() { return runningAsRoot() ? kOther : ::geteuid(); }

void own(const std::string& path, uid_t owner) {
    if (runningAsRoot()) {
        ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
    }
}

void link(const std::string& target, const std::string& path, uid_t owner) {
    fs::create_symlink(target, path);
    own(path, owner);
}

void fifo(const std::string& path, uid_t owner) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0) << path;
    own(path, owner);
}

// A shared sticky folder like /tmp holding the settings file, and elsewhere
// a file of the user's that no one may make the clock write.
struct Scene {
    test::TempDir dir;
    std::string shared = dir.file("shared");
    std::string ini = shared + "/Zamtrel.ini";
    std::string home = dir.file("home");
    std::string precious = home + "/precious";
    static constexpr const char* kPrecious = "precious\n";

    Scene() {
        fs::permissions(dir.path(), static_cast<fs::perms>(0755));
        fs::create_directory(shared);
        fs::permissions(shared, static_cast<fs::perms>(01777));
        fs::create_directory(home);
        own(home, clockUser());
        spit(precious, kPrecious);
        own(precious, clockUser());
    }
    std::string at(const std::string& name) const { return shared + "/" + name; }
};

// Runs f as uid (effective ids only, so the test can come back to root).
template <class F>
auto asUser(uid_t uid, F&& f) {
    struct Back {
        ~Back() {
            if (runningAsRootAtStart) {
                (void)!::seteuid(0);
                (void)!::setegid(0);
            }
        }
        bool runningAsRootAtStart = runningAsRoot();
    } back;
    if (back.runningAsRootAtStart) {
        (void)!::setegid(uid);
        (void)!::seteuid(uid);
    }
    return f();
}

// ---- What another user plants beside the settings file.

struct PlantedCase {
    const char* what;
    bool needsTwoUsers;
    std::function<void(Scene&)> plant;
    bool writes;        // the write of X=7 succeeds
    const char* reads;  // the value the clock then reads, "d" for the default
    std::function<std::string(const Scene&)> after;  // "" when the scene is as it must be
};

std::string expect(bool ok, const std::string& what) { return ok ? "" : what; }

bool isFifo(const std::string& p) { return fs::is_fifo(fs::symlink_status(p)); }

const std::string kWritten = "[Position]\nX=7\n";

const PlantedCase kPlanted[] = {
    {"FIFO under the old lock file's name", false,
     [](Scene& s) { fifo(s.at(".Zamtrel.ini.lock"), otherUser()); }, true, "7",
     [](const Scene& s) { return expect(isFifo(s.at(".Zamtrel.ini.lock")), "the FIFO was replaced"); }},
    {"link under the old lock file's name", false,
     [](Scene& s) { link(s.dir.file("made-elsewhere"), s.at(".Zamtrel.ini.lock"), otherUser()); }, true, "7",
     [](const Scene& s) { return expect(!fs::exists(s.dir.file("made-elsewhere")), "a file was created through the link"); }},
    {"folder under the old lock file's name", false,
     [](Scene& s) { fs::create_directory(s.at(".Zamtrel.ini.lock")); }, true, "7",
     [](const Scene& s) { return expect(fs::is_directory(s.at(".Zamtrel.ini.lock")), "the folder went"); }},
    {"empty lock file an earlier version left", false,
     [](Scene& s) {
         spit(s.at(".Zamtrel.ini.lock"), "");
         own(s.at(".Zamtrel.ini.lock"), clockUser());
     },
     true, "7", [](const Scene& s) { return expect(!fs::exists(s.at(".Zamtrel.ini.lock")), "the old lock file stays"); }},
    {"FIFO under a temporary file's name", false,
     [](Scene& s) { fifo(s.at(".Zamtrel.ini.1.2"), otherUser()); }, true, "7",
     [](const Scene& s) { return expect(slurp(s.ini) == kWritten, "settings not written"); }},
    {"link under a temporary file's name", false,
     [](Scene& s) { link(s.precious, s.at(".Zamtrel.ini.1.2"), otherUser()); }, true, "7",
     [](const Scene& s) { return expect(slurp(s.precious) == Scene::kPrecious, "the link's target was written"); }},
    {"folder under a temporary file's name", false, [](Scene& s) { fs::create_directory(s.at(".Zamtrel.ini.3.4")); },
     true, "7", [](const Scene& s) { return expect(fs::is_directory(s.at(".Zamtrel.ini.3.4")), "the folder went"); }},
    {"temporary files a killed writer left", false,
     [](Scene& s) {
         for (const char* name : {".Zamtrel.ini.123.456", ".Zamtrel.ini.9.87654321", ".Zamtrel.ini.bak",
                                  ".Zamtrel.ini.1.x", "notes"}) {
             spit(s.at(name), "[Position]\nX=half");
             own(s.at(name), clockUser());
         }
     },
     true, "7",
     [](const Scene& s) {
         auto names = namesIn(s.shared);
         return expect(names == std::vector<std::string>{".Zamtrel.ini.1.x", ".Zamtrel.ini.bak", "Zamtrel.ini", "notes"},
                       "left: " + ::testing::PrintToString(names));
     }},
    {"FIFO as the settings file", false, [](Scene& s) { fifo(s.ini, clockUser()); }, false, "d",
     [](const Scene& s) { return expect(isFifo(s.ini), "the FIFO was replaced"); }},
    {"folder as the settings file", false, [](Scene& s) { fs::create_directory(s.ini); }, false, "d",
     [](const Scene& s) { return expect(fs::is_directory(s.ini), "the folder went"); }},
    {"the user's own link", false, [](Scene& s) { link(s.precious, s.ini, clockUser()); }, true, "7",
     [](const Scene& s) {
         return expect(fs::is_symlink(s.ini) && slurp(s.precious) == Scene::kPrecious + kWritten, "target not written");
     }},
    {"the user's own link to nothing yet", false, [](Scene& s) { link(s.home + "/new.ini", s.ini, clockUser()); },
     true, "7", [](const Scene& s) { return expect(slurp(s.home + "/new.ini") == kWritten, "target not created"); }},
    {"root's link", true, [](Scene& s) { link(s.precious, s.ini, 0); }, true, "7",
     [](const Scene& s) { return expect(slurp(s.precious) == Scene::kPrecious + kWritten, "target not written"); }},
    {"another user's link", true, [](Scene& s) { link(s.precious, s.ini, kOther); }, false, "d",
     [](const Scene& s) {
         return expect(fs::is_symlink(s.ini) && slurp(s.precious) == Scene::kPrecious, "the link was followed");
     }},
    {"the user's link to another user's link", true,
     [](Scene& s) {
         link(s.precious, s.at("hop"), kOther);
         link(s.at("hop"), s.ini, clockUser());
     },
     false, "d", [](const Scene& s) { return expect(slurp(s.precious) == Scene::kPrecious, "the link was followed"); }},
};

// Links planted at the folder: the settings go to shared/velmora/Zamtrel.ini,
// and shared/velmora is a link. The user's private folder (home) holds a
// file of that name and one named like a temporary copy, which no write
// through another user's link may replace, read or sweep away.
std::string throughFolder(Scene& s) {
    s.ini = s.at("velmora") + "/Zamtrel.ini";
    spit(s.home + "/Zamtrel.ini", "[Position]\nX=1\n");
    spit(s.home + "/.Zamtrel.ini.5.6", "mine");
    for (const char* name : {"/Zamtrel.ini", "/.Zamtrel.ini.5.6"}) own(s.home + name, clockUser());
    return s.at("velmora");
}

std::string homeUntouched(const Scene& s) {
    if (slurp(s.home + "/Zamtrel.ini") != "[Position]\nX=1\n") return "the private file was written";
    if (slurp(s.home + "/.Zamtrel.ini.5.6") != "mine") return "a file of the private folder was swept";
    return expect(namesIn(s.home) == std::vector<std::string>{".Zamtrel.ini.5.6", "Zamtrel.ini", "precious"},
                  "left in the private folder: " + ::testing::PrintToString(namesIn(s.home)));
}

std::string theirsUnused(const Scene& s) {
    return expect(fs::is_empty(s.dir.file("theirs")), "a file was made in the other user's folder");
}

void theirFolder(Scene& s) {
    fs::create_directory(s.dir.file("theirs"));
    own(s.dir.file("theirs"), kOther);
    fs::permissions(s.dir.file("theirs"), static_cast<fs::perms>(0777));
}

const PlantedCase kPlantedFolders[] = {
    {"another user's link to a folder of theirs", true,
     [](Scene& s) {
         theirFolder(s);
         link(s.dir.file("theirs"), throughFolder(s), kOther);
     },
     false, "d", theirsUnused},
    {"another user's link to the user's private folder", true,
     [](Scene& s) { link(s.home, throughFolder(s), kOther); }, false, "d", homeUntouched},
    {"another user's link to a missing folder", true,
     [](Scene& s) { link(s.dir.file("theirs-later"), throughFolder(s), kOther); }, false, "d",
     [](const Scene& s) { return expect(!fs::exists(s.dir.file("theirs-later")), "the folder was made"); }},
    {"the user's link to another user's link to the private folder", true,
     [](Scene& s) {
         link(s.home, s.at("hop"), kOther);
         link(s.at("hop"), throughFolder(s), clockUser());
     },
     false, "d", homeUntouched},
    {"another user's link further up the path", true,
     [](Scene& s) {
         link(s.dir.path(), s.at("up"), kOther);
         throughFolder(s);
         s.ini = s.at("up") + "/home/Zamtrel.ini";
     },
     false, "d", homeUntouched},
    {"the user's own link to a folder", false,
     [](Scene& s) { link(s.home, throughFolder(s), clockUser()); }, true, "7",
     [](const Scene& s) {
         return expect(slurp(s.home + "/Zamtrel.ini") == kWritten && !fs::exists(s.home + "/.Zamtrel.ini.5.6"),
                       "not written, or the dead writer's copy kept, in the user's own folder");
     }},
    {"root's link to a folder", true, [](Scene& s) { link(s.home, throughFolder(s), 0); }, true, "7",
     [](const Scene& s) { return expect(slurp(s.home + "/Zamtrel.ini") == kWritten, "target not written"); }},
};

// A gtest name from a case's description: its words run together.
std::string caseName(std::string_view what) {
    std::string name;
    bool up = true;
    for (char ch : what) {
        bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (alnum) name += up && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
        up = !alnum;
    }
    return name;
}

std::vector<const PlantedCase*> allPlanted() {
    std::vector<const PlantedCase*> cases;
    for (const auto& c : kPlanted) cases.push_back(&c);
    for (const auto& c : kPlantedFolders) cases.push_back(&c);
    return cases;
}

class PlantedTest : public ::testing::TestWithParam<const PlantedCase*> {};

TEST_P(PlantedTest, PlantedFilesNeitherHangNorRedirectTheWriter) {
    const PlantedCase& c = *GetParam();
    if (c.needsTwoUsers && !runningAsRoot()) GTEST_SKIP() << "needs root to plant another user's link";
    Scene scene;
    c.plant(scene);
    std::string report = inChild([&]() -> std::string {
        if (runningAsRoot()) {
            std::string become = test::becomeUser(kUser);
            if (!become.empty()) return become;
        }
        CHILD_CHECK(core::profile::writeString(files(), scene.ini, "Position", "X", "7") == c.writes);
        CHILD_CHECK(core::profile::readString(files(), scene.ini, "Position", "X", "d") == c.reads);
        return "";
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(c.after(scene), "");
    EXPECT_FALSE(fs::exists(scene.dir.file("made-elsewhere")));
}

INSTANTIATE_TEST_SUITE_P(PosixProfileFileTest, PlantedTest, ::testing::ValuesIn(allPlanted()),
                         [](const ::testing::TestParamInfo<const PlantedCase*>& param) {
                             return caseName(param.param->what);
                         });

// ---- The folders made for the settings (an installed copy's
// ~/.config/velmora): made through the links of the user or of root only.

struct MakeCase {
    const char* what;
    uid_t linkOwner;  // of shared/cfg, a link to `to`
    bool toTheirs;    // the link leads to the other user's folder, else to the user's home
    bool made;
};

const MakeCase kMakes[] = {
    {"another user's link to a folder of theirs", kOther, true, false},
    {"another user's link to the user's home", kOther, false, false},
    {"the user's own link", kUser, false, true},
    {"root's link", 0, false, true},
};

TEST(PosixProfileFileTest, FoldersAreMadeThroughTrustedLinksOnly) {
    if (!runningAsRoot()) GTEST_SKIP() << "needs root to plant links of other users";
    for (const MakeCase& c : kMakes) {
        SCOPED_TRACE(c.what);
        Scene scene;
        std::string theirs = scene.dir.file("theirs");
        fs::create_directory(theirs);
        own(theirs, kOther);
        fs::permissions(theirs, static_cast<fs::perms>(0777));
        std::string to = c.toTheirs ? theirs : scene.home;
        link(to, scene.at("cfg"), c.linkOwner);
        std::string report = inChild([&]() -> std::string {
            std::string become = test::becomeUser(kUser);
            if (!become.empty()) return become;
            CHILD_CHECK(platform::posix::makeFolders(scene.at("cfg") + "/velmora/deeper") == c.made);
            return "";
        });
        EXPECT_EQ(report, "");
        EXPECT_EQ(fs::is_directory(to + "/velmora/deeper"), c.made);
        if (!c.made) {
            EXPECT_FALSE(fs::exists(to + "/velmora"));
        }
        EXPECT_TRUE(fs::is_symlink(scene.at("cfg")));
    }
}

// ---- The temporary copy: the final permissions before its first byte.

struct ModeCase {
    const char* what;
    int oldMode;      // -1: no settings file yet
    mode_t umask;
    bool rootWrites;  // the writer is root and the file the user's
    mode_t expected;
};

const ModeCase kModes[] = {
    {"private file, usual umask", 0600, 022, false, 0600},
    {"private file, no umask", 0600, 0, false, 0600},
    {"group file, strict umask", 0640, 077, false, 0640},
    {"public file, strict umask", 0644, 077, false, 0644},
    {"new file, usual umask", -1, 022, false, 0644},
    {"new file, strict umask", -1, 077, false, 0600},
    {"root rewrites the user's private file", 0600, 022, true, 0600},
};

// Whether the other user can open path for reading ("" when it cannot), from a child.
std::string otherCanRead(const std::string& path) {
    return inChild([&]() -> std::string {
        std::string become = test::becomeUser(kOther);
        if (!become.empty()) return become;
        int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return "";
        ::close(fd);
        return "readable";
    });
}

class TemporaryCopyTest : public ::testing::TestWithParam<ModeCase> {};

// Without root the other user's view of the copy is not checked (the permission bits are).
TEST_P(TemporaryCopyTest, TemporaryCopyHasTheFinalPermissionsFromItsFirstByte) {
    const ModeCase& c = GetParam();
    if (c.rootWrites && !runningAsRoot()) GTEST_SKIP() << "needs root to write as root the user's file";
    test::TempDir dir;
    fs::permissions(dir.path(), static_cast<fs::perms>(0755));
    std::string folder = dir.file("app");
    fs::create_directory(folder);
    own(folder, clockUser());
    std::string ini = folder + "/Zamtrel.ini";
    if (c.oldMode >= 0) {
        spit(ini, "[Position]\nX=1\n");
        ASSERT_EQ(::chmod(ini.c_str(), static_cast<mode_t>(c.oldMode)), 0);
        own(ini, clockUser());
    }
    mode_t savedMask = ::umask(c.umask);
    auto rewrite = asUser(c.rootWrites ? 0 : clockUser(), [&] { return files().beginRewrite(ini); });
    ::umask(savedMask);
    ASSERT_TRUE(rewrite);
    auto names = namesIn(folder);
    names.erase(std::remove(names.begin(), names.end(), "Zamtrel.ini"), names.end());
    ASSERT_EQ(names.size(), 1u) << "one temporary copy";
    std::string temp = folder + "/" + names[0];
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step == 0 ? "before its first byte" : "written");
        struct stat info {};
        ASSERT_EQ(::lstat(temp.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, c.expected);
        EXPECT_EQ(info.st_uid, clockUser());
        if (runningAsRoot()) {
            EXPECT_EQ(otherCanRead(temp), (c.expected & 04) ? "readable" : "");
        }
        ASSERT_TRUE(rewrite->write("[Position]\nX=2\n", 15));
    }
    rewrite.reset();  // never committed: the copy goes, the file stays
    EXPECT_FALSE(fs::exists(temp));
    if (c.oldMode >= 0) {
        EXPECT_EQ(slurp(ini), "[Position]\nX=1\n");
    }
    EXPECT_EQ(fs::exists(ini), c.oldMode >= 0);
}

INSTANTIATE_TEST_SUITE_P(PosixProfileFileTest, TemporaryCopyTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeCase>& param) { return caseName(param.param.what); });

// ---- The lock: the folder itself, held for the whole rewrite.

// Whether another process could take the folder's lock at once.
bool folderLockFree(const std::string& folder) {
    return inChild([&]() -> std::string {
               int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
               if (fd < 0) return "cannot open the folder";
               return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? "" : "busy";
           }) == "";
}

TEST(PosixProfileFileTest, RewriteHoldsTheFolderLockAndLeavesOnlyTheFile) {
    test::TempDir dir;
    std::string ini = dir.file("Zamtrel.ini");
    spit(ini, "; mine\n[Position]\nX=1\n");
    {
        auto rewrite = files().beginRewrite(ini);
        ASSERT_TRUE(rewrite);
        EXPECT_FALSE(folderLockFree(dir.path())) << "another writer could start";
        ASSERT_NE(rewrite->old(), nullptr);
        char buf[64];
        std::ptrdiff_t n = rewrite->old()->read(buf, sizeof buf);
        EXPECT_EQ(std::string(buf, static_cast<std::size_t>(std::max<std::ptrdiff_t>(n, 0))), "; mine\n[Position]\nX=1\n");
        EXPECT_TRUE(rewrite->old()->rewind());
        EXPECT_EQ(rewrite->old()->read(buf, 6), 6);
        EXPECT_EQ(namesIn(dir.path()).size(), 2u) << "the file and its copy";
        ASSERT_TRUE(rewrite->write("[Position]\nX=2\n", 15));
        ASSERT_TRUE(rewrite->commit());
        EXPECT_EQ(slurp(ini), "[Position]\nX=2\n") << "in place at commit";
    }
    EXPECT_TRUE(folderLockFree(dir.path()));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Zamtrel.ini"});
}

// ---- Another user holds the folder's lock: any user who may open the
// folder can. The write gives up after about a second, as any failed write,
// and keeps the old file; once the lock is free, writes go on.

// A child, as the other user, that takes the folder's lock and holds it until
// release() or for at most `seconds`.
class LockHolder {
public:
    LockHolder(const std::string& folder, int seconds) {
        int ready[2], done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            if (!test::dropPrivileges().empty()) ::_exit(1);
            int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            (void)!::write(ready[1], "L", 1);
            ::alarm(static_cast<unsigned>(seconds));  // a writer that waited this long would be let in
            char c;
            (void)!::read(done[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        done_ = done[1];
        char c = 0;
        locked_ = ::read(ready[0], &c, 1) == 1 && c == 'L';
        ::close(ready[0]);
    }
    ~LockHolder() { release(); }
    bool locked() const { return locked_; }
    // Ends the child; false when the alarm ended it first (the write waited too long to fail).
    bool release() {
        if (pid_ <= 0) return false;
        ::close(done_);
        int status = 0;
        ::waitpid(std::exchange(pid_, -1), &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int done_ = -1;
    bool locked_ = false;
};

TEST(PosixProfileFileTest, ALockHeldByAnotherUserFailsTheWriteAndKeepsTheFile) {
    test::TempDir dir;
    fs::permissions(dir.path(), static_cast<fs::perms>(0755));  // others may open it, and so lock it
    std::string ini = dir.file("Zamtrel.ini");
    spit(ini, "[Position]\nX=1\n");
    fs::permissions(ini, static_cast<fs::perms>(0644));
    LockHolder holder(dir.path(), 8);
    ASSERT_TRUE(holder.locked());
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(core::profile::writeString(files(), ini, "Position", "X", "2"));
    std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    std::cout << "[          ] the write gave up after " << waited.count() << " s\n";
    EXPECT_EQ(files().beginRewrite(ini), nullptr);
    EXPECT_TRUE(holder.release()) << "the writer waited as long as the lock was held";
    EXPECT_EQ(slurp(ini), "[Position]\nX=1\n");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Zamtrel.ini"}) << "no copy left";
    EXPECT_TRUE(core::profile::writeString(files(), ini, "Position", "X", "2")) << "the lock is free again";
    EXPECT_EQ(slurp(ini), "[Position]\nX=2\n");
}

// ---- A folder on the way swapped for a link between the walk and the write:
// another user keeps exchanging shared/velmora, a folder of theirs, for
// their link to the user's private folder. Writes land in their folder or
// fail; none reaches, reads or sweeps the private folder.

TEST(PosixProfileFileTest, FolderSwappedForALinkDuringWritesIsNeverFollowed) {
    if (!runningAsRoot()) GTEST_SKIP() << "needs root to run as two users";
    Scene scene;
    std::string velmora = scene.at("velmora"), ini = velmora + "/Zamtrel.ini";
    spit(scene.home + "/Zamtrel.ini", "[Position]\nX=1\n");
    spit(scene.home + "/.Zamtrel.ini.5.6", "mine");
    for (const char* name : {"/Zamtrel.ini", "/.Zamtrel.ini.5.6"}) own(scene.home + name, kUser);

    pid_t swapper = ::fork();
    if (swapper == 0) {
        if (!test::becomeUser(kOther).empty()) ::_exit(1);
        ::umask(0);
        std::string folder = scene.at("f.tmp"), lnk = scene.at("l.tmp");
        ::mkdir(velmora.c_str(), 0777);
        (void)!::symlink(scene.home.c_str(), lnk.c_str());
        for (;;) {  // velmora: the folder, then the link, then the folder again
            (void)!::rename(velmora.c_str(), folder.c_str());
            (void)!::rename(lnk.c_str(), velmora.c_str());
            (void)!::rename(velmora.c_str(), lnk.c_str());
            (void)!::rename(folder.c_str(), velmora.c_str());
        }
    }
    std::string report = inChild([&]() -> std::string {
        std::string become = test::becomeUser(kUser);
        if (!become.empty()) return become;
        int written = 0;
        for (int i = 0; i < 400; ++i) {
            if (core::profile::writeString(files(), ini, "Position", "X", std::to_string(i + 2))) ++written;
            CHILD_CHECK(core::profile::readString(files(), ini, "Position", "X", "d") != "1");
        }
        return "written " + std::to_string(written);
    });
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    ASSERT_EQ(report.rfind("written ", 0), 0u) << report;
    std::cout << "[          ] " << report << " of 400 while the folder was swapped\n";
    EXPECT_EQ(slurp(scene.home + "/Zamtrel.ini"), "[Position]\nX=1\n");
    EXPECT_EQ(slurp(scene.home + "/.Zamtrel.ini.5.6"), "mine");
    EXPECT_EQ(namesIn(scene.home), (std::vector<std::string>{".Zamtrel.ini.5.6", "Zamtrel.ini", "precious"}));
}

// ---- A link swapped in while the clock writes: the user's own link points
// into another user's folder, where that user keeps exchanging the file for
// a link to a file of the clock's user. No write may ever reach that file,
// nor copy it into that folder.

TEST(PosixProfileFileTest, LinkSwappedInDuringWritesIsNeverFollowed) {
    if (!runningAsRoot()) GTEST_SKIP() << "needs root to run as two users";
    Scene scene;
    std::string theirs = scene.dir.file("theirs");
    fs::create_directory(theirs);
    own(theirs, kOther);
    fs::permissions(theirs, static_cast<fs::perms>(0777));
    std::string exe = scene.home + "/exe";
    fs::create_directory(exe);
    own(exe, kUser);
    std::string ini = exe + "/Zamtrel.ini";
    link(theirs + "/T", ini, kUser);
    spit(theirs + "/T", "[Position]\nX=1\n");
    own(theirs + "/T", kOther);
    fs::permissions(theirs + "/T", static_cast<fs::perms>(0666));

    pid_t swapper = ::fork();
    if (swapper == 0) {
        if (!test::becomeUser(kOther).empty()) ::_exit(1);
        ::umask(0);
        for (;;) {
            std::string file = theirs + "/f.tmp", lnk = theirs + "/l.tmp";
            spit(file, "[Position]\nX=1\n");
            (void)!::rename(file.c_str(), (theirs + "/T").c_str());
            (void)!::symlink(scene.precious.c_str(), lnk.c_str());
            (void)!::rename(lnk.c_str(), (theirs + "/T").c_str());
        }
    }
    std::string report = inChild([&]() -> std::string {
        std::string become = test::becomeUser(kUser);
        if (!become.empty()) return become;
        int written = 0;
        for (int i = 0; i < 400; ++i) {
            if (!core::profile::writeString(files(), ini, "Position", "X", std::to_string(i + 2))) continue;
            ++written;
            // What the write left there, unless the other user was quicker: never the user's file.
            int fd = ::open((theirs + "/T").c_str(), O_RDONLY | O_NOFOLLOW);
            char buf[256];
            ssize_t n = fd < 0 ? 0 : ::read(fd, buf, sizeof buf);
            if (fd >= 0) ::close(fd);
            CHILD_CHECK(std::string_view(buf, n > 0 ? static_cast<std::size_t>(n) : 0).find("precious") == std::string_view::npos);
        }
        return "written " + std::to_string(written);
    });
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    ASSERT_EQ(report.rfind("written ", 0), 0u) << report;
    std::cout << "[          ] " << report << " of 400 while the file was swapped\n";
    EXPECT_EQ(slurp(scene.precious), Scene::kPrecious);
    EXPECT_TRUE(fs::is_symlink(ini));
}

}  // namespace
