#include "windows/stand_ins.h"

#include <filesystem>
#include <string>

#include "windows/text.h"

namespace bw {

RegistrySettingsStore::~RegistrySettingsStore() {
    if (key_) RegCloseKey(key_);
}

void RegistrySettingsStore::Open(const std::string& keyPath) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, Widen(keyPath).c_str(), 0, nullptr, 0,
                        KEY_READ | KEY_WRITE, nullptr, &key_, nullptr) != ERROR_SUCCESS)
        throw StoreError("Failed to create key " + keyPath);
}

int RegistrySettingsStore::ReadInteger(const std::string&, const std::string& name,
                                       int defaultValue) {
    DWORD type = 0;
    wchar_t text[64] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    const LONG found = RegQueryValueExW(key_, Widen(name).c_str(), nullptr, &type,
                                        reinterpret_cast<BYTE*>(text), &size);
    if (found == ERROR_FILE_NOT_FOUND) return defaultValue;
    if (found != ERROR_SUCCESS || type != REG_SZ)
        throw StoreError("Invalid data type for '" + name + "'");
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        return defaultValue;
    }
}

void RegistrySettingsStore::WriteInteger(const std::string&, const std::string& name, int value) {
    const std::wstring text = std::to_wstring(value);
    if (RegSetValueExW(key_, Widen(name).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
        throw StoreError("Failed to set data for '" + name + "'");
}

Sample WaveSoundLibrary::FSOUND_Sample_Load(int, const char* name, unsigned, int) {
    std::error_code ec;
    // Any non-null handle: nothing is loaded.
    static char loaded;
    return std::filesystem::is_regular_file(name, ec) ? reinterpret_cast<Sample>(&loaded) : nullptr;
}

}  // namespace bw
