#pragma once
// The settings store on a text file in the registry-export format (store/reg_text.h holds
// the format): every read takes the file as it is; every write re-reads it under an
// exclusive lock, changes one value and replaces the file atomically (a temporary file,
// flushed, renamed over it), so a crash or a second running copy never loses a value.
#include <filesystem>
#include <string>

#include "core/settings_store.h"

namespace bw {

class FileSettingsStore final : public SettingsStore {
  public:
    explicit FileSettingsStore(std::filesystem::path file);

    // $XDG_CONFIG_HOME/Quillmoss/Brindlewick.reg, or ~/.config/... when it is unset.
    static std::filesystem::path DefaultPath();
    // The same for given values of XDG_CONFIG_HOME and HOME (null: unset).
    static std::filesystem::path DefaultPathFor(const char* xdgConfigHome, const char* home);

    void Open(const std::string& keyPath) override;
    int ReadInteger(const std::string& section, const std::string& name, int defaultValue) override;
    void WriteInteger(const std::string& section, const std::string& name, int value) override;

    const std::filesystem::path& File() const { return file_; }

  private:
    std::filesystem::path file_;
    std::string keyPath_;
    bool opened_ = false;
};

}  // namespace bw
