#include "shell/sdl_library.h"

#include <dlfcn.h>

#include <optional>

namespace bw::sdl {

namespace {

#define BW_RESOLVE(f)                                            \
    api.f = reinterpret_cast<decltype(api.f)>(::dlsym(lib, #f)); \
    if (!api.f) return std::nullopt;

std::optional<Api> openSdl() {
    void* lib = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return std::nullopt;
    Api api;
    BW_SDL_CALLS(BW_RESOLVE)
    // Before any subsystem starts: otherwise SDL takes over SIGINT and SIGTERM and the
    // program ignores Ctrl+C.
    const auto setHint = reinterpret_cast<decltype(&::SDL_SetHint)>(::dlsym(lib, "SDL_SetHint"));
    if (!setHint) return std::nullopt;
    setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A cut-off sound file is a failed load, not a shorter sound: SDL would otherwise keep
    // what it could read.
    setHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    return api;
}

#undef BW_RESOLVE

}  // namespace

const Api* Sdl() {
    static const std::optional<Api> api = openSdl();
    return api ? &*api : nullptr;
}

}  // namespace bw::sdl
