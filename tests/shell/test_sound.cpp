// The sound layer on SDL's real audio path: the disk driver's output file shows what was
// mixed, a working folder with copies of data/SOUND shows what loads.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/sdl_sound_library.h"
#include "support/core_rig.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 22050;
constexpr int kChannels = 64;
const char* const kFiles[] = {"Start.wav", "Shoot.wav", "Enemy.wav", "Miss.wav", "Over.wav"};

Sample Load(SoundLibrary& lib, const std::string& file) {
    return lib.FSOUND_Sample_Load(SoundLibrary::kFreeSlot, ("./SOUND/" + file).c_str(),
                                  SoundLibrary::kMode2D, 0);
}

// Sets an environment variable for the test's duration.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// A temporary working folder holding copies of the sound files, entered for the test.
class SoundFolder : public ::testing::Test {
  protected:
    test::TempDir dir;
    fs::path previous = fs::current_path();

    void SetUp() override {
        fs::copy(BW_SOUND_DIR, dir.path() / "SOUND");
        fs::current_path(dir.path());
    }
    void TearDown() override { fs::current_path(previous); }
};

SDL_AudioDeviceID PlayingDevice() {
    for (SDL_AudioDeviceID id = 1; id < 16; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
    return 0;
}

// Waits up to three seconds for the library's device to be open (or closed): it opens
// and closes on a thread of its own. Whether it came to that.
bool WaitForDevice(bool open) {
    for (int i = 0; i < 300 && (PlayingDevice() != 0) != open; ++i) SDL_Delay(10);
    return (PlayingDevice() != 0) == open;
}

// The library's device: the one open audio device of the process.
SDL_AudioDeviceID LibraryDevice() {
    if (!WaitForDevice(true)) ADD_FAILURE() << "no open audio device";
    return PlayingDevice();
}

// Runs `play` with SDL's disk driver writing the mix to a file, lets it play out, closes
// the library and returns the 16-bit samples of the file.
std::vector<std::int16_t> MixToDisk(const fs::path& out,
                                    const std::function<void(SdlSoundLibrary&)>& play) {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", out.string());
    {
        SdlSoundLibrary lib;
        play(lib);
        EXPECT_NE(LibraryDevice(), 0u) << "device not open";
        SDL_Delay(250);
        lib.FSOUND_Close();
    }
    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    return samples;
}

int Peak(const std::vector<std::int16_t>& s) {
    int peak = 0;
    for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

struct DiskCase {
    const char* what;
    int output;
    bool loadFirst;      // load the samples before the output (and so the device) is set
    const char* played;  // file name, "" for a null sample, nullptr for no play at all
    bool expectSound;
};

void PrintTo(const DiskCase& c, std::ostream* os) {
    *os << c.what;
}

class DiskOutput : public SoundFolder, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(DiskOutput, HoldsTheMixOfWhatWasPlayed) {
    const DiskCase& c = GetParam();
    const auto samples = MixToDisk(dir.path() / "out.raw", [&c](SdlSoundLibrary& lib) {
        lib.FSOUND_Init(kRate, kChannels, 0);
        std::vector<Sample> loaded;
        const auto loadAll = [&] {
            for (const char* f : kFiles) loaded.push_back(Load(lib, f));
        };
        if (c.loadFirst) loadAll();
        lib.FSOUND_SetOutput(c.output);
        if (!c.loadFirst) loadAll();
        for (Sample s : loaded) ASSERT_NE(s, nullptr);
        if (!c.played) return;
        const auto it = std::find(std::begin(kFiles), std::end(kFiles), std::string(c.played));
        lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel,
                             it == std::end(kFiles) ? nullptr : loaded[it - std::begin(kFiles)]);
    });
    ASSERT_GE(samples.size(), std::size_t(SdlSoundLibrary::kChunkFrames))
        << "the disk driver wrote nothing";
    if (c.expectSound)
        EXPECT_GT(Peak(samples), 1000);
    else
        EXPECT_EQ(Peak(samples), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskOutput,
                         ::testing::Values(DiskCase{"Windows MM", 1, false, "Shoot.wav", true},
                                           DiskCase{"loaded before the device opened", 1, true,
                                                    "Enemy.wav", true},
                                           DiskCase{"DirectSound gives way to SDL_AUDIODRIVER", 2,
                                                    false, "Miss.wav", true},
                                           DiskCase{"nothing played", 1, false, nullptr, false},
                                           DiskCase{"null sample played", 1, false, "", false}));

TEST_F(SoundFolder, FiveOverlappingEffectsDoNotClip) {
    int single = 0;
    const auto play = [](int copies) {
        return [copies](SdlSoundLibrary& lib) {
            lib.FSOUND_Init(kRate, kChannels, 0);
            lib.FSOUND_SetOutput(1);
            const Sample shoot = Load(lib, "Shoot.wav");
            // Holding the device's lock keeps the mix from running until all of them are
            // started, so they start in the same buffer and their peaks coincide.
            const SDL_AudioDeviceID device = LibraryDevice();
            SDL_LockAudioDevice(device);
            for (int i = 0; i < copies; ++i)
                lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot);
            SDL_UnlockAudioDevice(device);
        };
    };
    single = Peak(MixToDisk(dir.path() / "one.raw", play(1)));
    const int five = Peak(MixToDisk(dir.path() / "five.raw", play(5)));
    EXPECT_GT(single, 1000);
    EXPECT_GE(five, 4 * single) << "the five did not overlap";
    EXPECT_LT(five, 32767) << "the mix clipped";
}

TEST(NoSound, NothingReachesSdlUntilClose) {
    ASSERT_EQ(SDL_WasInit(0), 0u);
    SdlSoundLibrary lib;
    for (int i = 0; i < 5; ++i) lib.FSOUND_Sample_Free(nullptr);
    EXPECT_EQ(SDL_WasInit(0), 0u);
    lib.FSOUND_Close();
    EXPECT_EQ(SDL_WasInit(0), 0u);
    EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr);
}

TEST(SoundInit, LeavesCtrlCToTheProgram) {
    SdlSoundLibrary lib;
    ASSERT_TRUE(lib.FSOUND_Init(kRate, kChannels, 0));
    lib.FSOUND_SetOutput(1);
    ASSERT_NE(LibraryDevice(), 0u);  // SDL's audio has started, on the library's thread
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction sa {};
        sigaction(sig, nullptr, &sa);
        EXPECT_EQ(sa.sa_handler, SIG_DFL) << "signal " << sig;
    }
    lib.FSOUND_Close();
}

TEST_F(SoundFolder, WithoutADeviceLoadsStillSucceedAndPlayingIsSilent) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    SdlSoundLibrary lib;
    lib.FSOUND_Init(kRate, kChannels, 0);
    lib.FSOUND_SetOutput(1);
    const Sample start = Load(lib, "Start.wav");
    ASSERT_NE(start, nullptr);
    SDL_Delay(200);  // the opener thread has tried the driver by now
    EXPECT_EQ(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, start), -1);
    lib.FSOUND_Sample_Free(start);
    lib.FSOUND_Close();
    EXPECT_EQ(SDL_WasInit(0), 0u);
    EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr);
}

TEST_F(SoundFolder, SetUpAgainAfterCloseStillPlays) {
    const auto samples = MixToDisk(dir.path() / "out.raw", [](SdlSoundLibrary& lib) {
        for (int run = 0; run < 2; ++run) {
            if (run) lib.FSOUND_Close();  // frees the loaded sample too
            lib.FSOUND_Init(kRate, kChannels, 0);
            lib.FSOUND_SetOutput(1);
            const Sample s = Load(lib, "Over.wav");
            ASSERT_NE(s, nullptr);
            if (run) lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, s);
        }
    });
    EXPECT_GT(Peak(samples), 1000);
}

// An open device mixes silence for as long as it stays open. After five seconds of it the
// library asks, once, to be released; released, the next sound opens the device again.
// The disk driver's clock runs fast here (a millisecond for each 17.4 ms buffer), so the
// seconds of silence pass in a fraction of the time.
TEST_F(SoundFolder, ASilentDeviceIsReleasedAndTheNextSoundOpensItAgain) {
    struct Case {
        const char* what;
        bool soundAfterNotice;  // a sound starts between the notice and the release
    };
    for (const Case c : {Case{"nothing plays after the notice", false},
                         Case{"a sound starts after the notice", true}}) {
        SCOPED_TRACE(c.what);
        const fs::path out = dir.path() / "out.raw";
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv delay("SDL_DISKAUDIODELAY", "1");
        ScopedEnv file("SDL_DISKAUDIOFILE", out.string());
        SdlSoundLibrary lib;
        lib.FSOUND_Init(kRate, kChannels, 0);
        lib.FSOUND_SetOutput(1);
        const Sample over = Load(lib, "Over.wav");
        const Sample shoot = Load(lib, "Shoot.wav");
        ASSERT_TRUE(over && shoot);
        // The mix waits for sounds in silence, so silence is counted in time, from the
        // last buffer that held sound (the disk driver here mixes far faster than it plays).
        using Clock = std::chrono::steady_clock;
        std::atomic<Clock::rep> lastSoundAt{0}, toldAt{0};
        std::atomic<int> notices{0};
        lib.SetMixObserver([&](const std::uint8_t* buffer, int bytes) {
            if (std::any_of(buffer, buffer + bytes, [](std::uint8_t b) { return b != 0; }))
                lastSoundAt = Clock::now().time_since_epoch().count();
        });
        lib.SetIdleObserver([&] {
            toldAt = Clock::now().time_since_epoch().count();
            ++notices;
        });
        ASSERT_GE(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, over), 0);
        for (int i = 0; i < 800 && toldAt == 0; ++i) SDL_Delay(10);
        ASSERT_NE(toldAt, 0) << "no notice of silence";
        // Counted from the end of the sound, not from its start.
        const double silence =
            std::chrono::duration<double>(Clock::duration(toldAt - lastSoundAt)).count();
        EXPECT_GE(silence, 5.0);
        EXPECT_LT(silence, 6.0);
        EXPECT_NE(PlayingDevice(), 0u) << "the library closed the device on its own";

        if (c.soundAfterNotice) {
            ASSERT_GE(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot), 0);
        }
        lib.ReleaseIdleDevice();
        EXPECT_TRUE(WaitForDevice(c.soundAfterNotice));
        if (c.soundAfterNotice) {
            // The silence after that sound is told of again, and then the device goes.
            for (int i = 0; i < 800 && notices < 2; ++i) SDL_Delay(10);
            EXPECT_EQ(notices, 2) << "the silence after the kept sound was not told";
            lib.ReleaseIdleDevice();
            EXPECT_TRUE(WaitForDevice(false));
        }
        SDL_Delay(300);
        EXPECT_EQ(notices, c.soundAfterNotice ? 2 : 1) << "told again while released";

        // A sample that is not loaded (here one freed) plays nothing and wakes nothing.
        const Sample freed = Load(lib, "Miss.wav");
        ASSERT_TRUE(freed);
        lib.FSOUND_Sample_Free(freed);
        EXPECT_EQ(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, freed), -1);
        SDL_Delay(200);  // time enough for an opening the sound would have asked for
        EXPECT_EQ(PlayingDevice(), 0u) << "an unknown sample opened the device";

        // The next sound opens the device again (the disk driver starts its file afresh).
        ASSERT_GE(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot), 0);
        EXPECT_TRUE(WaitForDevice(true));
        SDL_Delay(100);
        lib.FSOUND_Close();
        std::ifstream in(out, std::ios::binary);
        std::vector<std::int16_t> samples;
        for (std::int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) samples.push_back(v);
        EXPECT_GT(Peak(samples), 1000) << "the sound after the release was not heard";
    }
}

// Between sounds the mix waits instead of mixing silence (a sound server then stops
// running the stream); the sound that ends the wait is whole.
TEST_F(SoundFolder, TheMixWaitsBetweenSoundsAndTheNextSoundIsWhole) {
    const long shootFrames = long(fs::file_size("SOUND/Shoot.wav") - 44) / 2;
    const auto samples = MixToDisk(dir.path() / "out.raw", [](SdlSoundLibrary& lib) {
        lib.FSOUND_Init(kRate, kChannels, 0);
        lib.FSOUND_SetOutput(1);
        const Sample shoot = Load(lib, "Shoot.wav");
        ASSERT_NE(shoot, nullptr);
        ASSERT_GE(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot), 0);
        SDL_Delay(1000);
        ASSERT_GE(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot), 0);
    });
    const auto loud = [](std::int16_t v) { return v != 0; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    ASSERT_NE(first, samples.end()) << "nothing was heard";
    ASSERT_GE(samples.end() - first, shootFrames);
    const auto firstEnd = std::find_if(std::make_reverse_iterator(first + shootFrames),
                                       std::make_reverse_iterator(first), loud)
                              .base();
    const auto second = std::find_if(first + shootFrames, samples.end(), loud);
    ASSERT_NE(second, samples.end()) << "the sound after the wait was not heard";
    // A second of silence between them went out as a few buffers, not as a second's worth.
    EXPECT_LT(second - firstEnd, kRate / 4) << "the mix went on mixing silence";
    // The lead-in a stream that ran dry needs to start without dropping the opening.
    EXPECT_GE(second - firstEnd, kRate * 5 / 1000);
    ASSERT_GE(samples.end() - second, shootFrames);
    EXPECT_TRUE(std::equal(first, first + shootFrames, second)) << "the second sound is not whole";
}

// Where `sound` lies in `buffer`: the offset at which it correlates best (the mix plays it at
// its own volume, so levels are not compared).
long BestOffset(const std::vector<std::int16_t>& buffer, const std::vector<std::int16_t>& sound) {
    const std::size_t n = std::min<std::size_t>(sound.size(), 200);
    long best = -1;
    double bestScore = 0;
    for (std::size_t o = 0; o + n <= buffer.size(); ++o) {
        double dot = 0, bb = 0, ss = 0;
        for (std::size_t i = 0; i < n; ++i) {
            dot += double(buffer[o + i]) * sound[i];
            bb += double(buffer[o + i]) * buffer[o + i];
            ss += double(sound[i]) * sound[i];
        }
        const double score = bb > 0 ? dot / std::sqrt(bb * ss) : 0;
        if (score > bestScore) best = long(o), bestScore = score;
    }
    return best;
}

// The first sound of a device, and each sound that ends the mix's wait, starts exactly 5 ms
// into its buffer: the lead-in that a sound server drops in place of the opening of a new
// stream or of one that ran dry, and no more, which the ear would hear as a later sound.
TEST_F(SoundFolder, ASoundAfterAWaitStartsFiveMillisecondsIntoItsBuffer) {
    std::vector<std::int16_t> shootSamples(fs::file_size("SOUND/Shoot.wav") / 2 - 22);
    std::ifstream("SOUND/Shoot.wav", std::ios::binary)
        .seekg(44)
        .read(reinterpret_cast<char*>(shootSamples.data()),
              std::streamsize(shootSamples.size() * 2));
    using Clock = std::chrono::steady_clock;
    std::mutex lock;
    std::vector<std::vector<std::int16_t>> mixed;
    std::atomic<Clock::rep> mixedAt{0};
    {
        SdlSoundLibrary lib;
        lib.FSOUND_Init(kRate, kChannels, 0);
        lib.SetMixObserver([&](const std::uint8_t* buffer, int bytes) {
            const auto* from = reinterpret_cast<const std::int16_t*>(buffer);
            const std::lock_guard<std::mutex> hold(lock);
            mixed.emplace_back(from, from + bytes / 2);
            mixedAt = Clock::now().time_since_epoch().count();
        });
        lib.FSOUND_SetOutput(1);
        const Sample shoot = Load(lib, "Shoot.wav");
        ASSERT_NE(shoot, nullptr);
        ASSERT_GE(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot), 0);  // opens
        for (int i = 0; i < 3; ++i) {
            SDL_Delay(300);  // the sound ends, and the mix waits for the next
            // Played in the middle of a wait: the waiting mix writes a silent buffer every
            // 250 ms, and a sound that comes just after one needs no lead-in.
            const auto sinceMixed = [&] {
                return Clock::now() - Clock::time_point(Clock::duration(mixedAt.load()));
            };
            while (sinceMixed() < std::chrono::milliseconds(80) ||
                   sinceMixed() > std::chrono::milliseconds(150))
                SDL_Delay(2);
            ASSERT_GE(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot), 0);
        }
        SDL_Delay(300);
        lib.FSOUND_Close();
    }
    const auto silent = [](const std::vector<std::int16_t>& b) {
        return std::all_of(b.begin(), b.end(), [](std::int16_t v) { return v == 0; });
    };
    std::vector<long> onsets;  // in the first buffer of each sound
    for (std::size_t i = 0; i < mixed.size(); ++i)
        if (!silent(mixed[i]) && (i == 0 || silent(mixed[i - 1])))
            onsets.push_back(BestOffset(mixed[i], shootSamples));
    const long leadIn = kRate * 5 / 1000;
    EXPECT_EQ(onsets, std::vector<long>(4, leadIn)) << "frames into the buffer";
}

// The disk driver writing into a pipe stands for a device that is slow to open (its open
// waits for the pipe's reader) and for one that goes away (its writes fail once the reader
// has gone), as a sound server does when it is stopped.
class PipeDevice : public SoundFolder {
  protected:
    fs::path pipe;
    int reader = -1;

    void SetUp() override {
        SoundFolder::SetUp();
        pipe = dir.path() / "device";
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        signal(SIGPIPE, SIG_IGN);  // a write to the reader-less pipe fails instead
    }
    void TearDown() override {
        StopReading();
        SoundFolder::TearDown();
    }

    void StartReading() { reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK); }
    void StopReading() {
        if (reader >= 0) ::close(reader);
        reader = -1;
    }
    // Reads what the device writes for up to `ms`, or until a sound is heard; the loudest
    // sample seen.
    int PeakWithin(int ms, bool untilHeard = true) {
        int peak = 0;
        std::int16_t buffer[512];
        for (int waited = 0; waited < ms && (peak <= 1000 || !untilHeard);) {
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n <= 0) {
                SDL_Delay(5);
                waited += 5;
                continue;
            }
            for (ssize_t i = 0; i < n / 2; ++i) peak = std::max(peak, std::abs(int(buffer[i])));
        }
        return peak;
    }
    void Drain(int ms) { PeakWithin(ms, false); }
};

// Runs `call` and tells whether it returned within two seconds (a device that waits for
// its pipe's reader waits for ever); the caller lets the device open either way.
bool ReturnsAtOnce(std::future<void>& call) {
    return call.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
}

TEST_F(PipeDevice, OpeningTheDeviceNeverHoldsUpTheCaller) {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", pipe.string());
    SdlSoundLibrary lib;
    lib.FSOUND_Init(kRate, kChannels, 0);
    const Sample shoot = Load(lib, "Shoot.wav");
    ASSERT_NE(shoot, nullptr);
    std::atomic<bool> idle{false};
    lib.SetIdleObserver([&] { idle = true; });

    // At set-up: the output chosen and the first sound played while the device opens.
    auto setUp = std::async(std::launch::async, [&] {
        lib.FSOUND_SetOutput(1);
        lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot);
    });
    EXPECT_TRUE(ReturnsAtOnce(setUp)) << "setting the output waited for the device";
    StartReading();
    setUp.wait();
    EXPECT_GT(PeakWithin(2000), 1000) << "the sound played while opening was not heard";

    // After a release: the next sound opens the device again.
    for (int i = 0; i < 700 && !idle; ++i) PeakWithin(10);  // five seconds of silence
    ASSERT_TRUE(idle) << "no notice of silence";
    lib.ReleaseIdleDevice();
    ASSERT_TRUE(WaitForDevice(false));
    StopReading();
    auto play = std::async(std::launch::async,
                           [&] { lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot); });
    EXPECT_TRUE(ReturnsAtOnce(play)) << "the sound after a release waited for the device";
    StartReading();
    play.wait();
    EXPECT_GT(PeakWithin(2000), 1000) << "the sound after the release was not heard";
    lib.FSOUND_Close();
}

// A device that went away (its server stopped mid-game) opens again at the next sound.
TEST_F(PipeDevice, ALostDeviceOpensAgainAtTheNextSound) {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", pipe.string());
    SdlSoundLibrary lib;
    lib.FSOUND_Init(kRate, kChannels, 0);
    const Sample shoot = Load(lib, "Shoot.wav");
    ASSERT_NE(shoot, nullptr);
    auto setUp = std::async(std::launch::async, [&] { lib.FSOUND_SetOutput(1); });
    StartReading();
    setUp.wait();
    lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot);
    ASSERT_GT(PeakWithin(2000), 1000);
    Drain(300);  // what the device still holds is silence

    StopReading();  // the device's writes fail from now on
    ASSERT_TRUE(WaitForDevice(false)) << "SDL did not see the device go";
    StartReading();
    for (int i = 0; i < 3; ++i) {  // the sounds that follow are heard again
        lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot);
        EXPECT_GT(PeakWithin(2000), 1000) << "sound " << i << " after the loss";
        Drain(300);
    }
    lib.FSOUND_Close();
}

// No device at set-up (no sound server yet): a later sound tries again, but not sooner
// than a second after the last try.
TEST_F(SoundFolder, ADeviceThatWouldNotOpenIsTriedAgainAtALaterSound) {
    const fs::path folder = dir.path() / "later";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", (folder / "out.raw").string());
    SdlSoundLibrary lib;
    lib.FSOUND_Init(kRate, kChannels, 0);
    const Sample shoot = Load(lib, "Shoot.wav");
    ASSERT_NE(shoot, nullptr);
    const Uint32 setUpAt = SDL_GetTicks();
    lib.FSOUND_SetOutput(1);  // the folder is missing: the device cannot open
    SDL_Delay(200);
    EXPECT_EQ(PlayingDevice(), 0u);

    fs::create_directory(folder);  // the device could open now
    EXPECT_EQ(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot), -1)
        << "tried again within a second";
    SDL_Delay(200);
    EXPECT_FALSE(fs::exists(folder / "out.raw"));

    SDL_Delay(1200 - std::min<Uint32>(1200, SDL_GetTicks() - setUpAt));
    EXPECT_GE(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot), 0);
    EXPECT_TRUE(WaitForDevice(true)) << "not tried again";
    SDL_Delay(300);
    lib.FSOUND_Close();
    std::ifstream in(folder / "out.raw", std::ios::binary);
    std::vector<std::int16_t> samples;
    for (std::int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) samples.push_back(v);
    EXPECT_GT(Peak(samples), 1000) << "the sound that tried again was not heard";
}

// The core's set-up loads from the working folder; each case takes files away first.
struct LoadCase {
    const char* what;
    std::function<void(const fs::path& sound)> prepare;
    bool loaded[5];  // Start, Shoot, Enemy, Miss, Over
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.what;
}

class CoreSetUp : public SoundFolder, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(CoreSetUp, LoadsWhatTheFolderHolds) {
    const LoadCase& c = GetParam();
    c.prepare(dir.path() / "SOUND");
    test::CoreRig rig;
    EXPECT_EQ(rig.h.SoundSetUp(1), c.loaded[0]);
    const Sample got[] = {rig.h.st.SampleStart, rig.h.st.SampleShoot, rig.h.st.SampleEnemy,
                          rig.h.st.SampleMiss, rig.h.st.SampleOver};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i] != nullptr, c.loaded[i]) << kFiles[i];
    rig.h.SoundShutDown();
    EXPECT_EQ(SDL_WasInit(0), 0u);
    EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr) << "the audio driver was left running";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoreSetUp,
    ::testing::Values(LoadCase{"all five", [](const fs::path&) {}, {true, true, true, true, true}},
                      LoadCase{"no sound folder",
                               [](const fs::path& d) { fs::remove_all(d); },
                               {false, false, false, false, false}},
                      LoadCase{"only Over.wav missing",
                               [](const fs::path& d) { fs::remove(d / "Over.wav"); },
                               {true, true, true, true, false}},
                      LoadCase{
                          "Start.wav is not a WAV",
                          [](const fs::path& d) { std::ofstream(d / "Start.wav") << "not a wave"; },
                          {false, true, true, true, true}},
                      LoadCase{"Start.wav cut off in its data",
                               [](const fs::path& d) {
                                   fs::resize_file(d / "Start.wav",
                                                   fs::file_size(d / "Start.wav") / 2);
                               },
                               {false, true, true, true, true}}));

// The files themselves: format, level, length, and soft edges.
struct FileCase {
    const char* name;
    int minMs, maxMs;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(SoundFile, IsAShortUnclippedMonoPcmWave) {
    const FileCase& c = GetParam();
    SDL_AudioSpec wav{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    const std::string path = std::string(BW_SOUND_DIR) + "/" + c.name;
    ASSERT_NE(SDL_LoadWAV(path.c_str(), &wav, &buf, &len), nullptr) << SDL_GetError();
    std::vector<std::int16_t> s(len / 2);
    std::copy_n(buf, s.size() * 2, reinterpret_cast<Uint8*>(s.data()));
    SDL_FreeWAV(buf);

    EXPECT_EQ(wav.format, AUDIO_S16LSB);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.freq, kRate);
    const int ms = static_cast<int>(s.size() * 1000 / kRate);
    EXPECT_GE(ms, c.minMs);
    EXPECT_LT(ms, c.maxMs);
    EXPECT_LT(Peak(s), 29205) << "peak not below -1 dBFS";
    EXPECT_GT(Peak(s), 16384) << "peak below -6 dBFS";
    ASSERT_FALSE(s.empty());
    EXPECT_LT(std::abs(s.front()), 600) << "starts with a click";
    EXPECT_LT(std::abs(s.back()), 600) << "ends with a click";
}

INSTANTIATE_TEST_SUITE_P(Files, SoundFile,
                         ::testing::Values(FileCase{"Start.wav", 300, 3000},
                                           FileCase{"Shoot.wav", 20, 150},
                                           // repeats every 170-340 ms
                                           FileCase{"Enemy.wav", 10, 150},
                                           // the miss sounds come every 480 ms
                                           FileCase{"Miss.wav", 100, 480},
                                           FileCase{"Over.wav", 500, 2500}));

}  // namespace
}  // namespace bw
