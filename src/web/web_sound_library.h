#pragma once
// The FSOUND-shaped sound layer over the page's Web Audio. The page fetches the five WAV
// files with the site; loading one decodes it into an AudioBuffer, playing starts one
// buffer source. Without Web Audio (or from file://) the page plays nothing, and a load
// still gives a sample, so the game runs silent rather than ending.
#include "core/sound_library.h"

namespace bw {

class WebSoundLibrary final : public SoundLibrary {
  public:
    bool FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned flags) override;
    bool FSOUND_SetOutput(int outputtype) override;
    Sample FSOUND_Sample_Load(int index, const char* name, unsigned mode, int memlength) override;
    int FSOUND_PlaySound(int channel, Sample sample) override;
    void FSOUND_Sample_Free(Sample sample) override;
    void FSOUND_Close() override;
};

}  // namespace bw
