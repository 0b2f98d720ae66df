#include "windows/wave_sound_library.h"

#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "sound/mix.h"
#include "sound/output_rules.h"
#include "windows/sound_devices.h"

namespace bw {

namespace {

using win::Clock;

constexpr int kOutputWindowsMM = 1;
constexpr int kOutputDirectSound = 2;
// A device that has sound queued and plays none of it for this long has gone (its sound
// server stopped, say): a chunk lasts 11.6 ms.
constexpr auto kStuckAfter = std::chrono::milliseconds(1000);

DWORD MillisecondsUntil(Clock::time_point at) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - Clock::now()).count();
    return DWORD(std::max<long long>(0, left));
}

}  // namespace

// The caller's thread plays and asks; the library's thread alone opens, feeds and closes
// the device. They share what is under `lock`; neither calls the device holding it.
struct WaveSoundLibrary::State {
    const int rate;
    const HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // a request or a sound
    const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);   // the thread has ended

    std::mutex lock;
    sound::Mix mix;
    int output = 0;          // the output asked for; 0: none
    bool openAsked = false;  // (again, for a new output)
    bool present = false;    // a device is open, or asked for
    bool lost = false;       // the device went away: the next sound opens it at once
    bool quit = false;
    std::optional<Clock::time_point> failedAt;  // the last open failed then
    Clock::time_point soundAt;                  // the last chunk that held sound was mixed

    // The library's thread only.
    std::unique_ptr<win::SoundDevice> device;

    State(int mixrate, int channels) : rate(mixrate) { mix.SetUp(mixrate, channels); }
    ~State() {
        CloseHandle(wake);
        CloseHandle(done);
    }

    void Ask() {
        openAsked = true;
        present = true;
        SetEvent(wake);
    }

    // Starts a sample for the device that is open or on its way, asking for one unless the
    // last try failed less than a retry interval ago; the channel, or -1.
    int Play(int channel, const sound::Pcm& pcm) {
        const std::lock_guard<std::mutex> hold(lock);
        if (output == 0) return -1;
        if (!present) {
            if (!lost && !sound::MayTryAgain(failedAt, Clock::now())) return -1;
            Ask();
        }
        const int started = mix.Start(channel, pcm);
        if (started >= 0) SetEvent(wake);
        return started;
    }

    bool MixChunk(std::int16_t* frames, int count, bool first) {
        const std::lock_guard<std::mutex> hold(lock);
        if (first) mix.LeadIn();
        const bool sounding = mix.MixInto(frames, count);
        if (sounding) soundAt = Clock::now();
        return sounding;
    }

    // Does what was asked, feeds the device and sleeps until there is more to do: a chunk
    // played, a request, a sound, or the end of the silence that releases the device.
    void Run() {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        std::unique_lock<std::mutex> held(lock);
        while (!quit) {
            if (openAsked) {
                Open(held);
                continue;
            }
            if (device && !Feed(held)) {
                Close(held, true);
                continue;
            }
            const bool playing = device && device->Playing();
            const Clock::time_point until =
                playing ? device->MovedAt() + kStuckAfter
                        : soundAt + std::chrono::seconds(sound::kIdleSeconds);
            if (device && !playing && !mix.Sounding() && Clock::now() >= until) {
                Close(held, false);  // released: the next sound opens it again
                continue;
            }
            if (playing && Clock::now() >= until) {
                Close(held, true);
                continue;
            }
            const HANDLE handles[] = {wake, device ? device->Played() : wake};
            const DWORD wait = device ? MillisecondsUntil(until) : INFINITE;
            held.unlock();
            WaitForMultipleObjects(device ? 2 : 1, handles, FALSE, wait);
            held.lock();
        }
        held.unlock();
        device.reset();
        if (SUCCEEDED(com)) CoUninitialize();
        SetEvent(done);
    }

    void Open(std::unique_lock<std::mutex>& held) {
        openAsked = false;
        const int out = output;
        held.unlock();
        device.reset();
        std::unique_ptr<win::SoundDevice> opened = win::OpenSoundDevice(out, rate);
        held.lock();
        device = std::move(opened);
        present = device != nullptr;
        lost = false;
        soundAt = Clock::now();
        if (device) {
            failedAt.reset();
        } else {
            failedAt = Clock::now();
            mix.HaltAll();  // nothing will play them
        }
    }

    bool Feed(std::unique_lock<std::mutex>& held) {
        held.unlock();
        const bool fed = device->TopUp([this](std::int16_t* frames, int count, bool first) {
            return MixChunk(frames, count, first);
        });
        held.lock();
        return fed;
    }

    // Closes the device outside the lock; `gone`: it failed or stopped playing, and the next
    // sound asks for it again at once. What was still to play is kept for that device.
    void Close(std::unique_lock<std::mutex>& held, bool gone) {
        present = false;
        lost = gone;
        held.unlock();
        device.reset();
        held.lock();
    }
};

WaveSoundLibrary::~WaveSoundLibrary() {
    FSOUND_Close();
}

bool WaveSoundLibrary::FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned /*flags*/) {
    if (s_) return true;
    if (mixrate <= 0) return false;
    s_ = std::make_shared<State>(mixrate, maxsoftwarechannels);
    std::thread([state = s_] { state->Run(); }).detach();
    return true;
}

// The device opens on the library's thread; this returns at once. An unknown output closes
// the device.
bool WaveSoundLibrary::FSOUND_SetOutput(int outputtype) {
    if (!s_) return false;
    const bool known = outputtype == kOutputWindowsMM || outputtype == kOutputDirectSound;
    const std::lock_guard<std::mutex> hold(s_->lock);
    s_->mix.HaltAll();
    s_->output = known ? outputtype : 0;
    s_->failedAt.reset();
    s_->Ask();
    return known;
}

// Decoded into the mix's format, which Init fixed, whether or not a device opens.
Sample WaveSoundLibrary::FSOUND_Sample_Load(int /*index*/, const char* name, unsigned /*mode*/,
                                            int /*memlength*/) {
    return s_ ? samples_.Load(name, s_->rate) : nullptr;
}

int WaveSoundLibrary::FSOUND_PlaySound(int channel, Sample sample) {
    const FsoundSample* loaded = samples_.Find(sample);
    return loaded && s_ ? s_->Play(channel, loaded->pcm) : -1;
}

void WaveSoundLibrary::FSOUND_Sample_Free(Sample sample) {
    const FsoundSample* loaded = samples_.Find(sample);
    if (!loaded || !s_) return;
    {
        const std::lock_guard<std::mutex> hold(s_->lock);
        s_->mix.Halt(loaded->pcm);
    }
    samples_.Free(sample);
}

// The thread is waited for, but not for ever: one stuck in a device that no longer answers
// is left to finish with the state it shares, and plays nothing more (its channels halted).
void WaveSoundLibrary::FSOUND_Close() {
    if (s_) {
        {
            const std::lock_guard<std::mutex> hold(s_->lock);
            s_->mix.HaltAll();
            s_->quit = true;
            SetEvent(s_->wake);
        }
        WaitForSingleObject(s_->done, kCloseWaitMs);
        s_.reset();
    }
    samples_.Clear();
}

}  // namespace bw
