#pragma once
// The mix of the effects, shared by the front ends that mix them themselves (the desktop's
// SDL and PulseAudio outputs, Windows' waveOut and DirectSound): channels that each play
// what is left of a sample, added at one volume and clipped, in 16-bit mono. It holds no
// lock; its owner keeps it under the lock of the thread that mixes.
#include <cstdint>
#include <vector>

#include "sound/wav_reader.h"

namespace bw::sound {

class Mix {
  public:
    // Each channel plays at 25/128 of its sample's level, a little under a fifth: five
    // effects peaking just under full scale still add up to less than full scale. A louder
    // sum is clipped at full scale as each channel is added.
    static constexpr int kVolume = 25;
    static constexpr int kFullVolume = 128;
    // A sound server drops the first couple of milliseconds of a stream that starts (or
    // starts again after it ran dry), which cut the first sound and gave it a hard edge:
    // an output's first mix after a start begins with this much silence for it to drop.
    static constexpr int kLeadInMs = 5;

    // `channels` silent channels mixed at `rate` frames a second.
    void SetUp(int rate, int channels);
    int Rate() const { return rate_; }

    // Starts `pcm` on `channel`, or on the first silent one for -1; the channel, or -1
    // when there is none. The samples must outlive their playing (see Halt).
    int Start(int channel, const Pcm& pcm);
    // Stops every channel playing `pcm`.
    void Halt(const Pcm& pcm);
    // Stops every channel.
    void HaltAll();
    bool Sounding() const;

    // The next mix begins with the lead-in.
    void LeadIn() { leadInFrames_ = rate_ * kLeadInMs / 1000; }

    // Fills `frames` frames with every playing channel added over silence, after the
    // lead-in still due, and moves the channels on; whether any channel played.
    bool MixInto(std::int16_t* out, int frames);

  private:
    struct Voice {
        const Pcm* pcm = nullptr;
        std::size_t next = 0;  // frames into pcm; at its end the channel is silent
        bool Sounding() const { return pcm && next < pcm->size(); }
    };

    int rate_ = 0;
    int leadInFrames_ = 0;
    std::vector<Voice> voices_;
};

}  // namespace bw::sound
