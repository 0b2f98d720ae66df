#pragma once
// The FSOUND-shaped sound library on Windows' own outputs: output 1 ("Windows MM") plays
// through waveOut, output 2 ("DirectSound") through a DirectSound streaming buffer, both
// mixing the effects with the shared mix. A thread of the library's own opens, feeds and
// closes the device, so the caller's thread never waits for one and the library needs
// nothing from its message loop. No device is silence: a later sound tries again, at most
// once a second, and a device that went away opens again at the next sound. After five
// seconds of silence the device is closed and the thread sleeps until the next sound.
#include <memory>

#include "core/sound_library.h"
#include "sound/sample_set.h"

namespace bw {

class WaveSoundLibrary final : public SoundLibrary {
  public:
    // How long a close waits for a device that no longer answers (its thread is then left
    // to finish on its own).
    static constexpr int kCloseWaitMs = 2000;

    WaveSoundLibrary() = default;
    ~WaveSoundLibrary() override;
    WaveSoundLibrary(const WaveSoundLibrary&) = delete;
    WaveSoundLibrary& operator=(const WaveSoundLibrary&) = delete;

    bool FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned flags) override;
    bool FSOUND_SetOutput(int outputtype) override;
    Sample FSOUND_Sample_Load(int index, const char* name, unsigned mode, int memlength) override;
    int FSOUND_PlaySound(int channel, Sample sample) override;
    void FSOUND_Sample_Free(Sample sample) override;
    void FSOUND_Close() override;

  private:
    struct State;
    std::shared_ptr<State> s_;  // from Init to Close; shared with the library's thread
    sound::SampleSet samples_;
};

}  // namespace bw
