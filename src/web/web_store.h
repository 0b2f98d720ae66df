#pragma once
// The settings as the desktop keeps them (the registry-export text, read and written by the
// same codec), held in the page's localStorage under one key. A write the browser refuses
// (storage full, storage switched off) is a StoreError with the desktop's own message.
#include <memory>
#include <string>

#include "store/reg_text.h"

namespace bw {

inline constexpr const char* kStorageKey = "brindlewick.settings";

class WebSettingsStore final : public SettingsStore {
  public:
    // `text` is what localStorage held at start ("" when nothing or when it was refused).
    explicit WebSettingsStore(std::string text);

    void Open(const std::string& keyPath) override;
    int ReadInteger(const std::string& section, const std::string& name, int defaultValue) override;
    void WriteInteger(const std::string& section, const std::string& name, int value) override;

    // Another tab of the site wrote the settings: later reads see its values, as the
    // desktop sees what another running copy wrote to the file.
    void StorageChanged(std::string text);

  private:
    void make(std::string text);

    std::unique_ptr<TextSettingsStore> text_;
    std::string keyPath_;
    bool opened_ = false;
};

}  // namespace bw
