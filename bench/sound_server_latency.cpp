// Play-to-sound latency through a real sound server: the sound library plays Shoot.wav at
// random moments, parec records the server's sink from its monitor, and the sound is found
// in the recording by correlation. A sample of the recording is put on this program's clock
// by when parec delivered the pieces up to two seconds after it (the earliest sets it: the
// sink's clock drifts from this one), so every figure includes parec's own capture latency
// of a few milliseconds. Steady plays go to an open
// device; plays over a sound go to an output busy with a silent sample started 100 ms
// before (whatever the output keeps queued then comes first); each play after a release
// opens the device again (and how long that call takes is told too).
//
//   sound_server_latency PLAYS RELEASES MONITOR    (the server from PULSE_SERVER)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/sound_server.h"
#include "shell/sdl_sound_library.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = bw::e2e::PulseServer::kRate;

double Seconds(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// parec on the monitor, read as it delivers.
class Recorder {
  public:
    explicit Recorder(const std::string& monitor) {
        int fds[2];
        if (pipe(fds) != 0) std::exit(1);
        const std::string device = "--device=" + monitor;
        const char* argv[] = {
            "parec",        device.c_str(),     "--raw", "--format=s16le", "--rate=22050",
            "--channels=1", "--latency-msec=5", nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        if (posix_spawnp(&pid_, "parec", &fa, nullptr, const_cast<char**>(argv), environ) != 0)
            std::exit(1);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        reader_ = std::thread([this, fd = fds[0]] { Read(fd); });
    }
    ~Recorder() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        reader_.join();
    }
    std::vector<std::int16_t> Samples() {
        const std::lock_guard<std::mutex> hold(lock_);
        return samples_;
    }
    // The program-clock second at which sample `at` of the recording was taken.
    double When(long at) {
        const std::lock_guard<std::mutex> hold(lock_);
        double best = 1e300;
        for (const auto& [count, time] : deliveries_)
            if (count > at && count <= at + 2 * kRate)
                best = std::min(best, time - double(count - at) / kRate);
        return best;
    }

  private:
    void Read(int fd) {
        std::int16_t buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
            const double now = Seconds(Clock::now());
            const std::lock_guard<std::mutex> hold(lock_);
            samples_.insert(samples_.end(), buffer, buffer + n / 2);
            deliveries_.emplace_back(long(samples_.size()), now);
        }
        close(fd);
    }
    pid_t pid_ = -1;
    std::thread reader_;
    std::mutex lock_;
    std::vector<std::int16_t> samples_;
    std::vector<std::pair<long, double>> deliveries_;  // samples so far, when
};

void Report(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%s: no onsets found\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s: plays %zu, median %.1f ms, max %.1f ms, min %.1f ms\n", what, ms.size(),
                ms[ms.size() / 2], ms.back(), ms.front());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: sound_server_latency PLAYS RELEASES MONITOR\n");
        return 2;
    }
    const int plays = std::atoi(argv[1]), releases = std::atoi(argv[2]);
    const auto shootSamples = bw::e2e::LoadSound(BW_SOUND_DIR "/Shoot.wav");
    Recorder recorder(argv[3]);
    std::vector<double> steadyAt, busyAt, releasedAt;
    std::vector<double> callMs;  // how long the play call after a release held the caller
    {
        bw::SdlSoundLibrary lib;
        lib.FSOUND_Init(kRate, 64, 0);
        lib.FSOUND_SetOutput(1);
        const bw::Sample shoot = lib.FSOUND_Sample_Load(-1, BW_SOUND_DIR "/Shoot.wav", 0x2000, 0);
        const std::string silencePath = bw::e2e::WriteSilentWav(
            "/tmp/bw-silence-" + std::to_string(getpid()) + ".wav", kRate * 3 / 10);
        const bw::Sample silence = lib.FSOUND_Sample_Load(-1, silencePath.c_str(), 0x2000, 0);
        std::remove(silencePath.c_str());
        if (!shoot || !silence) return 1;
        std::atomic<bool> idle{false};
        lib.SetIdleObserver([&] { idle = true; });
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> gapUs(200000, 300000);  // longer than the sound
        usleep(500000);
        for (int i = 0; i < plays; ++i) {
            usleep(static_cast<useconds_t>(gapUs(rng)));
            steadyAt.push_back(Seconds(Clock::now()));
            lib.FSOUND_PlaySound(-1, shoot);
        }
        for (int i = 0; i < plays / 2; ++i) {
            usleep(static_cast<useconds_t>(gapUs(rng)));
            lib.FSOUND_PlaySound(-1, silence);
            usleep(100000);
            busyAt.push_back(Seconds(Clock::now()));
            lib.FSOUND_PlaySound(-1, shoot);
            usleep(250000);  // the silence ends before the next
        }
        for (int i = 0; i < releases; ++i) {
            idle = false;
            while (!idle) usleep(20000);
            lib.ReleaseIdleDevice();
            usleep(static_cast<useconds_t>(gapUs(rng)));
            const Clock::time_point before = Clock::now();
            releasedAt.push_back(Seconds(before));
            lib.FSOUND_PlaySound(-1, shoot);
            callMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        }
        usleep(400000);
        lib.FSOUND_Close();
    }
    const std::vector<std::int16_t> rec = recorder.Samples();
    std::vector<double> onsets;
    for (const long at : bw::e2e::FindSound(rec, shootSamples)) onsets.push_back(recorder.When(at));
    const auto latencies = [&](const std::vector<double>& at) {
        std::vector<double> ms;
        for (const double t : at) {
            const auto o = std::lower_bound(onsets.begin(), onsets.end(), t - 0.005);
            if (o != onsets.end() && *o - t < 0.2) ms.push_back(1000 * (*o - t));
        }
        return ms;
    };
    std::printf("onsets found %zu of %zu plays\n", onsets.size(),
                steadyAt.size() + busyAt.size() + releasedAt.size());
    Report("play to sink, device open", latencies(steadyAt));
    Report("play to sink, over a sound", latencies(busyAt));
    Report("play to sink, first after a release", latencies(releasedAt));
    Report("the play call after a release itself", callMs);
    return 0;
}
