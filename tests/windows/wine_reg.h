#pragma once
// For tests on Linux that check or set up what the Windows program finds in its registry:
// tests/windows/wine-reg.sh run on the prefix in BW_WINEPREFIX (the test's own). The
// script's path comes from the build as BW_WINE_REG.
#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bw::test {

struct WineRegResult {
    int status = -1;
    std::string out;  // what the script printed, its last newline dropped
};

inline std::string ShellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// wine-reg.sh with `args`: "value KEY NAME", "set KEY NAME TYPE DATA", "delete KEY [NAME]",
// "import FILE", "export KEY FILE".
inline WineRegResult WineReg(const std::vector<std::string>& args) {
    std::string command = ShellQuoted(BW_WINE_REG);
    for (const std::string& a : args) command += " " + ShellQuoted(a);
    WineRegResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) result.out.append(buf, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!result.out.empty() && result.out.back() == '\n') result.out.pop_back();
    return result;
}

// "TYPE DATA" of a value (e.g. "REG_SZ 120"), or nullopt when there is none.
inline std::optional<std::string> WineRegValue(const std::string& key, const std::string& name) {
    WineRegResult r = WineReg({"value", key, name});
    if (r.status != 0) return std::nullopt;
    return r.out;
}

}  // namespace bw::test
