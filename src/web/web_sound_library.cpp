#include "web/web_sound_library.h"

#include <emscripten/emscripten.h>

#include <cstdint>

namespace bw {

namespace {

// A sample handle carries the page's number for its buffer; 0 is none.
Sample handleOf(int id) {
    return reinterpret_cast<Sample>(static_cast<std::uintptr_t>(id));
}
int idOf(Sample s) {
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(s));
}

// clang-format off
EM_JS(int, bw_sound_open, (int mixrate), { return Module.page.sound.open(mixrate) ? 1 : 0; });
EM_JS(int, bw_sound_load, (const char* name), { return Module.page.sound.load(UTF8ToString(name)); });
EM_JS(void, bw_sound_play, (int id), { Module.page.sound.play(id); });
EM_JS(void, bw_sound_free, (int id), { Module.page.sound.free(id); });
EM_JS(void, bw_sound_close, (), { Module.page.sound.close(); });
// clang-format on

}  // namespace

bool WebSoundLibrary::FSOUND_Init(int mixrate, int, unsigned) {
    return bw_sound_open(mixrate) != 0;
}

// Web Audio has one output: both of the launcher's sound modes play through it.
bool WebSoundLibrary::FSOUND_SetOutput(int) {
    return true;
}

Sample WebSoundLibrary::FSOUND_Sample_Load(int, const char* name, unsigned, int) {
    return handleOf(bw_sound_load(name));
}

int WebSoundLibrary::FSOUND_PlaySound(int, Sample sample) {
    if (sample) bw_sound_play(idOf(sample));
    return sample ? 1 : -1;
}

void WebSoundLibrary::FSOUND_Sample_Free(Sample sample) {
    if (sample) bw_sound_free(idOf(sample));
}

void WebSoundLibrary::FSOUND_Close() {
    bw_sound_close();
}

}  // namespace bw
