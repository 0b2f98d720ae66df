#pragma once
// The program's texts are UTF-8; Windows' wide functions take UTF-16.
#include <string>
#include <string_view>

namespace bw {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace bw
