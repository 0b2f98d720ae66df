#include "web/web_store.h"

#include <emscripten/emscripten.h>

namespace bw {

namespace {

// clang-format off
// True when the browser kept the text (it says why not on the console).
EM_JS(int, bw_store_keep, (const char* key, const char* text), {
    return Module.page.store.keep(UTF8ToString(key), UTF8ToString(text)) ? 1 : 0;
});
// True when the browser has room for the settings (it says why not on the console).
EM_JS(int, bw_store_can_keep, (const char* key, int bytes), {
    return Module.page.store.canKeep(UTF8ToString(key), bytes) ? 1 : 0;
});
// clang-format on

// More than the settings' text ever takes (its four values hold about 200 bytes).
constexpr int kRoomNeeded = 1024;

void keep(const std::string& text) {
    if (!bw_store_keep(kStorageKey, text.c_str())) throw StoreError("not kept");
}

}  // namespace

WebSettingsStore::WebSettingsStore(std::string text) {
    make(std::move(text));
}

void WebSettingsStore::make(std::string text) {
    // For this visit only: the text in memory is all there is, nothing persists it.
    TextSettingsStore::Persist persist = keep;
    if (visitOnly_) persist = {};
    text_ = std::make_unique<TextSettingsStore>(std::move(text), std::move(persist));
    if (opened_) text_->Open(keyPath_);
}

void WebSettingsStore::Open(const std::string& keyPath) {
    keyPath_ = keyPath;
    opened_ = true;
    if (!bw_store_can_keep(kStorageKey, kRoomNeeded)) {
        visitOnly_ = true;
        make(text_->Text());
    }
    text_->Open(keyPath);
}

int WebSettingsStore::ReadInteger(const std::string& section, const std::string& name,
                                  int defaultValue) {
    return text_->ReadInteger(section, name, defaultValue);
}

void WebSettingsStore::WriteInteger(const std::string& section, const std::string& name,
                                    int value) {
    try {
        text_->WriteInteger(section, name, value);
    } catch (const StoreError&) {
        // The box says what the desktop says; the browser's reason went to the console.
        throw StoreError("Failed to set data for '" + name + "'");
    }
}

void WebSettingsStore::StorageChanged(std::string text) {
    make(std::move(text));
}

}  // namespace bw
