#include "shell/sdl_sound_library.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "shell/pulse_output.h"
#include "shell/sdl_library.h"
#include "sound/mix.h"
#include "sound/output_rules.h"
#include "sound/sample_set.h"

namespace bw {

using sdl::Sdl;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOutputWindowsMM = 1;
constexpr int kOutputDirectSound = 2;
// The effects are mono: mixing them in mono costs half the memory and work of stereo, and
// SDL spreads the mix over the speakers the hardware has.
constexpr SDL_AudioFormat kFormat = AUDIO_S16SYS;
constexpr Uint8 kMixChannels = 1;
constexpr int kFrameBytes = kMixChannels * int(sizeof(Sint16));
// The close waits this long for the opener thread to close the output. A server that has
// stopped answering keeps the thread in its connect or its stream's close for half a
// minute; the window would freeze meanwhile, so the thread is left to end by itself.
constexpr auto kCloseWait = std::chrono::milliseconds(200);

// Mixing silence keeps a sound server's stream running at our buffer's pace, which costs
// the server and the audio thread more than the game itself. Once every sound has ended
// the mix waits for the next one instead (the stream runs dry and the server stops asking
// for it), waking this often while silent so that SDL still writes now and then and sees a
// device that went away.
constexpr auto kSilentWake = std::chrono::milliseconds(250);

// What the caller last asked of the opener thread.
enum class Request { None, Open, Release, Quit };

// SDL's audio driver is one for the whole process. An opener thread holds this from the
// driver's start to its end, so one left to end by itself after a close never quits the
// driver under the opener of a library set up after it: that one waits here, on its own
// thread. Never destroyed: a thread still waiting on a server may hold it as the process
// exits.
std::mutex& SdlAudioOwner() {
    static std::mutex& owner = *new std::mutex;
    return owner;
}

}  // namespace

// The caller's thread plays; the opener thread alone starts SDL's audio driver, opens,
// closes and re-initialises the output, and ends the driver (each can wait on a sound
// server: an open costs up to 20 ms, and a server that stopped answering holds a connect
// for half a minute, none of which the caller's event loop may wait for); SDL's audio
// thread, or the stream's thread on a sound server, mixes. They share what is under
// `lock`. The mixing thread holds its device's or stream's own lock while it mixes and
// then takes `lock`, so nothing calls into either while holding `lock`.
//
// The opener thread owns the state with the library (a shared_ptr each): a close that
// stops waiting for it lets go of its share and the thread frees the state when it ends,
// so a thread stuck in libpulse never finds freed state under it. Before letting go, the
// close takes from the state under `lock` all that refers to the caller (the voices and
// with them the samples, the observers), so the thread calls back into nothing.
struct SdlSoundLibrary::State final : PulseOutput::Client {
    // The caller's thread only.
    bool initialised = false;
    int rate = 0;
    sound::SampleSet samples;
    std::thread opener;
    // The opener thread only, once it runs (made before it starts, freed as it ends).
    std::unique_ptr<PulseOutput> pulse;
    std::optional<std::string> driver;  // SDL's audio driver started; "" is SDL's choice
    std::unique_lock<std::mutex> sdlAudio{SdlAudioOwner(), std::defer_lock};

    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable ended;  // the opener thread has closed everything
    bool openerEnded = false;
    // The mix waiting for a sound is woken by one starting and by the device going.
    std::condition_variable mixWake;
    Request request = Request::None;
    int output = 0;          // the output asked for; 0: none
    bool newOutput = false;  // the output changed since the device opened
    SDL_AudioDeviceID device = 0;
    bool onStream = false;  // the output open is `pulse`'s stream
    bool opening = false;
    bool lost = false;  // the open device went away (its server stopped, say)
    std::optional<Clock::time_point> failedAt;  // the last open failed then
    sound::Mix mix;
    MixObserver observer;
    IdleObserver idleObserver;
    long silentFrames = 0;  // of silence since the last sound ended (a wait counts its time)
    bool idleTold = false;
    // A corked stream mixes nothing: its silence is counted in time, from the last buffer
    // that held sound, and the opener thread tells the idle observer at its end.
    Clock::time_point soundAt;
    std::optional<Clock::time_point> idleAt;
    // The mix may wait in silence: not on SDL's pipewire driver, whose mix runs on the
    // server's graph thread, which must never wait.
    bool mayAwait = false;
    HandOverDelaysForTest delays;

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
        self.CountSilence(self.MixInto(stream, len), waited ? 0 : len / kFrameBytes);
    }

    // The stream's mix: a buffer is sent while anything sounds, and as the first of a start
    // (with the lead-in the server drops in place of the sound's opening).
    bool Mix(std::uint8_t* buffer, int bytes, bool first) override {
        const std::lock_guard<std::mutex> hold(lock);
        if (!onStream || lost || (!first && !Sounding())) return false;
        if (first) mix.LeadIn();
        const bool sounding = MixInto(buffer, bytes);
        if (sounding) soundAt = Clock::now();
        CountSilence(sounding, bytes / kFrameBytes);
        return true;
    }

    void Corked() override {
        const std::lock_guard<std::mutex> hold(lock);
        idleAt = soundAt + std::chrono::seconds(kIdleSeconds);
        wake.notify_one();
    }

    void Lost() override {
        const std::lock_guard<std::mutex> hold(lock);
        lost = true;
    }

    // The shared mix into the buffer, told to the observer; whether any channel played.
    bool MixInto(Uint8* stream, int len) {
        const bool sounding =
            mix.MixInto(reinterpret_cast<std::int16_t*>(stream), len / kFrameBytes);
        if (observer) observer(stream, len);
        return sounding;
    }

    bool Sounding() const { return mix.Sounding(); }

    // Waits, up to kSilentWake, for a sound or for the device to go; the time waited counts
    // as silence. A sound that ends the wait starts after the lead-in a server needs to start
    // a stream that ran dry without dropping the sound's opening.
    void AwaitSound(std::unique_lock<std::mutex>& held) {
        const Clock::time_point from = Clock::now();
        const bool woken = mixWake.wait_for(held, kSilentWake,
                                            [this] { return device == 0 || lost || Sounding(); });
        const auto waited = std::chrono::duration<double>(Clock::now() - from).count();
        silentFrames += long(waited * rate);
        if (woken && Sounding()) mix.LeadIn();
    }

    bool HasOutput() const { return device != 0 || onStream; }

    // Takes the output from the mix (a mix waiting for a sound lets go at once, so that SDL
    // can close its device) and closes it outside the lock.
    void CloseOutput(std::unique_lock<std::mutex>& held) {
        mixWake.notify_all();
        const SDL_AudioDeviceID id = std::exchange(device, 0);
        const bool stream = std::exchange(onStream, false);
        idleAt.reset();
        held.unlock();
        if (id != 0) Sdl()->SDL_CloseAudioDevice(id);  // the audio thread has ended then
        if (stream) pulse->Close();
        held.lock();
    }

    // The voices and the observers taken from the threads that mix and open: once this
    // returns, neither plays a sample or calls an observer. The observers are handed back.
    std::pair<MixObserver, IdleObserver> Disown() {
        const std::lock_guard<std::mutex> hold(lock);
        mix.HaltAll();
        output = 0;
        return {std::move(observer), std::move(idleObserver)};
    }

    void CountSilence(bool sounding, int frames) {
        if (sounding) {
            silentFrames = 0;
            idleTold = false;
            idleAt.reset();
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
        if (HasOutput() && !lost) return true;
        if (opening || request == Request::Open) return true;
        if (!lost && !sound::MayTryAgain(failedAt, Clock::now())) return false;
        Ask(Request::Open);
        return true;
    }

    // The opener thread: does what was asked, latest request first, until told to quit;
    // tells the idle observer when a corked stream has been silent long enough.
    void RunOpener() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            if (request == Request::None) {
                if (!idleAt) {
                    wake.wait(held);
                } else if (Clock::now() < *idleAt) {
                    wake.wait_until(held, *idleAt);
                } else {
                    idleAt.reset();
                    silentFrames = std::max(silentFrames, long(kIdleSeconds) * rate);
                    CountSilence(false, 0);
                }
                continue;
            }
            const Request r = std::exchange(request, Request::None);
            if (r == Request::Quit) break;
            // Taken from the mix first: a sound played from now on asks for a new output.
            if (r == Request::Release && HasOutput() && Silent()) CloseOutput(held);
            if (r == Request::Open && (!HasOutput() || lost || newOutput)) Open(held);
        }
        CloseOutput(held);
        held.unlock();
        pulse.reset();
        if (driver) Sdl()->SDL_AudioQuit();
        if (sdlAudio.owns_lock()) sdlAudio.unlock();
        Sdl()->SDL_TLSCleanup();  // SDL's error text of this thread, which SDL did not start
        held.lock();
        openerEnded = true;
        ended.notify_all();
    }

    void Open(std::unique_lock<std::mutex>& held) {
        const int out = output;
        const bool afresh = failedAt.has_value();
        const std::chrono::milliseconds handOverDelay = delays.beforeOpenerHandsOver;
        newOutput = false;
        opening = true;
        CloseOutput(held);
        held.unlock();
        const Opened opened = OpenOutput(out, afresh);
        std::this_thread::sleep_for(handOverDelay);
        held.lock();
        opening = false;
        if (!opened.stream && opened.device == 0) {
            failedAt = Clock::now();
            lost = false;
            mix.HaltAll();  // nothing will play them
            return;
        }
        device = opened.device;
        onStream = opened.stream;
        const char* running = Sdl()->SDL_GetCurrentAudioDriver();
        mayAwait = !running || std::string(running) != "pipewire";
        lost = false;
        failedAt.reset();
        mix.LeadIn();
        silentFrames = 0;
        idleTold = false;
        held.unlock();
        if (onStream)
            pulse->Start();
        else
            Sdl()->SDL_PauseAudioDevice(device, 0);
        held.lock();
    }

    // What an open gave: the stream on a sound server, or SDL's device, or neither.
    struct Opened {
        bool stream = false;
        SDL_AudioDeviceID device = 0;
    };

    // Output 1 ("Windows MM") is SDL's default driver, output 2 ("DirectSound") is ALSA when
    // it is there and opens, else the default. A driver named in SDL_AUDIODRIVER wins for
    // both, as it does for any SDL program. In place of SDL's default, a sound server
    // speaking PulseAudio's protocol that answers gets the library's own stream, which
    // stops between sounds (SDL's stays open and keeps PipeWire's graph running). `afresh`:
    // start SDL's driver again even if it is the one running (the last try failed on it).
    Opened OpenOutput(int out, bool afresh) {
        if (out != kOutputWindowsMM && out != kOutputDirectSound) return {};
        const char* named = Sdl()->SDL_getenv("SDL_AUDIODRIVER");
        if (out == kOutputDirectSound && !named)
            if (const SDL_AudioDeviceID id = OpenOn("alsa", afresh)) return {false, id};
        if ((!named || std::string_view(named) == "pulseaudio") && pulse->Open(rate))
            return {true, 0};
        return {false, OpenOn("", afresh)};
    }

    // Opens on the driver as it stands (SDL reconnects to a sound server at each open), or
    // else on the driver started afresh: after a failure SDL's choice is made again, and
    // finds a sound server that came up since (without one, SDL falls back to ALSA).
    SDL_AudioDeviceID OpenOn(const std::string& name, bool afresh) {
        if (driver == name && !afresh)
            if (const SDL_AudioDeviceID id = OpenDevice()) return id;
        if (!sdlAudio.owns_lock()) sdlAudio.lock();
        if (driver) Sdl()->SDL_AudioQuit();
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

    // Asks the opener thread to close everything and end; whether it did within
    // kCloseWait (else it is left to end by itself, and to free the state then).
    bool StopOpener() {
        if (!opener.joinable()) return true;
        std::unique_lock<std::mutex> held(lock);
        Ask(Request::Quit);
        const bool done = ended.wait_for(held, kCloseWait, [this] { return openerEnded; });
        held.unlock();
        done ? opener.join() : opener.detach();
        return done;
    }

    // Starts a sample on `channel`, or on the first silent one for kFreeChannel, on the
    // device or for the device on its way; the channel, or -1 when there is none.
    int Play(int channel, const FsoundSample& sample) {
        int played = -1;
        bool startStream = false;
        std::chrono::milliseconds delay{};
        {
            const std::lock_guard<std::mutex> hold(lock);
            played = StartVoice(channel, sample);
            // A stream corked between sounds starts again here; a stream on its way (the
            // one open lost, or a new output) is the opener's to start once it is handed
            // over. Decided with the voice under one hold of the lock: seen apart, the
            // stream lost could be taken for the one in use, and this thread would start
            // the new stream before the hand-over let it mix, uncorking it empty.
            startStream = played >= 0 && onStream && request != Request::Open;
            delay = delays.beforePlayStartsStream;
        }
        std::this_thread::sleep_for(delay);
        if (startStream) pulse->Start();
        return played;
    }

    // With `lock` held.
    int StartVoice(int channel, const FsoundSample& sample) {
        if (output == 0 || !WantDevice()) return -1;
        const int started = mix.Start(channel, sample.pcm);
        if (started >= 0) mixWake.notify_one();
        return started;
    }

    // Halts every channel playing `sample`.
    void Halt(const FsoundSample& sample) {
        const std::lock_guard<std::mutex> hold(lock);
        mix.Halt(sample.pcm);
    }
};

SdlSoundLibrary::SdlSoundLibrary() : s_(std::make_shared<State>()) {}

SdlSoundLibrary::~SdlSoundLibrary() {
    FSOUND_Close();
}

// SDL's audio driver starts on the opener thread, with the first open: SDL's default one
// connects to a sound server, and waits as long as a hung one keeps it waiting.
bool SdlSoundLibrary::FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned /*flags*/) {
    if (s_->initialised) return true;
    if (!Sdl()) return false;
    s_->rate = mixrate;
    s_->mix.SetUp(mixrate, maxsoftwarechannels);
    s_->pulse = std::make_unique<PulseOutput>(*s_);
    s_->opener = std::thread([state = s_] { state->RunOpener(); });
    s_->initialised = true;
    return true;
}

// The device opens on the opener thread once the output is known; this returns at once.
// A device that does not open leaves the library silent until a later sound tries again;
// a later call with another output reopens it.
bool SdlSoundLibrary::FSOUND_SetOutput(int outputtype) {
    if (!s_->initialised) return false;
    const bool known = outputtype == kOutputWindowsMM || outputtype == kOutputDirectSound;
    const std::lock_guard<std::mutex> hold(s_->lock);
    s_->mix.HaltAll();
    s_->output = known ? outputtype : 0;
    s_->newOutput = true;
    s_->failedAt.reset();
    s_->Ask(Request::Open);  // an unknown output closes the device
    return known;
}

// Decodes the file into the mix's format, which Init fixed (the device always mixes in it,
// whichever output opens it, and whether or not one does).
Sample SdlSoundLibrary::FSOUND_Sample_Load(int /*index*/, const char* name, unsigned /*mode*/,
                                           int /*memlength*/) {
    return s_->samples.Load(name, s_->rate);
}

int SdlSoundLibrary::FSOUND_PlaySound(int channel, Sample sample) {
    const FsoundSample* loaded = s_->samples.Find(sample);
    return loaded ? s_->Play(channel, *loaded) : -1;
}

void SdlSoundLibrary::SetMixObserver(MixObserver observer) {
    const std::lock_guard<std::mutex> hold(s_->lock);
    s_->observer = std::move(observer);
}

void SdlSoundLibrary::SetIdleObserver(IdleObserver observer) {
    const std::lock_guard<std::mutex> hold(s_->lock);
    s_->idleObserver = std::move(observer);
}

void SdlSoundLibrary::WidenHandOverForTest(HandOverDelaysForTest delays) {
    const std::lock_guard<std::mutex> hold(s_->lock);
    s_->delays = delays;
}

void SdlSoundLibrary::ReleaseIdleDevice() {
    const std::lock_guard<std::mutex> hold(s_->lock);
    if (s_->HasOutput() && s_->request == Request::None && s_->Silent()) s_->Ask(Request::Release);
}

void SdlSoundLibrary::FSOUND_Sample_Free(Sample sample) {
    const FsoundSample* loaded = s_->samples.Find(sample);
    if (!loaded) return;
    s_->Halt(*loaded);
    s_->samples.Free(sample);
}

// Never waits longer than kCloseWait: the library starts afresh on a new state, and an
// opener thread still waiting on a server keeps the old one until it ends.
void SdlSoundLibrary::FSOUND_Close() {
    auto [mixObserver, idleObserver] = s_->Disown();
    s_->samples.Clear();  // no voice plays them any more
    s_->StopOpener();
    s_ = std::make_shared<State>();
    s_->observer = std::move(mixObserver);
    s_->idleObserver = std::move(idleObserver);
}

}  // namespace bw
