#pragma once
// The settings store in the registry: the key named by Open under HKEY_CURRENT_USER (the
// program's is "Software\Quillmoss\Brindlewick"), integers kept as REG_SZ decimal text.
// Every read and write opens the key afresh and closes it again, so a key that could not be
// opened or created at the start is tried again by the next write, and reads give their
// defaults until then.
#include <optional>
#include <string>

#include "core/settings_store.h"

namespace bw {

class RegistrySettingsStore final : public SettingsStore {
  public:
    // Far beyond the text of any number, however many spaces lead it: a string value longer
    // than this is damaged and reads as the default, without being loaded.
    static constexpr unsigned long kMaxValueBytes = 1ul << 20;

    void Open(const std::string& keyPath) override;
    int ReadInteger(const std::string& section, const std::string& name, int defaultValue) override;
    void WriteInteger(const std::string& section, const std::string& name, int value) override;

  private:
    std::optional<std::wstring> keyPath_;  // empty until Open
};

}  // namespace bw
