/*
 * Turns the argument list into a CommandLine or an error message, and builds the usage text, the
 * version text and the scale to use. The parser looks each name up among the toolkit's options
 * first and steps over a match; otherwise the matching row of kOptions checks the value and writes
 * it into the CommandLine. The usage is printed from that same table, so a new row is parsed and
 * listed alike.
 */
#include "app/command_line.h"

#include <algorithm>
#include <string_view>

#include "app/scale.h"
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
         // Assigned before it is tested, so a refused value also clears a scale set by an earlier
         // --scale.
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

// The toolkit's own options, which it reads from the same command line; true for those
// that take the next argument as their value.
struct ToolkitOption {
    std::string_view name;
    bool takesValue;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"-platform", true},        {"-platformpluginpath", true},
    {"-platformtheme", true},   {"-plugin", true},
    {"-qwindowgeometry", true}, {"-qwindowicon", true},
    {"-qwindowtitle", true},    {"-session", true},
    {"-display", true},         {"-style", true},
    {"-stylesheet", true},      {"-reverse", false},
    {"-widgetcount", false},    {"-nograb", false},
    {"-dograb", false},         {"-sync", false},
};

// Relies on the table being a built-in array, whose iterators are plain pointers and can be
// returned as they are; null when no row matches.
template <typename Table>
auto findIn(const Table& table, std::string_view name) -> decltype(&table[0]) {
    const auto it = std::find_if(std::begin(table), std::end(table),
                                 [&](const auto& o) { return o.name == name; });
    return it == std::end(table) ? nullptr : it;
}

std::string quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

}  // namespace

std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    const auto failed = [](const std::string& why) { return "brindlewick: " + why; };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!arg.starts_with("-")) return failed("unexpected argument " + quoted(arg));
        const std::size_t eq = arg.find('=');
        // Without '=' eq is npos and the whole argument is the name; "--scale=3" gives "--scale".
        const std::string_view name = arg.substr(0, eq);
        if (const ToolkitOption* toolkit = findIn(kToolkitOptions, name)) {
            // In "-style fusion" the second word must be skipped here, or the next round would
            // refuse it as an unexpected argument. When the option comes last, i merely passes the
            // end and the loop stops.
            if (toolkit->takesValue && eq == std::string_view::npos) ++i;
            continue;
        }
        const Option* option = findIn(kOptions, name);
        if (!option) return failed("unknown option " + quoted(name));
        std::string_view value;
        if (option->value.empty()) {
            if (eq != std::string_view::npos)
                return failed("option " + quoted(name) + " takes no value");
        } else if (eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken even if it starts with a dash: "--scale --help" hands
            // "--help" to the scale, which refuses it.
            value = args[++i];
        }  // a missing value is an empty one, which the option refuses
        // Rows apply in order, so a later --scale, or the later of --help and --version, wins; an
        // error further on still discards them all.
        if (const std::string why = option->apply(line, value); !why.empty()) return failed(why);
    }
    return line;
}

std::string UsageText() {
    std::string text =
        "Usage: brindlewick [OPTION]...\n"
        "The Brindlewick pocket LCD handheld on the desktop.\n\nOptions:\n";
    // The widest left column: "--scale N" and "--version" both come to 9, so "--help" gets 9 - 6 +
    // 3 = 6 spaces and the help texts line up.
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
    // A variable set to nothing counts as unset, without a warning.
    if (!scaleVariable || !*scaleVariable) return {};
    if (const auto scale = ParseScale(scaleVariable)) return {scale, {}};
    return {std::nullopt, "brindlewick: BRINDLEWICK_SCALE must be a whole number from 1 to " +
                              std::to_string(kLargestScale) + ", not \"" + scaleVariable +
                              "\"; using the screen's scale"};
}

}  // namespace bw
