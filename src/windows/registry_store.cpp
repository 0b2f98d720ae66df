#include "windows/registry_store.h"

#include <windows.h>

#include <utility>

#include "store/reg_text.h"

namespace bw {

namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

class Key {
  public:
    Key() = default;
    ~Key() {
        if (handle_) RegCloseKey(handle_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* Out() { return &handle_; }
    HKEY get() const { return handle_; }

  private:
    HKEY handle_ = nullptr;
};

std::wstring KeyPathOf(const std::wstring& keyPath, const std::string& section) {
    return section.empty() ? keyPath : keyPath + L"\\" + Wide(section);
}

// Creates the key and any missing keys above it, or opens it as it is. `access` is the
// access asked for; MAXIMUM_ALLOWED takes whatever the key's security grants.
LSTATUS CreateKey(const std::wstring& path, REGSAM access, Key& key) {
    return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           access, nullptr, key.Out(), nullptr);
}

bool IsString(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// The text of a string value, read only when its size is sane; nullopt when it is not, or
// when it cannot be read (it changed size between the two queries, for one).
std::optional<std::wstring> StringValue(HKEY key, const std::wstring& name, DWORD size) {
    if (size > RegistrySettingsStore::kMaxValueBytes) return std::nullopt;
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');  // one more: a NUL the value may lack
    DWORD type = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                         &size) != ERROR_SUCCESS ||
        !IsString(type))
        return std::nullopt;
    text.resize(size / sizeof(wchar_t));
    return text;
}

}  // namespace

void RegistrySettingsStore::Open(const std::string& keyPath) {
    keyPath_ = Wide(keyPath);
    Key key;
    CreateKey(*keyPath_, KEY_ALL_ACCESS, key);  // its result is not examined: see the header
}

int RegistrySettingsStore::ReadInteger(const std::string& section, const std::string& name,
                                       int defaultValue) {
    if (!keyPath_) return defaultValue;
    Key key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyPathOf(*keyPath_, section).c_str(), 0, KEY_QUERY_VALUE,
                      key.Out()) != ERROR_SUCCESS)
        return defaultValue;
    const std::wstring wideName = Wide(name);
    DWORD type = 0, size = 0;
    // The type and size alone first: a huge value is judged by its size, never loaded.
    if (RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        return defaultValue;
    if (!IsString(type)) return StoredIntegerOf(StoredType::Other, {}, name, defaultValue);
    const std::optional<std::wstring> text = StringValue(key.get(), wideName, size);
    return text ? StoredIntegerOf(StoredType::String, Utf8(*text), name, defaultValue)
                : defaultValue;
}

void RegistrySettingsStore::WriteInteger(const std::string& section, const std::string& name,
                                         int value) {
    if (!keyPath_) return;  // no key to write into, and nothing to report
    Key key;
    // Whatever access the key grants: a key that may not be written is then told by the
    // write itself, with the value's name, rather than as a key that could not be made.
    if (CreateKey(KeyPathOf(*keyPath_, section), MAXIMUM_ALLOWED, key) != ERROR_SUCCESS)
        throw StoreError("Failed to create key " + section);
    const std::wstring text = std::to_wstring(value);
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));  // with its NUL
    if (RegSetValueExW(key.get(), Wide(name).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(text.c_str()), bytes) != ERROR_SUCCESS)
        throw StoreError("Failed to set data for '" + name + "'");
}

}  // namespace bw
