#pragma once
// The FSOUND-shaped sound library over SDL2_mixer. Samples are decoded when loaded,
// whether or not the audio device opened; a device that cannot open is silent.
#include "core/sound_library.h"

namespace bw {

class SdlSoundLibrary final : public SoundLibrary {
public:
    SdlSoundLibrary();
    ~SdlSoundLibrary() override;

    bool FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned flags) override;
    bool FSOUND_SetOutput(int outputtype) override;
    Sample FSOUND_Sample_Load(int index, const char* name, unsigned mode, int memlength) override;
    int FSOUND_PlaySound(int channel, Sample sample) override;
    void FSOUND_Sample_Free(Sample sample) override;
    void FSOUND_Close() override;
};

}  // namespace bw
