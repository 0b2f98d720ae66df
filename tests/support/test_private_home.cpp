// The private home every test process and every program a test starts runs in.
#include "support/private_home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "shell/file_settings_store.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

// Returns every match rather than the first, so a leftover duplicate shows up as a second element.
// The name ends at the first '=': "OPTS=a=b" is found under OPTS, and XDG_CONFIG_HOMEX is not
// taken for XDG_CONFIG_HOME.
std::vector<std::string> entriesNamed(const std::vector<std::string>& env, const std::string& name) {
    std::vector<std::string> out;
    std::copy_if(env.begin(), env.end(), std::back_inserter(out),
                 [&](const std::string& e) { return e.substr(0, e.find('=')) == name; });
    return out;
}

// A value the caller's shell already holds must be replaced, never followed.
TEST(ChildEnvironment, SettingsReplaceWhatTheCallerHolds) {
    // The last three entries have no setting and must come through unchanged. XDG_CONFIG_HOMEX
    // catches matching by prefix, and OPTS catches splitting at the wrong '='.
    const std::vector<std::string> caller{
        "XDG_CONFIG_HOME=/home/user/.config", "HOME=/home/user", "WAYLAND_DISPLAY=wayland-0",
        "XDG_CONFIG_HOMEX=kept", "LANG=de_DE.UTF-8", "OPTS=a=b"};
    const auto env = ApplyEnvironment(
        caller, {{"XDG_CONFIG_HOME", "/tmp/t/config"}, {"HOME", "/tmp/t/home"},
                 {"WAYLAND_DISPLAY", std::nullopt}, {"NEW", "1"}});
    struct Case {
        std::string name;
        std::vector<std::string> expected;
    } cases[] = {
        {"XDG_CONFIG_HOME", {"XDG_CONFIG_HOME=/tmp/t/config"}},
        {"HOME", {"HOME=/tmp/t/home"}},
        {"WAYLAND_DISPLAY", {}},
        {"XDG_CONFIG_HOMEX", {"XDG_CONFIG_HOMEX=kept"}},
        {"LANG", {"LANG=de_DE.UTF-8"}},
        {"OPTS", {"OPTS=a=b"}},
        {"NEW", {"NEW=1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(entriesNamed(env, c.name), c.expected) << c.name;
    // HOME is set as well, so this also shows that XDG_CONFIG_HOME decides the path when both are
    // present.
    EXPECT_EQ(SettingsFileUnder(env), fs::path("/tmp/t/config/Quillmoss/Brindlewick.reg"));
}

TEST(ChildEnvironment, PrivateSessionPointsEveryHomeFolderInsideItsRoot) {
    TempDir dir;
    const PrivateHome home(dir.path());
    // The base mixes inherited values, one variable that is set but empty, and two of the checked
    // names that are absent. Each must end up as exactly one entry.
    const auto env = ApplyEnvironment({"HOME=/root", "XDG_DATA_HOME=/root/.local/share",
                                       "XDG_RUNTIME_DIR=/run/user/0", "XDG_CONFIG_HOME="},
                                      PrivateSessionSettings(home));
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const auto found = entriesNamed(env, name);
        // An assertion that ends the test, because the next line reads found[0].
        ASSERT_EQ(found.size(), 1u) << name;
        const fs::path folder = found[0].substr(found[0].find('=') + 1);
        EXPECT_NO_THROW(RequireInside(dir.path(), folder / "x")) << name;
        EXPECT_TRUE(fs::is_directory(folder)) << name;
    }
    struct stat st{};
    ASSERT_EQ(::stat(home.runtime.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "Qt refuses a runtime folder others can read";
    EXPECT_NO_THROW(RequireInside(dir.path(), SettingsFileUnder(env)));
}

// A write that would land outside the test's folders stops with the path named.
TEST(RequireInside, StopsAtEveryPathOutsideTheRoot) {
    TempDir dir;
    const fs::path root = dir.path();
    // "a/../b" climbs but still ends inside, while the root itself does not count as inside. The
    // "-sibling" folder begins with the same text as the root, so comparing plain strings would
    // wrongly accept it.
    struct Case {
        fs::path path;
        bool inside;
    } cases[] = {
        {root / "config/Quillmoss/Brindlewick.reg", true},
        {root / "a/../b", true},
        {root, false},
        {root / "..", false},
        {root / "../elsewhere/Brindlewick.reg", false},
        {fs::path(root.string() + "-sibling") / "x", false},
        {"/root/.config/Quillmoss/Brindlewick.reg", false},
    };
    for (const Case& c : cases) {
        if (c.inside) {
            EXPECT_NO_THROW(RequireInside(root, c.path)) << c.path;
            continue;
        }
        // Caught by hand because the message is checked too: it must contain the path as it was
        // passed in. Returning without a throw reaches ADD_FAILURE.
        try {
            RequireInside(root, c.path);
            ADD_FAILURE() << "accepted " << c.path;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.path.string()), std::string::npos) << e.what();
        }
    }
}

// This process itself was moved out of the caller's session by its main.
TEST(ProcessSession, TheStoreOfATestProcessLivesInItsPrivateHome) {
    const fs::path home = std::getenv("HOME");
    // rfind with position 0 can match only at the start, so this is a prefix test on the folder
    // that holds HOME. That folder then serves as the root the settings path must lie in.
    EXPECT_EQ(home.parent_path().filename().string().rfind("brindlewick-home-", 0), 0u) << home;
    EXPECT_NO_THROW(RequireInside(home.parent_path(), FileSettingsStore::DefaultPath()));
    EXPECT_EQ(std::getenv("WAYLAND_DISPLAY"), nullptr);
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
}

}  // namespace
}  // namespace bw::test
