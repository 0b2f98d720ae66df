// The Windows sound library under Wine, on its real outputs: waveOut and DirectSound play
// through Wine's winepulse into a private PulseAudio null sink (sound_server.sh), and what
// reaches the sink is recorded and the sound files are found in it. The server is missing
// at set-up, comes later, and goes away and back.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/sound_match.h"
#include "sound/mix.h"
#include "sound_rig.h"
#include "windows/wave_sound_library.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::FindSound;
using e2e::LoadSound;
using e2e::OnsetEdge;
using test::SoundRig;

constexpr int kRate = 22050;
constexpr int kChannels = 64;
// Wine names the process after its exe; Linux keeps the first 15 characters.
const char* const kProcessName = "test_wave_sound";
const char* const kFiles[] = {"Start.wav", "Shoot.wav", "Enemy.wav", "Miss.wav", "Over.wav"};
constexpr struct {
    int number;
    const char* name;
} kOutputs[] = {{1, "Windows MM"}, {2, "DirectSound"}};

Sample Load(SoundLibrary& lib, const std::string& file) {
    return lib.FSOUND_Sample_Load(SoundLibrary::kFreeSlot, ("./SOUND/" + file).c_str(),
                                  SoundLibrary::kMode2D, 0);
}

// The game's set-up on `output`, with Shoot.wav loaded from the working folder.
Sample SetUpWithShoot(SoundLibrary& lib, int output) {
    lib.FSOUND_Init(kRate, kChannels, 0);
    lib.FSOUND_SetOutput(output);
    return Load(lib, "Shoot.wav");
}

std::vector<std::int16_t> Sound(const char* file) {
    return LoadSound(fs::path(BW_SOUND_DIR) / file);
}

int PeakNear(const std::vector<std::int16_t>& rec, long at, std::size_t length) {
    int peak = 0;
    for (long i = std::max(0L, at); i < std::min<long>(at + long(length), long(rec.size())); ++i)
        peak = std::max(peak, std::abs(int(rec[std::size_t(i)])));
    return peak;
}

// Runs `call` and tells whether it came back within two seconds.
template <class F>
bool ReturnsAtOnce(F call) {
    auto done = std::async(std::launch::async, call);
    return done.wait_for(2s) == std::future_status::ready;
}

// A working folder holding copies of the sound files, entered for the test.
class SoundFolder : public ::testing::Test {
  protected:
    fs::path dir =
        fs::temp_directory_path() / ("bw-sound-" + std::to_string(GetCurrentProcessId()) + "-" +
                                     std::to_string(GetTickCount64()));
    fs::path previous = fs::current_path();

    void SetUp() override {
        fs::create_directories(dir);
        fs::copy(BW_SOUND_DIR, dir / "SOUND");
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(dir);
    }
};

// With the rig's server: started for each test, stopped at its end.
class AtTheSink : public SoundFolder {
  protected:
    SoundRig rig;

    void SetUp() override {
        ASSERT_TRUE(SoundRig::Present()) << "not run by sound_server.sh";
        SoundFolder::SetUp();
    }
    void TearDown() override {
        rig.Stop();
        SoundFolder::TearDown();
    }

    // Whether a stream of this program is on the sink (winepulse names it after the exe).
    bool OurStream() {
        const std::vector<std::string> streams = rig.Streams();
        return std::any_of(streams.begin(), streams.end(), [](const std::string& s) {
            return s.find("test_wave_sound") != std::string::npos;
        });
    }
};

// Each output plays every effect once, as the game's set-up loads them, and each reaches
// the sink once and whole (from silence, its opening not cut off).
TEST_F(AtTheSink, EveryEffectIsHeardWholeOnEachOutput) {
    rig.Start();
    for (const auto& output : kOutputs) {
        SCOPED_TRACE(output.name);
        rig.StartRecording();
        {
            WaveSoundLibrary lib;
            lib.FSOUND_Init(kRate, kChannels, 0);
            lib.FSOUND_SetOutput(output.number);
            std::vector<Sample> loaded;
            for (const char* f : kFiles) loaded.push_back(Load(lib, f));
            for (const Sample s : loaded) {
                ASSERT_NE(s, nullptr);
                EXPECT_GE(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, s), 0);
                std::this_thread::sleep_for(1600ms);  // longer than any of them
            }
            // The close halts what still plays: the last (Over.wav, 1.5 s) may still be on
            // its way through the device and the server on a loaded machine.
            std::this_thread::sleep_for(1500ms);
            lib.FSOUND_Close();
        }
        const std::vector<std::int16_t> rec = rig.StopRecording();
        for (const char* file : kFiles) {
            const std::vector<long> at = FindSound(rec, Sound(file));
            EXPECT_EQ(at.size(), 1u) << file << " did not reach the sink once";
            if (at.empty()) continue;
            const double edge = OnsetEdge(rec, at.front());
            EXPECT_GE(edge, 0) << file << " did not start from silence";
            EXPECT_LT(edge, 0.4) << file << " lost its opening";
        }
    }
}

// Five effects started together reach the sink as the shared mix adds them: five times one
// at the sink, at the level the mix gives them, not clipped.
TEST_F(AtTheSink, FiveOverlappingEffectsAreMixedAtTheSharedVolume) {
    rig.Start();
    const std::vector<std::int16_t> shoot = Sound("Shoot.wav");
    const int filePeak = PeakNear(shoot, 0, shoot.size());
    for (const auto& output : kOutputs) {
        SCOPED_TRACE(output.name);
        int peaks[2] = {};
        for (const int copies : {1, 5}) {
            rig.StartRecording();
            WaveSoundLibrary lib;
            lib.FSOUND_Init(kRate, kChannels, 0);
            const Sample s = Load(lib, "Shoot.wav");
            ASSERT_NE(s, nullptr);
            // Started as the device opens, so they all begin in its first chunk.
            lib.FSOUND_SetOutput(output.number);
            for (int i = 0; i < copies; ++i) lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, s);
            std::this_thread::sleep_for(800ms);
            lib.FSOUND_Close();
            const std::vector<std::int16_t> rec = rig.StopRecording();
            const std::vector<long> at = FindSound(rec, shoot);
            ASSERT_EQ(at.size(), 1u) << copies << " did not reach the sink as one sound";
            peaks[copies == 5] = PeakNear(rec, at.front(), shoot.size());
        }
        const double mixed = double(filePeak) * sound::Mix::kVolume / sound::Mix::kFullVolume;
        EXPECT_NEAR(peaks[0], mixed, mixed * 0.1) << "one effect's level";
        EXPECT_NEAR(peaks[1], 5 * mixed, 5 * mixed * 0.1) << "five effects' level";
        EXPECT_LT(peaks[1], 32000) << "clipped";
    }
}

// No server at set-up (Wine then has no device at all): set-up and every call return at
// once and nothing is heard; a later sound tries again, but not within a second of the
// last try; a server that comes later is heard at the next sound that tries.
TEST_F(AtTheSink, WithoutAServerItIsSilentAndASoundAfterTheServerComesIsHeard) {
    for (const auto& output : kOutputs) {
        SCOPED_TRACE(output.name);
        WaveSoundLibrary lib;
        Sample shoot = nullptr;
        EXPECT_TRUE(ReturnsAtOnce([&] {
            lib.FSOUND_Init(kRate, kChannels, 0);
            lib.FSOUND_SetOutput(output.number);
            shoot = Load(lib, "Shoot.wav");
        })) << "set-up waited";
        ASSERT_NE(shoot, nullptr) << "a sample loads without a device";
        std::this_thread::sleep_for(300ms);  // the device has failed to open by now
        EXPECT_EQ(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot), -1)
            << "tried again within a second";
        std::this_thread::sleep_for(1000ms);
        EXPECT_GE(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot), 0) << "not tried again";

        rig.Start();  // a second at least after that last try
        rig.StartRecording();
        bool heard = false;
        for (int i = 0; i < 4 && !heard; ++i) {
            lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot);
            std::this_thread::sleep_for(700ms);
            heard = !FindSound(rig.StopRecording(), Sound("Shoot.wav")).empty();
            if (!heard) rig.StartRecording();
        }
        EXPECT_TRUE(heard) << "silent once the server is up";
        EXPECT_TRUE(ReturnsAtOnce([&] { lib.FSOUND_Close(); })) << "close waited";
        rig.Stop();
    }
}

// The server stops under a playing library and starts again: sounds are heard again.
TEST_F(AtTheSink, SoundComesBackAfterTheServerRestarts) {
    for (const auto& output : kOutputs) {
        SCOPED_TRACE(output.name);
        rig.Start();
        rig.StartRecording();
        WaveSoundLibrary lib;
        const Sample shoot = SetUpWithShoot(lib, output.number);
        ASSERT_NE(shoot, nullptr);
        lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot);
        std::this_thread::sleep_for(700ms);
        ASSERT_FALSE(FindSound(rig.StopRecording(), Sound("Shoot.wav")).empty())
            << "not heard before the restart";

        rig.Stop();
        for (int i = 0; i < 3; ++i) {  // the game plays on meanwhile
            EXPECT_TRUE(ReturnsAtOnce([&] { lib.FSOUND_PlaySound(-1, shoot); }));
            std::this_thread::sleep_for(500ms);
        }
        rig.Start();
        rig.StartRecording();
        for (int i = 0; i < 6; ++i) {
            lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot);
            std::this_thread::sleep_for(700ms);
        }
        const std::vector<long> after = FindSound(rig.StopRecording(), Sound("Shoot.wav"));
        EXPECT_GE(after.size(), 4u) << "not heard again after the restart";
        EXPECT_TRUE(ReturnsAtOnce([&] { lib.FSOUND_Close(); })) << "close waited";
        rig.Stop();
    }
}

// Five seconds after the last sound the device is closed: no stream of ours stays on the
// sink. The library's thread sleeps through the silence before and after (Linux counts how
// often it went to sleep); the next sound opens the device again and is heard.
TEST_F(AtTheSink, TheDeviceIsReleasedAfterFiveSecondsOfSilenceAndNothingWakes) {
    rig.Start();
    for (const auto& output : kOutputs) {
        SCOPED_TRACE(output.name);
        WaveSoundLibrary lib;
        const std::map<long, long> before = rig.Sleeps(kProcessName);
        lib.FSOUND_Init(kRate, kChannels, 0);
        std::this_thread::sleep_for(200ms);
        std::vector<long> started;  // the library's thread: the one Init started
        for (const auto& [id, sleeps] : rig.Sleeps(kProcessName))
            if (!before.count(id)) started.push_back(id);
        ASSERT_EQ(started.size(), 1u) << "Init started no thread, or more than one";
        const auto sleepsOfTheLibrary = [&] { return rig.Sleeps(kProcessName)[started.front()]; };
        const Sample shoot = SetUpWithShoot(lib, output.number);
        ASSERT_NE(shoot, nullptr);
        lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot);
        // From two to four seconds after the sound the silence is being counted: the device
        // is open and the thread asleep. (Closing the device sleeps a few times in Wine.)
        std::this_thread::sleep_for(2s);
        const long counting = sleepsOfTheLibrary();
        EXPECT_TRUE(OurStream()) << "no stream while the device is open";
        std::this_thread::sleep_for(2s);
        EXPECT_LE(sleepsOfTheLibrary() - counting, 1) << "the thread woke in the silence";
        bool released = false;
        for (int i = 0; i < 40 && !released; ++i) {  // ten seconds at most
            std::this_thread::sleep_for(250ms);
            released = !OurStream();
        }
        EXPECT_TRUE(released) << "the stream stayed after the silence";
        const long atRelease = sleepsOfTheLibrary();
        std::this_thread::sleep_for(3s);
        EXPECT_LE(sleepsOfTheLibrary() - atRelease, 1) << "the thread woke after the release";

        rig.StartRecording();
        EXPECT_GE(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot), 0);
        std::this_thread::sleep_for(700ms);
        EXPECT_FALSE(FindSound(rig.StopRecording(), Sound("Shoot.wav")).empty())
            << "the sound after the release was not heard";
        lib.FSOUND_Close();
    }
}

// What the game hands it without sound: null and unknown samples, a close without init,
// calls after a close.
TEST(WaveSound, NullSamplesAndACloseWithoutInitAreAccepted) {
    WaveSoundLibrary never;
    for (int i = 0; i < 5; ++i) never.FSOUND_Sample_Free(nullptr);
    never.FSOUND_Close();
    EXPECT_EQ(never.FSOUND_PlaySound(SoundLibrary::kFreeChannel, nullptr), -1);
    EXPECT_EQ(never.FSOUND_Sample_Load(SoundLibrary::kFreeSlot, "./SOUND/Start.wav", 0, 0), nullptr)
        << "loaded before init";

    WaveSoundLibrary lib;
    lib.FSOUND_Init(kRate, kChannels, 0);
    EXPECT_EQ(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, nullptr), -1);
    int other = 0;
    EXPECT_EQ(lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, reinterpret_cast<Sample>(&other)),
              -1);
    lib.FSOUND_Sample_Free(reinterpret_cast<Sample>(&other));
    lib.FSOUND_Close();
    lib.FSOUND_Close();
}

// The files are read from the working folder; a missing or damaged one is a null sample,
// and the others still load.
TEST_F(SoundFolder, AMissingOrDamagedFileIsANullSample) {
    fs::remove("SOUND/Over.wav");
    fs::resize_file("SOUND/Start.wav", fs::file_size("SOUND/Start.wav") / 2);
    std::ofstream("SOUND/Miss.wav", std::ios::trunc) << "not a wave";
    WaveSoundLibrary lib;
    lib.FSOUND_Init(kRate, kChannels, 0);
    lib.FSOUND_SetOutput(1);
    const bool loaded[] = {false, true, true, false, false};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Load(lib, kFiles[i]) != nullptr, loaded[i]) << kFiles[i];
    fs::remove_all("SOUND");
    EXPECT_EQ(Load(lib, "Shoot.wav"), nullptr) << "no sound folder";
    lib.FSOUND_Close();
}

}  // namespace
}  // namespace bw
