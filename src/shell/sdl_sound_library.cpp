#include "shell/sdl_sound_library.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shell/sdl_library.h"

namespace bw {

using sdl::Sdl;

// A decoded WAV in the mix's own format, ready to add into a buffer as it is.
struct FsoundSample {
    std::vector<Uint8> pcm;
};

namespace {

constexpr int kOutputWindowsMM = 1;
constexpr int kOutputDirectSound = 2;
// Effects overlap (a throw during an enemy step, a miss buzz over both), and the mix
// clips their sum: at a fifth of full volume five effects peaking just under full scale
// still add up to less than full scale.
constexpr int kChannelVolume = SDL_MIX_MAXVOLUME / 5;
// The effects are mono: mixing them in mono costs half the memory and work of stereo, and
// SDL spreads the mix over the speakers the hardware has.
constexpr SDL_AudioFormat kFormat = AUDIO_S16SYS;
constexpr Uint8 kMixChannels = 1;
constexpr int kFrameBytes = kMixChannels * int(sizeof(Sint16));

// One channel of the mix: what is left to play of a sample.
struct Voice {
    const FsoundSample* sample = nullptr;
    const Uint8* next = nullptr;
    Uint32 left = 0;  // bytes
};

}  // namespace

struct SdlSoundLibrary::State {
    bool audioInit = false;
    SDL_AudioDeviceID device = 0;
    int rate = 0;
    std::string driver;  // "" is SDL's default choice
    std::vector<std::unique_ptr<FsoundSample>> samples;
    bool asleep = false;  // the device was released for silence: the next sound opens it
    IdleObserver idleObserver;
    // Touched by the audio thread: only under the device's lock.
    std::vector<Voice> voices;
    MixObserver observer;
    long silentFrames = 0;  // mixed since the last sound ended
    bool idleTold = false;

    // The audio thread's callback: every playing channel added, at its volume, over silence.
    static void Mix(void* userdata, Uint8* stream, int len) {
        State& self = *static_cast<State*>(userdata);
        std::fill_n(stream, len, Uint8{0});
        bool sounding = false;
        for (Voice& v : self.voices) {
            if (v.left == 0) continue;
            sounding = true;
            const Uint32 n = std::min(v.left, static_cast<Uint32>(len));
            Sdl()->SDL_MixAudioFormat(stream, v.next, kFormat, n, kChannelVolume);
            v.next += n;
            v.left -= n;
        }
        if (self.observer) self.observer(stream, len);
        self.CountSilence(sounding, len / kFrameBytes);
    }

    void CountSilence(bool sounding, int frames) {
        if (sounding) {
            silentFrames = 0;
            idleTold = false;
            return;
        }
        silentFrames += frames;
        if (!idleTold && silentFrames >= long(kIdleSeconds) * rate && idleObserver) {
            idleTold = true;
            idleObserver();
        }
    }

    bool Silent() const {
        return silentFrames >= long(kIdleSeconds) * rate &&
               std::all_of(voices.begin(), voices.end(), [](const Voice& v) { return v.left == 0; });
    }

    // Switches SDL's audio driver; "" lets SDL choose as usual (SDL_AUDIODRIVER, then the
    // first that works).
    bool UseDriver(const std::string& name) {
        if (name == driver) return true;
        CloseDevice();
        Sdl()->SDL_AudioQuit();
        driver = name;
        return Sdl()->SDL_AudioInit(name.empty() ? nullptr : name.c_str()) == 0;
    }

    // The device mixes in exactly the format asked for (SDL converts for the hardware).
    bool OpenDevice() {
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = kFormat;
        want.channels = kMixChannels;
        want.samples = kChunkFrames;
        want.callback = &State::Mix;
        want.userdata = this;
        SDL_AudioSpec have{};
        device = Sdl()->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) return false;
        silentFrames = 0;
        idleTold = false;
        Sdl()->SDL_PauseAudioDevice(device, 0);
        return true;
    }

    void CloseDevice() {
        asleep = false;
        if (device == 0) return;
        Sdl()->SDL_CloseAudioDevice(device);  // the audio thread has ended when this returns
        device = 0;
        for (Voice& v : voices) v = {};
    }

    // Converts decoded WAV data to the mix's format; false when SDL cannot.
    bool Convert(const SDL_AudioSpec& wav, const Uint8* data, Uint32 length, std::vector<Uint8>& out) const {
        SDL_AudioCVT cvt;
        const int needed = Sdl()->SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq,
                                                    kFormat, kMixChannels, rate);
        if (needed < 0) return false;
        if (needed == 0) {  // the file is in the mix's format already
            out.assign(data, data + length);
            return true;
        }
        cvt.len = static_cast<int>(length);
        std::vector<Uint8> work(static_cast<std::size_t>(cvt.len) * cvt.len_mult);
        std::copy_n(data, length, work.begin());
        cvt.buf = work.data();
        if (Sdl()->SDL_ConvertAudio(&cvt) != 0 || cvt.len_cvt <= 0) return false;
        out.assign(work.begin(), work.begin() + cvt.len_cvt);
        return true;
    }

    // Starts a sample on `channel`, or on the first silent one for kFreeChannel; the
    // channel, or -1 when there is none.
    int Play(int channel, const FsoundSample& sample) {
        Sdl()->SDL_LockAudioDevice(device);
        if (channel == kFreeChannel) {
            const auto silent = std::find_if(voices.begin(), voices.end(),
                                             [](const Voice& v) { return v.left == 0; });
            channel = silent == voices.end() ? -1 : static_cast<int>(silent - voices.begin());
        }
        const bool valid = channel >= 0 && channel < static_cast<int>(voices.size());
        if (valid)
            voices[static_cast<std::size_t>(channel)] = {
                &sample, sample.pcm.data(), static_cast<Uint32>(sample.pcm.size())};
        Sdl()->SDL_UnlockAudioDevice(device);
        return valid ? channel : -1;
    }

    // Halts every channel playing `sample`.
    void Halt(const FsoundSample& sample) {
        if (device == 0) return;
        Sdl()->SDL_LockAudioDevice(device);
        for (Voice& v : voices)
            if (v.sample == &sample) v = {};
        Sdl()->SDL_UnlockAudioDevice(device);
    }

    std::vector<std::unique_ptr<FsoundSample>>::iterator Find(Sample sample) {
        return std::find_if(samples.begin(), samples.end(),
                            [sample](const auto& s) { return s.get() == sample; });
    }
};

SdlSoundLibrary::SdlSoundLibrary() : s_(std::make_unique<State>()) {}

SdlSoundLibrary::~SdlSoundLibrary() {
    FSOUND_Close();
}

bool SdlSoundLibrary::FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned /*flags*/) {
    if (s_->audioInit) return true;
    if (!Sdl()) return false;
    s_->rate = mixrate;
    s_->voices.assign(static_cast<std::size_t>(std::max(0, maxsoftwarechannels)), Voice{});
    s_->audioInit = Sdl()->SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return s_->audioInit;
}

// The device opens here, once the output is known: output 1 ("Windows MM") is SDL's
// default driver, output 2 ("DirectSound") is ALSA when it is there and opens, else the
// default. A driver named in SDL_AUDIODRIVER wins for both, as it does for any SDL
// program. A device that does not open leaves the library silent; a later call with
// another output reopens it.
bool SdlSoundLibrary::FSOUND_SetOutput(int outputtype) {
    if (!s_->audioInit) return false;
    s_->CloseDevice();
    if (outputtype != kOutputWindowsMM && outputtype != kOutputDirectSound) return false;
    if (outputtype == kOutputDirectSound && !Sdl()->SDL_getenv("SDL_AUDIODRIVER") &&
        s_->UseDriver("alsa") && s_->OpenDevice())
        return true;
    return s_->UseDriver("") && s_->OpenDevice();
}

// Decodes and converts the file to the mix's format, which Init fixed (the device always
// mixes in it, whichever output opens it, and whether or not one does).
Sample SdlSoundLibrary::FSOUND_Sample_Load(int /*index*/, const char* name, unsigned /*mode*/,
                                           int /*memlength*/) {
    if (!name || !Sdl()) return nullptr;
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    const sdl::Api* sdl = Sdl();
    if (!sdl->SDL_LoadWAV_RW(sdl->SDL_RWFromFile(name, "rb"), 1, &wav, &buffer, &length))
        return nullptr;
    auto sample = std::make_unique<FsoundSample>();
    const bool converted = s_->Convert(wav, buffer, length, sample->pcm);
    sdl->SDL_FreeWAV(buffer);
    if (!converted) return nullptr;
    s_->samples.push_back(std::move(sample));
    return s_->samples.back().get();
}

int SdlSoundLibrary::FSOUND_PlaySound(int channel, Sample sample) {
    const auto it = s_->Find(sample);
    if (!sample || it == s_->samples.end()) return -1;
    if (s_->asleep) s_->asleep = !s_->OpenDevice();
    if (s_->device == 0) return -1;
    return s_->Play(channel, **it);
}

void SdlSoundLibrary::SetMixObserver(MixObserver observer) {
    if (s_->device != 0) Sdl()->SDL_LockAudioDevice(s_->device);
    s_->observer = std::move(observer);
    if (s_->device != 0) Sdl()->SDL_UnlockAudioDevice(s_->device);
}

void SdlSoundLibrary::SetIdleObserver(IdleObserver observer) {
    if (s_->device != 0) Sdl()->SDL_LockAudioDevice(s_->device);
    s_->idleObserver = std::move(observer);
    if (s_->device != 0) Sdl()->SDL_UnlockAudioDevice(s_->device);
}

void SdlSoundLibrary::ReleaseIdleDevice() {
    if (s_->device == 0) return;
    Sdl()->SDL_LockAudioDevice(s_->device);
    const bool silent = s_->Silent();
    Sdl()->SDL_UnlockAudioDevice(s_->device);
    if (!silent) return;  // a sound started since the notice
    s_->CloseDevice();
    s_->asleep = true;
}

void SdlSoundLibrary::FSOUND_Sample_Free(Sample sample) {
    const auto it = s_->Find(sample);
    if (!sample || it == s_->samples.end()) return;
    s_->Halt(**it);
    s_->samples.erase(it);
}

void SdlSoundLibrary::FSOUND_Close() {
    s_->CloseDevice();
    s_->samples.clear();
    if (!s_->audioInit) return;
    Sdl()->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_->audioInit = false;
    s_->driver.clear();
}

}  // namespace bw
