#pragma once
// The settings as the desktop keeps them (the registry-export text, read and written by the
// same codec), held in the page's localStorage under one key. A browser that keeps nothing
// for the site from the start (storage switched off, or full) leaves the settings to this
// visit: they are kept in memory only, and the page tells the player so once. A write the
// browser refuses later is a StoreError with the desktop's own message.
#include <memory>
#include <string>

#include "store/reg_text.h"

namespace bw {

inline constexpr const char* kStorageKey = "brindlewick.settings";

class WebSettingsStore final : public SettingsStore {
  public:
    // `text` is what localStorage held at start ("" when nothing or when it was refused).
    explicit WebSettingsStore(std::string text);

    // Also asks whether the browser keeps anything for the site.
    void Open(const std::string& keyPath) override;
    int ReadInteger(const std::string& section, const std::string& name, int defaultValue) override;
    void WriteInteger(const std::string& section, const std::string& name, int value) override;

    // Another tab of the site wrote the settings: later reads see its values, as the
    // desktop sees what another running copy wrote to the file.
    void StorageChanged(std::string text);

    // Nothing is kept beyond this visit: the browser refused the store at its opening.
    bool KeptForTheVisitOnly() const { return visitOnly_; }

  private:
    void make(std::string text);

    std::unique_ptr<TextSettingsStore> text_;
    std::string keyPath_;
    bool opened_ = false;
    bool visitOnly_ = false;
};

// What the page says once when the settings last only for the visit.
inline constexpr const char* kNothingKeptNotice =
    "This browser keeps no data for this site: the sound mode and the high scores will be "
    "forgotten when the page is closed.";

}  // namespace bw
