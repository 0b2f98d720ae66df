#pragma once
// The FSOUND-shaped sound library over SDL2's audio device, mixing its own channels (WAV
// effects are all it plays, so no mixing library and its decoders are loaded). Samples
// are decoded when loaded, whether or not the audio device opened; a device that cannot
// open is silent.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/sound_library.h"

namespace bw {

class SdlSoundLibrary final : public SoundLibrary {
  public:
    // Frames per mixing buffer asked of the device: 384 at 22050 Hz is 17.4 ms, so an
    // effect started between two buffers waits at most that long before it is mixed. On a
    // sound server the buffer sets how often the server and the audio thread wake: 384
    // costs PulseAudio a third less CPU than 256 did (program and server during play) and
    // keeps play-to-sound at about 21 ms there and 29 ms on PipeWire.
    static constexpr int kChunkFrames = 384;

    SdlSoundLibrary();
    ~SdlSoundLibrary() override;
    SdlSoundLibrary(const SdlSoundLibrary&) = delete;
    SdlSoundLibrary& operator=(const SdlSoundLibrary&) = delete;

    bool FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned flags) override;
    bool FSOUND_SetOutput(int outputtype) override;
    Sample FSOUND_Sample_Load(int index, const char* name, unsigned mode, int memlength) override;
    int FSOUND_PlaySound(int channel, Sample sample) override;
    void FSOUND_Sample_Free(Sample sample) override;
    void FSOUND_Close() override;

    // Told of every mixed buffer on the audio thread, as it leaves for the device
    // (measuring throw-to-sound); empty: nothing is told.
    using MixObserver = std::function<void(const std::uint8_t* buffer, int bytes)>;
    void SetMixObserver(MixObserver observer);

    // An open device mixes silence for as long as it is open, which keeps the audio thread
    // waking every buffer and the sound card from sleeping. After kIdleSeconds of silence
    // the observer is told, once, on the audio thread; the owner then calls
    // ReleaseIdleDevice on its own thread, which closes the device unless a sound started
    // meanwhile. The next sound played opens it again, on the same driver.
    static constexpr int kIdleSeconds = 5;
    using IdleObserver = std::function<void()>;
    void SetIdleObserver(IdleObserver observer);
    void ReleaseIdleDevice();

  private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace bw
