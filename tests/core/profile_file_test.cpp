// What core relies on of the file layer (core/profile_file.h), whatever the
// platform: only the header's calls and the standard library, so it holds
// for each implementation of it. Another user's view of the POSIX layer is
// in tests/posix/.
#include "core/profile_file.h"
#include "platform/platform.h"
#include "tests/support/file_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using core::profile::file::Found;
using core::profile::file::Source;
using test::namesIn;
using test::slurp;
using test::spit;

namespace {

// The running platform's layer, as the program reaches it.
core::profile::file::Layer& files() { return platform::current().files(); }

// All of src in reads of size bytes; "<error>" when a read fails.
std::string readAll(Source& src, std::size_t size) {
    // A read may give fewer bytes than asked for, so only 0 counts as the end; a negative count
    // drops what was gathered so far.
    std::string all, chunk(size, '\0');
    for (;;) {
        std::ptrdiff_t n = src.read(chunk.data(), chunk.size());
        if (n < 0) return "<error>";
        if (n == 0) return all;
        // Only the first n bytes are fresh: after a short read the rest of the chunk still holds
        // bytes of the read before.
        all.append(chunk, 0, static_cast<std::size_t>(n));
    }
}

const std::string kOld = "[Position]\r\nX=1\r\n";
const std::string kNew = "[Position]\r\nX=2\r\n";

TEST(ProfileFileLayerTest, OpeningForReadingCreatesNothingAndRefusesAFolder) {
    test::TempDir dir;
    std::string ini = dir.file("Zamtrel.ini");
    EXPECT_EQ(files().openForReading(ini).found, Found::missing);
    EXPECT_EQ(files().openForReading(ini).source, nullptr);
    EXPECT_EQ(files().openForReading(dir.path()).found, Found::refused);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    spit(ini, kOld);
    auto opened = files().openForReading(ini);
    ASSERT_EQ(opened.found, Found::file);
    ASSERT_NE(opened.source, nullptr);
    // Reads of 5 bytes need several calls for the 17, while 1 << 16 is more than the whole file.
    // The rewind between them is needed because the first pass leaves the source at its end.
    EXPECT_EQ(readAll(*opened.source, 5), kOld);
    EXPECT_TRUE(opened.source->rewind());
    EXPECT_EQ(readAll(*opened.source, 1 << 16), kOld);
}

struct RewriteCase {
    const char* what;
    bool oldFile;
    bool commit;
};

const RewriteCase kRewrites[] = {
    {"new file, committed", false, true},
    {"new file, abandoned", false, false},
    {"old file, committed", true, true},
    {"old file, abandoned", true, false},
};

TEST(ProfileFileLayerTest, RewriteReplacesOnlyAtCommitAndLeavesNothingElse) {
    for (const auto& c : kRewrites) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        std::string ini = dir.file("Zamtrel.ini");
        if (c.oldFile) spit(ini, kOld);
        {
            // The inner block ends the rewrite's life: without a commit, destroying it is what
            // abandons the rewrite, and the checks after the block look at the folder once it is
            // gone.
            auto rewrite = files().beginRewrite(ini);
            ASSERT_NE(rewrite, nullptr);
            ASSERT_EQ(rewrite->old() != nullptr, c.oldFile);
            if (c.oldFile) {
                EXPECT_EQ(readAll(*rewrite->old(), 3), kOld);
                EXPECT_TRUE(rewrite->old()->rewind());
                EXPECT_EQ(readAll(*rewrite->old(), 7), kOld) << "read again after rewind";
            }
            // Written in two pieces, 5 bytes and then the other 12, to show that a second write
            // continues where the first stopped.
            ASSERT_TRUE(rewrite->write(kNew.data(), 5));
            ASSERT_TRUE(rewrite->write(kNew.data() + 5, kNew.size() - 5));
            std::string before = fs::exists(ini) ? slurp(ini) : "<none>";
            if (c.oldFile) {
                EXPECT_EQ(before, kOld) << "nothing changes before commit";
            } else {
                // Either is allowed, since a layer may put an empty file in place while it
                // prepares a new one.
                EXPECT_TRUE(before == "<none>" || before.empty()) << "before commit no file, or an empty one: " << before;
            }
            if (c.commit) {
                ASSERT_TRUE(rewrite->commit());
            }
        }
        // An abandoned rewrite of a missing file must leave no file at all, not even the empty one
        // allowed before commit.
        std::string want = c.commit ? kNew : c.oldFile ? kOld : "<none>";
        EXPECT_EQ(fs::exists(ini) ? slurp(ini) : "<none>", want);
        EXPECT_EQ(namesIn(dir.path()), fs::exists(ini) ? std::vector<std::string>{"Zamtrel.ini"} : std::vector<std::string>{})
            << "no lock file, no temporary copy";
        EXPECT_NE(files().beginRewrite(ini), nullptr) << "the lock was released";
    }
}

// The refusal has to come at the start, as a null rewrite, and the folder under the file's name
// must survive it.
TEST(ProfileFileLayerTest, ARewriteOfAFolderIsRefused) {
    test::TempDir dir;
    fs::create_directory(dir.file("Zamtrel.ini"));
    EXPECT_EQ(files().beginRewrite(dir.file("Zamtrel.ini")), nullptr);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Zamtrel.ini"});
}

}  // namespace
