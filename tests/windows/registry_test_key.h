#pragma once
// For tests that run under Wine against its real registry: a key of the test's own under
// HKEY_CURRENT_USER, empty at the start and deleted at the end, the raw registry calls
// that set and check values beside the store, and reg.exe run as a user would run it.
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace bw::test {

inline std::wstring Widen(std::string_view ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

// A value as the registry holds it.
struct RawValue {
    DWORD type = REG_NONE;
    std::string bytes;
    bool operator==(const RawValue&) const = default;
};

// The bytes of a REG_SZ text, with its terminating NUL.
inline std::string SzBytes(std::wstring_view text) {
    std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes + std::string(sizeof(wchar_t), '\0');
}

// Runs `reg.exe <args>` and waits for it; its exit status, or -1 when it did not start.
inline int RunReg(const std::wstring& args) {
    std::wstring commandLine = L"reg.exe " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi))
        return -1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(status);
}

// "Software\Quillmoss\Brindlewick tests\<suite>.<test>": every test has a key of its own,
// so test programs run side by side in one prefix never meet.
class TestKey {
  public:
    TestKey() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/' || c == '\\') c = '.';
        path_ = "Software\\Quillmoss\\Brindlewick tests\\" + name;
        Delete();  // what a crashed earlier run left
    }
    ~TestKey() { Delete(); }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    // The path as the store's Open takes it, and below HKEY_CURRENT_USER for the raw calls.
    const std::string& Path() const { return path_; }
    std::wstring Wide(std::wstring_view below = {}) const {
        return below.empty() ? Widen(path_) : Widen(path_) + L"\\" + std::wstring(below);
    }
    // As reg.exe names it.
    std::wstring RegName(std::wstring_view below = {}) const { return L"HKCU\\" + Wide(below); }

    bool Exists(std::wstring_view below = {}) const {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(below).c_str(), 0, KEY_READ, &key)) return false;
        RegCloseKey(key);
        return true;
    }

    void Set(const std::wstring& name, DWORD type, const std::string& bytes) const {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Wide().c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(
            RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void SetSz(const std::wstring& name, std::wstring_view text) const {
        Set(name, REG_SZ, SzBytes(text));
    }

    // Every value of the key by name, as the registry holds it.
    std::map<std::wstring, RawValue> Values() const {
        std::map<std::wstring, RawValue> values;
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide().c_str(), 0, KEY_READ, &key)) return values;
        DWORD count = 0, maxName = 0, maxData = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &maxName, &maxData, nullptr, nullptr);
        for (DWORD i = 0; i < count; ++i) {
            std::wstring name(maxName + 1, L'\0');
            std::string data(maxData, '\0');
            DWORD nameSize = maxName + 1, dataSize = maxData, type = 0;
            if (RegEnumValueW(key, i, name.data(), &nameSize, nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &dataSize))
                continue;
            name.resize(nameSize);
            data.resize(dataSize);
            values[name] = {type, data};
        }
        RegCloseKey(key);
        return values;
    }

    // Makes the key volatile (gone when the registry is next loaded); the registry then lets
    // no lasting key be made below it.
    void CreateVolatile() const {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Wide().c_str(), 0, nullptr,
                                  REG_OPTION_VOLATILE, KEY_READ, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Replaces the discretionary access list of the key (or a key below it) with `sddl`'s,
    // e.g. L"D:(A;;KR;;;WD)": everyone may read it, nobody write it.
    void SetAccess(std::wstring_view below, const wchar_t* sddl) const {
        PSECURITY_DESCRIPTOR sd = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd,
                                                                         nullptr));
        HKEY key;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Wide(below).c_str(), 0, WRITE_DAC, &key),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, sd), ERROR_SUCCESS);
        RegCloseKey(key);
        LocalFree(sd);
    }

  private:
    // Whatever a test did to the keys' access, their owner may still set it back, and then
    // delete them.
    void Delete() const {
        GrantAll(Wide());
        RegDeleteTreeW(HKEY_CURRENT_USER, Wide().c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, Wide().c_str());
    }
    static void GrantAll(const std::wstring& path) {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, WRITE_DAC, &key)) return;
        PSECURITY_DESCRIPTOR sd = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;KA;;;WD)", SDDL_REVISION_1,
                                                                 &sd, nullptr)) {
            RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, sd);
            LocalFree(sd);
        }
        RegCloseKey(key);
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key)) return;
        wchar_t sub[256];
        for (DWORD i = 0;; ++i) {
            DWORD size = 256;
            if (RegEnumKeyExW(key, i, sub, &size, nullptr, nullptr, nullptr, nullptr)) break;
            GrantAll(path + L"\\" + sub);
        }
        RegCloseKey(key);
    }

    std::string path_;
};

}  // namespace bw::test
