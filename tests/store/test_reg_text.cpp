// The settings' text format and the store over a text in memory: no file in sight, so
// what is tested here holds wherever the text is kept (a file, a browser's storage).
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/reg_text.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

constexpr const char* kKeyPath = "Software\\Quillmoss\\Brindlewick";
const std::string kKey = "HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick";
const std::string kText = "Windows Registry Editor Version 5.00\n\n[" + kKey + "]\n";

// Where a new value goes in files that lack the header, the key or a last newline.
TEST(SetRegValue, PlacesANewValueWhereAnImportWouldFindIt) {
    const std::string key = "HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick";
    const std::string section = "[" + key + "]\n", value = "\"FirstRun\"=\"1\"\n";
    const std::string h = "Windows Registry Editor Version 5.00\n";
    struct Case {
        const char* what;
        std::string before, after;
    };
    const Case cases[] = {
        {"empty", "", h + "\n" + section + value},
        {"not a settings file", "junk", h + "\njunk\n\n" + section + value},
        {"the header alone", h, h + "\n" + section + value},
        {"the key without a last newline", h + "\n[" + key + "]", h + "\n" + section + value},
        {"the name under another key", h + "\n[Other]\n" + value,
         h + "\n[Other]\n" + value + "\n" + section + value},
        {"the section followed by others", h + "\n" + section + "\"A\"=\"2\"\n\n[Later]\n",
         h + "\n" + section + "\"A\"=\"2\"\n" + value + "\n[Later]\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetRegValue(c.before, key, "FirstRun", "1"), c.after) << c.what;
}

// A store kept somewhere by a callback, which records each text it was handed and can be
// told to refuse (a full or refused browser storage, a file that cannot be replaced).
struct KeptStore {
    std::vector<std::string> kept;
    bool refuse = false;
    TextSettingsStore store{kText + "\"HiScoreA\"=\"70\"\n", [this](const std::string& text) {
                                if (refuse) throw StoreError("Failed to set data for 'HiScoreB'");
                                kept.push_back(text);
                            }};
    KeptStore() { store.Open(kKeyPath); }
};

TEST(TextSettingsStore, EachWriteHandsTheWholeNewTextOnAndReadsBack) {
    KeptStore s;
    EXPECT_EQ(s.store.ReadInteger("", "hiscorea", 0), 70);
    s.store.WriteInteger("", "HiScoreB", 80);
    s.store.WriteInteger("", "SoundMode", -1);
    ASSERT_EQ(s.kept.size(), 2u);
    EXPECT_EQ(s.kept[0], kText + "\"HiScoreA\"=\"70\"\n\"HiScoreB\"=\"80\"\n");
    EXPECT_EQ(s.kept[1], s.kept[0] + "\"SoundMode\"=\"-1\"\n");
    EXPECT_EQ(s.store.Text(), s.kept[1]);
    EXPECT_EQ(s.store.ReadInteger("", "HiscoreB", 0), 80);
    EXPECT_EQ(s.store.ReadInteger("", "SoundMode", 0), -1);
}

TEST(TextSettingsStore, AWriteThatCannotBeKeptThrowsAndChangesNothing) {
    KeptStore s;
    s.refuse = true;
    // The error is the keeper's own, passed on as it came.
    EXPECT_THROW(s.store.WriteInteger("", "HiScoreB", 80), StoreError);
    // What is read must not run ahead of what was kept.
    EXPECT_EQ(s.store.ReadInteger("", "HiScoreB", -5), -5);
    EXPECT_EQ(s.store.Text(), kText + "\"HiScoreA\"=\"70\"\n");
    s.refuse = false;
    s.store.WriteInteger("", "HiScoreB", 90);
    EXPECT_EQ(s.store.ReadInteger("", "HiScoreB", 0), 90);
}

// Open comes before any read or write; a store never opened has no key to read or write.
TEST(TextSettingsStore, NeverOpenedItKeepsNothingAndReadsTheDefault) {
    std::vector<std::string> kept;
    TextSettingsStore store({}, [&kept](const std::string& text) { kept.push_back(text); });
    store.WriteInteger("", "HiScoreA", 70);
    EXPECT_EQ(kept, std::vector<std::string>{});
    EXPECT_EQ(store.Text(), "");
    EXPECT_EQ(store.ReadInteger("", "HiScoreA", -1), -1) << "the write was kept in memory";
}

TEST(TextSettingsStore, ADamagedTextReadsAsAFileDoes) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<int> expected;  // nullopt: the read throws
    };
    const Case cases[] = {
        {"not settings at all", "\x01\xff garbage\n\"SoundMode\"", -1},
        {"letters", kText + "\"SoundMode\"=\"abc\"\n", -1},
        {"empty text", kText + "\"SoundMode\"=\"\"\n", -1},
        {"out of range", kText + "\"SoundMode\"=\"2147483648\"\n", -1},
        {"under another key", "[HKEY_CURRENT_USER\\Other]\n\"SoundMode\"=\"1\"\n", -1},
        {"a typed value", kText + "\"SoundMode\"=dword:00000001\n", std::nullopt},
        {"the last line of a name wins", kText + "\"soundmode\"=\"1\"\n\"SOUNDMODE\"=\"2\"\n", 2},
    };
    for (const Case& c : cases) {
        TextSettingsStore store(c.text);
        store.Open(kKeyPath);
        if (c.expected)
            EXPECT_EQ(store.ReadInteger("", "SoundMode", -1), *c.expected) << c.what;
        else
            EXPECT_THROW(store.ReadInteger("", "SoundMode", -1), StoreError) << c.what;
    }
}

// The blanks a value's text may start with: the original's conversion passed over spaces
// and nothing else, so any other blank makes the text no number (the read's default).
TEST(ParseStoredInteger, TakesLeadingSpacesAndNoOtherBlank) {
    struct Case {
        std::string text;
        std::optional<int> expected;  // nullopt: not a number
    };
    const Case cases[] = {
        {"5", 5},
        {" 5", 5},
        {"   -5", -5},
        {" +5", 5},
        {"\t5", std::nullopt},
        {" \t5", std::nullopt},
        {"\n5", std::nullopt},
        {"\r5", std::nullopt},
        {"\v5", std::nullopt},
        {"\f5", std::nullopt},
        {std::string("\xC2\xA0") + "5", std::nullopt},  // a no-break space
        {"5 ", std::nullopt},
        {"5\t", std::nullopt},
        {"- 5", std::nullopt},
        {" ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        int value = -99;
        const bool number = ParseStoredInteger(c.text, value);
        EXPECT_EQ(number ? std::optional<int>(value) : std::nullopt, c.expected)
            << ::testing::PrintToString(c.text);
    }
}

// A locale of the given name and charset built in a folder of the test's own, so that the
// test does not depend on the locales the machine has generated.
bool UseBuiltLocale(const std::filesystem::path& folder, const char* name, const char* charset) {
    const std::string command = "localedef -i de_DE -f " + std::string(charset) + " '" +
                                (folder / name).string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    ::setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_CTYPE, name) != nullptr;
}

// The toolkit sets the user's locale at start; under a Latin-1 locale the C library takes
// a byte such as 0xE4 for a letter, and a file must still read the same.
TEST(RegText, ReadsTheSameWhateverTheLocale) {
    test::TempDir dir;
    ASSERT_TRUE(UseBuiltLocale(dir.path(), "de_DE.ISO-8859-1", "ISO-8859-1"));
    const bool latin1Letter = std::isalnum(0xE4) != 0;
    const std::string text = kText + "\"SoundMode\"=\xE4:01\n";
    int read = 0;
    bool threw = false;
    try {
        TextSettingsStore store(text);
        store.Open(kKeyPath);
        read = store.ReadInteger("", "SoundMode", -1);
    } catch (const StoreError&) {
        threw = true;
    }
    std::setlocale(LC_CTYPE, "C");
    ::unsetenv("LOCPATH");
    ASSERT_TRUE(latin1Letter) << "the locale under test does not make 0xE4 a letter";
    EXPECT_FALSE(threw) << "a byte that is no ASCII letter was read as a value's type";
    EXPECT_EQ(read, -1);
}

}  // namespace
}  // namespace bw
