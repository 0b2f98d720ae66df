#pragma once
// The sound library as the program calls it: six FSOUND-shaped functions. The shell
// implements it over SDL2; the core only passes handles around.
namespace bw {

struct FsoundSample;
using Sample = FsoundSample*;  // null: not loaded, or loading failed

class SoundLibrary {
public:
    static constexpr int kFreeSlot = -1;     // FSOUND_Sample_Load: any free slot
    static constexpr int kFreeChannel = -1;  // FSOUND_PlaySound: any free channel
    static constexpr unsigned kMode2D = 0x2000;

    virtual ~SoundLibrary() = default;
    virtual bool FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned flags) = 0;
    virtual bool FSOUND_SetOutput(int outputtype) = 0;
    virtual Sample FSOUND_Sample_Load(int index, const char* name, unsigned mode,
                                      int memlength) = 0;
    virtual int FSOUND_PlaySound(int channel, Sample sample) = 0;
    // Both accept what was never set up: a null sample, a close without init.
    virtual void FSOUND_Sample_Free(Sample sample) = 0;
    virtual void FSOUND_Close() = 0;
};

}  // namespace bw
