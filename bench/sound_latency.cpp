// Throw-to-sound latency: how long after FSOUND_PlaySound the shoot sample's first sample
// leaves the mix. SDL's disk driver writes each mixed buffer to a file as the device
// would play it; the library's mix observer records when each buffer was mixed, so a frame's
// position in the file gives the time it went out. Prints the spread over many plays at random
// moments, and the chunk size.
//
//   sound_latency [plays]
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "shell/sdl_sound_library.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 22050;
constexpr int kMaxBuffers = 1 << 16;

// When each mixed buffer was handed to the driver, and how many frames came before it.
struct BufferLog {
    Clock::time_point at[kMaxBuffers];
    long firstFrame[kMaxBuffers];
    std::atomic<int> count{0};
    long frames = 0;
    int frameBytes = 2;  // 16-bit mono, as the library opens the device
};

BufferLog* gLog = nullptr;

void RecordBuffer(const std::uint8_t*, int len) {
    const int n = gLog->count.load(std::memory_order_relaxed);
    if (n >= kMaxBuffers) return;
    gLog->at[n] = Clock::now();
    gLog->firstFrame[n] = gLog->frames;
    gLog->frames += len / gLog->frameBytes;
    gLog->count.store(n + 1, std::memory_order_release);
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int plays = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("sound_latency-" + std::to_string(getpid()));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);

    static BufferLog log;
    gLog = &log;
    std::vector<Clock::time_point> playedAt;
    {
        bw::SdlSoundLibrary lib;
        lib.FSOUND_Init(kRate, 64, 0);
        lib.FSOUND_SetOutput(1);
        const bw::Sample shoot = lib.FSOUND_Sample_Load(-1, BW_SOUND_DIR "/Shoot.wav", 0x2000, 0);
        if (!shoot || lib.FSOUND_PlaySound(-1, shoot) < 0) {
            std::fprintf(stderr, "sound_latency: no disk device or no Shoot.wav\n");
            return 1;
        }
        usleep(300000);  // the check's own play, before the log starts
        lib.SetMixObserver(RecordBuffer);
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> gapUs(200000, 300000);  // longer than the sample
        for (int i = 0; i < plays; ++i) {
            usleep(static_cast<useconds_t>(gapUs(rng)));
            playedAt.push_back(Clock::now());
            lib.FSOUND_PlaySound(-1, shoot);
        }
        usleep(300000);
        lib.SetMixObserver({});
        lib.FSOUND_Close();
    }

    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(out);
    const long fileFrames = static_cast<long>(bytes.size()) / log.frameBytes;
    const int buffers = log.count.load();
    // Buffers mixed before the hook was set are in the file but not in the log.
    const long skipped = fileFrames - log.frames;
    const auto frameIsSilent = [&](long f) {
        const auto* s = reinterpret_cast<const std::int16_t*>(bytes.data() + f * log.frameBytes);
        for (int c = 0; c < log.frameBytes / 2; ++c)
            if (s[c] != 0) return false;
        return true;
    };

    std::vector<double> latencies;
    int b = 0;
    for (const Clock::time_point played : playedAt) {
        while (b < buffers && log.at[b] < played) ++b;  // the first buffer mixed after the call
        if (b == buffers) break;
        long f = skipped + log.firstFrame[b];
        while (f < fileFrames && frameIsSilent(f)) ++f;
        if (f >= fileFrames) break;
        // Find the buffer that holds frame f; the frame goes out that far into it.
        int k = b;
        while (k + 1 < buffers && skipped + log.firstFrame[k + 1] <= f) ++k;
        const double out = Ms(log.at[k] - played) +
                           1000.0 * static_cast<double>(f - skipped - log.firstFrame[k]) / kRate;
        latencies.push_back(out);
    }
    if (latencies.size() != playedAt.size()) {
        std::fprintf(stderr, "sound_latency: found %zu onsets for %zu plays\n", latencies.size(),
                     playedAt.size());
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) {
        return latencies[static_cast<std::size_t>(q * (latencies.size() - 1))];
    };
    std::printf("plays %zu, chunk %d frames at %d Hz (%.1f ms)\n", latencies.size(),
                bw::SdlSoundLibrary::kChunkFrames, kRate,
                1000.0 * bw::SdlSoundLibrary::kChunkFrames / kRate);
    std::printf(
        "play call to first non-silent sample: min %.1f ms, median %.1f ms, "
        "p95 %.1f ms, max %.1f ms\n",
        latencies.front(), at(0.5), at(0.95), latencies.back());
    return 0;
}
