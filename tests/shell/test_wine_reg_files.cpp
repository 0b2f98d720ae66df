// The desktop program's settings file and Wine's regedit, both ways, in a Wine prefix of the
// test's own: a file the desktop program wrote imports as the values the Windows program
// reads, and a key regedit exported (UTF-16LE, a mark, CRLF) reads in the desktop store and
// imports again after the store wrote into it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "shell/file_settings_store.h"
#include "support/temp_dir.h"
#include "windows/wine_reg.h"

namespace bw {
namespace {

using test::WineReg;
using test::WineRegValue;

// Gives each test a registry key and a .reg file of its own. The key is deleted before and after
// the test, and the status of neither delete is checked, so a key that does not exist fails
// nothing.
class WineRegFiles : public ::testing::Test {
  protected:
    void SetUp() override { WineReg({"delete", kRegKey}); }  // what a crashed run left
    void TearDown() override { WineReg({"delete", kRegKey}); }

    static std::string ReadBytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Ends in the running test's name, so the tests here do not share a key. The store takes this
    // path without the root; WineReg takes kRegKey, which is built from it and so must be declared
    // after it.
    const std::string kKeyPath =
        "Software\\Quillmoss\\Brindlewick tests\\Linux." +
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::string kRegKey = "HKCU\\" + kKeyPath;
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "Brindlewick.reg";
};

TEST_F(WineRegFiles, TheDesktopProgramsFileImportsAsRegSzText) {
    FileSettingsStore store(file);
    store.Open(kKeyPath);
    store.WriteInteger("", "SoundMode", 1);
    store.WriteInteger("", "HiScoreA", 3400);
    // Spelled HiscoreB here but looked up as HiScoreB below: registry value names ignore case.
    store.WriteInteger("", "HiscoreB", 70);
    // Second write to the same name: the import must give -1, not the earlier 1.
    store.WriteInteger("", "SoundMode", -1);
    ASSERT_EQ(WineReg({"import", file}).status, 0);
    EXPECT_EQ(WineRegValue(kRegKey, "SoundMode"), "REG_SZ -1");
    EXPECT_EQ(WineRegValue(kRegKey, "HiScoreA"), "REG_SZ 3400");
    EXPECT_EQ(WineRegValue(kRegKey, "HiScoreB"), "REG_SZ 70");
    EXPECT_EQ(WineRegValue(kRegKey, "FirstRun"), std::nullopt);
}

TEST_F(WineRegFiles, RegeditsExportReadsInTheDesktopStoreAndImportsAgainAfterAWrite) {
    ASSERT_EQ(WineReg({"set", kRegKey, "SoundMode", "REG_SZ", "2"}).status, 0);
    ASSERT_EQ(WineReg({"set", kRegKey, "HiScoreA", "REG_SZ", "120"}).status, 0);
    ASSERT_EQ(WineReg({"set", kRegKey, "HiScoreB", "REG_EXPAND_SZ", "90"}).status, 0);
    ASSERT_EQ(WineReg({"set", kRegKey, "FirstRun", "REG_DWORD", "1"}).status, 0);
    ASSERT_EQ(WineReg({"export", kRegKey, file}).status, 0);
    const std::string exported = ReadBytes(file);
    ASSERT_TRUE(exported.starts_with("\xFF\xFE")) << "regedit writes UTF-16LE with its mark";
    // The length is passed because the text holds NULs; without it the string would end after
    // "\r".
    ASSERT_NE(exported.find(std::string("\r\0\n\0", 4)), std::string::npos) << "and CRLF";

    FileSettingsStore store(file);
    store.Open(kKeyPath);
    // The default differs from the stored 2, so a failed lookup cannot pass for a read.
    EXPECT_EQ(store.ReadInteger("", "SoundMode", -1), 2);
    EXPECT_EQ(store.ReadInteger("", "HiscoreA", 0), 120);
    EXPECT_EQ(store.ReadInteger("", "HiscoreB", 0), 90);
    try {
        store.ReadInteger("", "FirstRun", 0);
        ADD_FAILURE() << "a REG_DWORD read as a number";
    } catch (const StoreError& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'FirstRun'");
    }

    store.WriteInteger("", "SoundMode", 0);
    ASSERT_TRUE(ReadBytes(file).starts_with("\xFF\xFE"));
    // With the key gone, the values checked below can come only from the file.
    ASSERT_EQ(WineReg({"delete", kRegKey}).status, 0);
    ASSERT_EQ(WineReg({"import", file}).status, 0);
    EXPECT_EQ(WineRegValue(kRegKey, "SoundMode"), "REG_SZ 0");
    EXPECT_EQ(WineRegValue(kRegKey, "HiScoreA"), "REG_SZ 120");
    // The values the store did not write must keep their types as well as their data through its
    // rewrite of the file.
    EXPECT_EQ(WineRegValue(kRegKey, "HiScoreB"), "REG_EXPAND_SZ 90");
    EXPECT_EQ(WineRegValue(kRegKey, "FirstRun"), "REG_DWORD 0x1");
}

}  // namespace
}  // namespace bw
