// The shared mix: each channel at its volume, the sum clipped as each is added, channels
// taken and freed, the lead-in of an output that starts.
#include <gtest/gtest.h>

#include <vector>

#include "sound/mix.h"

namespace bw::sound {
namespace {

// Gives a fresh mix short hand-made samples in each test and compares the result with exact
// numbers. Start puts a sample on a channel, and each MixInto call moves the playing channels on
// by the frames asked for, so the order and length of the mixing calls decide what a later Start
// or Sounding sees. The expected levels follow from a volume of 25/128 per channel.
constexpr int kRate = 22050;

// When given, sounding takes MixInto's own answer: whether a channel played during this call, even
// if its sample ended within it.
std::vector<std::int16_t> MixOf(Mix& mix, int frames, bool* sounding = nullptr) {
    std::vector<std::int16_t> out(std::size_t(frames), 12345);  // every frame is written
    const bool played = mix.MixInto(out.data(), frames);
    if (sounding) *sounding = played;
    return out;
}

struct LevelCase {
    const char* what;
    std::vector<Pcm> played;  // each on a channel of its own, all at once
    Pcm expected;
};

class Levels : public ::testing::TestWithParam<LevelCase> {};

// GoogleTest finds this through the argument's namespace, so it has to stay beside LevelCase.
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.what;
}

TEST_P(Levels, AreAFifthEachAndClippedAsEachIsAdded) {
    const LevelCase& c = GetParam();
    Mix mix;
    mix.SetUp(kRate, 64);
    for (const Pcm& p : c.played) ASSERT_GE(mix.Start(-1, p), 0);
    EXPECT_EQ(MixOf(mix, int(c.expected.size())), c.expected);
}

// 27570 * 25 / 128 is 5384.77 and becomes 5384; the negative becomes -5384, where an arithmetic
// shift would give -5385.
const Pcm kLoud = {27570, -27570, 1000, -1000};  // the files' peak, and a level rounded toward 0
const Pcm kFull = {32767, -32768};

// At full scale a channel adds 6399 or -6400. Five make 31995, the sixth is clipped to 32767, and
// a seventh of opposite sign leaves 26367; clipping only the final sum would give 31994.
INSTANTIATE_TEST_SUITE_P(
    Cases, Levels,
    ::testing::Values(LevelCase{"one channel at 25/128", {kLoud}, {5384, -5384, 195, -195}},
                      LevelCase{"five of the loudest stay under full scale",
                                {kLoud, kLoud, kLoud, kLoud, kLoud},
                                {26920, -26920, 975, -975}},
                      LevelCase{
                          "seven at full scale clip", std::vector<Pcm>(7, kFull), {32767, -32768}},
                      LevelCase{"a sum clipped on the way stays clipped by what follows",
                                {kFull, kFull, kFull, kFull, kFull, kFull, Pcm{-32768, 32767}},
                                {32767 - 6400, -32768 + 6399}},
                      LevelCase{"a short sample ends in silence", {Pcm{1280}}, {250, 0, 0}}));

TEST(Mix, ASampleLongerThanABufferGoesOnInTheNextAndThenFallsSilent) {
    Mix mix;
    mix.SetUp(kRate, 4);
    const Pcm ramp = {128, 256, 384, 512, 640};
    ASSERT_EQ(mix.Start(-1, ramp), 0);
    bool sounding = false;
    EXPECT_EQ(MixOf(mix, 3, &sounding), (Pcm{25, 50, 75}));
    EXPECT_TRUE(sounding);
    EXPECT_EQ(MixOf(mix, 3, &sounding), (Pcm{100, 125, 0}));
    EXPECT_TRUE(sounding);
    EXPECT_FALSE(mix.Sounding());
    EXPECT_EQ(MixOf(mix, 3, &sounding), (Pcm{0, 0, 0}));
    EXPECT_FALSE(sounding);
}

TEST(Mix, ChannelsAreTakenWhereAskedOrTheFirstSilentAndFreedWhenDone) {
    Mix mix;
    mix.SetUp(kRate, 3);
    const Pcm a = {1, 1}, b = {2};
    EXPECT_EQ(mix.Start(2, a), 2) << "the channel asked for";
    EXPECT_EQ(mix.Start(-1, a), 0) << "the first silent one";
    EXPECT_EQ(mix.Start(-1, b), 1);
    EXPECT_EQ(mix.Start(-1, b), -1) << "none left";
    EXPECT_EQ(mix.Start(3, b), -1) << "no such channel";
    EXPECT_EQ(mix.Start(-2, b), -1);
    EXPECT_EQ(mix.Start(1, a), 1) << "a playing channel asked for starts afresh";
    // The restart put the two-frame a on channel 1 as well, so after one frame no channel is free
    // yet.
    MixOf(mix, 1);
    EXPECT_EQ(mix.Start(-1, b), -1);
    MixOf(mix, 1);  // every sample has ended
    EXPECT_EQ(mix.Start(-1, b), 0);
}

TEST(Mix, HaltStopsOnlyTheChannelsOfThatSample) {
    Mix mix;
    mix.SetUp(kRate, 4);
    const Pcm a = {1280, 1280}, b = {2560, 2560};
    mix.Start(-1, a);
    mix.Start(-1, b);
    mix.Start(-1, a);
    mix.Halt(a);
    EXPECT_EQ(MixOf(mix, 2), (Pcm{500, 500}));
    mix.Start(-1, a);
    mix.HaltAll();
    EXPECT_FALSE(mix.Sounding());
    EXPECT_EQ(MixOf(mix, 1), (Pcm{0}));
}

TEST(Mix, AStartingOutputsFirstMixBeginsWithTheLeadIn) {
    Mix mix;
    mix.SetUp(kRate, 2);
    const int lead = kRate * Mix::kLeadInMs / 1000;
    // As long as the lead-in itself, so a sound that ran on unheard during the silence would have
    // nothing left for the ten frames after it.
    const Pcm sound(std::size_t(lead), 1280);
    mix.LeadIn();
    mix.Start(-1, sound);
    const std::vector<std::int16_t> first = MixOf(mix, lead + 10);
    EXPECT_EQ(Pcm(first.begin(), first.begin() + lead), Pcm(std::size_t(lead), 0));
    EXPECT_EQ(Pcm(first.begin() + lead, first.end()), Pcm(10, 250));
    EXPECT_EQ(MixOf(mix, 3), (Pcm{250, 250, 250})) << "the lead-in is once";
}

}  // namespace
}  // namespace bw::sound
