#include "shell/sdl_sound_library.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/sdl_library.h"

namespace bw {

using sdl::Sdl;

// A decoded WAV in the mix's own format, ready to add into a buffer as it is.
struct FsoundSample {
    std::vector<Uint8> pcm;
};

namespace {

using Clock = std::chrono::steady_clock;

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
// A device that would not open is tried again at a later sound, but not more often than
// this: each try walks SDL's drivers, and a game plays several sounds a second.
constexpr auto kRetryInterval = std::chrono::seconds(1);

// A sound server drops the first couple of milliseconds of a new stream (PulseAudio about
// 2 ms, directly or through ALSA), which cut the first sound after every open and gave it
// a hard edge: a new device's mix starts with this much silence for it to drop.
constexpr int kLeadInMs = 5;

// Mixing silence keeps a sound server's stream running at our buffer's pace, which costs
// the server and the audio thread more than the game itself. Once every sound has ended
// the mix waits for the next one instead (the stream runs dry and the server stops asking
// for it), waking this often while silent so that SDL still writes now and then and sees a
// device that went away.
constexpr auto kSilentWake = std::chrono::milliseconds(250);

// One channel of the mix: what is left to play of a sample.
struct Voice {
    const FsoundSample* sample = nullptr;
    const Uint8* next = nullptr;
    Uint32 left = 0;  // bytes
};

// What the caller last asked of the opener thread.
enum class Request { None, Open, Release, Quit };

}  // namespace

// The caller's thread plays; the opener thread alone opens, closes and re-initialises the
// audio device (opening costs up to 20 ms on a sound server, which the caller's event loop
// must not wait for); SDL's audio thread mixes. The three share what is under `lock`.
// SDL's audio thread holds the device's own lock while it mixes and then takes `lock`, so
// nothing calls into the device while holding `lock`.
struct SdlSoundLibrary::State {
    // The caller's thread only.
    bool audioInit = false;
    int rate = 0;
    std::vector<std::unique_ptr<FsoundSample>> samples;
    std::thread opener;
    // The opener thread only, once it runs.
    std::string driver;  // "" is SDL's default choice

    std::mutex lock;
    std::condition_variable wake;
    // The mix waiting for a sound is woken by one starting and by the device going.
    std::condition_variable mixWake;
    Request request = Request::None;
    int output = 0;          // the output asked for; 0: none
    bool newOutput = false;  // the output changed since the device opened
    SDL_AudioDeviceID device = 0;
    bool opening = false;
    bool lost = false;  // the open device went away (its server stopped, say)
    std::optional<Clock::time_point> failedAt;  // the last open failed then
    std::vector<Voice> voices;
    MixObserver observer;
    IdleObserver idleObserver;
    long silentFrames = 0;  // of silence since the last sound ended (a wait counts its time)
    bool idleTold = false;
    int leadInBytes = 0;  // of silence still to come before the first sound of a new device
    // The mix may wait in silence: not on SDL's pipewire driver, whose mix runs on the
    // server's graph thread, which must never wait.
    bool mayAwait = false;

    // The audio thread's callback: every playing channel added, at its volume, over silence.
    static void Mix(void* userdata, Uint8* stream, int len) {
        State& self = *static_cast<State*>(userdata);
        std::fill_n(stream, len, Uint8{0});
        std::unique_lock<std::mutex> held(self.lock);
        // A device lost, or on its way out, plays nothing: what it would mix is kept for the
        // device that comes next.
        if (self.device == 0 || self.lost) return;
        // A wait counts its own time as silence, not the buffer it ends with.
        const bool waited = self.mayAwait && !self.Sounding();
        if (waited) self.AwaitSound(held);
        if (self.device == 0 || self.lost) return;
        const int lead = std::min(std::exchange(self.leadInBytes, 0), len);
        bool sounding = false;
        for (Voice& v : self.voices) {
            if (v.left == 0) continue;
            sounding = true;
            const Uint32 n = std::min(v.left, static_cast<Uint32>(len - lead));
            Sdl()->SDL_MixAudioFormat(stream + lead, v.next, kFormat, n, kChannelVolume);
            v.next += n;
            v.left -= n;
        }
        if (self.observer) self.observer(stream, len);
        self.CountSilence(sounding, waited ? 0 : len / kFrameBytes);
    }

    bool Sounding() const {
        return std::any_of(voices.begin(), voices.end(),
                           [](const Voice& v) { return v.left != 0; });
    }

    // Waits, up to kSilentWake, for a sound or for the device to go; the time waited counts
    // as silence. A sound that ends the wait starts after the lead-in a server needs to start
    // a stream that ran dry without dropping the sound's opening.
    void AwaitSound(std::unique_lock<std::mutex>& held) {
        const Clock::time_point from = Clock::now();
        const bool woken = mixWake.wait_for(held, kSilentWake,
                                            [this] { return device == 0 || lost || Sounding(); });
        const auto waited = std::chrono::duration<double>(Clock::now() - from).count();
        silentFrames += long(waited * rate);
        if (woken && Sounding()) leadInBytes = rate * kLeadInMs / 1000 * kFrameBytes;
    }

    // Takes the device from the mix (a mix waiting for a sound lets go at once, so that SDL
    // can close it); its id, for closing outside the lock.
    SDL_AudioDeviceID TakeDevice() {
        mixWake.notify_all();
        return std::exchange(device, 0);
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

    bool Silent() const { return silentFrames >= long(kIdleSeconds) * rate && !Sounding(); }

    void Ask(Request r) {
        request = r;
        wake.notify_one();
    }

    // Asks for the device unless it is open or on its way, or the last try failed less than
    // kRetryInterval ago; whether a device is open or coming.
    bool WantDevice() {
        // SDL goes on calling the mix of a device whose server went away, mixing into
        // nothing. (While `device` is set, the opener thread leaves SDL's devices alone.)
        lost =
            lost || (device != 0 && Sdl()->SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED);
        if (device != 0 && !lost) return true;
        if (opening || request == Request::Open) return true;
        if (!lost && failedAt && Clock::now() - *failedAt < kRetryInterval) return false;
        Ask(Request::Open);
        return true;
    }

    // The opener thread: does what was asked, latest request first, until told to quit.
    void RunOpener() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            wake.wait(held, [this] { return request != Request::None; });
            const Request r = std::exchange(request, Request::None);
            if (r == Request::Quit) break;
            if (r == Request::Release && device != 0 && Silent()) {
                // Taken from the mix first: a sound played from now on asks for a new device.
                const SDL_AudioDeviceID id = TakeDevice();
                held.unlock();
                Sdl()->SDL_CloseAudioDevice(id);
                held.lock();
            }
            if (r == Request::Open && (device == 0 || lost || newOutput)) Open(held);
        }
        const SDL_AudioDeviceID id = TakeDevice();
        held.unlock();
        if (id != 0) Sdl()->SDL_CloseAudioDevice(id);
        Sdl()->SDL_TLSCleanup();  // SDL's error text of this thread, which SDL did not start
    }

    void Open(std::unique_lock<std::mutex>& held) {
        const SDL_AudioDeviceID old = TakeDevice();
        const int out = output;
        const bool afresh = failedAt.has_value();
        newOutput = false;
        opening = true;
        held.unlock();
        if (old != 0)
            Sdl()->SDL_CloseAudioDevice(old);  // the audio thread has ended when this returns
        const SDL_AudioDeviceID id = OpenOutput(out, afresh);
        held.lock();
        opening = false;
        if (id == 0) {
            failedAt = Clock::now();
            lost = false;
            for (Voice& v : voices) v = {};  // nothing will play them
            return;
        }
        device = id;
        const char* running = Sdl()->SDL_GetCurrentAudioDriver();
        mayAwait = !running || std::string(running) != "pipewire";
        lost = false;
        failedAt.reset();
        leadInBytes = rate * kLeadInMs / 1000 * kFrameBytes;
        silentFrames = 0;
        idleTold = false;
        held.unlock();
        Sdl()->SDL_PauseAudioDevice(id, 0);
        held.lock();
    }

    // Output 1 ("Windows MM") is SDL's default driver, output 2 ("DirectSound") is ALSA when
    // it is there and opens, else the default. A driver named in SDL_AUDIODRIVER wins for
    // both, as it does for any SDL program. `afresh`: start the driver again even if it
    // is the one running (the last try failed on it).
    SDL_AudioDeviceID OpenOutput(int out, bool afresh) {
        if (out != kOutputWindowsMM && out != kOutputDirectSound) return 0;
        if (out == kOutputDirectSound && !Sdl()->SDL_getenv("SDL_AUDIODRIVER"))
            if (const SDL_AudioDeviceID id = OpenOn("alsa", afresh)) return id;
        return OpenOn("", afresh);
    }

    // Opens on the driver as it stands (SDL reconnects to a sound server at each open), or
    // else on the driver started afresh: after a failure SDL's choice is made again, and
    // finds a sound server that came up since (without one, SDL falls back to ALSA).
    SDL_AudioDeviceID OpenOn(const std::string& name, bool afresh) {
        if (name == driver && !afresh)
            if (const SDL_AudioDeviceID id = OpenDevice()) return id;
        Sdl()->SDL_AudioQuit();
        driver = name;
        if (Sdl()->SDL_AudioInit(name.empty() ? nullptr : name.c_str()) != 0) return 0;
        return OpenDevice();
    }

    // The device mixes in exactly the format asked for (SDL converts for the hardware). It
    // opens paused: the mix starts once the library knows its id.
    SDL_AudioDeviceID OpenDevice() {
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = kFormat;
        want.channels = kMixChannels;
        want.samples = kChunkFrames;
        want.callback = &State::Mix;
        want.userdata = this;
        SDL_AudioSpec have{};
        return Sdl()->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }

    void StopOpener() {
        if (!opener.joinable()) return;
        {
            const std::lock_guard<std::mutex> hold(lock);
            Ask(Request::Quit);
        }
        opener.join();
    }

    // Converts decoded WAV data to the mix's format; false when SDL cannot.
    bool Convert(const SDL_AudioSpec& wav, const Uint8* data, Uint32 length,
                 std::vector<Uint8>& out) const {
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

    // Starts a sample on `channel`, or on the first silent one for kFreeChannel, on the
    // device or for the device on its way; the channel, or -1 when there is none.
    int Play(int channel, const FsoundSample& sample) {
        const std::lock_guard<std::mutex> hold(lock);
        if (output == 0 || !WantDevice()) return -1;
        if (channel == kFreeChannel) {
            const auto silent = std::find_if(voices.begin(), voices.end(),
                                             [](const Voice& v) { return v.left == 0; });
            channel = silent == voices.end() ? -1 : static_cast<int>(silent - voices.begin());
        }
        const bool valid = channel >= 0 && channel < static_cast<int>(voices.size());
        if (!valid) return -1;
        voices[static_cast<std::size_t>(channel)] = {&sample, sample.pcm.data(),
                                                     static_cast<Uint32>(sample.pcm.size())};
        mixWake.notify_one();
        return channel;
    }

    // Halts every channel playing `sample`.
    void Halt(const FsoundSample& sample) {
        const std::lock_guard<std::mutex> hold(lock);
        for (Voice& v : voices)
            if (v.sample == &sample) v = {};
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
    if (s_->audioInit) s_->opener = std::thread([state = s_.get()] { state->RunOpener(); });
    return s_->audioInit;
}

// The device opens on the opener thread once the output is known; this returns at once.
// A device that does not open leaves the library silent until a later sound tries again;
// a later call with another output reopens it.
bool SdlSoundLibrary::FSOUND_SetOutput(int outputtype) {
    if (!s_->audioInit) return false;
    const bool known = outputtype == kOutputWindowsMM || outputtype == kOutputDirectSound;
    const std::lock_guard<std::mutex> hold(s_->lock);
    for (Voice& v : s_->voices) v = {};
    s_->output = known ? outputtype : 0;
    s_->newOutput = true;
    s_->failedAt.reset();
    s_->Ask(Request::Open);  // an unknown output closes the device
    return known;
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
    return s_->Play(channel, **it);
}

void SdlSoundLibrary::SetMixObserver(MixObserver observer) {
    const std::lock_guard<std::mutex> hold(s_->lock);
    s_->observer = std::move(observer);
}

void SdlSoundLibrary::SetIdleObserver(IdleObserver observer) {
    const std::lock_guard<std::mutex> hold(s_->lock);
    s_->idleObserver = std::move(observer);
}

void SdlSoundLibrary::ReleaseIdleDevice() {
    const std::lock_guard<std::mutex> hold(s_->lock);
    if (s_->device != 0 && s_->request == Request::None && s_->Silent()) s_->Ask(Request::Release);
}

void SdlSoundLibrary::FSOUND_Sample_Free(Sample sample) {
    const auto it = s_->Find(sample);
    if (!sample || it == s_->samples.end()) return;
    s_->Halt(**it);
    s_->samples.erase(it);
}

void SdlSoundLibrary::FSOUND_Close() {
    s_->StopOpener();
    s_->samples.clear();
    for (Voice& v : s_->voices) v = {};
    s_->output = 0;
    s_->failedAt.reset();
    s_->lost = false;
    if (!s_->audioInit) return;
    Sdl()->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_->audioInit = false;
    s_->driver.clear();
}

}  // namespace bw
