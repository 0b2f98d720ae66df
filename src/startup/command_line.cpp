#include "startup/command_line.h"

#include <algorithm>
#include <string_view>

#include "startup/scale.h"
#include "launcher/application.h"

namespace bw {

namespace {

struct Option {
    std::string_view name;
    std::string_view value;  // the value's placeholder in the usage; empty for a flag
    std::string_view help;
    // Sets what the option asks for; the message when its value is malformed, else empty.
    std::string (*apply)(CommandLine& line, std::string_view value);
};

std::string badScale(std::string_view value) {
    return "--scale takes a whole number from 1 to " + std::to_string(kLargestScale) + ", not \"" +
           std::string(value) + "\"";
}

constexpr Option kOptions[] = {
    {"--scale", "N", "draw the handheld N times larger, N from 1 to 4",
     [](CommandLine& line, std::string_view value) {
         line.scale = ParseScale(value);
         return line.scale ? std::string() : badScale(value);
     }},
    {"--help",
     {},
     "show this help and end",
     [](CommandLine& line, std::string_view) {
         line.request = CommandLine::Request::Help;
         return std::string();
     }},
    {"--version",
     {},
     "show the version and end",
     [](CommandLine& line, std::string_view) {
         line.request = CommandLine::Request::Version;
         return std::string();
     }},
};

// The toolkit's own options, as Qt 6.4 reads them: each with one dash or two, a flag alone,
// a value as the next argument, and only the three marked so also as "-name=VALUE". The
// X11 platform's own (-display to -dograb) are taken on every platform, where the toolkit
// leaves them unread, as it does any option it does not know.
enum class Value { None, Next, NextOrJoined };
struct ToolkitOption {
    std::string_view name;
    Value value;
    bool isPath = false;  // a file or folder, which a relative value names from the start
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"-platform", Value::Next},
    {"-platformpluginpath", Value::Next, true},
    {"-platformtheme", Value::Next},
    {"-plugin", Value::Next},
    {"-qwindowgeometry", Value::Next},
    {"-qwindowicon", Value::Next},  // a relative one names an icon of the theme
    {"-qwindowtitle", Value::Next},
    {"-session", Value::Next},
    {"-style", Value::NextOrJoined},
    {"-stylesheet", Value::NextOrJoined, true},
    {"-qmljsdebugger", Value::NextOrJoined},
    {"-reverse", Value::None},
    {"-testability", Value::None},
    {"-widgetcount", Value::None},
    {"-qdevel", Value::None},
    {"-qdebug", Value::None},
    {"-display", Value::Next},
    {"-geometry", Value::Next},
    {"-title", Value::Next},
    {"-icon", Value::Next},
    {"-name", Value::Next},
    {"-visual", Value::Next},
    {"-nograb", Value::None},
    {"-dograb", Value::None},
};

template <typename Table>
auto findIn(const Table& table, std::string_view name) -> decltype(&table[0]) {
    const auto it = std::find_if(std::begin(table), std::end(table),
                                 [&](const auto& o) { return o.name == name; });
    return it == std::end(table) ? nullptr : it;
}

std::string inQuotes(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// The toolkit takes "--name" as "-name".
const ToolkitOption* findToolkitOption(std::string_view name) {
    if (name.starts_with("--")) name.remove_prefix(1);
    return findIn(kToolkitOptions, name);
}

// Hands a toolkit option on, with its value; the message when it is malformed, else empty.
std::string takeToolkitOption(const ToolkitOption& option, const std::vector<std::string>& args,
                              std::size_t& i, const std::filesystem::path& startFolder,
                              CommandLine& line) {
    const std::string& arg = args[i];
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const auto given = [&](const std::string& value) {
        return option.isPath ? FromStartFolder(startFolder, value) : value;
    };
    if (eq != std::string::npos) {
        if (option.value == Value::None) return "option " + inQuotes(name) + " takes no value";
        if (option.value == Value::Next)
            return "option " + inQuotes(name) + " takes its value as the next argument";
        line.toolkitArguments.push_back(name + "=" + given(arg.substr(eq + 1)));
        return {};
    }
    line.toolkitArguments.push_back(arg);
    if (option.value == Value::None) return {};
    if (i + 1 == args.size()) return "option " + inQuotes(name) + " needs a value";
    line.toolkitArguments.push_back(given(args[++i]));
    return {};
}

}  // namespace

std::string FromStartFolder(const std::filesystem::path& startFolder, const std::string& path) {
    if (path.empty() || std::filesystem::path(path).is_absolute()) return path;
    return (startFolder / path).string();
}

std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args,
                                                        const std::filesystem::path& startFolder) {
    CommandLine line;
    const auto failed = [](const std::string& why) { return "brindlewick: " + why; };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!arg.starts_with("-")) return failed("unexpected argument " + inQuotes(arg));
        const std::size_t eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        if (const ToolkitOption* toolkit = findToolkitOption(name)) {
            const std::string why = takeToolkitOption(*toolkit, args, i, startFolder, line);
            if (!why.empty()) return failed(why);
            continue;
        }
        const Option* option = findIn(kOptions, name);
        if (!option) return failed("unknown option " + inQuotes(name));
        std::string_view value;
        if (option->value.empty()) {
            if (eq != std::string_view::npos)
                return failed("option " + inQuotes(name) + " takes no value");
        } else if (eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        }  // a missing value is an empty one, which the option refuses
        if (const std::string why = option->apply(line, value); !why.empty()) return failed(why);
    }
    return line;
}

std::string UsageText() {
    std::string text =
        "Usage: brindlewick [OPTION]...\n"
        "The Brindlewick pocket LCD handheld on the desktop.\n\nOptions:\n";
    std::size_t width = 0;
    for (const Option& o : kOptions)
        width = std::max(width, o.name.size() + (o.value.empty() ? 0 : o.value.size() + 1));
    for (const Option& o : kOptions) {
        std::string left(o.name);
        if (!o.value.empty()) left += " " + std::string(o.value);
        text +=
            "  " + left + std::string(width - left.size() + 3, ' ') + std::string(o.help) + "\n";
    }
    return text;
}

std::string VersionText() {
    return std::string("Brindlewick (Orvane, Glimmerdial) Simulator, ") + kVersionLabel + "\n";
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
