#pragma once
// The two outputs of the Windows sound library, each driven by the library's own thread
// alone: waveOut ("Windows MM") and a DirectSound streaming buffer ("DirectSound"). Both
// take the mix in chunks and stop asking for it once it is silent, so nothing runs for them
// between sounds.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace bw::win {

using Clock = std::chrono::steady_clock;

// Fills a chunk of the mix (every frame written); whether it holds sound. `first`: the first
// chunk of a start, when the device had run dry or stopped.
using MixChunk = std::function<bool(std::int16_t* frames, int count, bool first)>;

class SoundDevice {
  public:
    // A chunk is 256 frames, 11.6 ms at 22050 Hz. While sound plays three are kept queued
    // beyond what the device has taken, so a sound started meanwhile waits behind 35 ms at
    // most and the thread has two chunks' time to answer. A start (after an open, or after
    // the device ran dry) queues eight (93 ms): Wine's mixers take more than three at once
    // as they start, and three left a gap in the first sound after an open (waveOut) or
    // played its opening twice (DirectSound's reader came round before it was mixed again).
    static constexpr int kChunkFrames = 256;
    static constexpr int kAheadChunks = 3;
    static constexpr int kStartChunks = 8;

    virtual ~SoundDevice() = default;
    // Set when the device has played a chunk.
    virtual HANDLE Played() const = 0;
    // Hands the device as much of the mix as it takes now; false when the device failed.
    virtual bool TopUp(const MixChunk& mix) = 0;
    // Whether sound is still queued on it (while it is, the device must move on).
    virtual bool Playing() const = 0;
    // When it last played a chunk, or was started.
    virtual Clock::time_point MovedAt() const = 0;
};

// The device of `output` (1 waveOut, 2 DirectSound) at `rate`, 16-bit mono; null when it
// does not open (no device, no sound server) or the output is neither.
std::unique_ptr<SoundDevice> OpenSoundDevice(int output, int rate);

}  // namespace bw::win
