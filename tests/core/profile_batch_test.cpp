// Several keys in one pass, several changes in one rewrite: on text, a batch
// gives what the same writes one after another give, and several reads what
// single reads give; on files, through a layer that counts what the profile
// service asks of the running platform's layer, a handler's reads are one
// open and one pass, and its writes one rewrite with one commit.
#include "core/profile.h"
#include "core/profile_file.h"
#include "platform/platform.h"
#include "tests/support/chunked_source.h"
#include "tests/support/file_fixture.h"
#include "tests/support/profile_layout_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using core::profile::Change;
using core::profile::Key;
using core::profile::profileGet;
using core::profile::profileSet;

namespace {

using namespace std::string_literals;

// Starting texts: every text of the layout table, and the places where
// changes of one batch meet (a file that ends without a line break, a key
// that is the last line, a header that is the last line, a section given
// twice, keys before any section, UTF-16, a byte-order mark, lone CRs).
std::vector<std::string> startingTexts() {
    std::vector<std::string> texts = {
        "",
        "[Position]",
        "[Position]\nX=1",
        "[Position]\r\nX=1\r\n[Options]",
        "[Options]\nlaugh=1\n\n; note\n[Position]\nY=2\n",
        "X=0\nY=0\n[position]\n  x = 3 \n\n[Position]\nY=9\n",
        "[Other]\nX=5\n[Position]\n; only a comment\n",
        "[Position]\rX=1\rY=2\r",
        test::kBom + "[Position]\nY=4",
        test::utf16le("[Position]\r\nX=1\r\n"),
        test::utf16be("[Options]\nlaugh=0"),
    };
    for (const auto& c : test::kLayout) texts.push_back(c.before);
    return texts;
}

const std::vector<std::vector<Change>> kBatches = {
    {{"Position", "X", "10"}, {"Position", "Y", "20"}},
    {{"Position", "Y", "20"}, {"Position", "X", "10"}},
    {{"Options", "laugh", "0"}, {"Position", "X", "-5"}},
    {{"Position", "X", "1"}, {"Options", "laugh", "1"}, {"Position", "Y", "2"}},
    {{"Position", "X", "1"}, {"position", "x", "7"}},                          // one key twice: the last value
    {{"Position", "X", "1"}, {"Position", "Y", "2"}, {"Position", "X", "1"}},  // and once more the same
    {{"New", "a", "1"}, {"Other", "X", "6"}, {"New", "b", "2"}},
    {{"Position", "X", ""}, {"Position", "Y", "\"quoted\""}},
    {{"Position", "X", "1"}, {"Position", "bad=key", "2"}},  // one that cannot be stored: none is
    {{"Position", "X", "1\r2"}, {"Position", "X", "3"}},      // not even when a later value of its key could be
    {{"Position", "X", "\xFF"}, {"Position", "X", "3"}},      // no UTF-8: refused by a UTF-16 file
    {{"Position", "X", "4"}, {"Position", "X", "3"}},         // changed, and back to what a file holds
};

// The batch's result as the single writes make it, one after another.
std::optional<std::string> oneAfterAnother(std::string text, const std::vector<Change>& batch) {
    for (const Change& c : batch) {
        std::optional<std::string> next = profileSet(text, c.section, c.key, c.value);
        if (!next) return std::nullopt;
        text = std::move(*next);
    }
    return text;
}

TEST(ProfileBatchTest, ABatchGivesWhatItsWritesGiveOneAfterAnother) {
    for (const std::string& text : startingTexts())
        for (const auto& batch : kBatches) {
            SCOPED_TRACE(::testing::PrintToString(text) + " with " + std::string(batch[0].key) + "..., " +
                         std::to_string(batch.size()) + " changes");
            EXPECT_EQ(profileSet(text, batch), oneAfterAnother(text, batch));
        }
}

TEST(ProfileBatchTest, SeveralKeysInOnePassReadAsEachReadAlone) {
    const std::vector<Key> keys = {{"Position", "X"}, {"Position", "Y"}, {"Options", "laugh"},
                                   {"POSITION", "x"}, {"Other", "X"},    {"Missing", "X"}};
    for (const std::string& text : startingTexts()) {
        SCOPED_TRACE(::testing::PrintToString(text));
        test::ChunkedSource source(text);
        std::vector<std::optional<std::string>> all = profileGet(source, keys);
        ASSERT_EQ(all.size(), keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(all[i], profileGet(text, keys[i].section, keys[i].key)) << keys[i].section << "/" << keys[i].key;
    }
}

// ---- Files, through a layer that counts.

// What the profile service asked of the layer below.
struct Counts {
    int opens = 0;     // openForReading
    int rewrites = 0;  // beginRewrite that gave a rewrite
    int refusals = 0;  // beginRewrite that gave none
    int commits = 0;
    std::size_t bytesRead = 0;  // by every source, the rewrites' old files too
};

class CountedSource : public core::profile::file::Source {
public:
    CountedSource(core::profile::file::Source& inner, Counts& counts) : inner_(inner), counts_(counts) {}
    std::ptrdiff_t read(char* buffer, std::size_t size) override {
        std::ptrdiff_t n = inner_.read(buffer, size);
        if (n > 0) counts_.bytesRead += static_cast<std::size_t>(n);
        return n;
    }
    bool rewind() override { return inner_.rewind(); }

private:
    core::profile::file::Source& inner_;
    Counts& counts_;
};

class CountedRewrite : public core::profile::file::Rewrite {
public:
    CountedRewrite(std::unique_ptr<Rewrite> inner, Counts& counts) : inner_(std::move(inner)), counts_(counts) {
        if (inner_->old()) old_ = std::make_unique<CountedSource>(*inner_->old(), counts_);
    }
    core::profile::file::Source* old() override { return old_.get(); }
    bool write(const char* bytes, std::size_t size) override { return inner_->write(bytes, size); }
    bool commit() override {
        ++counts_.commits;
        return inner_->commit();
    }

private:
    std::unique_ptr<Rewrite> inner_;
    Counts& counts_;
    std::unique_ptr<CountedSource> old_;
};

class CountingLayer : public core::profile::file::Layer {
public:
    Counts counts;

    core::profile::file::Opened openForReading(const std::string& path) override {
        ++counts.opens;
        core::profile::file::Opened opened = inner_.openForReading(path);
        if (opened.source) {
            held_.push_back(std::move(opened.source));
            opened.source = std::make_unique<CountedSource>(*held_.back(), counts);
        }
        return opened;
    }
    std::unique_ptr<core::profile::file::Rewrite> beginRewrite(const std::string& path) override {
        auto rewrite = inner_.beginRewrite(path);
        if (!rewrite) {
            ++counts.refusals;
            return nullptr;
        }
        ++counts.rewrites;
        return std::make_unique<CountedRewrite>(std::move(rewrite), counts);
    }
    const char* newFileLineEnd() override { return inner_.newFileLineEnd(); }

private:
    core::profile::file::Layer& inner_ = platform::current().files();
    std::vector<std::unique_ptr<core::profile::file::Source>> held_;
};

class ProfileBatchFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string ini = dir.file("Zamtrel.ini");
    CountingLayer layer;
    // A settings file with other programs' lines before the clock's own, so a pass is told from part of one.
    std::string padded = std::string(300000, ';') + "\n[Position]\nX=1\nY=2\n[Options]\nlaugh=0\n";
};

const Key kStartKeys[] = {{"Position", "X"}, {"Position", "Y"}, {"Options", "laugh"}};
const Change kDrag[] = {{"Position", "X", "140"}, {"Position", "Y", "150"}};

TEST_F(ProfileBatchFileTest, TheStartsThreeKeysAreOneOpenAndOnePass) {
    test::spit(ini, padded);
    auto values = core::profile::readStrings(layer, ini, kStartKeys);
    EXPECT_EQ(values, (std::vector<std::optional<std::string>>{"1", "2", "0"}));
    EXPECT_EQ(layer.counts.opens, 1);
    EXPECT_EQ(layer.counts.bytesRead, padded.size()) << "the file read once, to its end";
    EXPECT_EQ(layer.counts.rewrites + layer.counts.refusals, 0);
}

TEST_F(ProfileBatchFileTest, ADragsXAndYAreOneRewriteWithOneCommit) {
    test::spit(ini, padded);
    ASSERT_TRUE(core::profile::writeStrings(layer, ini, kDrag));
    EXPECT_EQ(layer.counts.rewrites, 1);
    EXPECT_EQ(layer.counts.commits, 1);
    EXPECT_EQ(layer.counts.opens, 0) << "nothing is read but under the lock";
    EXPECT_LE(layer.counts.bytesRead, 2 * padded.size()) << "one pass to plan, one to copy";
    EXPECT_EQ(test::slurp(ini), std::string(300000, ';') + "\n[Position]\nX=140\nY=150\n[Options]\nlaugh=0\n");
}

TEST_F(ProfileBatchFileTest, ABatchStoredAlreadyCommitsNothing) {
    test::spit(ini, padded);
    const Change same[] = {{"Position", "X", "1"}, {"Position", "Y", "2"}};
    ASSERT_TRUE(core::profile::writeStrings(layer, ini, same));
    EXPECT_EQ(layer.counts.commits, 0);
    EXPECT_EQ(test::slurp(ini), padded);
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"Zamtrel.ini"}) << "no copy left";
}

struct RefusedCase {
    const char* what;
    bool fileIsAFolder;  // else: one change cannot be stored
    std::vector<Change> batch;
    bool written;
};

const RefusedCase kRefused[] = {
    {"the file cannot be replaced", true, {{"Position", "X", "140"}, {"Position", "Y", "150"}}, false},
    {"one change cannot be stored", false, {{"Position", "X", "140"}, {"Position", "Y", "1\n2"}}, false},
};

TEST_F(ProfileBatchFileTest, ARefusedBatchWritesNoneOfItsKeys) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.what);
        test::TempDir here;
        std::string path = c.fileIsAFolder ? here.path() : here.file("Zamtrel.ini");
        if (!c.fileIsAFolder) test::spit(path, padded);
        EXPECT_EQ(core::profile::writeStrings(layer, path, c.batch), c.written);
        if (!c.fileIsAFolder) {
            EXPECT_EQ(test::slurp(path), padded);
        }
        EXPECT_EQ(layer.counts.commits, 0);
    }
}

}  // namespace
