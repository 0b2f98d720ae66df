#include "windows/sound_devices.h"

#include <mmsystem.h>
// After mmsystem.h, whose wave formats it uses.
#include <dsound.h>

#include <algorithm>
#include <array>
#include <vector>

namespace bw::win {

namespace {

constexpr int kOutputWaveOut = 1;
constexpr int kOutputDirectSound = 2;
constexpr int kChunkBytes = SoundDevice::kChunkFrames * int(sizeof(std::int16_t));

WAVEFORMATEX MonoFormat(int rate) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = DWORD(rate);
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = DWORD(rate) * 2;
    return f;
}

// waveOut with an event for its callback: each chunk is a header of its own, written while
// the mix holds sound and left out once it is silent, so the device runs dry between sounds.
class WaveOutDevice final : public SoundDevice {
  public:
    static std::unique_ptr<SoundDevice> Open(int rate) {
        auto device = std::unique_ptr<WaveOutDevice>(new WaveOutDevice);
        if (!device->played_) return nullptr;
        const WAVEFORMATEX format = MonoFormat(rate);
        if (waveOutOpen(&device->out_, WAVE_MAPPER, &format, DWORD_PTR(device->played_), 0,
                        CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            device->out_ = nullptr;
            return nullptr;
        }
        for (Chunk& c : device->chunks_) {
            c.header.lpData = reinterpret_cast<LPSTR>(c.frames.data());
            c.header.dwBufferLength = kChunkBytes;
            if (waveOutPrepareHeader(device->out_, &c.header, sizeof c.header) != MMSYSERR_NOERROR)
                return nullptr;
            c.prepared = true;
        }
        return device;
    }

    ~WaveOutDevice() override {
        if (out_) {
            waveOutReset(out_);  // hands every queued header back
            for (Chunk& c : chunks_)
                if (c.prepared) waveOutUnprepareHeader(out_, &c.header, sizeof c.header);
            waveOutClose(out_);
        }
        if (played_) CloseHandle(played_);
    }

    HANDLE Played() const override { return played_; }

    // Chunks go out in turn, so the one to write next is the one played longest ago.
    bool TopUp(const MixChunk& mix) override {
        for (Chunk& c : chunks_)
            if (c.queued && (c.header.dwFlags & WHDR_DONE)) {
                c.queued = false;
                movedAt_ = Clock::now();
            }
        const bool starting = !Playing();
        if (starting) movedAt_ = Clock::now();
        for (int queued = Queued(); queued < (starting ? kStartChunks : kAheadChunks); ++queued) {
            Chunk& c = chunks_[std::size_t(next_)];
            if (c.queued) break;  // the device hands headers back in turn; this one is late
            if (primeChunks_ > 0) {
                c.frames.fill(0);
                --primeChunks_;
            } else if (mix(c.frames.data(), kChunkFrames, starting && queued == 0)) {
                tailChunks_ = kAheadChunks;
            } else if (tailChunks_ > 0) {
                --tailChunks_;  // the chunk is silence
            } else {
                break;
            }
            if (waveOutWrite(out_, &c.header, sizeof c.header) != MMSYSERR_NOERROR) return false;
            c.queued = true;
            next_ = (next_ + 1) % kStartChunks;
        }
        return true;
    }

    bool Playing() const override { return Queued() > 0; }

    Clock::time_point MovedAt() const override { return movedAt_; }

  private:
    int Queued() const {
        int n = 0;
        for (const Chunk& c : chunks_) n += c.queued;
        return n;
    }

    struct Chunk {
        std::array<std::int16_t, kChunkFrames> frames{};
        WAVEHDR header{};
        bool prepared = false;
        bool queued = false;
    };

    WaveOutDevice() : played_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

    HANDLE played_;
    HWAVEOUT out_ = nullptr;
    std::array<Chunk, kStartChunks> chunks_;
    int next_ = 0;
    // A new stream on a sound server (Wine's winepulse) played the first few milliseconds of
    // the first sound after an open and then nothing for 24 ms: the device starts on silence.
    int primeChunks_ = kAheadChunks;
    // A stream that runs dry keeps back what it holds below the server's start threshold
    // until more comes, which then played the end of one sound just before the next: each
    // sound is followed by silence that pushes its end out.
    int tailChunks_ = 0;
    Clock::time_point movedAt_ = Clock::now();
};

template <class T>
void Release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// A looping DirectSound buffer of kRingChunks chunks, told at the start of each. Wine's
// play cursor is where its mixer has read to: the mix is kept kAheadChunks beyond the chunk
// it reads (kStartChunks at a start), silence once the mix is, and the buffer stops once
// nothing it has still to play holds sound, so it runs only while something sounds.
class DirectSoundDevice final : public SoundDevice {
  public:
    static std::unique_ptr<SoundDevice> Open(int rate) {
        auto device = std::unique_ptr<DirectSoundDevice>(new DirectSoundDevice);
        return device->played_ && device->Create(rate) ? std::move(device) : nullptr;
    }

    ~DirectSoundDevice() override {
        if (buffer_) buffer_->Stop();
        Release(buffer_);
        Release(sound_);
        if (played_) CloseHandle(played_);
    }

    HANDLE Played() const override { return played_; }

    bool TopUp(const MixChunk& mix) override {
        if (!playing_) return Start(mix);
        DWORD play = 0, write = 0;
        if (FAILED(buffer_->GetCurrentPosition(&play, &write))) return false;
        const int reading = int(play / kChunkBytes) % kRingChunks;
        int ahead = Distance(reading, filled_);
        // The reader came round past what was mixed (the thread was held up): go on from it.
        if (ahead > kStartChunks) {
            filled_ = (reading + 1) % kRingChunks;
            ahead = 1;
        }
        for (; ahead <= kAheadChunks; ++ahead) {
            if (!Fill(filled_, mix, false)) return false;
            filled_ = (filled_ + 1) % kRingChunks;
            movedAt_ = Clock::now();
        }
        if (!SoundingFrom(reading)) {
            playing_ = false;
            return SUCCEEDED(buffer_->Stop());
        }
        return true;
    }

    bool Playing() const override { return playing_; }
    Clock::time_point MovedAt() const override { return movedAt_; }

  private:
    // Room for a start's chunks and twice as many again, so the reader never comes round
    // onto chunks still to be mixed.
    static constexpr int kRingChunks = 16;

    DirectSoundDevice() : played_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

    static int Distance(int from, int to) { return (to - from + kRingChunks) % kRingChunks; }

    bool Create(int rate) {
        if (FAILED(DirectSoundCreate8(nullptr, &sound_, nullptr))) return false;
        // The library has no window of its own: the desktop's stands in, and the buffer
        // plays whichever window has the focus.
        if (FAILED(sound_->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY))) return false;
        WAVEFORMATEX format = MonoFormat(rate);
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags =
            DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY;
        desc.dwBufferBytes = kChunkBytes * kRingChunks;
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* plain = nullptr;
        if (FAILED(sound_->CreateSoundBuffer(&desc, &plain, nullptr))) return false;
        buffer_ = plain;
        IDirectSoundNotify* notify = nullptr;
        if (FAILED(plain->QueryInterface(IID_IDirectSoundNotify, (void**)&notify))) return false;
        std::array<DSBPOSITIONNOTIFY, kRingChunks> at{};
        for (int i = 0; i < kRingChunks; ++i)
            at[std::size_t(i)] = {DWORD(i * kChunkBytes), played_};
        const HRESULT set = notify->SetNotificationPositions(kRingChunks, at.data());
        notify->Release();
        return SUCCEEDED(set);
    }

    // From the first chunk, kStartChunks mixed afresh; nothing is started for silence.
    bool Start(const MixChunk& mix) {
        for (int i = 0; i < kStartChunks; ++i)
            if (!Fill(i, mix, i == 0)) return false;
        filled_ = kStartChunks;
        if (!SoundingFrom(0)) return true;
        if (FAILED(buffer_->SetCurrentPosition(0)) || FAILED(buffer_->Play(0, 0, DSBPLAY_LOOPING)))
            return false;
        playing_ = true;
        movedAt_ = Clock::now();
        return true;
    }

    // Whether any chunk from `chunk` up to the last mixed holds sound.
    bool SoundingFrom(int chunk) const {
        for (int i = chunk; i != filled_; i = (i + 1) % kRingChunks)
            if (sounding_[std::size_t(i)]) return true;
        return false;
    }

    bool Fill(int chunk, const MixChunk& mix, bool first) {
        std::array<std::int16_t, kChunkFrames> frames;
        sounding_[std::size_t(chunk)] = mix(frames.data(), kChunkFrames, first);
        void* part = nullptr;
        void* wrapped = nullptr;  // none: a chunk never crosses the buffer's end
        DWORD partBytes = 0, wrappedBytes = 0;
        const auto lock = [&] {
            return buffer_->Lock(DWORD(chunk * kChunkBytes), kChunkBytes, &part, &partBytes,
                                 &wrapped, &wrappedBytes, 0);
        };
        HRESULT locked = lock();
        if (locked == DSERR_BUFFERLOST && SUCCEEDED(buffer_->Restore())) locked = lock();
        if (FAILED(locked)) return false;
        CopyMemory(part, frames.data(), std::min<DWORD>(partBytes, kChunkBytes));
        return SUCCEEDED(buffer_->Unlock(part, partBytes, wrapped, wrappedBytes));
    }

    HANDLE played_;
    IDirectSound8* sound_ = nullptr;
    IDirectSoundBuffer* buffer_ = nullptr;
    std::array<bool, kRingChunks> sounding_{};
    int filled_ = 0;  // the next chunk to mix
    bool playing_ = false;
    Clock::time_point movedAt_ = Clock::now();
};

}  // namespace

std::unique_ptr<SoundDevice> OpenSoundDevice(int output, int rate) {
    if (output == kOutputWaveOut) return WaveOutDevice::Open(rate);
    if (output == kOutputDirectSound) return DirectSoundDevice::Open(rate);
    return nullptr;
}

}  // namespace bw::win
