#pragma once
// The settings kept as text in the registry-export format, with no file system in sight:
//   Windows Registry Editor Version 5.00
//   [HKEY_CURRENT_USER\Software\Quillmoss\Brindlewick]
//   "Name"="text"
// Names fold case. A write changes one value and keeps every other line as it was, so the
// same text can live in a file on the desktop or in a browser's storage. The text functions
// below take UTF-8 without a byte-order mark; the file functions take a file's bytes in any
// encoding of RegEncoding.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings_store.h"

namespace bw {

inline constexpr std::string_view kRegRoot = "HKEY_CURRENT_USER\\";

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

// The same value found in the text directly, keeping none of its other lines.
std::optional<RegLine> FindRegValueIn(std::string_view text, std::string_view key,
                                      std::string_view name);

// The text with `name` in `key` set to the string `text`: the first line of that name is
// replaced, later ones are dropped, a new one goes at the end of the key's first section
// (or a new section at the end); every other line stays as it was. The lines it writes end
// in `lineEnd`.
std::string SetRegValue(std::string_view fileText, std::string_view key, std::string_view name,
                        std::string_view text, std::string_view lineEnd = "\n");

// How a settings file's bytes are encoded. This program writes UTF-8 without a mark; an
// editor may save UTF-8 with one; regedit (Windows' and Wine's) exports UTF-16LE with a
// byte-order mark and CRLF, as a user moving settings from Windows brings them.
enum class RegEncoding { Utf8, Utf8WithBom, Utf16Le };

// A file's bytes as the text functions read them: UTF-8 without the byte-order mark, viewed
// in place unless the file is UTF-16 (`bytes` must outlive it). In UTF-16, a lone surrogate
// is carried as the three bytes UTF-8's scheme gives its unit (as WTF-8 does), so that a
// write puts it back; a last odd byte, half a unit, reads as U+FFFD. Neither can be part of
// a value's name or number, so a line holding one reads as damaged.
class RegFileText {
  public:
    explicit RegFileText(std::string_view bytes);
    RegFileText(const RegFileText&) = delete;
    RegFileText& operator=(const RegFileText&) = delete;

    RegEncoding Encoding() const { return encoding_; }
    std::string_view Text() const;

  private:
    RegEncoding encoding_ = RegEncoding::Utf8;
    std::string_view utf8_;  // UTF-8: the bytes after any mark
    std::string decoded_;    // UTF-16: the text made from them
};

// `text` (UTF-8) as the bytes of a file in `encoding`, with its byte-order mark. Bytes that
// are no UTF-8 become U+FFFD in UTF-16.
std::string EncodeRegText(std::string_view text, RegEncoding encoding);

// SetRegValue on a file's bytes: the result keeps the file's own encoding and mark, so a
// file exported by regedit can be imported by it again; there the lines written end in CRLF
// as regedit's own do.
std::string SetRegFileValue(std::string_view file, std::string_view key, std::string_view name,
                            std::string_view text);

// Text to integer as the store reads it: optional leading spaces, an optional sign and
// decimal digits, in the 32-bit range; anything else (a tab or any other blank included)
// gives false.
bool ParseStoredInteger(std::string_view text, int& out);

// What kind of value a store holds under a name: text (REG_SZ or REG_EXPAND_SZ, and their
// lines in a file) or any other type (REG_DWORD, binary, ...).
enum class StoredType { String, Other };

// The integer a stored value gives, wherever it is stored (a file's line, a registry value):
// a string's text up to its first NUL by ParseStoredInteger, the default when that is no
// number; a value of any other type is a StoreError naming it.
int StoredIntegerOf(StoredType type, std::string_view text, const std::string& name,
                    int defaultValue);

// The integer `name` of `key` in a file's bytes: the default when it is absent or not a
// number; a StoreError when it has a type other than string.
int ReadRegInteger(std::string_view file, std::string_view key, const std::string& name,
                   int defaultValue);

// "HKEY_CURRENT_USER\<keyPath>", and "\<section>" after it unless the section is empty.
std::string RegKeyOf(std::string_view keyPath, std::string_view section);

// The store over a file's bytes held in memory (any RegEncoding). After each write the whole
// new text goes to `persist`, which keeps it where it lives and throws a StoreError when it
// cannot; the text in memory changes only once it was kept.
class TextSettingsStore final : public SettingsStore {
  public:
    using Persist = std::function<void(const std::string& text)>;

    explicit TextSettingsStore(std::string text = {}, Persist persist = {});

    void Open(const std::string& keyPath) override;
    int ReadInteger(const std::string& section, const std::string& name, int defaultValue) override;
    void WriteInteger(const std::string& section, const std::string& name, int value) override;

    const std::string& Text() const { return text_; }

  private:
    std::string text_;
    Persist persist_;
    std::string keyPath_;
    bool opened_ = false;
};

}  // namespace bw
