#pragma once
// Settings files as regedit (Windows' and Wine's) exports them: a byte-order mark, then
// UTF-16LE with lines ending in CRLF. Made unit by unit here, apart from the codec.
#include <string>
#include <string_view>

namespace bw::test {

// What regedit writes before the values of the program's key.
inline constexpr std::u16string_view kRegeditHead =
    u"Windows Registry Editor Version 5.00\r\n"
    u"\r\n"
    u"[HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick]\r\n";

// The units of `text` as UTF-16LE bytes, without a mark.
inline std::string Utf16LeBytes(std::u16string_view text) {
    std::string out;
    for (const char16_t u : text) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

// A file of `text` as regedit writes it: the mark FF FE, then its UTF-16LE bytes.
inline std::string RegeditFile(std::u16string_view text) {
    return "\xFF\xFE" + Utf16LeBytes(text);
}

}  // namespace bw::test
