// The settings store on real files in a temporary folder: what reads give, what a write
// leaves in the file, and that concurrent or interrupted writers never lose a value.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "shell/file_settings_store.h"
#include "store/reg_text.h"
#include "support/regedit_file.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// The key path has no root here, while the files in these tests spell it out under
// HKEY_CURRENT_USER. This constant and kKeyLine have to change together, or reads of seeded files
// would find no key and give the default.
constexpr const char* kKeyPath = "Software\\Quillmoss\\Brindlewick";
const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
const std::string kKeyLine = "[HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick]\n";

// Reads in binary so that CRLF line ends and UTF-16 bytes are compared exactly as they lie on
// disk. A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces whatever the file held and creates missing parent folders first. The stream is a
// temporary, so it is flushed and closed when the statement ends, before a store looks at the
// file.
void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The member order matters: `file` is built from `dir`, and `store` from `file`. They are
// destroyed in reverse, so the store is gone before the temporary folder is.
class StoreTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    fs::path file = dir.path() / "Quillmoss" / "Brindlewick.reg";
    FileSettingsStore store{file};
    // The store is already open when a test body starts. Tests put their files in place after
    // that, so a read has to reflect the file as it is at the time of the call, not as it was at
    // Open.
    void SetUp() override { store.Open(kKeyPath); }
};

// One read: the file's text after the header (nullopt: no file), the name asked for with
// the default 42, and what comes back.
struct ReadCase {
    const char* what;
    std::optional<std::string> body;
    const char* name;
    std::optional<int> expected;  // nullopt: the read throws
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. A failing case is then reported by its label.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.what;
}

class StoreRead : public StoreTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(StoreRead, GivesTheValueOrTheDefault) {
    const ReadCase& c = GetParam();
    // Without a body nothing is written, and the read meets a folder with no settings file in it.
    if (c.body) WriteText(file, kHeader + *c.body);
    if (c.expected) {
        // No case stores the number 42, so getting 42 back can only mean that the default was
        // used.
        EXPECT_EQ(store.ReadInteger("", c.name, 42), *c.expected);
        return;
    }
    try {
        store.ReadInteger("", c.name, 42);
        ADD_FAILURE() << "the read did not throw";
    } catch (const StoreError& e) {
        // The error names the value as the caller spelled it, not as the file does: with HISCOREB
        // stored and HiscoreB asked for, the text must contain HiscoreB.
        EXPECT_EQ(std::string(e.what()), std::string("Invalid data type for '") + c.name + "'");
    }
}

// Copies a string defined above it in the same file. Strings at namespace scope are built in order
// of definition, so this line cannot move above kKeyLine.
const std::string k = kKeyLine;
// Text that is not a whole decimal int gives the default: blanks before the number are accepted,
// one after it is not, and 2147483648, one above INT_MAX, falls back to 42. A value of a
// non-string type throws instead, even a dword whose number would fit. Strings may also be stored
// as UTF-16LE bytes: hex(1):32,00,00,00 is the character 2 and a terminating null, so it reads as
// 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreRead,
    ::testing::Values(
        ReadCase{"no file", std::nullopt, "SoundMode", 42},
        ReadCase{"no key", "[HKEY_CURRENT_USER\\Software\\Other]\n\"SoundMode\"=\"1\"\n",
                 "SoundMode", 42},
        ReadCase{"no value", k + "\"FirstRun\"=\"1\"\n", "SoundMode", 42},
        ReadCase{"decimal", k + "\"HiScoreA\"=\"120\"\n", "HiScoreA", 120},
        ReadCase{"negative", k + "\"SoundMode\"=\"-1\"\n", "SoundMode", -1},
        ReadCase{"plus sign", k + "\"SoundMode\"=\"+2\"\n", "SoundMode", 2},
        ReadCase{"leading zeros", k + "\"SoundMode\"=\"007\"\n", "SoundMode", 7},
        ReadCase{"leading spaces", k + "\"SoundMode\"=\"  5\"\n", "SoundMode", 5},
        ReadCase{"trailing blank", k + "\"SoundMode\"=\"5 \"\n", "SoundMode", 42},
        ReadCase{"empty text", k + "\"SoundMode\"=\"\"\n", "SoundMode", 42},
        ReadCase{"letters", k + "\"SoundMode\"=\"two\"\n", "SoundMode", 42},
        ReadCase{"digits then letters", k + "\"SoundMode\"=\"12ab\"\n", "SoundMode", 42},
        ReadCase{"sign alone", k + "\"SoundMode\"=\"-\"\n", "SoundMode", 42},
        ReadCase{"hexadecimal", k + "\"SoundMode\"=\"$1F\"\n", "SoundMode", 42},
        ReadCase{"largest", k + "\"HiScoreA\"=\"2147483647\"\n", "HiScoreA", INT_MAX},
        ReadCase{"smallest", k + "\"HiScoreA\"=\"-2147483648\"\n", "HiScoreA", INT_MIN},
        ReadCase{"overflow", k + "\"HiScoreA\"=\"2147483648\"\n", "HiScoreA", 42},
        ReadCase{"underflow", k + "\"HiScoreA\"=\"-2147483649\"\n", "HiScoreA", 42},
        ReadCase{"far too long", k + "\"HiScoreA\"=\"99999999999999999999999\"\n", "HiScoreA", 42},
        ReadCase{"name in another case", k + "\"HiScoreA\"=\"90\"\n", "HiscoreA", 90},
        ReadCase{"key in another case",
                 "[hkey_current_user\\software\\quillmoss\\brindlewick]\n\"SoundMode\"=\"1\"\n",
                 "SoundMode", 1},
        ReadCase{"CRLF line ends",
                 "[HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick]\r\n"
                 "\"SoundMode\"=\"1\"\r\n",
                 "SoundMode", 1},
        ReadCase{"string as hex", k + "\"SoundMode\"=hex(1):32,00,00,00\n", "SoundMode", 2},
        ReadCase{"expandable string", k + "\"SoundMode\"=hex(2):31,00,00,00\n", "SoundMode", 1},
        ReadCase{"dword", k + "\"SoundMode\"=dword:00000002\n", "SoundMode", std::nullopt},
        ReadCase{"dword, name in another case", k + "\"HISCOREB\"=dword:00000002\n", "HiscoreB",
                 std::nullopt},
        ReadCase{"binary over two lines", k + "\"FirstRun\"=hex:01,\\\n  00\n", "FirstRun",
                 std::nullopt}));

TEST_F(StoreTest, ReadsTheDefaultWhenTheFolderCannotExist) {
    WriteText(dir.path() / "Quillmoss", "a file where the folder should be");
    FileSettingsStore blocked(dir.path() / "Quillmoss" / "Brindlewick.reg");
    blocked.Open(kKeyPath);  // must not throw
    EXPECT_EQ(blocked.ReadInteger("", "SoundMode", -1), -1);
}

// SetUp has already called Open, so this test only looks at the result. Opening must not leave an
// empty settings file behind.
TEST_F(StoreTest, OpenCreatesTheFolderAndNoFile) {
    EXPECT_TRUE(fs::is_directory(file.parent_path()));
    EXPECT_FALSE(fs::exists(file));
}

// Integers are stored as quoted decimal strings, not as dwords, which the store refuses to read
// back as integers.
TEST_F(StoreTest, FirstWriteCreatesTheFileInExportFormat) {
    store.WriteInteger("", "SoundMode", -1);
    EXPECT_EQ(ReadText(file), kHeader + kKeyLine + "\"SoundMode\"=\"-1\"\n");
}

TEST_F(StoreTest, WrittenValuesReadBack) {
    // Each pass overwrites the value of the one before and reads it under a different spelling.
    // INT_MIN is included because its magnitude does not fit in an int, which breaks conversions
    // that negate first.
    for (int v : {0, 1, -1, 9990, INT_MAX, INT_MIN}) {
        store.WriteInteger("", "HiScoreB", v);
        EXPECT_EQ(store.ReadInteger("", "HiscoreB", 42), v);
    }
}

TEST_F(StoreTest, NamesFoldCaseAndTheFileKeepsOneLinePerName) {
    store.WriteInteger("", "HiscoreA", 10);
    store.WriteInteger("", "FirstRun", 1);
    store.WriteInteger("", "HiScoreA", 250);
    EXPECT_EQ(store.ReadInteger("", "HiscoreA", 0), 250);
    // Three writes leave two lines. The third write replaces the first line where it stands, ahead
    // of FirstRun, and the name takes the spelling of the latest write.
    EXPECT_EQ(ReadText(file), kHeader + kKeyLine + "\"HiScoreA\"=\"250\"\n\"FirstRun\"=\"1\"\n");
}

// The input mixes what a rewrite could damage: the same name under another key, a default value,
// escaped quotes, a continued hex value, a line that does not parse, and the store's own key
// appearing in two sections.
TEST_F(StoreTest, RewriteKeepsEveryOtherLineAsItWas) {
    const std::string before =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; exported by hand\r\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
        "\"HiScoreA\"=\"7\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick]\r\n"
        "@=\"default value\"\r\n"
        "\"SoundMode\"=dword:00000001\r\n"
        "\"Path\"=\"C:\\\\Games\\\\\\\"Brindlewick\\\"\"\r\n"
        "\"Blob\"=hex:00,01,\\\r\n"
        "  02,03\r\n"
        "\"hiscorea\"=\"5\"\r\n"
        "not a registry line\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick]\r\n"
        "\"HISCOREA\"=\"6\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Later]\r\n"
        "\"X\"=\"y\"\r\n";
    WriteText(file, before);

    store.WriteInteger("", "HiScoreA", 300);  // replaces the first line, drops the second
    store.WriteInteger("", "FirstRun", 1);    // new: at the end of the key's first section

    std::string expected = before;
    // Changes only the first match, and the search is case-sensitive. A failed ASSERT inside the
    // lambda leaves the lambda alone, so the test goes on to the comparison below.
    const auto replace = [&expected](const std::string& from, const std::string& to) {
        const auto at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    // Written lines end in LF even in this CRLF file, while untouched lines keep their CRLF.
    // FirstRun goes after the last line of the first section but before the blank line that closes
    // it.
    replace("\"hiscorea\"=\"5\"\r\nnot a registry line\r\n",
            "\"HiScoreA\"=\"300\"\nnot a registry line\r\n\"FirstRun\"=\"1\"\n");
    // The duplicate disappears from the second section, yet that section's key line and blank line
    // stay.
    replace("\"HISCOREA\"=\"6\"\r\n", "");
    EXPECT_EQ(ReadText(file), expected);
    EXPECT_EQ(store.ReadInteger("", "HiscoreA", 0), 300);
}

TEST_F(StoreTest, NewValueAfterAnOpenContinuationStaysItsOwnLine) {
    // The file ends in a backslash with no line end after it. Text merely appended here would be
    // taken as more bytes of Blob.
    WriteText(file, kHeader + kKeyLine + "\"Blob\"=hex:00,01,\\");
    store.WriteInteger("", "FirstRun", 1);
    EXPECT_EQ(store.ReadInteger("", "FirstRun", 0), 1);
    // The throw shows that Blob is still present as a binary value. Had it been dropped, the read
    // would return the default 0.
    EXPECT_THROW(store.ReadInteger("", "Blob", 0), StoreError);
}

// Settings a user brings from Windows, exported by regedit: they read, and a write leaves
// a file that regedit imports again (its mark, UTF-16LE, CRLF), every other line as it was.
TEST_F(StoreTest, AFileExportedByRegeditReadsAndStaysOneItImports) {
    const std::u16string head(test::kRegeditHead);
    // Neither line is written by this test, so both must come through byte for byte. The hex(1)
    // bytes 31,00,32,00,30,00 are the UTF-16LE characters 1, 2 and 0, followed by a null, hence
    // the 120 expected below.
    const std::u16string keptLines =
        u"\"HiScoreA\"=hex(1):31,00,32,00,30,00,00,00\r\n"
        u"\"FirstRun\"=dword:00000001\r\n";
    WriteText(file, test::RegeditFile(head + u"\"SoundMode\"=\"1\"\r\n" + keptLines + u"\r\n"));
    EXPECT_EQ(store.ReadInteger("", "SoundMode", -1), 1);
    EXPECT_EQ(store.ReadInteger("", "HiscoreA", -1), 120);
    EXPECT_THROW(store.ReadInteger("", "FirstRun", 0), StoreError);

    store.WriteInteger("", "SoundMode", 2);
    store.WriteInteger("", "HiScoreB", 3400);
    // SoundMode changes in place and HiScoreB is added before the closing blank line. Both written
    // lines end in CRLF here, unlike those written into a plain byte file.
    EXPECT_EQ(ReadText(file), test::RegeditFile(head + u"\"SoundMode\"=\"2\"\r\n" + keptLines +
                                                u"\"HiScoreB\"=\"3400\"\r\n\r\n"));
    // A second store on the same path shows that the values come from the file and not from
    // anything the first one remembers.
    FileSettingsStore next(file);
    next.Open(kKeyPath);
    EXPECT_EQ(next.ReadInteger("", "HiscoreB", 0), 3400);
    EXPECT_EQ(next.ReadInteger("", "SoundMode", -1), 2);
}

// A huge file from Windows reads its last value and takes a write that changes only it.
TEST_F(StoreTest, AHugeFileFromWindowsReadsAndTakesAWrite) {
    std::u16string text(test::kRegeditHead);
    text += u"\"HiScoreA\"=\"70\"\r\n";
    const std::u16string junk = u"; a line of nothing in particular, 60 bytes long......\r\n";
    // 131072 filler lines of 56 characters, at two bytes each, put 14 MiB between the two values,
    // so the read of SoundMode has to get through the whole file.
    for (int i = 0; i < (1 << 17); ++i) text += junk;
    const std::u16string last = u"\"SoundMode\"=\"1\"\r\n";
    WriteText(file, test::RegeditFile(text + last));
    EXPECT_EQ(store.ReadInteger("", "SoundMode", -1), 1);
    EXPECT_EQ(store.ReadInteger("", "HiScoreA", -1), 70);
    store.WriteInteger("", "SoundMode", 0);
    EXPECT_EQ(ReadText(file), test::RegeditFile(text + u"\"SoundMode\"=\"0\"\r\n"));
}

// Returns the number from a line such as "VmRSS:   1234 kB". The field must be given with its
// colon and is matched only at the start of a line; stol skips the blanks and stops before the
// unit. The result is -1 if no line matches.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// A settings file grown huge costs a read about its size and a write about twice (its text
// and the result), not several times over for every line it holds.
TEST_F(StoreTest, AHugeFileCostsAReadItsSizeAndAWriteTwice) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory resident in its quarantine";
#endif
    // 1048576 lines of 55 bytes make a file of about 55 MiB, large enough for the file's own cost
    // to stand out from the rest of the process.
    constexpr long kLines = 1 << 20;
    std::string text = kHeader + kKeyLine + "\"HiScoreA\"=\"70\"\n";
    const std::string junk = "; a line of nothing in particular, 60 bytes long......\n";
    text.reserve(text.size() + kLines * junk.size());
    for (long i = 0; i < kLines; ++i) text += junk;
    WriteText(file, text);
    // Taken now, because the next line empties the text.
    const long sizeKb = long(text.size() / 1024);
    text = std::string();

    struct Case {
        const char* what;
        std::function<void()> run;
        double limit;  // the peak's growth, in file sizes
    };
    // With a file of 56320 kB, the read may raise the peak by less than 84480 kB and the write by
    // less than 168960 kB. The room above one and two file sizes allows for buffers and allocator
    // overhead.
    const Case cases[] = {
        {"read", [this] { EXPECT_EQ(store.ReadInteger("", "HiScoreA", 0), 70); }, 1.5},
        {"write", [this] { store.WriteInteger("", "HiScoreB", 80); }, 3.0},
    };
    for (const Case& c : cases) {
        // Writing 5 to clear_refs makes Linux reset VmHWM to the current resident size. Without it
        // the peak from building the text, or from the previous case, would hide what this case
        // costs. The temporary stream closes at the end of the statement, so the reset is done
        // before the next line.
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
        const long before = StatusKb("VmRSS:");
        c.run();
        const long growth = StatusKb("VmHWM:") - before;
        EXPECT_LT(growth, c.limit * sizeKb) << c.what << ": " << growth << " kB for a file of " << sizeKb << " kB";
    }
    // Confirms that the measured write really stored its value, since a write that did nothing
    // would also stay under the limit.
    EXPECT_EQ(store.ReadInteger("", "HiScoreB", 0), 80);
}

// A file far beyond any settings file (here a sparse terabyte) is a store error for a read
// and a write alike, not the end of the program, and it is left as it was.
TEST_F(StoreTest, AFileTooLargeForMemoryIsAStoreErrorAndStaysUntouched) {
    WriteText(file, kHeader + kKeyLine + "\"HiScoreA\"=\"70\"\n");
    // The file keeps its valid opening text and grows to 2^40 bytes, nearly all of them a hole
    // that takes no disk space. HiScoreA is therefore there near the start, and the read must
    // still fail instead of returning 70.
    fs::resize_file(file, std::uintmax_t(1) << 40);
    // Has to follow the resize, which itself changes the modification time.
    const auto before = fs::last_write_time(file);
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* message;
    };
    const Case cases[] = {
        {"read", [this] { store.ReadInteger("", "HiScoreA", 0); }, "Failed to read data for 'HiScoreA'"},
        {"write", [this] { store.WriteInteger("", "HiScoreA", 80); }, "Failed to set data for 'HiScoreA'"},
    };
    for (const Case& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.what << " did not throw";
        } catch (const StoreError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
    // A terabyte cannot sensibly be compared byte by byte, so size and modification time stand for
    // the content.
    EXPECT_EQ(fs::file_size(file), std::uintmax_t(1) << 40);
    EXPECT_EQ(fs::last_write_time(file), before);
    fs::resize_file(file, 0);  // before the folder goes
}

TEST_F(StoreTest, RewriteKeepsTheFilePermissions) {
    store.WriteInteger("", "FirstRun", 1);
    // Owner-only access differs from what a new file gets under a common umask, so a rewrite that
    // replaced the file without carrying its mode over would be noticed.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    store.WriteInteger("", "FirstRun", 0);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// One write that cannot happen: what blocks it, and the error's text.
struct WriteFailure {
    const char* what;
    // Called after the store is open and the settings file is written, so the obstacle appears
    // between Open and the write. A plain function pointer is enough because the lambdas capture
    // nothing.
    void (*block)(const fs::path& file);
    const char* message;
};

void PrintTo(const WriteFailure& c, std::ostream* os) {
    *os << c.what;
}

class StoreWriteFails : public StoreTest, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(StoreWriteFails, ThrowsAndLeavesTheFileAsItWas) {
    const std::string before = kHeader + kKeyLine + "\"FirstRun\"=\"1\"\n";
    WriteText(file, before);
    GetParam().block(file);
    try {
        store.WriteInteger("", "HiScoreA", 10);
        ADD_FAILURE() << "the write did not throw";
    } catch (const StoreError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
    // Two cases leave no regular file at this path, as they put a folder there or a file in place
    // of its parent. The content is compared for the temporary-file and lock cases only.
    if (fs::is_regular_file(file)) {
        EXPECT_EQ(ReadText(file), before);
    }
}

// The suffix is added to the whole name, giving Brindlewick.reg.tmp and Brindlewick.reg.lock next
// to the settings file. These cases depend on the store using exactly those names: if it changes
// them, the folders block nothing and the write succeeds.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreWriteFails,
    ::testing::Values(
        // Tests run as root, where permissions do not stop a write: block with file types.
        WriteFailure{"folder cannot be made",
                     [](const fs::path& f) {
                         fs::remove_all(f.parent_path());
                         WriteText(f.parent_path(), "a file where the folder should be");
                     },
                     "Failed to create key "},
        WriteFailure{"settings path is a folder",
                     [](const fs::path& f) {
                         // The regular file has to go first, since create_directory cannot make a
                         // folder where a file stands.
                         fs::remove(f);
                         fs::create_directory(f);
                     },
                     "Failed to set data for 'HiScoreA'"},
        WriteFailure{"temporary file cannot be made",
                     [](const fs::path& f) { fs::create_directory(fs::path(f) += ".tmp"); },
                     "Failed to set data for 'HiScoreA'"},
        WriteFailure{"lock cannot be taken",
                     [](const fs::path& f) { fs::create_directory(fs::path(f) += ".lock"); },
                     "Failed to set data for 'HiScoreA'"}));

// Runs `body` in a child process and returns its pid; the child never returns to the tests.
template <typename F>
pid_t Fork(F body) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Stays 1 if the body throws, so an exception in the child reaches the parent as a
        // non-zero status.
        int rc = 1;
        try {
            rc = body();
        } catch (...) {
        }
        // _exit skips destructors and exit handlers. A normal exit would run GoogleTest's ending a
        // second time, and returning would let the child's copy of the fixture remove the
        // temporary folder the parent still uses.
        _exit(rc);
    }
    return pid;
}

// Returns the raw wait status, not the exit code. An exit code of 1 and death by a signal both
// give a non-zero value, so comparing with 0 covers either failure.
int WaitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST_F(StoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kWrites = 1000;
    // Builds the body for one child. Each child opens a store of its own, and the letter keeps the
    // names apart: A0 to A999 and B0 to B999, each holding its own number.
    const auto writer = [this](char who) {
        return [this, who] {
            FileSettingsStore own(file);
            own.Open(kKeyPath);
            for (int i = 0; i < kWrites; ++i)
                own.WriteInteger("", std::string(1, who) + std::to_string(i), i);
            return 0;
        };
    };
    // Both children are started before either is waited for, or they would run in turn. Every
    // write rewrites the shared file, so if both read the same old text, the later one would wipe
    // out the other's value.
    const pid_t a = Fork(writer('A'));
    const pid_t b = Fork(writer('B'));
    ASSERT_EQ(WaitFor(a), 0);
    ASSERT_EQ(WaitFor(b), 0);

    // One parse for all 2000 look-ups: the store's own read parses the file each time.
    const auto lines = ParseRegText(ReadText(file));
    int lost = 0;
    for (char who : {'A', 'B'}) {
        for (int i = 0; i < kWrites; ++i) {
            // The result points into `lines`, which must outlive it. The key is given with its
            // root here, unlike the path passed to Open.
            const RegLine* v = FindRegValue(
                lines, "HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick",
                std::string(1, who) + std::to_string(i));
            // A value that is present with the wrong text counts as lost too.
            if (!v || v->text != std::to_string(i)) ++lost;
        }
    }
    EXPECT_EQ(lost, 0);
}

TEST_F(StoreTest, WriterKilledAtAnyMomentLeavesAValidFile) {
    // These values are written before any kill and never again, so one missing in a later round
    // means that an interrupted rewrite damaged the file.
    for (int i = 0; i < 50; ++i) store.WriteInteger("", "Keep" + std::to_string(i), i);
    // The fixed seed repeats the same delays on each run, though the point a child has reached
    // when it is killed still varies.
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    bool counterSeen = false;
    for (int round = 0; round < 40; ++round) {
        const pid_t pid = Fork([this] {
            FileSettingsStore own(file);
            own.Open(kKeyPath);
            // Only the signal ends this loop. The return after it gives the lambda the int result
            // that Fork assigns.
            for (int v = 0;; ++v) own.WriteInteger("", "Counter", v);
            return 0;
        });
        usleep(static_cast<useconds_t>(delayUs(rng)));
        // SIGKILL cannot be caught, so the child gets no chance to clean up, finish a write or
        // release its lock itself.
        kill(pid, SIGKILL);
        // Waits until the child is really gone; otherwise it might still be writing while the
        // checks below read the file.
        WaitFor(pid);

        SCOPED_TRACE("round " + std::to_string(round));
        const std::string text = ReadText(file);
        // Together with the check for a final line end, this rules out an empty file and one cut
        // off in the middle of a line.
        ASSERT_EQ(text.rfind(kHeader + kKeyLine, 0), 0u) << text.substr(0, 200);
        ASSERT_TRUE(text.ends_with('\n'));
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(store.ReadInteger("", "keep" + std::to_string(i), -1), i);
        // Round 0 has no earlier parent write to look for. From then on, the number stored at the
        // end of the previous round must have survived this round's kill.
        if (round > 0) {
            ASSERT_EQ(store.ReadInteger("", "Round", -1), round - 1);
        }
        // Once a write of the counter has completed, no later kill takes it away.
        const int counter = store.ReadInteger("", "Counter", -1);
        // Only the presence of the counter is checked, not that it grows: each child counts from 0
        // again, so a lower number than in the round before is normal.
        if (counterSeen) {
            ASSERT_GE(counter, 0);
        }
        counterSeen = counter >= 0;
        // The parent can still write: the lock died with the child, a leftover temp is reused.
        store.WriteInteger("", "Round", round);
    }
    EXPECT_TRUE(counterSeen) << "no child ever finished a write";
}

// DefaultPath under each environment: XDG_CONFIG_HOME, HOME, neither.
TEST(StoreDefaultPath, FollowsTheEnvironment) {
    // Copies the value, because the pointer from getenv may stop being valid once setenv changes
    // the variable. An unset variable gives nullopt, which keeps it apart from one set to empty
    // text.
    const auto keep = [](const char* n) {
        const char* v = getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = keep("XDG_CONFIG_HOME"), home = keep("HOME");
    const auto set = [](const char* n, const std::optional<std::string>& v) {
        v ? setenv(n, v->c_str(), 1) : unsetenv(n);
    };
    // An empty or relative XDG_CONFIG_HOME counts as unset: relative/cfg with HOME at /home/u
    // gives a path under /home/u/.config.
    struct Case {
        std::optional<std::string> xdg, home;
        std::string expected;  // empty: the account's home folder from the password file
    } cases[] = {
        {"/cfg", "/home/u", "/cfg/Quillmoss/Brindlewick.reg"},
        {std::nullopt, "/home/u", "/home/u/.config/Quillmoss/Brindlewick.reg"},
        {"", "/home/u", "/home/u/.config/Quillmoss/Brindlewick.reg"},
        {"relative/cfg", "/home/u", "/home/u/.config/Quillmoss/Brindlewick.reg"},
        {std::nullopt, std::nullopt, ""},
    };
    // The checks in this loop are EXPECTs, so a failing case does not return early and the
    // caller's environment is still restored after the loop.
    for (const Case& c : cases) {
        set("XDG_CONFIG_HOME", c.xdg);
        set("HOME", c.home);
        const fs::path got = FileSettingsStore::DefaultPath();
        // The account's home folder differs between machines, so only an absolute path with the
        // right ending can be required.
        if (c.expected.empty()) {
            EXPECT_TRUE(got.is_absolute()) << got;
            EXPECT_TRUE(got.string().ends_with("/.config/Quillmoss/Brindlewick.reg")) << got;
        } else {
            EXPECT_EQ(got, fs::path(c.expected));
        }
    }
    set("XDG_CONFIG_HOME", xdg);
    set("HOME", home);
}

}  // namespace
}  // namespace bw
