// TIniFile: the settings object over the profile service (through the
// seam's file layer, so the Windows build runs these too; the read-only
// folder, which needs another user, is in tests/posix_app/).
#include "framework/ini_file.h"

#include "framework/exception.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own and the path of a settings file in it. The file does not
// exist until a test calls spit or writes through TIniFile, which lets tests check whether
// something created it.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ini_file_test.XXXXXX").string();
        // mkdtemp replaces the X characters in place with a unique ending, so it needs a writable
        // buffer and not a literal.
        dir = ::mkdtemp(pattern.data());
        // mkdtemp creates the folder for its owner alone; this lets other users enter and read it
        // too.
        fs::permissions(dir, static_cast<fs::perms>(0755));
        ini = dir + "/Zamtrel.ini";
    }
    void TearDown() override {
        std::error_code ec;
        // A test may leave entries without write or search rights, which would stop the removal,
        // so rights are given back first. Errors of these calls go to ec and are ignored: cleaning
        // up does not decide the test.
        for (auto& entry : fs::recursive_directory_iterator(dir, ec)) fs::permissions(entry.path(), fs::perms::all, ec);
        fs::remove_all(dir, ec);
    }
    // Replaces the whole file. Binary mode keeps the line ends exactly as the test gives them.
    void spit(const std::string& text) const { std::ofstream(ini, std::ios::binary) << text; }
    // `text` as a new file holds it: its lines end as the platform's do.
    static std::string asNewFile(const std::string& text) {
        // For text that TIniFile wrote into a file it had to create. A file that already existed
        // is compared with its own line ends instead.
        const std::string br = platform::current().files().newFileLineEnd();
        std::string out;
        for (char c : text) out += c == '\n' ? br : std::string(1, c);
        return out;
    }
    // A missing file reads as an empty string, so tests that care about its existence ask
    // fs::exists.
    std::string slurp() const {
        std::ifstream in(ini, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir, ini;
};

TEST_F(IniFileTest, WithoutAFileReadsGiveDefaultsAndNothingIsCreated) {
    {
        vcl::TIniFile file(ini);
        EXPECT_EQ(file.FileName(), ini);
        EXPECT_EQ(file.ReadInteger("Position", "X", 10), 10);
        EXPECT_TRUE(file.ReadBool("Options", "laugh", true));
        EXPECT_FALSE(file.ReadBool("Options", "laugh", false));
        EXPECT_EQ(file.ReadString("Position", "X", "none"), "none");
    }
    // Checked after the object is gone, so a file written at its destruction would be noticed as
    // well.
    EXPECT_FALSE(fs::exists(ini));
}

struct ValueCase {
    const char* stored;  // the laugh and X lines' value
    int x;               // ReadInteger, default 10
    bool laugh;          // ReadBool, default true
};

// Text that is not a number gives the default, so "yes" and "true" read as true only because the
// default is true. 2147483648 is one more than a 32-bit integer holds and gives the default 10
// too. Any number other than 0 is a true flag, negative ones included.
const ValueCase kValues[] = {
    {"0", 0, false}, {"1", 1, true}, {"2", 2, true}, {"-1", -1, true}, {"0x1F", 31, true}, {"$1F", 31, true},
    {"-20", -20, true}, {"2147483648", 10, true}, {"yes", 10, true}, {"true", 10, true}, {"", 10, true},
    {"\"0\"", 0, false},  // quotes removed before the number is read
};

TEST_F(IniFileTest, ValuesReadAsIntegersAndFlags) {
    for (const auto& c : kValues) {
        SCOPED_TRACE(c.stored);
        // Sections and keys are spelled here in another case than in the reads below, which must
        // find them all the same.
        spit(std::string("[position]\r\nx=") + c.stored + "\r\n[OPTIONS]\r\nLAUGH=" + c.stored + "\r\n");
        vcl::TIniFile file(ini);
        EXPECT_EQ(file.ReadInteger("Position", "X", 10), c.x);
        EXPECT_EQ(file.ReadBool("Options", "laugh", true), c.laugh);
    }
}

TEST_F(IniFileTest, WritesGiveTheFileLayoutAndReadBack) {
    {
        vcl::TIniFile file(ini);
        file.WriteInteger("Position", "X", -20);
        file.WriteInteger("Position", "Y", 300);
    }
    EXPECT_EQ(slurp(), asNewFile("[Position]\nX=-20\nY=300\n"));
    {
        vcl::TIniFile file(ini);
        file.WriteBool("Options", "laugh", false);
        // The smallest int, written as a difference because 2147483648 alone does not fit in an
        // int and the minus sign would be applied only afterwards.
        file.WriteInteger("Position", "X", -2147483647 - 1);
        // The text is stored as given: the file keeps 0x10, and ReadInteger makes 16 of it.
        file.WriteString("Position", "Y", "0x10");
        file.UpdateFile();
        EXPECT_EQ(file.ReadInteger("Position", "X", 10), -2147483647 - 1);
        EXPECT_EQ(file.ReadInteger("Position", "Y", 10), 16);
        EXPECT_FALSE(file.ReadBool("Options", "laugh", true));
    }
    // Existing keys are changed where they stand, while the new section goes to the end although
    // it was written first.
    EXPECT_EQ(slurp(), asNewFile("[Position]\nX=-2147483648\nY=0x10\n[Options]\nlaugh=0\n"));
}

// The message of a refused write, or "" when the write went through.
std::string refusal(const std::string& path) {
    try {
        vcl::TIniFile file(path);
        file.WriteInteger("Position", "X", 5);
    } catch (const vcl::EIniFileException& e) {
        return e.what();
    }
    return "";
}

TEST_F(IniFileTest, RefusedWriteThrowsWithTheFullPath) {
    // The folder is missing, so the file cannot be created; the write must fail without making the
    // folder.
    std::string missing = dir + "/no such folder/Zamtrel.ini";
    EXPECT_EQ(refusal(missing), "Unable to write to " + missing);
    EXPECT_FALSE(fs::exists(dir + "/no such folder"));
}

TEST_F(IniFileTest, ReadKeysAnswersTheirReadsFromOnePass) {
    spit("[Position]\r\nX=100\r\nY=120\r\n[Options]\r\nlaugh=0\r\n");
    vcl::TIniFile file(ini);
    // Z is not in the file at this moment. That it is missing is remembered like a value, so the
    // Z=3 written below is not seen.
    file.ReadKeys({{"Position", "X"}, {"Position", "Y"}, {"Options", "laugh"}, {"Position", "Z"}});
    // Every value differs from the first file's, so each read shows whether it came from the pass
    // (X is 100) or from the file (X is 1).
    spit("[Position]\r\nX=1\r\nY=2\r\nZ=3\r\nW=4\r\n");  // changed behind the object's back
    EXPECT_EQ(file.ReadInteger("position", "x", 10), 100) << "from the pass, whatever the case";
    EXPECT_EQ(file.ReadInteger("Position", "Y", 10), 120);
    EXPECT_FALSE(file.ReadBool("Options", "laugh", true));
    EXPECT_EQ(file.ReadInteger("Position", "Z", 10), 10) << "missing at the pass: the default";
    EXPECT_EQ(file.ReadInteger("Position", "W", 10), 4) << "a key not named is read from the file";
    file.WriteInteger("Position", "X", 7);
    EXPECT_EQ(file.ReadInteger("Position", "X", 10), 7) << "a write is seen by the reads after it";
}

TEST_F(IniFileTest, ABatchWritesAllItsKeysAtCommitAndItsReadsSeeThemBefore) {
    const std::string before = "[Position]\r\nX=1\r\nY=2\r\n";
    spit(before);
    {
        vcl::TIniFile file(ini);
        // Declared after the file it works on, so it is destroyed first, while the file object
        // still exists.
        vcl::TIniFile::Batch batch(file);
        file.WriteInteger("Position", "X", 140);
        file.WriteInteger("Position", "Y", 150);
        file.WriteBool("Options", "laugh", false);
        EXPECT_EQ(file.ReadInteger("Position", "X", 10), 140);
        EXPECT_FALSE(file.ReadBool("Options", "laugh", true));
        EXPECT_EQ(slurp(), before) << "nothing written before the commit";
        batch.Commit();
        EXPECT_EQ(file.ReadInteger("Position", "Y", 10), 150);
    }
    // The file already had CRLF lines, so the added section gets them on every platform; that is
    // why asNewFile is not used here.
    EXPECT_EQ(slurp(), "[Position]\r\nX=140\r\nY=150\r\n[Options]\r\nlaugh=0\r\n") << "the file's own line ends";
}

TEST_F(IniFileTest, ABatchLeftWithoutCommitWritesNothing) {
    const std::string before = "[Position]\r\nX=1\r\nY=2\r\n";
    spit(before);
    try {
        vcl::TIniFile file(ini);
        vcl::TIniFile::Batch batch(file);
        file.WriteInteger("Position", "X", 140);
        // Leaves the block before any Commit. The batch is destroyed while the exception passes
        // through and must drop the held X=140.
        throw std::runtime_error("the handler failed between the writes");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(slurp(), before);
}

// The message a refused batch raises, and where: "" when nothing was raised.
struct BatchRefusal {
    std::string atWrite, atCommit;
};

BatchRefusal batchRefusal(const std::string& path) {
    BatchRefusal out;
    vcl::TIniFile file(path);
    vcl::TIniFile::Batch batch(file);
    // Two separate try blocks show which step raised the error. Writes in a batch are only held,
    // so a refusal is expected from Commit, and the second block runs even if a write has thrown.
    try {
        file.WriteInteger("Position", "X", 5);
        file.WriteInteger("Position", "Y", 6);
    } catch (const vcl::EIniFileException& e) {
        out.atWrite = e.what();
    }
    try {
        batch.Commit();
    } catch (const vcl::EIniFileException& e) {
        out.atCommit = e.what();
    }
    return out;
}

TEST_F(IniFileTest, ARefusedBatchThrowsWithTheFullPathAtItsCommit) {
    std::string missing = dir + "/no such folder/Zamtrel.ini";
    BatchRefusal refused = batchRefusal(missing);
    EXPECT_EQ(refused.atWrite, "");
    EXPECT_EQ(refused.atCommit, "Unable to write to " + missing);
    EXPECT_FALSE(fs::exists(dir + "/no such folder"));
    // The same steps on a path that can be written: the joined messages are empty only if neither
    // step raised anything.
    BatchRefusal written = batchRefusal(ini);
    EXPECT_EQ(written.atWrite + written.atCommit, "");
    EXPECT_EQ(slurp(), asNewFile("[Position]\nX=5\nY=6\n"));
}

}  // namespace
