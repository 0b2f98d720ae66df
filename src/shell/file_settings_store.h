#pragma once
// The settings store on a text file in the registry-export format:
//   Windows Registry Editor Version 5.00
//   [HKEY_CURRENT_USER\Software\Quillmoss\Brindlewick]
//   "Name"="text"
// Names fold case; every write re-reads the file under an exclusive lock, changes one
// value, keeps every other line and replaces the file atomically.
#include <filesystem>
#include <string>

#include "core/settings_store.h"

namespace bw {

class FileSettingsStore final : public SettingsStore {
public:
    explicit FileSettingsStore(std::filesystem::path file);

    // $XDG_CONFIG_HOME/Quillmoss/Brindlewick.reg, or ~/.config/... when it is unset.
    static std::filesystem::path DefaultPath();

    void Open(const std::string& keyPath) override;
    int ReadInteger(const std::string& section, const std::string& name,
                    int defaultValue) override;
    void WriteInteger(const std::string& section, const std::string& name, int value) override;

    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
    std::string keyLine_;  // "[HKEY_CURRENT_USER\<key path>]"
};

}  // namespace bw
