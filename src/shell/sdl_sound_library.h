#pragma once
// The FSOUND-shaped sound library over SDL2's audio device, or over a stream of its own on
// a sound server speaking PulseAudio's protocol (PulseAudio, or PipeWire's pipewire-pulse;
// see pulse_output.h), mixing its own channels (WAV effects are all it plays, so no mixing
// library and its decoders are loaded). Samples are decoded when loaded, whether or not
// the output opened; an output that cannot open is silent.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/sound_library.h"
#include "sound/output_rules.h"

namespace bw {

class SdlSoundLibrary final : public SoundLibrary {
  public:
    // Frames per mixing buffer asked of SDL's device: 384 at 22050 Hz is 17.4 ms, so an
    // effect started while another plays waits at most that long before it is mixed (one
    // started in silence wakes the waiting mix at once). On a sound server the buffer sets
    // how often the server and the audio thread wake while sound plays: 384 cost PulseAudio
    // a third less CPU than 256 did; 512 saved little more once the mix waited between
    // sounds.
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

    // Told of every mixed buffer on the thread that mixes, as it leaves for the device
    // or the stream (measuring throw-to-sound); empty: nothing is told.
    using MixObserver = std::function<void(const std::uint8_t* buffer, int bytes)>;
    void SetMixObserver(MixObserver observer);

    // Between sounds the mix waits for the next one rather than mixing silence (the audio
    // thread sleeps and a sound server stops running the stream; the library's own stream
    // is corked), but the output stays open and keeps the sound card from sleeping. After
    // kIdleSeconds of silence the observer is told, once, on a thread of the library's;
    // the owner then calls ReleaseIdleDevice on its own thread, which closes the output
    // unless a sound started meanwhile. The next sound played opens it again, on the same
    // driver.
    static constexpr int kIdleSeconds = sound::kIdleSeconds;
    using IdleObserver = std::function<void()>;
    void SetIdleObserver(IdleObserver observer);
    void ReleaseIdleDevice();

    // For tests only: sleeps that stretch the two moments at which a sound played and a
    // stream being opened meet (a play about to start the stream, the opener about to
    // hand a new stream over), so that a test can make them overlap.
    struct HandOverDelaysForTest {
        std::chrono::milliseconds beforePlayStartsStream{0};
        std::chrono::milliseconds beforeOpenerHandsOver{0};
    };
    void WidenHandOverForTest(HandOverDelaysForTest delays);

  private:
    struct State;
    std::shared_ptr<State> s_;
};

}  // namespace bw
