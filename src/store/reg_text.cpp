#include "store/reg_text.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace bw {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

char FoldChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i])) return false;
    return true;
}

// Classified by ASCII alone: the C library's classes follow the locale, and a file must
// read the same whatever locale the toolkit has set.
bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimEnd(std::string_view s) {
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string_view TrimStart(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

// Reads a quoted string at the start of `s` (which begins with '"'), unescaping "\\" and
// "\"". Returns the text and leaves `s` after the closing quote; nullopt if unterminated.
std::optional<std::string> TakeQuoted(std::string_view& s) {
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            out += s[++i];
        } else if (s[i] == '"') {
            s.remove_prefix(i + 1);
            return out;
        } else {
            out += s[i];
        }
    }
    return std::nullopt;
}

std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + '"';
}

// The type prefix of a typed value ("dword", "hex", "hex(2)"), or nullopt when `data` does
// not start with one followed by ':'.
std::optional<std::string_view> TypePrefix(std::string_view data) {
    std::size_t i = 0;
    while (i < data.size() && IsAsciiAlnum(data[i])) ++i;
    if (i == 0) return std::nullopt;
    if (i < data.size() && data[i] == '(') {
        const std::size_t close = data.find(')', i);
        if (close == std::string_view::npos) return std::nullopt;
        i = close + 1;
    }
    if (i >= data.size() || data[i] != ':') return std::nullopt;
    return data.substr(0, i);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = FoldChar(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// hex(1) and hex(2) hold REG_SZ and REG_EXPAND_SZ text as UTF-16LE bytes: their text up to
// the first NUL, with anything outside ASCII as '?', which no integer contains anyway.
// nullopt when the bytes are malformed.
std::optional<std::string> DecodeUtf16Hex(std::string_view bytes) {
    std::vector<int> b;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == ',' || c == '\\' || c == '\r' || c == '\n' || IsBlank(c)) {
            ++i;
            continue;
        }
        if (i + 1 >= bytes.size()) return std::nullopt;
        const int hi = HexDigit(bytes[i]), lo = HexDigit(bytes[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        b.push_back(hi * 16 + lo);
        i += 2;
        if (i < bytes.size() && bytes[i] != ',' && bytes[i] != '\\' && !IsBlank(bytes[i]) &&
            bytes[i] != '\r' && bytes[i] != '\n')
            return std::nullopt;
    }
    if (b.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t k = 0; k + 1 < b.size(); k += 2) {
        const int unit = b[k] | (b[k + 1] << 8);
        if (unit == 0) break;
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return out;
}

// Recognises one logical line (a typed value's continuation lines included).
RegLine ClassifyLine(std::string_view raw) {
    RegLine line;
    line.raw = std::string(raw);
    const std::string_view s = TrimEnd(TrimStart(raw));
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') {
        line.kind = RegLine::Kind::Key;
        line.key = std::string(s.substr(1, s.size() - 2));
        return line;
    }
    if (s.empty() || s.front() != '"') return line;
    std::string_view rest = s;
    auto name = TakeQuoted(rest);
    if (!name) return line;
    rest = TrimStart(rest);
    if (rest.empty() || rest.front() != '=') return line;
    rest = TrimStart(rest.substr(1));
    if (!rest.empty() && rest.front() == '"') {
        auto text = TakeQuoted(rest);
        if (!text || !TrimEnd(rest).empty()) return line;
        line.kind = RegLine::Kind::StringValue;
        line.name = std::move(*name);
        line.text = text->substr(0, text->find('\0'));
        return line;
    }
    const auto type = TypePrefix(rest);
    if (!type) return line;
    line.kind = RegLine::Kind::TypedValue;
    line.name = std::move(*name);
    if ((*type == "hex(1)" || *type == "hex(2)") && !s.ends_with('\\')) {
        if (auto text = DecodeUtf16Hex(rest.substr(type->size() + 1))) {
            line.kind = RegLine::Kind::StringValue;
            line.text = std::move(*text);
        }
    }
    return line;
}

// A typed value whose last physical line ends in a backslash goes on to the next line.
bool Continues(std::string_view raw) {
    return TrimEnd(raw).ends_with('\\');
}

std::string ValueLine(std::string_view name, std::string_view text) {
    return Quote(name) + "=" + Quote(text);
}

std::string KeyLine(std::string_view key) {
    return "[" + std::string(key) + "]";
}

bool IsValue(const RegLine& l) {
    return l.kind == RegLine::Kind::StringValue || l.kind == RegLine::Kind::TypedValue;
}

// Hands each logical line of `text` to `visit`, in order. With `valuesOnly`, lines that
// can be neither a key nor a value are passed over unread: a reader needs no more, and a
// huge file of anything else costs it no memory.
template <class Visit>
void ForEachRegLine(std::string_view text, bool valuesOnly, Visit&& visit) {
    const auto takeLine = [&text] {
        const std::size_t nl = text.find('\n');
        const std::string_view physical = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        return physical;
    };
    while (!text.empty()) {
        const std::string_view physical = takeLine();
        if (valuesOnly) {
            const std::string_view s = TrimStart(physical);
            if (s.empty() || (s.front() != '[' && s.front() != '"')) continue;
        }
        RegLine line = ClassifyLine(physical);
        if (line.kind == RegLine::Kind::TypedValue && Continues(line.raw)) {
            std::string raw = std::move(line.raw);
            while (!text.empty() && Continues(raw)) {
                raw += '\n';
                raw += takeLine();
            }
            line = ClassifyLine(raw);
        }
        visit(std::move(line));
    }
}

// Follows the sections of a file line by line and tells which lines hold `name` in `key`.
class ValueMatch {
  public:
    ValueMatch(std::string_view key, std::string_view name) : key_(key), name_(name) {}
    bool operator()(const RegLine& l) {
        if (l.kind == RegLine::Kind::Key) inKey_ = SameFolded(l.key, key_);
        return inKey_ && IsValue(l) && SameFolded(l.name, name_);
    }

  private:
    std::string_view key_, name_;
    bool inKey_ = false;
};

}  // namespace

std::vector<RegLine> ParseRegText(std::string_view text) {
    std::vector<RegLine> lines;
    ForEachRegLine(text, false, [&lines](RegLine&& l) { lines.push_back(std::move(l)); });
    return lines;
}

const RegLine* FindRegValue(const std::vector<RegLine>& lines, std::string_view key,
                            std::string_view name) {
    const RegLine* found = nullptr;
    ValueMatch match(key, name);
    for (const RegLine& l : lines)
        if (match(l)) found = &l;
    return found;
}

std::optional<RegLine> FindRegValueIn(std::string_view text, std::string_view key,
                                      std::string_view name) {
    std::optional<RegLine> found;
    ValueMatch match(key, name);
    ForEachRegLine(text, true, [&](RegLine&& l) {
        if (match(l)) found = std::move(l);
    });
    return found;
}

// Two passes over the text, keeping no line but the one at hand: the first learns whether
// the value is there and where a new one would go, the second writes the result. A write
// then needs the file's size twice (its text and the result), whatever the file holds.
namespace {

struct EditPlan {
    bool header = false;    // the text starts with the export header
    bool present = false;   // the value is there: its first line is replaced
    std::size_t lines = 0;  // logical lines
    // The key's first section: the line after its last non-blank line, and whether that
    // line is left open by a trailing backslash.
    std::optional<std::size_t> sectionEnd;
    bool sectionEndContinues = false;
    bool lastBlank = true;  // the last line is blank, or there is none
};

EditPlan PlanEdit(std::string_view fileText, std::string_view key, std::string_view name) {
    EditPlan plan;
    ValueMatch match(key, name);
    bool inFirstSection = false, firstSectionDone = false;
    ForEachRegLine(fileText, false, [&](RegLine&& l) {
        if (plan.lines == 0) plan.header = TrimEnd(l.raw) == kHeader;
        if (l.kind == RegLine::Kind::Key) {
            if (inFirstSection) firstSectionDone = true;
            inFirstSection = !firstSectionDone && !plan.sectionEnd && SameFolded(l.key, key);
        }
        plan.present = plan.present || match(l);
        const bool blank = TrimEnd(l.raw).empty();
        ++plan.lines;
        if (inFirstSection && !blank) {
            plan.sectionEnd = plan.lines;
            plan.sectionEndContinues = Continues(l.raw);
        }
        plan.lastBlank = blank;
    });
    return plan;
}

void AppendLine(std::string& out, std::string_view raw) {
    out += raw;
    out += '\n';
}

}  // namespace

std::string SetRegValue(std::string_view fileText, std::string_view key, std::string_view name,
                        std::string_view text, std::string_view lineEnd) {
    const EditPlan plan = PlanEdit(fileText, key, name);
    const std::string valueLine = ValueLine(name, text);
    std::string out;
    out.reserve(fileText.size() + kHeader.size() + key.size() + valueLine.size() + 16);
    // A kept line ends in its own '\n' (any '\r' before it is part of the line).
    const auto writeLine = [&out, lineEnd](std::string_view line) {
        out += line;
        out += lineEnd;
    };
    if (!plan.header) {
        writeLine(kHeader);
        writeLine("");
    }
    // A new value: at the end of the key's first section, or in a new section at the end.
    // A line left open by a trailing backslash would swallow the next one; a blank line
    // closes it.
    const std::size_t insertAt = plan.sectionEnd.value_or(plan.lines);
    const auto insert = [&] {
        if (plan.sectionEnd ? plan.sectionEndContinues : !plan.lastBlank) writeLine("");
        if (!plan.sectionEnd) writeLine(KeyLine(key));
        writeLine(valueLine);
    };
    ValueMatch match(key, name);
    bool replaced = false;
    std::size_t index = 0;
    ForEachRegLine(fileText, false, [&](RegLine&& l) {
        if (!plan.present && index == insertAt) insert();
        ++index;
        if (!match(l)) {
            AppendLine(out, l.raw);
        } else if (!replaced) {  // later lines of the name are dropped
            writeLine(valueLine);
            replaced = true;
        }
    });
    if (!plan.present && index == insertAt) insert();
    return out;
}

bool ParseStoredInteger(std::string_view text, int& out) {
    // The original's conversion (the toolkit's Val) passed over leading spaces and nothing
    // else: a value that began with a tab read as the default there, and so it does here.
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        if (value > limit) return false;
    }
    out = static_cast<int>(negative ? -value : value);
    return true;
}

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// UTF-8's scheme for any code point, a lone surrogate's unit included.
void AppendUtf8(std::string& out, char32_t c) {
    const auto byte = [&out](char32_t b) { out += static_cast<char>(b); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | c >> 6);
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | c >> 12);
        byte(0x80 | (c >> 6 & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | c >> 18);
        byte(0x80 | (c >> 12 & 0x3F));
        byte(0x80 | (c >> 6 & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    const auto unit = [bytes](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                     static_cast<unsigned char>(bytes[i + 1]) << 8);
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t u = unit(i);
        if (IsHighSurrogate(u) && i + 3 < bytes.size() && IsLowSurrogate(unit(i + 2))) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00));
            i += 2;
        } else {
            AppendUtf8(out, u);
        }
    }
    if (i < bytes.size()) AppendUtf8(out, kReplacement);
    return out;
}

// The code point that starts `text`, and how many bytes it takes; a byte that starts none
// (a stray continuation, a cut or overlong sequence) is U+FFFD of one byte. Three-byte
// surrogates pass, as Utf16LeToUtf8 makes them.
std::pair<char32_t, std::size_t> TakeUtf8(std::string_view text) {
    const auto at = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || length > text.size()) return {kReplacement, 1};
    char32_t c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((at(k) & 0xC0) != 0x80) return {kReplacement, 1};
        c = c << 6 | (at(k) & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF) return {kReplacement, 1};
    return {c, length};
}

std::string Utf8ToUtf16Le(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2 + kUtf16LeMark.size());
    out += kUtf16LeMark;
    const auto append = [&out](char32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    while (!text.empty()) {
        const auto [c, length] = TakeUtf8(text);
        text.remove_prefix(length);
        if (c < 0x10000) {
            append(c);
        } else {
            append(0xD800 + ((c - 0x10000) >> 10));
            append(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

}  // namespace

RegFileText::RegFileText(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeMark)) {
        encoding_ = RegEncoding::Utf16Le;
        decoded_ = Utf16LeToUtf8(bytes.substr(kUtf16LeMark.size()));
    } else if (bytes.starts_with(kUtf8Mark)) {
        encoding_ = RegEncoding::Utf8WithBom;
        utf8_ = bytes.substr(kUtf8Mark.size());
    } else {
        utf8_ = bytes;
    }
}

std::string_view RegFileText::Text() const {
    return encoding_ == RegEncoding::Utf16Le ? std::string_view(decoded_) : utf8_;
}

std::string EncodeRegText(std::string_view text, RegEncoding encoding) {
    switch (encoding) {
        case RegEncoding::Utf8: break;
        case RegEncoding::Utf8WithBom: return std::string(kUtf8Mark).append(text);
        case RegEncoding::Utf16Le: return Utf8ToUtf16Le(text);
    }
    return std::string(text);
}

std::string SetRegFileValue(std::string_view file, std::string_view key, std::string_view name,
                            std::string_view text) {
    const RegFileText decoded(file);
    const RegEncoding encoding = decoded.Encoding();
    std::string edited = SetRegValue(decoded.Text(), key, name, text,
                                     encoding == RegEncoding::Utf16Le ? "\r\n" : "\n");
    // Most files are this program's own: no second copy of a big one.
    if (encoding == RegEncoding::Utf8) return edited;
    return EncodeRegText(edited, encoding);
}

int StoredIntegerOf(StoredType type, std::string_view text, const std::string& name,
                    int defaultValue) {
    if (type != StoredType::String) throw StoreError("Invalid data type for '" + name + "'");
    int value = 0;
    return ParseStoredInteger(text.substr(0, text.find('\0')), value) ? value : defaultValue;
}

int ReadRegInteger(std::string_view file, std::string_view key, const std::string& name,
                   int defaultValue) {
    const RegFileText decoded(file);
    const std::optional<RegLine> found = FindRegValueIn(decoded.Text(), key, name);
    if (!found) return defaultValue;
    const StoredType type =
        found->kind == RegLine::Kind::TypedValue ? StoredType::Other : StoredType::String;
    return StoredIntegerOf(type, found->text, name, defaultValue);
}

std::string RegKeyOf(std::string_view keyPath, std::string_view section) {
    std::string key = std::string(kRegRoot) + std::string(keyPath);
    if (!section.empty()) key += "\\" + std::string(section);
    return key;
}

TextSettingsStore::TextSettingsStore(std::string text, Persist persist)
    : text_(std::move(text)), persist_(std::move(persist)) {}

void TextSettingsStore::Open(const std::string& keyPath) {
    keyPath_ = keyPath;
    opened_ = true;
}

int TextSettingsStore::ReadInteger(const std::string& section, const std::string& name,
                                   int defaultValue) {
    if (!opened_) return defaultValue;
    return ReadRegInteger(text_, RegKeyOf(keyPath_, section), name, defaultValue);
}

void TextSettingsStore::WriteInteger(const std::string& section, const std::string& name,
                                     int value) {
    if (!opened_) return;  // no key to write into, and nothing to report
    std::string updated =
        SetRegFileValue(text_, RegKeyOf(keyPath_, section), name, std::to_string(value));
    // Kept only once it is stored, so what is read never runs ahead of what was kept.
    if (persist_) persist_(updated);
    text_ = std::move(updated);
}

}  // namespace bw
