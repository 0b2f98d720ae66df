#include "web/web_store.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

namespace bw {

namespace {

// clang-format off
// Null when kept; else the browser's reason, to be freed by the caller.
EM_JS(char*, bw_store_keep, (const char* key, const char* text), {
    const reason = Module.page.store.keep(UTF8ToString(key), UTF8ToString(text));
    return reason === null ? 0 : allocateUTF8(reason);
});
// clang-format on

void keep(const std::string& text) {
    if (char* reason = bw_store_keep(kStorageKey, text.c_str())) {
        const std::string why = reason;
        std::free(reason);
        throw StoreError(why);
    }
}

}  // namespace

WebSettingsStore::WebSettingsStore(std::string text) { make(std::move(text)); }

void WebSettingsStore::make(std::string text) {
    text_ = std::make_unique<TextSettingsStore>(std::move(text), keep);
    if (opened_) text_->Open(keyPath_);
}

void WebSettingsStore::Open(const std::string& keyPath) {
    keyPath_ = keyPath;
    opened_ = true;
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
        // The browser's reason goes to the console; the box says what the desktop says.
        throw StoreError("Failed to set data for '" + name + "'");
    }
}

void WebSettingsStore::StorageChanged(std::string text) { make(std::move(text)); }

}  // namespace bw
