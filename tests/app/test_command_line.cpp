// The options and the data-folder rule, both decided before the toolkit starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "app/data_folder.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

std::variant<CommandLine, std::string> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "brindlewick");
    return ParseCommandLine(args);
}

TEST(CommandLine, EachRequestAndItsPrecedence) {
    using R = CommandLine::Request;
    struct Case {
        std::vector<std::string> args;
        R request;
    };
    const Case cases[] = {
        {{}, R::Run},
        {{"--help"}, R::Help},
        {{"--version"}, R::Version},
        {{"--help", "--version"}, R::Version},  // the last one asked wins
        {{"--version", "--help"}, R::Help},
        {{"-platform", "xcb", "--version"}, R::Version},  // the toolkit's own pass
    };
    for (const Case& c : cases) {
        const auto p = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<CommandLine>(p)) << std::get<std::string>(p);
        EXPECT_EQ(std::get<CommandLine>(p).request, c.request)
            << (c.args.empty() ? "(none)" : c.args.front());
    }
}

TEST(CommandLine, AWrongArgumentIsNamedInTheError) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--bogus"}, "brindlewick: unknown option '--bogus'"},
        {{"-h"}, "brindlewick: unknown option '-h'"},
        {{"--"}, "brindlewick: unknown option '--'"},
        {{"--help=yes"}, "brindlewick: option '--help' takes no value"},
        {{"--version", "extra"}, "brindlewick: unexpected argument 'extra'"},
        {{"--help", "--bogus=2"}, "brindlewick: unknown option '--bogus'"},  // one spoils all
    };
    for (const Case& c : cases) {
        const auto p = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<std::string>(p)) << c.args.front();
        EXPECT_EQ(std::get<std::string>(p), c.error);
    }
}

TEST(CommandLine, TheUsageListsEveryOptionAndTheVersionItsNumber) {
    const std::string usage = UsageText();
    EXPECT_EQ(usage.rfind("Usage: brindlewick [OPTION]...\n", 0), 0u) << usage;
    for (const char* option : {"  --help ", "  --version ", "  --scale N "})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_NE(VersionText().find("Version S3/1.00"), std::string::npos) << VersionText();
}

namespace fs = std::filesystem;

// A working folder, an installed tree with its data folder, and a build tree beside a
// source tree's data folder.
struct Places {
    test::TempDir root;
    fs::path work = root.path() / "work";
    fs::path prefix = root.path() / "prefix";
    fs::path installedData = prefix / "share" / "brindlewick";
    fs::path build = root.path() / "build";
    fs::path sourceData = root.path() / "source" / "data";
    Places() {
        for (const fs::path& p :
             {work, prefix / "bin", installedData / "SOUND", build, sourceData / "SOUND"})
            fs::create_directories(p);
    }
    DataFolderPlaces from(const fs::path& executableDir) const {
        return {work, executableDir, build, sourceData};
    }
};

TEST(DataFolder, AWorkingFolderWithSoundOrReadmeIsKept) {
    for (const bool withSound : {true, false}) {
        Places p;
        if (withSound)
            fs::create_directory(p.work / "SOUND");
        else
            std::ofstream(p.work / "readme.txt") << "readme";
        EXPECT_EQ(DataFolderToEnter(p.from(p.prefix / "bin")), fs::path()) << withSound;
        EXPECT_EQ(DataFolderToEnter(p.from(p.build)), fs::path()) << withSound;
    }
}

TEST(DataFolder, AnyOtherWorkingFolderGivesWayToTheProgramsOwn) {
    Places p;
    std::ofstream(p.work / "whatsnew.txt") << "not enough";  // neither SOUND nor readme.txt
    EXPECT_EQ(DataFolderToEnter(p.from(p.prefix / "bin")), p.installedData);
    EXPECT_EQ(DataFolderToEnter(p.from(p.build)), p.sourceData) << "run from the build tree";
    // A copied tree finds its own data folder, not the place it was built for.
    const fs::path copy = p.root.path() / "elsewhere";
    fs::copy(p.prefix, copy, fs::copy_options::recursive);
    EXPECT_EQ(DataFolderToEnter(p.from(copy / "bin")), copy / "share" / "brindlewick");
}

TEST(DataFolder, WithoutADataFolderTheWorkingFolderStays) {
    Places p;
    fs::remove_all(p.installedData);
    EXPECT_EQ(DataFolderToEnter(p.from(p.prefix / "bin")), fs::path());
    // A data folder without SOUND is still entered: the missing sound folder is then
    // reported at PLAY, as for any folder.
    fs::create_directories(p.installedData);
    EXPECT_EQ(DataFolderToEnter(p.from(p.prefix / "bin")), p.installedData);
}

}  // namespace
}  // namespace bw
