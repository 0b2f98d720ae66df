#include "app/command_line.h"

#include "app/scale.h"

namespace bw {

namespace {

std::string badScale(const std::string& value) {
    return "brindlewick: --scale takes a whole number from 1 to " + std::to_string(kLargestScale) +
           ", not \"" + value + "\"";
}

}  // namespace

std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string value;
        if (a == "--scale") {
            if (i + 1 >= args.size()) return badScale("");
            value = args[++i];
        } else if (a.rfind("--scale=", 0) == 0) {
            value = a.substr(8);
        } else {
            continue;
        }
        options.scale = ParseScale(value);
        if (!options.scale) return badScale(value);
    }
    return options;
}

ScaleChoice ChooseScale(const CommandLine& options, const char* scaleVariable) {
    if (options.scale) return {options.scale, {}};
    if (!scaleVariable || !*scaleVariable) return {};
    if (const auto scale = ParseScale(scaleVariable)) return {scale, {}};
    return {std::nullopt, "brindlewick: BRINDLEWICK_SCALE must be a whole number from 1 to " +
                              std::to_string(kLargestScale) + ", not \"" + scaleVariable +
                              "\"; using the screen's scale"};
}

}  // namespace bw
