/*
 * Finds a file's bytes among the exe's resources and returns a view of them where they are mapped,
 * so nothing is copied and the caller has nothing to free.
 */
#include "windows/resources.h"

#include <windows.h>

#include <cctype>

namespace bw {

std::wstring ResourceName(const std::string& fileName) {
    std::wstring name;
    for (char c : fileName)
        name += c == '.' || c == '@' ? L'_' : static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::span<const std::uint8_t> ResourceBytes(const std::string& fileName) {
    const std::wstring name = ResourceName(fileName);
    HRSRC found = FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    // One test covers all three steps, as each passes a null on.
    if (!bytes) throw AssetError(fileName + ": not among the program's resources");
    return {static_cast<const std::uint8_t*>(bytes), SizeofResource(nullptr, found)};
}

}  // namespace bw
