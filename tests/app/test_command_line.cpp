// The options and the data-folder rule, both decided before the toolkit starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "startup/command_line.h"
#include "startup/data_folder.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

// What a command line comes to: the request, the scale and what the toolkit is handed, or
// the error. The toolkit's cases are what Qt 6.4.2 reads (each checked against a plain
// QApplication, which takes from argv what it reads and leaves the rest).
TEST(CommandLine, EachArgumentIsTheProgramsTheToolkitsOrAnError) {
    using R = CommandLine::Request;
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        std::string error;  // empty: accepted
        R request = R::Run;
        std::optional<int> scale = {};
        Args toolkit = {};
    };
    const Case cases[] = {
        // The program's own.
        {{}, ""},
        {{"--help"}, "", R::Help},
        {{"--version"}, "", R::Version},
        {{"--help", "--version"}, "", R::Version},  // the last one asked wins
        {{"--version", "--help"}, "", R::Help},
        {{"--scale", "2"}, "", R::Run, 2},
        {{"--scale=3"}, "", R::Run, 3},
        {{"--scale", "1", "--scale", "2"}, "", R::Run, 2},  // the last one counts
        {{"--bogus"}, "brindlewick: unknown option '--bogus'"},
        {{"-h"}, "brindlewick: unknown option '-h'"},
        {{"--"}, "brindlewick: unknown option '--'"},
        {{"-scale", "2"}, "brindlewick: unknown option '-scale'"},
        {{"--help=yes"}, "brindlewick: option '--help' takes no value"},
        {{"--version", "extra"}, "brindlewick: unexpected argument 'extra'"},
        {{"--help", "--bogus=2"}, "brindlewick: unknown option '--bogus'"},  // one spoils all
        {{"--scale", "0"}, "brindlewick: --scale takes a whole number from 1 to 4, not \"0\""},
        {{"--scale", "5"}, "brindlewick: --scale takes a whole number from 1 to 4, not \"5\""},
        {{"--scale", "x"}, "brindlewick: --scale takes a whole number from 1 to 4, not \"x\""},
        {{"--scale=9"}, "brindlewick: --scale takes a whole number from 1 to 4, not \"9\""},
        {{"--scale"}, "brindlewick: --scale takes a whole number from 1 to 4, not \"\""},
        // The toolkit's, with one dash or two, handed on as written.
        {{"-platform", "offscreen", "--version"}, "", R::Version, {}, {"-platform", "offscreen"}},
        {{"--platform", "offscreen", "--scale", "4"}, "", R::Run, 4, {"--platform", "offscreen"}},
        {{"-platform", "--version"}, "", R::Run, {}, {"-platform", "--version"}},  // any next one
        {{"-display", ":0", "-name", "pocket", "--version"},
         "",
         R::Version,
         {},
         {"-display", ":0", "-name", "pocket"}},
        {{"--geometry", "+0+0", "-title", "t", "-visual", "0x21", "-session", "s"},
         "",
         R::Run,
         {},
         {"--geometry", "+0+0", "-title", "t", "-visual", "0x21", "-session", "s"}},
        {{"-qwindowgeometry", "9x9", "-qwindowtitle", "t", "-plugin", "evdevtouch"},
         "",
         R::Run,
         {},
         {"-qwindowgeometry", "9x9", "-qwindowtitle", "t", "-plugin", "evdevtouch"}},
        {{"-style=fusion", "--style", "fusion", "-qmljsdebugger=port:1", "--qmljsdebugger", "p"},
         "",
         R::Run,
         {},
         {"-style=fusion", "--style", "fusion", "-qmljsdebugger=port:1", "--qmljsdebugger", "p"}},
        {{"-reverse", "--widgetcount", "-testability", "-nograb", "-dograb", "-qdevel", "-qdebug"},
         "",
         R::Run,
         {},
         {"-reverse", "--widgetcount", "-testability", "-nograb", "-dograb", "-qdevel", "-qdebug"}},
        // A relative path is read from the start folder; an icon's name is the theme's.
        {{"-stylesheet", "look.qss", "--stylesheet=../a.qss", "-platformpluginpath", "plugins"},
         "",
         R::Run,
         {},
         {"-stylesheet", "/start/look.qss", "--stylesheet=/start/../a.qss", "-platformpluginpath",
          "/start/plugins"}},
        {{"-stylesheet=/etc/a.qss", "-icon", "brindlewick", "-qwindowicon", "x.png"},
         "",
         R::Run,
         {},
         {"-stylesheet=/etc/a.qss", "-icon", "brindlewick", "-qwindowicon", "x.png"}},
        // What the toolkit would leave unread.
        {{"-platform=offscreen"},
         "brindlewick: option '-platform' takes its value as the next argument"},
        {{"--display=:0"}, "brindlewick: option '--display' takes its value as the next argument"},
        {{"-name=pocket"}, "brindlewick: option '-name' takes its value as the next argument"},
        {{"-reverse=1"}, "brindlewick: option '-reverse' takes no value"},
        {{"-sync"}, "brindlewick: unknown option '-sync'"},
        {{"---platform", "xcb"}, "brindlewick: unknown option '---platform'"},
        {{"-Platform", "xcb"}, "brindlewick: unknown option '-Platform'"},
        {{"--version", "-platform"}, "brindlewick: option '-platform' needs a value"},
        {{"--version", "-stylesheet"}, "brindlewick: option '-stylesheet' needs a value"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += " " + a;
        SCOPED_TRACE(line);
        Args args = c.args;
        args.insert(args.begin(), "brindlewick");
        const auto parsed = ParseCommandLine(args, "/start");
        if (!c.error.empty()) {
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << "accepted";
            EXPECT_EQ(std::get<std::string>(parsed), c.error);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << std::get<std::string>(parsed);
        const CommandLine& options = std::get<CommandLine>(parsed);
        EXPECT_EQ(options.request, c.request);
        EXPECT_EQ(options.scale, c.scale);
        EXPECT_EQ(options.toolkitArguments, c.toolkit);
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
