#pragma once
// The settings store on a text file in the registry-export format:
//   Windows Registry Editor Version 5.00
//   [HKEY_CURRENT_USER\Software\Quillmoss\Brindlewick]
//   "Name"="text"
// Names fold case; every write re-reads the file under an exclusive lock, changes one
// value, keeps every other line and replaces the file atomically.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings_store.h"

namespace bw {

// One logical line of a registry-export file. A typed value continued with a trailing
// backslash spans several physical lines; `raw` holds them all, so a rewrite keeps every
// line that it does not change exactly as it was.
struct RegLine {
    enum class Kind { Other, Key, StringValue, TypedValue };
    Kind kind = Kind::Other;
    std::string raw;   // the physical lines, joined with '\n', without the last newline
    std::string key;   // Key: the path between the brackets
    std::string name;  // values: the unescaped name
    std::string text;  // StringValue: the unescaped text
};

// Splits a file's text into logical lines. Pure and total: any input parses, and what it
// does not recognise comes back as Kind::Other.
std::vector<RegLine> ParseRegText(std::string_view text);

// The value `name` of the section `key` (both matched without regard to case): the last
// such line, as an import would leave it; null when there is none.
const RegLine* FindRegValue(const std::vector<RegLine>& lines, std::string_view key,
                            std::string_view name);

// The same value found in the file's text directly, keeping none of its other lines.
std::optional<RegLine> FindRegValueIn(std::string_view text, std::string_view key,
                                      std::string_view name);

// The file's text with `name` in `key` set to the string `text`: the first line of that
// name is replaced, later ones are dropped, a new one goes at the end of the key's first
// section (or a new section at the end); every other line stays as it was.
std::string SetRegValue(std::string_view fileText, std::string_view key, std::string_view name,
                        std::string_view text);

// Text to integer as the store reads it: optional leading blanks, an optional sign and
// decimal digits, in the 32-bit range; anything else gives false.
bool ParseStoredInteger(std::string_view text, int& out);

class FileSettingsStore final : public SettingsStore {
  public:
    explicit FileSettingsStore(std::filesystem::path file);

    // $XDG_CONFIG_HOME/Quillmoss/Brindlewick.reg, or ~/.config/... when it is unset.
    static std::filesystem::path DefaultPath();
    // The same for given values of XDG_CONFIG_HOME and HOME (null: unset).
    static std::filesystem::path DefaultPathFor(const char* xdgConfigHome, const char* home);

    void Open(const std::string& keyPath) override;
    int ReadInteger(const std::string& section, const std::string& name, int defaultValue) override;
    void WriteInteger(const std::string& section, const std::string& name, int value) override;

    const std::filesystem::path& File() const { return file_; }

  private:
    std::string KeyOf(const std::string& section) const;

    std::filesystem::path file_;
    std::string keyPath_;  // "HKEY_CURRENT_USER\<key path>", empty until Open
};

}  // namespace bw
