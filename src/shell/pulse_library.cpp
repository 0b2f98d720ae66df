/*
 * Loads libpulse and fills a table of its functions, all or nothing: one missing symbol makes
 * Pulse return null, just as a missing library does.
 */
#include "shell/pulse_library.h"

#include <dlfcn.h>

#include <optional>

namespace bw::pulse {

namespace {

#define BW_RESOLVE(f)                                            \
    api.f = reinterpret_cast<decltype(api.f)>(::dlsym(lib, #f)); \
    if (!api.f) return std::nullopt;

std::optional<Api> openPulse() {
    void* lib = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return std::nullopt;
    Api api;
    BW_PULSE_CALLS(BW_RESOLVE)
    return api;
}

#undef BW_RESOLVE

}  // namespace

const Api* Pulse() {
    // Initialised once, even when threads call together; a failure is kept too and not retried.
    static const std::optional<Api> api = openPulse();
    return api ? &*api : nullptr;
}

}  // namespace bw::pulse
