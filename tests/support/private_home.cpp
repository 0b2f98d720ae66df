/*
 * Gives tests a home of their own, so that settings and other user files land in a temporary
 * folder. One route changes this process: it makes the folder, points the environment at it, then
 * checks where the settings file would go. The other works on lists of "NAME=value" strings and
 * leaves the process's environment alone. Both can take their changes from the same settings list,
 * in which a setting without a value removes the name.
 */
#include "support/private_home.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "shell/file_settings_store.h"

extern char** environ;

namespace bw::test {

namespace fs = std::filesystem;

namespace {

// The "=" in the prefix keeps HOME from matching HOMEPATH=x. A repeated name yields its last
// value, and "HOME=" yields an empty string, not nullopt.
std::optional<std::string> valueIn(const std::vector<std::string>& environment,
                                   const std::string& name) {
    const std::string prefix = name + "=";
    std::optional<std::string> found;
    for (const std::string& e : environment)
        if (e.starts_with(prefix)) found = e.substr(prefix.size());
    return found;
}

void apply(const std::vector<EnvSetting>& settings) {
    for (const EnvSetting& s : settings)
        s.value ? ::setenv(s.name.c_str(), s.value->c_str(), 1) : ::unsetenv(s.name.c_str());
}

// The folder of this process's private home, removed when the process ends.
struct ProcessHome {
    fs::path root;
    // The error code keeps a failed removal from throwing out of a destructor.
    ~ProcessHome() {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
};

}  // namespace

PrivateHome::PrivateHome(const fs::path& root)
    : home(root / "home"),
      config(root / "config"),
      data(root / "data"),
      cache(root / "cache"),
      state(root / "state"),
      runtime(root / "runtime") {
    for (const fs::path* p : {&home, &config, &data, &cache, &state, &runtime})
        fs::create_directories(*p);
    // The XDG rules want the runtime folder open to its owner alone, whatever the umask left.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
}

std::vector<EnvSetting> PrivateSessionSettings(const PrivateHome& h) {
    return {
        {"HOME", h.home.string()},
        {"XDG_CONFIG_HOME", h.config.string()},
        {"XDG_DATA_HOME", h.data.string()},
        {"XDG_CACHE_HOME", h.cache.string()},
        {"XDG_STATE_HOME", h.state.string()},
        {"XDG_RUNTIME_DIR", h.runtime.string()},
        // A caller's Wayland session must not pull a test's program onto it.
        {"WAYLAND_DISPLAY", std::nullopt},
        {"BRINDLEWICK_ASSETS", std::nullopt},
        {"QT_SCALE_FACTOR", std::nullopt},
        // Nor its scale: a test's program is at the scale the test asks for.
        {"BRINDLEWICK_SCALE", std::nullopt},
        {"QT_SCREEN_SCALE_FACTORS", std::nullopt},
        {"QT_ENABLE_HIGHDPI_SCALING", std::nullopt},
    };
}

// Kept entries stay in order and new values go at the end: A=1, HOME=/u with HOME set to /t and A
// unset gives just HOME=/t.
std::vector<std::string> ApplyEnvironment(const std::vector<std::string>& base,
                                          const std::vector<EnvSetting>& settings) {
    std::vector<std::string> out;
    for (const std::string& e : base) {
        // An entry without "=" counts whole as its name, since substr takes npos as the rest.
        const std::string name = e.substr(0, e.find('='));
        bool replaced = false;
        for (const EnvSetting& s : settings) replaced = replaced || s.name == name;
        if (!replaced) out.push_back(e);
    }
    for (const EnvSetting& s : settings)
        if (s.value) out.push_back(s.name + "=" + *s.value);
    return out;
}

std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) out.emplace_back(*e);
    return out;
}

fs::path SettingsFileUnder(const std::vector<std::string>& environment) {
    const auto xdg = valueIn(environment, "XDG_CONFIG_HOME");
    const auto home = valueIn(environment, "HOME");
    return FileSettingsStore::DefaultPathFor(xdg ? xdg->c_str() : nullptr,
                                             home ? home->c_str() : nullptr);
}

void RequireInside(const fs::path& root, const fs::path& path) {
    const fs::path r = fs::weakly_canonical(root), p = fs::weakly_canonical(path);
    // Compares whole path components, so /tmp/ab/x is not inside /tmp/a. The root itself is
    // refused too, because the path then ends where the root does.
    const auto [end, at] = std::mismatch(r.begin(), r.end(), p.begin(), p.end());
    if (end != r.end() || at == p.end())
        throw std::runtime_error("a test would write outside its temporary folders: " +
                                 path.string());
}

// Must run before other threads start, as setenv may clash with their reads of the environment.
void IsolateFromCallersSession() {
    // Being static, it is destroyed on std::exit too, so a failed check below still removes the
    // folder.
    static ProcessHome process;
    std::string tmpl = (fs::temp_directory_path() / "brindlewick-home-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    // Set only once mkdtemp has succeeded; until then the empty root tells the destructor to
    // remove nothing.
    process.root = tmpl;
    apply(PrivateSessionSettings(PrivateHome(process.root)));
    apply({{"QT_QPA_PLATFORM", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}});
    try {
        RequireInside(process.root, FileSettingsStore::DefaultPath());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::exit(1);
    }
}

}  // namespace bw::test
