#include "shell/sdl_sound_library.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shell/sdl_library.h"

namespace bw {

using sdl::Mixer;
using sdl::Sdl;

// A decoded WAV, kept in its own format so that it can be converted to whatever format
// the device opens with, whenever it opens.
struct FsoundSample {
    SDL_AudioSpec wav{};  // the format of the file as decoded
    std::vector<Uint8> pcm;
    std::vector<Uint8> converted;  // in the device's format; `chunk` points into it
    Mix_Chunk* chunk = nullptr;
};

namespace {

constexpr int kOutputWindowsMM = 1;
constexpr int kOutputDirectSound = 2;
// Effects overlap (a throw during an enemy step, a miss buzz over both), and the mixer
// clips their sum: at a fifth of full volume five effects peaking just under full scale
// still add up to less than full scale.
constexpr int kChannelVolume = MIX_MAX_VOLUME / 5;

void ReleaseChunk(FsoundSample& sample) {
    if (sample.chunk) Mixer()->Mix_FreeChunk(sample.chunk);  // halts the channels playing it
    sample.chunk = nullptr;
    sample.converted.clear();
}

}  // namespace

struct SdlSoundLibrary::State {
    bool audioInit = false;
    bool deviceOpen = false;
    int rate = 0;
    int channels = 0;
    std::string driver;  // "" is SDL's default choice
    std::vector<std::unique_ptr<FsoundSample>> samples;

    // Switches SDL's audio driver; "" lets SDL choose as usual (SDL_AUDIODRIVER, then the
    // first that works).
    bool UseDriver(const std::string& name) {
        if (name == driver) return true;
        CloseDevice();
        Sdl()->SDL_AudioQuit();
        driver = name;
        return Sdl()->SDL_AudioInit(name.empty() ? nullptr : name.c_str()) == 0;
    }

    bool OpenDevice() {
        if (Mixer()->Mix_OpenAudio(rate, AUDIO_S16SYS, 2, kChunkFrames) != 0) return false;
        deviceOpen = true;
        Mixer()->Mix_AllocateChannels(channels);
        Mixer()->Mix_Volume(-1, kChannelVolume);
        for (auto& sample : samples) Convert(*sample);
        return true;
    }

    void CloseDevice() {
        if (!deviceOpen) return;
        for (auto& sample : samples) ReleaseChunk(*sample);
        Mixer()->Mix_CloseAudio();
        deviceOpen = false;
    }

    // Converts a sample to the open device's format; a sample that cannot be converted
    // stays silent.
    void Convert(FsoundSample& sample) {
        int freq = 0, devChannels = 0;
        Uint16 format = 0;
        if (!Mixer()->Mix_QuerySpec(&freq, &format, &devChannels)) return;
        SDL_AudioCVT cvt;
        if (Sdl()->SDL_BuildAudioCVT(&cvt, sample.wav.format, sample.wav.channels, sample.wav.freq, format,
                              static_cast<Uint8>(devChannels), freq) < 0)
            return;
        cvt.len = static_cast<int>(sample.pcm.size());
        sample.converted.assign(static_cast<std::size_t>(cvt.len) * cvt.len_mult, 0);
        std::copy(sample.pcm.begin(), sample.pcm.end(), sample.converted.begin());
        cvt.buf = sample.converted.data();
        if (Sdl()->SDL_ConvertAudio(&cvt) != 0 || cvt.len_cvt <= 0) {
            sample.converted.clear();
            return;
        }
        sample.converted.resize(static_cast<std::size_t>(cvt.len_cvt));
        sample.chunk = Mixer()->Mix_QuickLoad_RAW(sample.converted.data(),
                                         static_cast<Uint32>(sample.converted.size()));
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
    if (!Mixer()) return false;
    s_->rate = mixrate;
    s_->channels = maxsoftwarechannels;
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

Sample SdlSoundLibrary::FSOUND_Sample_Load(int /*index*/, const char* name, unsigned /*mode*/,
                                           int /*memlength*/) {
    if (!name) return nullptr;
    auto sample = std::make_unique<FsoundSample>();
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    const sdl::Api* sdl = Mixer() ? Sdl() : nullptr;
    if (!sdl ||
        !sdl->SDL_LoadWAV_RW(sdl->SDL_RWFromFile(name, "rb"), 1, &sample->wav, &buffer, &length))
        return nullptr;
    sample->pcm.assign(buffer, buffer + length);
    Sdl()->SDL_FreeWAV(buffer);
    if (s_->deviceOpen) s_->Convert(*sample);
    s_->samples.push_back(std::move(sample));
    return s_->samples.back().get();
}

int SdlSoundLibrary::FSOUND_PlaySound(int channel, Sample sample) {
    if (!sample || !s_->deviceOpen) return -1;
    const auto it = s_->Find(sample);
    if (it == s_->samples.end() || !(*it)->chunk) return -1;
    return Mixer()->Mix_PlayChannelTimed(channel, (*it)->chunk, 0, -1);
}

void SdlSoundLibrary::FSOUND_Sample_Free(Sample sample) {
    const auto it = s_->Find(sample);
    if (!sample || it == s_->samples.end()) return;
    ReleaseChunk(**it);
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
