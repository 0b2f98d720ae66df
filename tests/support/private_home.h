#pragma once
// Tests never read or write the caller's own session: a test process, and every program a
// test starts, lives in a home of its own under a temporary folder, and a test that would
// write outside its folders stops, naming the path.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bw::test {

// HOME and the XDG base folders under `root`, created (the runtime folder 0700).
struct PrivateHome {
    explicit PrivateHome(const std::filesystem::path& root);
    std::filesystem::path home, config, data, cache, state, runtime;
};

// One change to an environment: set `name` to `value`, or remove it when value is empty.
struct EnvSetting {
    std::string name;
    std::optional<std::string> value;
};

// The variables that point a program at a home and a session, each replaced or removed.
std::vector<EnvSetting> PrivateSessionSettings(const PrivateHome& home);

// `base` ("NAME=value" entries) with every setting applied: a set replaces any entry of
// that name, so a value inherited from the caller never wins.
std::vector<std::string> ApplyEnvironment(const std::vector<std::string>& base,
                                          const std::vector<EnvSetting>& settings);

// This process's environment as "NAME=value" entries.
std::vector<std::string> CurrentEnvironment();

// The settings file a program would use under that environment.
std::filesystem::path SettingsFileUnder(const std::vector<std::string>& environment);

// Throws std::runtime_error naming `path` unless it lies inside `root`.
void RequireInside(const std::filesystem::path& root, const std::filesystem::path& path);

// Moves this test process into a private home and session of its own (removed at exit);
// offscreen Qt and SDL's dummy audio unless a test asks for others. Call first in main().
void IsolateFromCallersSession();

}  // namespace bw::test
