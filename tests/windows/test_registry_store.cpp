// The registry store against Wine's real registry, each test in a key of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <optional>
#include <string>

#include "windows/registry_store.h"
#include "windows/registry_test_key.h"

namespace bw {
namespace {

using test::RawValue;
using test::SzBytes;
using test::TestKey;

// The bytes of UTF-16 text exactly as given, with no NUL added.
std::string Utf16Bytes(std::wstring_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

std::optional<int> ReadOrError(SettingsStore& store, const std::string& name, int defaultValue,
                               std::string* error = nullptr) {
    try {
        return store.ReadInteger("", name, defaultValue);
    } catch (const StoreError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

struct ReadCase {
    const char* label;
    DWORD type;
    std::string bytes;
    const char* readAs;           // the name the store is asked for
    std::optional<int> expected;  // nullopt: "Invalid data type for '<readAs>'"
};

class RegistryRead : public ::testing::TestWithParam<ReadCase> {};

// The value is stored as "SoundMode" (or as the case says) and read with the default 42.
TEST_P(RegistryRead, GivesTheStoredIntegerTheDefaultOrTheTypeError) {
    const ReadCase& c = GetParam();
    TestKey key;
    if (c.type != REG_NONE) key.Set(L"SoundMode", c.type, c.bytes);
    RegistrySettingsStore store;
    store.Open(key.Path());
    std::string error;
    EXPECT_EQ(ReadOrError(store, c.readAs, 42, &error), c.expected);
    if (!c.expected) {
        EXPECT_EQ(error, std::string("Invalid data type for '") + c.readAs + "'");
    }
}

const std::string kDword5("\x05\0\0\0", 4);

INSTANTIATE_TEST_SUITE_P(
    Values, RegistryRead,
    ::testing::Values(
        ReadCase{"missing", REG_NONE, "", "SoundMode", 42},
        ReadCase{"five", REG_SZ, SzBytes(L"5"), "SoundMode", 5},
        ReadCase{"minus one", REG_SZ, SzBytes(L"-1"), "SoundMode", -1},
        ReadCase{"leading spaces", REG_SZ, SzBytes(L"  5"), "SoundMode", 5},
        ReadCase{"leading tab", REG_SZ, SzBytes(L"\t5"), "SoundMode", 42},
        ReadCase{"letters", REG_SZ, SzBytes(L"abc"), "SoundMode", 42},
        ReadCase{"empty text", REG_SZ, SzBytes(L""), "SoundMode", 42},
        ReadCase{"no bytes at all", REG_SZ, "", "SoundMode", 42},
        ReadCase{"beyond 32 bits", REG_SZ, SzBytes(L"2147483648"), "SoundMode", 42},
        ReadCase{"lowest int", REG_SZ, SzBytes(L"-2147483648"), "SoundMode", INT_MIN},
        ReadCase{"no terminating NUL", REG_SZ, Utf16Bytes(L"7"), "SoundMode", 7},
        ReadCase{"text after a NUL", REG_SZ,
                 Utf16Bytes(std::wstring(L"6\0"
                                         L"99",
                                         4)),
                 "SoundMode", 6},
        ReadCase{"half a unit at the end", REG_SZ, Utf16Bytes(L"8") + "9", "SoundMode", 8},
        ReadCase{"not ASCII", REG_SZ, SzBytes(L"\x0663"), "SoundMode", 42},
        ReadCase{"expandable string", REG_EXPAND_SZ, SzBytes(L"3"), "SoundMode", 3},
        ReadCase{"dword", REG_DWORD, kDword5, "SoundMode", std::nullopt},
        ReadCase{"dword, name in another case", REG_DWORD, kDword5, "SOUNDMODE", std::nullopt},
        ReadCase{"binary", REG_BINARY, Utf16Bytes(L"5"), "SoundMode", std::nullopt},
        ReadCase{"multi-string", REG_MULTI_SZ, SzBytes(L"5") + SzBytes(L""), "SoundMode",
                 std::nullopt},
        ReadCase{"qword", REG_QWORD, kDword5 + std::string(4, '\0'), "SoundMode", std::nullopt},
        ReadCase{"name in another case", REG_SZ, SzBytes(L"120"), "soundMODE", 120}),
    [](const auto& info) {
        std::string name = info.param.label;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A value of the longest sane size reads; one unit more is damaged and reads as the default,
// though its text (spaces, then a digit) would be a number; and so does a huge one, which
// the store never loads.
TEST(RegistryStore, ValueBeyondTheBoundReadsAsTheDefault) {
    TestKey key;
    const auto spacesThenFive = [](std::size_t bytes) {  // with the NUL, `bytes` long
        std::wstring text(bytes / sizeof(wchar_t) - 2, L' ');
        return SzBytes(text + L"5");
    };
    key.Set(L"AtTheBound", REG_SZ, spacesThenFive(RegistrySettingsStore::kMaxValueBytes));
    key.Set(L"OneUnitMore", REG_SZ, spacesThenFive(RegistrySettingsStore::kMaxValueBytes + 2));
    key.Set(L"Huge", REG_SZ, spacesThenFive(100u << 20));
    key.Set(L"HugeDword", REG_BINARY, std::string(100u << 20, '\x01'));
    RegistrySettingsStore store;
    store.Open(key.Path());
    EXPECT_EQ(store.ReadInteger("", "AtTheBound", 42), 5);
    EXPECT_EQ(store.ReadInteger("", "OneUnitMore", 42), 42);
    EXPECT_EQ(store.ReadInteger("", "Huge", 42), 42);
    EXPECT_THROW(store.ReadInteger("", "HugeDword", 42), StoreError);
}

// Open makes the key and every missing key above it, and writes nothing into it.
TEST(RegistryStore, OpenCreatesTheKeyAndItsParents) {
    TestKey key;
    RegistrySettingsStore store;
    store.Open(key.Path() + "\\Quillmoss\\Brindlewick");
    EXPECT_TRUE(key.Exists(L"Quillmoss\\Brindlewick"));
    EXPECT_TRUE(key.Values().empty());
}

struct WriteCase {
    const char* label;
    int value;
    const wchar_t* text;
};

class RegistryWrite : public ::testing::TestWithParam<WriteCase> {};

// REG_SZ decimal text with its terminating NUL, read back as the same integer.
TEST_P(RegistryWrite, StoresDecimalTextWithItsNul) {
    const WriteCase& c = GetParam();
    TestKey key;
    RegistrySettingsStore store;
    store.Open(key.Path());
    store.WriteInteger("", "HiScoreA", c.value);
    const std::map<std::wstring, RawValue> values = key.Values();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values.begin()->first, L"HiScoreA");
    EXPECT_EQ(values.begin()->second, (RawValue{REG_SZ, SzBytes(c.text)}));
    EXPECT_EQ(store.ReadInteger("", "HiscoreA", 42), c.value);
}

INSTANTIATE_TEST_SUITE_P(Values, RegistryWrite,
                         ::testing::Values(WriteCase{"zero", 0, L"0"},
                                           WriteCase{"score", 3400, L"3400"},
                                           WriteCase{"minus_one", -1, L"-1"},
                                           WriteCase{"lowest", INT_MIN, L"-2147483648"},
                                           WriteCase{"highest", INT_MAX, L"2147483647"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Names fold case in the registry itself: the name written as "HiScoreA" is the one that
// "HiscoreA" reads and rewrites, and the key keeps one value for it. A write changes only
// its own value, and replaces a value of another type.
TEST(RegistryStore, WritesKeepOneValueANameAndEveryOtherValue) {
    TestKey key;
    key.Set(L"FirstRun", REG_DWORD, kDword5);
    key.SetSz(L"SoundMode", L"1");
    key.Set(L"Other", REG_BINARY, "\x01\x02");
    RegistrySettingsStore store;
    store.Open(key.Path());
    store.WriteInteger("", "HiScoreA", 120);
    store.WriteInteger("", "HiscoreA", 130);
    store.WriteInteger("", "FIRSTRUN", 1);
    const std::map<std::wstring, RawValue> expected{
        {L"FirstRun", {REG_SZ, SzBytes(L"1")}},
        {L"HiScoreA", {REG_SZ, SzBytes(L"130")}},
        {L"Other", {REG_BINARY, "\x01\x02"}},
        {L"SoundMode", {REG_SZ, SzBytes(L"1")}},
    };
    EXPECT_EQ(key.Values(), expected);
    EXPECT_EQ(store.ReadInteger("", "HISCOREA", 0), 130);
    EXPECT_EQ(store.ReadInteger("", "FirstRun", 0), 1);
}

// A key deleted while the program runs reads as empty, and the next write makes it again.
TEST(RegistryStore, KeyGoneAfterOpenGivesDefaultsAndComesBackAtAWrite) {
    TestKey key;
    RegistrySettingsStore store;
    store.Open(key.Path());
    key.SetSz(L"SoundMode", L"1");
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, key.Wide().c_str()), ERROR_SUCCESS);
    ASSERT_FALSE(key.Exists());
    EXPECT_EQ(store.ReadInteger("", "SoundMode", -1), -1);
    store.WriteInteger("", "SoundMode", 2);
    EXPECT_EQ(key.Values(),
              (std::map<std::wstring, RawValue>{{L"SoundMode", {REG_SZ, SzBytes(L"2")}}}));
}

// A key that everyone may read and nobody write: the value is still read, and a write is
// the error that names the value, leaving the stored value as it was.
TEST(RegistryStore, KeyThatMayNotBeWrittenGivesTheSetDataError) {
    TestKey key;
    key.SetSz(L"HiScoreB", L"250");
    key.SetAccess({}, L"D:(A;;KR;;;WD)");
    RegistrySettingsStore store;
    store.Open(key.Path());
    EXPECT_EQ(store.ReadInteger("", "HiscoreB", 0), 250);
    try {
        store.WriteInteger("", "HiScoreB", 0);
        ADD_FAILURE() << "the write was let through";
    } catch (const StoreError& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'HiScoreB'");
    }
    EXPECT_EQ(store.ReadInteger("", "HiscoreB", 0), 250);
}

// The store's key cannot be made at all (a lasting key below a volatile one): Open goes on
// regardless, reads give their defaults, and a write is the error of the key (the section,
// empty, in its place).
TEST(RegistryStore, KeyThatCannotBeCreatedGivesDefaultsAndTheCreateKeyError) {
    TestKey key;
    key.CreateVolatile();
    RegistrySettingsStore store;
    store.Open(key.Path() + "\\Brindlewick");
    EXPECT_FALSE(key.Exists(L"Brindlewick"));
    EXPECT_EQ(store.ReadInteger("", "SoundMode", -1), -1);
    try {
        store.WriteInteger("", "SoundMode", 0);
        ADD_FAILURE() << "the write was let through";
    } catch (const StoreError& e) {
        EXPECT_STREQ(e.what(), "Failed to create key ");
    }
    EXPECT_FALSE(key.Exists(L"Brindlewick"));
}

}  // namespace
}  // namespace bw
