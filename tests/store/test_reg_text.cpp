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
#include "support/regedit_file.h"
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

// A regedit export as a user brings it from Windows: strings, a string as hex(1) and one as
// hex(2), a dword, and under another key a name that is no ASCII (a surrogate pair in it).
const std::u16string kExport = std::u16string(test::kRegeditHead) +
                               u"\"SoundMode\"=hex(1):32,00,00,00\r\n"
                               u"\"HiScoreA\"=\"120\"\r\n"
                               u"\"HiScoreB\"=hex(2):33,00,34,00,00,00\r\n"
                               u"\"Volume\"=dword:00000002\r\n"
                               u"\r\n"
                               u"[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                               u"\"Caf\u00e9 \U0001F431\"=\"5\"\r\n"
                               u"\r\n";

TEST(RegeditExport, ReadsEveryValueAsTheRegistryHeldIt) {
    const std::string file = test::RegeditFile(kExport);
    TextSettingsStore store(file);
    store.Open(kKeyPath);
    EXPECT_EQ(store.ReadInteger("", "soundmode", -1), 2);
    EXPECT_EQ(store.ReadInteger("", "HiscoreA", -1), 120);
    EXPECT_EQ(store.ReadInteger("", "HiScoreB", -1), 34);
    EXPECT_EQ(store.ReadInteger("", "FirstRun", -1), -1);
    try {
        store.ReadInteger("", "Volume", -1);
        ADD_FAILURE() << "a dword was read as a number";
    } catch (const StoreError& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'Volume'");
    }
    EXPECT_EQ(ReadRegInteger(file, "HKEY_CURRENT_USER\\Software\\Other",
                             "Caf\xC3\xA9 \xF0\x9F\x90\xB1", -1),
              5);
}

TEST(RegeditExport, AWriteKeepsItsEncodingAndEveryOtherLine) {
    TextSettingsStore store(test::RegeditFile(kExport), [](const std::string&) {});
    store.Open(kKeyPath);
    store.WriteInteger("", "HiScoreB", 3400);  // a hex(2) line becomes a string
    store.WriteInteger("", "SoundMode", 0);
    store.WriteInteger("", "FirstRun", 1);  // new: at the end of the key's section
    const std::u16string expected = std::u16string(test::kRegeditHead) +
                                    u"\"SoundMode\"=\"0\"\r\n"
                                    u"\"HiScoreA\"=\"120\"\r\n"
                                    u"\"HiScoreB\"=\"3400\"\r\n"
                                    u"\"Volume\"=dword:00000002\r\n"
                                    u"\"FirstRun\"=\"1\"\r\n"
                                    u"\r\n"
                                    u"[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                                    u"\"Caf\u00e9 \U0001F431\"=\"5\"\r\n"
                                    u"\r\n";
    EXPECT_EQ(store.Text(), test::RegeditFile(expected));
}

// The same settings in each encoding a file may come in: each reads, and a write leaves
// the file in its own encoding with its mark.
TEST(RegFileText, ReadsEachEncodingAndAWriteKeepsIt) {
    const std::string lf = kText + "\"SoundMode\"=\"1\"\n\"HiScoreA\"=\"70\"\n";
    const std::u16string crlf16 =
        std::u16string(test::kRegeditHead) + u"\"SoundMode\"=\"1\"\r\n\"HiScoreA\"=\"70\"\r\n";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::u16string lf16;
    for (char16_t c : crlf16)
        if (c != u'\r') lf16 += c;
    struct Case {
        const char* what;
        std::string file;
        RegEncoding encoding;
        std::string mark;
    };
    const Case cases[] = {
        {"UTF-8, LF", lf, RegEncoding::Utf8, ""},
        {"UTF-8, CRLF", crlf, RegEncoding::Utf8, ""},
        {"UTF-8 with its mark, LF", "\xEF\xBB\xBF" + lf, RegEncoding::Utf8WithBom, "\xEF\xBB\xBF"},
        {"UTF-8 with its mark, CRLF", "\xEF\xBB\xBF" + crlf, RegEncoding::Utf8WithBom,
         "\xEF\xBB\xBF"},
        {"UTF-16LE, CRLF", test::RegeditFile(crlf16), RegEncoding::Utf16Le, "\xFF\xFE"},
        {"UTF-16LE, LF", test::RegeditFile(lf16), RegEncoding::Utf16Le, "\xFF\xFE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RegFileText(c.file).Encoding(), c.encoding);
        TextSettingsStore store(c.file);
        store.Open(kKeyPath);
        EXPECT_EQ(store.ReadInteger("", "SoundMode", -1), 1);
        EXPECT_EQ(store.ReadInteger("", "HiScoreA", -1), 70);
        store.WriteInteger("", "HiScoreA", 80);
        EXPECT_EQ(RegFileText(store.Text()).Encoding(), c.encoding);
        EXPECT_TRUE(store.Text().starts_with(c.mark + c.file.substr(c.mark.size(), 8)));
        EXPECT_EQ(store.ReadInteger("", "HiScoreA", -1), 80);
        EXPECT_EQ(store.ReadInteger("", "SoundMode", -1), 1);
    }
}

// Damaged Unicode in a settings file: the values it leaves whole read, the one it cuts reads
// as a damaged value does (the default), and a write still goes through.
TEST(RegFileText, DamagedUnicodeReadsAsDamagedValues) {
    const std::u16string head = std::u16string(test::kRegeditHead) + u"\"FirstRun\"=\"1\"\r\n";
    const std::u16string value = u"\"SoundMode\"=\"2";
    const char16_t high = 0xD83D, low = 0xDC31, nul = 0;
    struct Case {
        const char* what;
        std::string file;
        int soundMode, firstRun;  // as read with the default -1
    };
    const Case cases[] = {
        {"a lone mark", "\xFF\xFE", -1, -1},
        {"a lone mark of UTF-8", "\xEF\xBB\xBF", -1, -1},
        {"an odd last byte", test::RegeditFile(head + value + u"\"\r\n") + "\x0A", 2, 1},
        {"cut in the middle of a unit", test::RegeditFile(head + value) + "\x22", -1, 1},
        {"cut after a high surrogate", test::RegeditFile(head + value + high), -1, 1},
        {"a lone high surrogate in the text", test::RegeditFile(head + value + high + u"\"\r\n"),
         -1, 1},
        {"a lone low surrogate in the name",
         test::RegeditFile(head + u"\"Sound" + low + u"Mode\"=\"2\"\r\n"), -1, 1},
        {"a NUL ends the text", test::RegeditFile(head + value + nul + u"9\"\r\n"), 2, 1},
        {"big-endian", "\xFE\xFF" + test::Utf16LeBytes(head).substr(1), -1, -1},
        {"UTF-16LE without its mark", test::Utf16LeBytes(head + value + u"\"\r\n"), -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextSettingsStore store(c.file, [](const std::string&) {});
        store.Open(kKeyPath);
        EXPECT_EQ(store.ReadInteger("", "SoundMode", -1), c.soundMode);
        EXPECT_EQ(store.ReadInteger("", "FirstRun", -1), c.firstRun);
        store.WriteInteger("", "SoundMode", 1);
        EXPECT_EQ(store.ReadInteger("", "SoundMode", -1), 1);
        EXPECT_EQ(store.ReadInteger("", "FirstRun", -1), c.firstRun);
        const RegFileText before(c.file);
        EXPECT_EQ(RegFileText(store.Text()).Encoding(), before.Encoding());
        // Whole units come back as they were, lone surrogates too.
        if (before.Encoding() == RegEncoding::Utf16Le && c.file.size() % 2 == 0) {
            EXPECT_EQ(EncodeRegText(before.Text(), RegEncoding::Utf16Le), c.file);
        }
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
