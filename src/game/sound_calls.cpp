#include "game/handheld.h"

namespace bw {

namespace {
constexpr int kMixRate = 22050;
constexpr int kChannels = 64;
}  // namespace

bool Handheld::SoundSetUp(int output) {
    sound_.FSOUND_Init(kMixRate, kChannels, 0);
    sound_.FSOUND_SetOutput(output);
    // Every load is tried whatever the earlier ones gave; only the first is checked.
    const auto load = [this](const char* path) {
        return sound_.FSOUND_Sample_Load(SoundLibrary::kFreeSlot, path, SoundLibrary::kMode2D, 0);
    };
    st.SampleStart = load("./SOUND/Start.wav");
    st.SampleShoot = load("./SOUND/Shoot.wav");
    st.SampleEnemy = load("./SOUND/Enemy.wav");
    st.SampleMiss = load("./SOUND/Miss.wav");
    st.SampleOver = load("./SOUND/Over.wav");
    return st.SampleStart != nullptr;
}

void Handheld::Suona(Sample sample) {
    if (st.SuonoAttivo) sound_.FSOUND_PlaySound(SoundLibrary::kFreeChannel, sample);
}

void Handheld::SoundShutDown() {
    for (Sample* s : {&st.SampleStart, &st.SampleShoot, &st.SampleEnemy, &st.SampleMiss,
                      &st.SampleOver}) {
        sound_.FSOUND_Sample_Free(*s);
        *s = nullptr;  // a second shut-down must not free twice
    }
    sound_.FSOUND_Close();
}

}  // namespace bw
