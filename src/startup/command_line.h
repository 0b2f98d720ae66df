#pragma once
// The program's options, parsed before the toolkit starts: --help and --version open no
// window, and the scale must be known by then. Each option is one row of the table in
// command_line.cpp: its name, the placeholder of its value (none for a flag), its help
// line and what it sets. A value is written "--name VALUE" or "--name=VALUE". The
// toolkit's own options (-platform, -display, ...) are taken exactly as the toolkit reads
// them and handed on to it; anything else is an error.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace bw {

struct CommandLine {
    std::optional<int> scale;  // --scale N; none: BRINDLEWICK_SCALE or the screen's
    enum class Request { Run, Help, Version };
    Request request = Request::Run;
    // The toolkit's options, in their order and spelling, for the toolkit to read. A path
    // among their values is made absolute: the program changes its working folder first.
    std::vector<std::string> toolkitArguments;
};

// `args` start with the program's name; `startFolder` is the folder the program was started
// in. The options, or the message that explains what is wrong with them (the usage follows
// it on stderr, and the exit status is kExitUsage).
std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args,
                                                        const std::filesystem::path& startFolder);

// A path the user gave (an option's value, BRINDLEWICK_ASSETS), read against the folder the
// program was started in, since the program then changes to its data folder. An empty or
// absolute path is kept as it is.
std::string FromStartFolder(const std::filesystem::path& startFolder, const std::string& path);

// The usage: a synopsis line, what the program is, one line per option.
std::string UsageText();
std::string VersionText();

// Exit status after a usage error.
inline constexpr int kExitUsage = 2;

// What the scale comes to: the option, else the variable `scaleVariable` (null when unset),
// else none (the screen's own). A bad variable adds a warning and counts as unset.
struct ScaleChoice {
    std::optional<int> scale;
    std::string warning;
};
ScaleChoice ChooseScale(const CommandLine& options, const char* scaleVariable);

}  // namespace bw
