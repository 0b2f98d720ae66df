#pragma once
// The program's own options, read before the toolkit starts (the scale must be known by
// then). Options of the toolkit itself (-platform, -display, ...) pass through untouched.
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace bw {

struct CommandLine {
    std::optional<int> scale;  // --scale N; none: BRINDLEWICK_SCALE or the screen's
};

// The options, or the message that explains what is wrong with them.
std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args);

// What the scale comes to: the option, else the variable `scaleVariable` (null when unset),
// else none (the screen's own). A bad variable adds a warning and counts as unset.
struct ScaleChoice {
    std::optional<int> scale;
    std::string warning;
};
ScaleChoice ChooseScale(const CommandLine& options, const char* scaleVariable);

}  // namespace bw
