#pragma once
// A stand-in until the sound library of its own branch lands: it loads and plays nothing,
// and only finds out whether each sample's file is there.
#include "core/sound_library.h"

namespace bw {

class WaveSoundLibrary final : public SoundLibrary {
  public:
    bool FSOUND_Init(int, int, unsigned) override { return true; }
    bool FSOUND_SetOutput(int) override { return true; }
    Sample FSOUND_Sample_Load(int index, const char* name, unsigned mode, int memlength) override;
    int FSOUND_PlaySound(int, Sample) override { return 0; }
    void FSOUND_Sample_Free(Sample) override {}
    void FSOUND_Close() override {}
};

}  // namespace bw
