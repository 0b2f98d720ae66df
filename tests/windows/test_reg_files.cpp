// Settings moved between the registry and .reg files, both ways, with Wine's own reg.exe:
// a file the desktop program or the browser wrote imports and the registry store reads the
// same values; a key regedit exported (UTF-16LE, a mark, CRLF) reads in the shared text
// codec, and a file it changed imports again. A file of any content imported leaves values
// that read by the damaged-value rule, and a write after it keeps every other value.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "store/reg_text.h"
#include "windows/registry_store.h"
#include "windows/registry_test_key.h"

namespace bw {
namespace {

using test::RawValue;
using test::SzBytes;
using test::TestKey;

constexpr std::array<const char*, 4> kNames{"SoundMode", "FirstRun", "HiScoreA", "HiScoreB"};

std::optional<int> ReadOrError(SettingsStore& store, const std::string& name, int defaultValue) {
    try {
        return store.ReadInteger("", name, defaultValue);
    } catch (const StoreError& e) {
        EXPECT_EQ(e.what(), "Invalid data type for '" + name + "'");
        return std::nullopt;
    }
}

// What the store reads for each of the program's four names, with the default -7.
std::array<std::optional<int>, 4> ReadAll(SettingsStore& store) {
    std::array<std::optional<int>, 4> values;
    for (std::size_t i = 0; i < kNames.size(); ++i) values[i] = ReadOrError(store, kNames[i], -7);
    return values;
}

// Writes the program's four names, in the order of kNames.
void WriteAll(SettingsStore& store, const std::array<int, 4>& values) {
    for (std::size_t i = 0; i < kNames.size(); ++i) store.WriteInteger("", kNames[i], values[i]);
}

// A .reg file of the test's own, beside the others in Wine's temporary folder.
class RegFile {
  public:
    explicit RegFile(const TestKey& key)
        : path_(std::filesystem::temp_directory_path() /
                (key.Path().substr(key.Path().rfind('\\') + 1) + ".reg")) {}
    ~RegFile() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    void Write(const std::string& bytes) const {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    int Import() const { return test::RunReg(L"import \"" + path_.wstring() + L"\""); }
    int Export(const TestKey& key) const {
        return test::RunReg(L"export \"" + key.RegName() + L"\" \"" + path_.wstring() + L"\" /y");
    }

  private:
    std::filesystem::path path_;
};

// The desktop program's file store and the browser keep exactly the text TextSettingsStore
// hands them (UTF-8, LF): that text, imported, is what the Windows program reads.
TEST(RegFiles, AFileOfTheDesktopProgramImportsAndReadsTheSame) {
    TestKey key;
    RegFile file(key);
    TextSettingsStore desktop({}, [&file](const std::string& text) { file.Write(text); });
    desktop.Open(key.Path());
    desktop.WriteInteger("", "SoundMode", -1);
    desktop.WriteInteger("", "FirstRun", 1);
    desktop.WriteInteger("", "HiScoreA", 3400);
    desktop.WriteInteger("", "HiscoreB", 70);  // as the start reads it, so the name is this
    ASSERT_EQ(file.Import(), 0);

    RegistrySettingsStore windows;
    windows.Open(key.Path());
    EXPECT_EQ(ReadAll(windows), ReadAll(desktop));
    EXPECT_EQ(ReadAll(windows), (std::array<std::optional<int>, 4>{-1, 1, 3400, 70}));
    // As the Windows program itself stores them: REG_SZ text with its NUL.
    EXPECT_EQ(key.Values(), (std::map<std::wstring, RawValue>{
                                {L"FirstRun", {REG_SZ, SzBytes(L"1")}},
                                {L"HiScoreA", {REG_SZ, SzBytes(L"3400")}},
                                {L"HiscoreB", {REG_SZ, SzBytes(L"70")}},
                                {L"SoundMode", {REG_SZ, SzBytes(L"-1")}},
                            }));
}

// regedit's export of the program's key reads in the shared codec as the registry store
// reads the key, a value of another type included; a value the codec then writes into that
// file imports again, and every other value comes back as it was.
TEST(RegFiles, RegeditsExportReadsInTheCodecAndImportsAgainAfterAWrite) {
    TestKey key;
    RegistrySettingsStore windows;
    windows.Open(key.Path());
    WriteAll(windows, {2, 1, 120, 0});
    key.Set(L"HiScoreB", REG_EXPAND_SZ, SzBytes(L"90"));
    key.Set(L"Other", REG_DWORD, std::string("\x05\0\0\0", 4));
    const auto stored = key.Values();

    RegFile file(key);
    ASSERT_EQ(file.Export(key), 0);
    const std::string exported = file.Read();
    ASSERT_TRUE(exported.starts_with("\xFF\xFE")) << "regedit writes UTF-16LE with its mark";
    ASSERT_NE(exported.find(std::string("\r\0\n\0", 4)), std::string::npos) << "and CRLF";

    TextSettingsStore codec(exported, [&file](const std::string& text) { file.Write(text); });
    codec.Open(key.Path());
    EXPECT_EQ(ReadAll(codec), ReadAll(windows));
    EXPECT_EQ(ReadAll(codec), (std::array<std::optional<int>, 4>{2, 1, 120, 90}));
    EXPECT_THROW(codec.ReadInteger("", "Other", 0), StoreError);

    codec.WriteInteger("", "SoundMode", 0);
    ASSERT_TRUE(file.Read().starts_with("\xFF\xFE"));
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, key.Wide().c_str()), ERROR_SUCCESS);
    ASSERT_EQ(file.Import(), 0);
    auto expected = stored;
    expected[L"SoundMode"] = {REG_SZ, SzBytes(L"0")};
    EXPECT_EQ(key.Values(), expected);
    EXPECT_EQ(windows.ReadInteger("", "SoundMode", -1), 0);
}

// A file's text with `@KEY@` standing for the test key's full name.
std::string WithKey(std::string text, const TestKey& key) {
    const std::string name = RegKeyOf(key.Path(), "");
    for (std::size_t at; (at = text.find("@KEY@")) != std::string::npos;) text.replace(at, 5, name);
    return text;
}

struct ImportCase {
    const char* label;
    std::string file;  // the bytes imported, after WithKey
    bool utf16;        // the text is imported as regedit's own encoding
    // SoundMode, FirstRun, HiScoreA, HiScoreB after the import, each read with the default
    // -7; nullopt: "Invalid data type for '<name>'". Before it they are 1, 1, 120 and 250.
    std::array<std::optional<int>, 4> read;
};

class RegImport : public ::testing::TestWithParam<ImportCase> {};

std::string Utf16Le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += {c, '\0'};
    return out;
}

TEST_P(RegImport, ValuesReadByTheDamagedValueRuleAndAWriteKeepsTheOthers) {
    const ImportCase& c = GetParam();
    TestKey key;
    RegistrySettingsStore store;
    store.Open(key.Path());
    WriteAll(store, {1, 1, 120, 250});

    RegFile file(key);
    const std::string text = WithKey(c.file, key);
    file.Write(c.utf16 ? Utf16Le(text) : text);
    file.Import();  // a file it refuses (or refuses in part) is as much a case as any
    EXPECT_EQ(ReadAll(store), c.read);

    // The value written under whatever case the file gave its name; every other as it was.
    auto expected = key.Values();
    std::erase_if(expected, [](const auto& v) {
        return CompareStringOrdinal(v.first.c_str(), -1, L"HiScoreB", -1, TRUE) == CSTR_EQUAL;
    });
    store.WriteInteger("", "HiScoreB", 300);
    auto written = key.Values();
    const auto value = std::find_if(written.begin(), written.end(), [](const auto& v) {
        return CompareStringOrdinal(v.first.c_str(), -1, L"HiScoreB", -1, TRUE) == CSTR_EQUAL;
    });
    ASSERT_NE(value, written.end());
    EXPECT_EQ(value->second, (RawValue{REG_SZ, SzBytes(L"300")}));
    written.erase(value);
    EXPECT_EQ(written, expected);
}

const std::string kHead = "Windows Registry Editor Version 5.00\r\n\r\n[@KEY@]\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, RegImport,
    ::testing::Values(
        ImportCase{"damaged_lines",
                   kHead + "\"SoundMode\"=\"2\r\n\"HiScoreA\"=dword:zz\r\ngarbage\r\n"
                           "\"HiScoreB\"=\"70\"\r\n\"FirstRun\"=hex(2):33,00\r\n",
                   false,
                   {1, 3, 120, 70}},
        ImportCase{"types_other_than_text",
                   kHead + "\"SoundMode\"=dword:00000002\r\n\"HiScoreA\"=hex:01,02\r\n"
                           "\"FirstRun\"=hex(7):31,00,00,00,00,00\r\n"
                           "\"HISCOREB\"=hex(2):33,00,00,00\r\n",
                   false,
                   {std::nullopt, std::nullopt, std::nullopt, 3}},
        ImportCase{"text_that_is_no_number",
                   kHead + "\"SoundMode\"=\"abc\"\r\n\"HiScoreA\"=\"\"\r\n\"HiScoreB\"=\"\t5\"\r\n"
                           "\"FirstRun\"=\"  7\"\r\n",
                   false,
                   {-7, 7, -7, -7}},
        ImportCase{"huge_value",
                   kHead + "\"SoundMode\"=\"" + std::string(2u << 20, ' ') +
                       "5\"\r\n"
                       "\"HiScoreA\"=hex:" +
                       [] {
                           std::string hex = "00";
                           for (int i = 0; i < 100000; ++i) hex += ",00";
                           return hex;
                       }() +
                       "\r\n",
                   false,
                   {-7, 1, std::nullopt, 250}},
        ImportCase{"wrong_key",
                   "Windows Registry Editor Version 5.00\r\n\r\n\"SoundMode\"=\"2\"\r\n"
                   "[@KEY@\\Sub]\r\n\"HiScoreA\"=\"1\"\r\n[@PATH@]\r\n\"FirstRun\"=\"5\"\r\n",
                   false,
                   {1, 1, 120, 250}},
        ImportCase{"no_header", "[@KEY@]\r\n\"SoundMode\"=\"2\"\r\n", false, {1, 1, 120, 250}},
        ImportCase{"not_a_reg_file",
                   std::string("\x7f"
                               "ELF\x02\x01\x01\0\0\0\r\n\xff\xfe\x00",
                               16),
                   false,
                   {1, 1, 120, 250}},
        ImportCase{"regedits_own_encoding",
                   kHead + "\"SoundMode\"=\"2\"\r\n\"hiscorea\"=\"5\"\r\n",
                   true,
                   {2, 1, 5, 250}},
        ImportCase{"key_deleted",
                   "Windows Registry Editor Version 5.00\r\n\r\n[-@KEY@]\r\n",
                   false,
                   {-7, -7, -7, -7}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace bw
