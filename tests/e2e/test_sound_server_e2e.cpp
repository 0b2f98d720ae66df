// The real program's sound through a real PulseAudio server with a null sink, started by
// the test: what reaches the sink is recorded from its monitor and the sound files are
// found in it by correlation. The library plays on a stream of its own there, corked
// between sounds; the server is stopped and started under the running game, and is missing
// at PLAY.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "e2e/sound_server.h"
#include "e2e/x11_driver.h"
#include "shell/sdl_sound_library.h"
#include "support/core_rig.h"

namespace bw::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kSounds = fs::path(BW_DATA_DIR) / "SOUND";

class SoundServer : public ::testing::Test {
  protected:
    test::TempDir dir;
    PulseServer server{dir.path() / "server"};

    // The program on this server through SDL's own choice of driver (CI names another).
    std::unique_ptr<Program> Start(int soundMode) {
        Options o;
        o.withSound = true;
        o.settings = SettingsWith({{"SoundMode", soundMode}, {"FirstRun", 1}});
        o.env = {{"SDL_AUDIODRIVER", std::nullopt}, {"PULSE_SERVER", server.Address()}};
        return std::make_unique<Program>(o);
    }

    // PLAY, then Game B; the controls work once the start sequence is over.
    static Window StartGameB(Program& program) {
        const Window w = program.PlayThroughLauncher();
        const QPoint gameB = w.geometry.topLeft() + QPoint(463, 75);
        Click(gameB);  // the first press turns the clock on
        Sleep(200ms);
        Click(gameB);
        Sleep(3300ms);
        Focus(w.id);
        return w;
    }

    static void Throw(const Window& w, int times) {
        for (int i = 0; i < times; ++i) {
            Key("ctrl", w.id);
            Sleep(700ms);
        }
    }

    static bool Heard(const std::vector<std::int16_t>& recording, const char* file) {
        return !FindSound(recording, LoadSound(kSounds / file)).empty();
    }
};

// Sets an environment variable of this process for the test's duration.
struct ScopedEnv {
    std::string name;
    std::optional<std::string> old;
    ScopedEnv(std::string n, const char* value) : name(std::move(n)) {
        if (const char* v = std::getenv(name.c_str())) old = v;
        value ? ::setenv(name.c_str(), value, 1) : ::unsetenv(name.c_str());
    }
    ~ScopedEnv() { old ? ::setenv(name.c_str(), old->c_str(), 1) : ::unsetenv(name.c_str()); }
};

// Which client's stream plays on the server: the library's own, or ALSA's plug-in's (one
// per stream); "" for none, "both" for both.
std::string StreamFrom(const PulseServer& server) {
    bool own = false, alsa = false;
    for (const PulseServer::Stream& s : server.Streams()) {
        own = own || s.application == "Brindlewick";
        alsa = alsa || s.application.rfind("ALSA plug-in", 0) == 0;
    }
    return own && alsa ? "both" : own ? "Brindlewick" : alsa ? "ALSA plug-in" : "";
}

// The program's sound set-up and its five effects, each once, on both outputs the launcher
// offers ("DirectSound" goes through ALSA, whose plug-in sends it on to the server); the
// first sound, played as the device opens, is whole.
TEST_F(SoundServer, EveryEffectReachesTheSinkWholeOnEveryOutput) {
    server.Start();
    const ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
    const ScopedEnv address("PULSE_SERVER", server.Address().c_str());
    const fs::path previous = fs::current_path();
    fs::current_path(BW_DATA_DIR);  // the set-up loads from .\SOUND
    for (const int output : {1, 2}) {
        SCOPED_TRACE(output == 1 ? "Windows MM" : "DirectSound");
        server.StartRecording();
        {
            test::CoreRig rig;
            ASSERT_TRUE(rig.h.SoundSetUp(output));
            const Sample played[] = {rig.h.st.SampleStart, rig.h.st.SampleShoot,
                                     rig.h.st.SampleEnemy, rig.h.st.SampleMiss,
                                     rig.h.st.SampleOver};
            for (const Sample s : played) {
                rig.h.st.SuonoAttivo = true;
                rig.h.Suona(s);
                Sleep(1600ms);  // longer than any of them
            }
            EXPECT_EQ(StreamFrom(server), output == 1 ? "Brindlewick" : "ALSA plug-in");
            rig.h.SoundShutDown();
        }
        const std::vector<std::int16_t> rec = server.StopRecording();
        for (const char* file : {"Start.wav", "Shoot.wav", "Enemy.wav", "Miss.wav", "Over.wav"}) {
            const std::vector<std::int16_t> sound = LoadSound(kSounds / file);
            const std::vector<long> at = FindSound(rec, sound);
            EXPECT_EQ(at.size(), 1u) << file << " did not reach the sink once";
            if (at.empty()) continue;
            const double edge = OnsetEdge(rec, at.front());
            EXPECT_GE(edge, 0) << file << " did not start from silence";
            EXPECT_LT(edge, 0.4) << file << " lost its opening";
        }
    }
    fs::current_path(previous);
}

// Polls the server until the library's stream is in `state` (true: corked), for up to
// `limit`; whether it came to that.
bool StreamComesTo(const PulseServer& server, bool state, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (server.Corked("Brindlewick") != state)
        if (std::chrono::steady_clock::now() > until) return false;
    return true;
}

// The library's own stream on the server plays a sound and is corked after it (the server
// then runs nothing for it); each sound after a cork reaches the sink whole, as long after
// the one before as it was played (not held back in a corked stream).
TEST_F(SoundServer, TheStreamIsCorkedBetweenSoundsAndTheNextIsWholeAndInStep) {
    server.Start();
    const ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
    const ScopedEnv address("PULSE_SERVER", server.Address().c_str());
    const fs::path previous = fs::current_path();
    fs::current_path(BW_DATA_DIR);
    server.StartRecording();
    std::vector<double> playedAt;  // seconds
    {
        test::CoreRig rig;
        ASSERT_TRUE(rig.h.SoundSetUp(1));
        for (int i = 0; i < 3; ++i) {
            rig.h.st.SuonoAttivo = true;
            rig.h.Suona(rig.h.st.SampleShoot);
            playedAt.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count());
            EXPECT_TRUE(StreamComesTo(server, false, 400ms)) << "no stream playing, sound " << i;
            EXPECT_TRUE(StreamComesTo(server, true, 3s)) << "not corked after sound " << i;
            Sleep(300ms);
        }
        rig.h.SoundShutDown();
    }
    fs::current_path(previous);
    const std::vector<std::int16_t> rec = server.StopRecording();
    const std::vector<long> at = FindSound(rec, LoadSound(kSounds / "Shoot.wav"));
    ASSERT_EQ(at.size(), playedAt.size()) << "not every sound reached the sink";
    for (std::size_t i = 0; i < at.size(); ++i) {
        const double edge = OnsetEdge(rec, at[i]);
        EXPECT_GE(edge, 0) << "sound " << i << " did not start from silence";
        EXPECT_LT(edge, 0.4) << "sound " << i << " lost its opening";
        if (i == 0) continue;
        const double apart = double(at[i] - at[i - 1]) / PulseServer::kRate;
        EXPECT_NEAR(apart, playedAt[i] - playedAt[i - 1], 0.05) << "sound " << i << " out of step";
    }
}

// After the server restarts, the next sound asks for a new stream, and the program's thread
// may be about to start the lost one as the opener opens the new one: every sound that
// follows is heard however the two meet. Both moments are stretched here, so that the
// play's start falls after the new stream has opened and before the opener hands it over.
TEST_F(SoundServer, AfterARestartEverySoundIsHeardHoweverAPlayMeetsTheNewStream) {
    server.Start();
    const ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
    const ScopedEnv address("PULSE_SERVER", server.Address().c_str());
    const fs::path previous = fs::current_path();
    fs::current_path(BW_DATA_DIR);
    constexpr int kPlays = 4;
    {
        test::CoreRig rig;
        ASSERT_TRUE(rig.h.SoundSetUp(1));
        rig.h.st.SuonoAttivo = true;
        rig.h.Suona(rig.h.st.SampleShoot);
        ASSERT_TRUE(StreamComesTo(server, false, 1s)) << "no stream before the restart";
        server.Stop();
        server.Start();
        rig.sound.WidenHandOverForTest(
            {.beforePlayStartsStream = 200ms, .beforeOpenerHandsOver = 400ms});
        server.StartRecording();
        for (int i = 0; i < kPlays; ++i) {
            rig.h.Suona(rig.h.st.SampleShoot);
            Sleep(1200ms);
        }
        rig.h.SoundShutDown();
    }
    fs::current_path(previous);
    const std::vector<std::int16_t> rec = server.StopRecording();
    EXPECT_EQ(FindSound(rec, LoadSound(kSounds / "Shoot.wav")).size(), std::size_t(kPlays))
        << "sounds lost after the restart";
}

// How long `call` held the calling thread.
template <typename Call>
std::chrono::milliseconds HeldFor(Call&& call) {
    const auto from = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 from);
}

// A server that has stopped answering (stopped by a signal: its socket still takes the
// connection) holds up neither the set-up, nor a sound, nor the close, on either output:
// the opener thread left waiting on the server ends by itself once the server answers,
// and a library set up after it plays.
TEST_F(SoundServer, AHungServerHoldsUpNeitherTheSetUpNorASoundNorTheClose) {
    // Far below the half minute that libpulse and SDL wait for a server before giving up.
    constexpr auto kHeldAtMost = 2000ms;
    server.Start();
    const ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
    const ScopedEnv address("PULSE_SERVER", server.Address().c_str());
    const fs::path previous = fs::current_path();
    fs::current_path(BW_DATA_DIR);
    server.Freeze();
    for (const int output : {1, 2}) {
        SCOPED_TRACE(output == 1 ? "Windows MM" : "DirectSound");
        test::CoreRig rig;
        EXPECT_LT(HeldFor([&] { EXPECT_TRUE(rig.h.SoundSetUp(output)); }), kHeldAtMost)
            << "the set-up waited for the server";
        rig.h.st.SuonoAttivo = true;
        EXPECT_LT(HeldFor([&] { rig.h.Suona(rig.h.st.SampleShoot); }), kHeldAtMost)
            << "a sound waited for the server";
        Sleep(500ms);  // the opener thread waits on the server by now
        EXPECT_LT(HeldFor([&] { rig.h.SoundShutDown(); }), kHeldAtMost)
            << "the close waited for the server";
    }
    server.Thaw();
    server.StartRecording();
    {
        test::CoreRig rig;
        ASSERT_TRUE(rig.h.SoundSetUp(1));
        Sleep(300ms);
        rig.h.st.SuonoAttivo = true;
        rig.h.Suona(rig.h.st.SampleShoot);
        Sleep(1s);
        rig.h.SoundShutDown();
    }
    fs::current_path(previous);
    EXPECT_TRUE(Heard(server.StopRecording(), "Shoot.wav")) << "silent once the server answered";
}

// A game's sounds come every 150 to 260 ms: the stream stays uncorked from one to the next
// (corking after each cost both servers more than the dry stream between them).
TEST_F(SoundServer, TheStreamIsNotCorkedBetweenSoundsAGamesPaceApart) {
    server.Start();
    const ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
    const ScopedEnv address("PULSE_SERVER", server.Address().c_str());
    const fs::path previous = fs::current_path();
    fs::current_path(BW_DATA_DIR);
    {
        test::CoreRig rig;
        ASSERT_TRUE(rig.h.SoundSetUp(1));
        rig.h.st.SuonoAttivo = true;
        rig.h.Suona(rig.h.st.SampleShoot);
        ASSERT_TRUE(StreamComesTo(server, true, 3s)) << "not corked after the first sound";
        for (int i = 0; i < 3; ++i) {
            const auto next = std::chrono::steady_clock::now() + 200ms;
            rig.h.Suona(rig.h.st.SampleShoot);
            ASSERT_TRUE(StreamComesTo(server, false, 150ms)) << "no stream playing, sound " << i;
            int stopped = 0;  // times seen corked, or gone
            while (std::chrono::steady_clock::now() < next)
                stopped += server.Corked("Brindlewick") != false;
            EXPECT_EQ(stopped, 0) << "corked between sound " << i << " and the next";
        }
        rig.h.SoundShutDown();
    }
    fs::current_path(previous);
}

// A sound started while another plays waits behind no more than the stream keeps queued.
// Each pair is a sound started on a stream that had run dry, whose buffer is sent at once,
// then the same sound over a silent one 100 ms into it: how much further apart the two
// reach the sink than they were played is the second one's wait behind what was queued.
TEST_F(SoundServer, ASoundStartedOverAnotherWaitsBehindLittle) {
    server.Start();
    const ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
    const ScopedEnv address("PULSE_SERVER", server.Address().c_str());
    const fs::path silencePath =
        WriteSilentWav(dir.path() / "silence.wav", PulseServer::kRate * 300 / 1000);
    constexpr int kPairs = 8;
    using Clock = std::chrono::steady_clock;
    std::vector<double> dryAt, overAt;  // seconds
    server.StartRecording();
    {
        SdlSoundLibrary lib;
        lib.FSOUND_Init(PulseServer::kRate, 64, 0);
        lib.FSOUND_SetOutput(1);
        const Sample shoot = lib.FSOUND_Sample_Load(
            SoundLibrary::kFreeSlot, (kSounds / "Shoot.wav").c_str(), SoundLibrary::kMode2D, 0);
        const Sample silence = lib.FSOUND_Sample_Load(SoundLibrary::kFreeSlot, silencePath.c_str(),
                                                      SoundLibrary::kMode2D, 0);
        ASSERT_TRUE(shoot && silence);
        lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, silence);  // opens the stream
        Sleep(500ms);
        const auto now = [] {
            return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
        };
        for (int i = 0; i < kPairs; ++i) {
            dryAt.push_back(now());
            lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot);
            Sleep(150ms);  // it has played, and the stream runs dry
            lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, silence);
            Sleep(100ms);
            overAt.push_back(now());
            lib.FSOUND_PlaySound(SoundLibrary::kFreeChannel, shoot);
            Sleep(300ms);  // the silence ends, and the stream runs dry before the next pair
        }
        lib.FSOUND_Close();
    }
    const std::vector<long> at =
        FindSound(server.StopRecording(), LoadSound(kSounds / "Shoot.wav"));
    ASSERT_EQ(at.size(), std::size_t(2 * kPairs)) << "not every sound reached the sink";
    std::vector<double> extraMs;
    for (int i = 0; i < kPairs; ++i) {
        const double apart = double(at[2 * i + 1] - at[2 * i]) / PulseServer::kRate;
        extraMs.push_back(1000 * (apart - (overAt[i] - dryAt[i])));
    }
    std::sort(extraMs.begin(), extraMs.end());
    // At most 26 ms are kept queued (21-22 ms of wait here); a whole target queued held the
    // sound back 35-36 ms.
    EXPECT_LT(extraMs[kPairs / 2], 28) << "median wait behind the sound playing, in ms";
}

TEST_F(SoundServer, SoundComesBackAfterTheServerRestartsMidGame) {
    server.Start();
    server.StartRecording();
    auto program = Start(0);
    const Window w = StartGameB(*program);
    Throw(w, 2);
    ASSERT_TRUE(Heard(server.StopRecording(), "Shoot.wav")) << "no sound before the restart";

    server.Stop();
    Sleep(1s);  // the game plays on meanwhile
    server.Start();
    server.StartRecording();
    Throw(w, 5);
    EXPECT_TRUE(Heard(server.StopRecording(), "Shoot.wav")) << "silent after the restart";
    EXPECT_TRUE(server.Corked("Brindlewick").has_value()) << "not on a stream of its own";
    EXPECT_TRUE(program->Running());
}

// The real program with its server hung from the start: PLAY brings the handheld, a game
// starts, and Esc ends the program, none of them waiting on the server.
TEST_F(SoundServer, AHungServerFreezesNeitherPlayNorTheExit) {
    server.Start();
    server.Freeze();
    auto program = Start(0);
    std::optional<Window> w;
    // PLAY gives the handheld ten seconds to come; a hung server held it half a minute.
    ASSERT_NO_THROW(w = StartGameB(*program)) << "PLAY waited for the server";
    Throw(*w, 2);
    ASSERT_TRUE(program->Running()) << program->Stderr();
    Key("Escape", w->id);
    EXPECT_EQ(program->WaitForExit(5s), std::optional<int>(0)) << "the Exit waited for the server";
    server.Thaw();
}

TEST_F(SoundServer, SoundComesWhenTheServerStartsAfterPlay) {
    auto program = Start(0);
    const Window w = StartGameB(*program);
    server.Start();
    server.StartRecording();
    Throw(w, 5);
    EXPECT_TRUE(Heard(server.StopRecording(), "Shoot.wav")) << "silent once the server is up";
    EXPECT_TRUE(program->Running());
}

}  // namespace
}  // namespace bw::e2e
