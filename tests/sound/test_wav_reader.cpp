// The shared WAV reader: the program's own files give exactly the samples they hold, every
// format an effect may come in reaches the mix's format, and whatever else is handed to it
// gives nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sound/wav_reader.h"

namespace bw::sound {
namespace {

// Checks the reader from two sides. ReadWav runs over real files in BW_SOUND_DIR, whose samples
// are compared with stored facts. DecodeWav runs over files built in memory: Fmt or Extensible and
// Samples16 make chunk bodies, Chunk frames them, Riff wraps the chunks, and Cut shortens the
// finished bytes. Both calls are given the mix's rate, and a refusal shows as no value at all,
// even for a data chunk without bytes.
constexpr int kRate = 22050;

// What the files in data/SOUND hold (16-bit mono at 22050 Hz, the mix's own format, so
// they reach the mix as they are): their length, first and last samples, loudest sample,
// sum, and an FNV-1a digest of all their samples as little-endian bytes.
struct FileFacts {
    const char* name;
    std::size_t frames;
    std::int16_t first[6];
    std::int16_t last;
    // An int, since the magnitude of -32768 does not fit in 16 bits.
    int peak;
    long sum;
    // Depends on the order of the samples, which the length, peak and sum do not.
    std::uint64_t digest;
};

const FileFacts kFiles[] = {
    {"Start.wav", 16867, {0, 556, 823, 1041, 1770, 718}, -161, 27570, 5681, 0x67052f17bc68be17},
    {"Shoot.wav", 992, {0, 567, 790, 1102, 1704, 18}, -198, 27570, 307, 0x4fcf403122f75927},
    {"Enemy.wav", 485, {0, 625, 824, 1328, 1476, 2298}, -41, 27570, 3946, 0x5bc19d83bca619d5},
    {"Miss.wav", 8004, {0, 613, 858, 1240, 1640, 1935}, 208, 27570, -4455, 0x6cbe69b689e41385},
    {"Over.wav", 33081, {0, 564, 945, 926, -1135, -2083}, 103, 27570, 5815, 0xb68e5ecf9e78ddf0},
};

// Takes the bytes from the value, low one first, so the result does not depend on the machine's
// byte order: -161 goes in as 0x5f, then 0xff.
std::uint64_t Digest(const Pcm& pcm) {
    std::uint64_t h = 0xcbf29ce484222325;
    for (const std::int16_t v : pcm)
        for (const int b : {v & 0xff, (v >> 8) & 0xff}) h = (h ^ std::uint64_t(b)) * 0x100000001b3;
    return h;
}

TEST(WavReader, TheProgramsFilesGiveTheSamplesTheyHold) {
    for (const FileFacts& f : kFiles) {
        SCOPED_TRACE(f.name);
        const std::optional<Pcm> pcm =
            ReadWav((std::string(BW_SOUND_DIR) + "/" + f.name).c_str(), kRate);
        // Both asserts must come first: the lines below dereference pcm and read six samples from
        // its front. A failure here ends the whole test, so the files after this one are not
        // tried.
        ASSERT_TRUE(pcm);
        ASSERT_EQ(pcm->size(), f.frames);
        EXPECT_EQ(Pcm(pcm->begin(), pcm->begin() + 6), Pcm(std::begin(f.first), std::end(f.first)));
        EXPECT_EQ(pcm->back(), f.last);
        int peak = 0;
        long sum = 0;
        for (const std::int16_t v : *pcm) {
            peak = std::max(peak, std::abs(int(v)));
            sum += v;
        }
        EXPECT_EQ(peak, f.peak);
        EXPECT_EQ(sum, f.sum);
        EXPECT_EQ(Digest(*pcm), f.digest);
    }
}

TEST(WavReader, WhatCannotBeReadGivesNothing) {
    EXPECT_FALSE(ReadWav((std::string(BW_SOUND_DIR) + "/NoSuch.wav").c_str(), kRate));
    EXPECT_FALSE(ReadWav(BW_SOUND_DIR, kRate)) << "a folder";
    EXPECT_FALSE(ReadWav(nullptr, kRate));
    // Shoot.wav is read without trouble in the test above, so the refusal here comes from the rate
    // alone.
    EXPECT_FALSE(ReadWav((std::string(BW_SOUND_DIR) + "/Shoot.wav").c_str(), 0)) << "no rate";
}

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, as WAV files need, and drops whatever lies above the low 16 bits of
// v.
void Put16(Bytes& b, unsigned v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}

// The size counts the body without its pad byte: the body {'I', 'N', 'F'} gives a size of 3 but a
// chunk of 4 + 4 + 3 + 1 = 12 bytes. A reader that moved on by the size alone would look for the
// next chunk one byte too early. The id must have at least four characters.
Bytes Chunk(const char* id, const Bytes& body) {
    Bytes b(id, id + 4);
    Put32(b, std::uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2) b.push_back(0);
    return b;
}

// Makes the 16-byte body of a format chunk. Bytes per second and bytes per frame are derived from
// the other fields: 16-bit mono at 22050 Hz gives 44100 and 2. The arithmetic is unsigned, so the
// case with a rate of 0xFFFFFFFF wraps in a defined way.
Bytes Fmt(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits) {
    Bytes b;
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * bits / 8);
    Put16(b, channels * bits / 8);
    Put16(b, bits);
    return b;
}

// The extensible header with the sub-format's tag in its GUID's first two bytes.
Bytes Extensible(unsigned subTag, unsigned channels, std::uint32_t rate, unsigned bits) {
    Bytes b = Fmt(0xFFFE, channels, rate, bits);
    // The count of bytes that follow: 2 for the valid bits, 4 for the speaker mask, 2 for the tag
    // and 14 for the rest, which makes the whole body 40 bytes.
    Put16(b, 22);
    Put16(b, bits);
    Put32(b, channels == 1 ? 4 : 3);
    Put16(b, subTag);
    const std::uint8_t rest[] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71};
    b.insert(b.end(), std::begin(rest), std::end(rest));
    return b;
}

Bytes Samples16(std::initializer_list<int> values) {
    Bytes b;
    // The mask gives a negative value its two's complement form: -2000 becomes 0xF830 and is
    // stored as 0x30, 0xF8.
    for (const int v : values) Put16(b, unsigned(v) & 0xffff);
    return b;
}

// The container has the same layout as a chunk, so Chunk writes its header too. Its size covers
// the four letters of the form and all the chunks with their pad bytes.
Bytes Riff(std::initializer_list<Bytes> chunks, const char* form = "WAVE") {
    Bytes body(form, form + 4);
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    return Chunk("RIFF", body);
}

// Leaves the sizes in the headers as they were, so they promise more than is there. With 2 bytes
// cut, the data chunk of kMono16 still claims 8 bytes but has 6, and the file must be refused
// rather than give three samples. The subtraction would wrap if by were larger than the file.
Bytes Cut(Bytes b, std::size_t by) {
    b.resize(b.size() - by);
    return b;
}

struct FormatCase {
    const char* what;
    Bytes file;
    // No value means that the file must be refused.
    std::optional<Pcm> expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.what;
}

class WavFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WavFormats, ReachTheMixsFormatOrGiveNothing) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(DecodeWav(c.file, kRate), c.expected);
}

// Holds both ends of the 16-bit range, so any scaling on the way would show.
const Bytes kMono16 = Samples16({1000, -2000, 32767, -32768});
const Pcm kMono16Pcm = {1000, -2000, 32767, -32768};

// An 8-bit byte b becomes (b - 128) * 256, so 192 gives 16384. The mean is rounded toward 0: (-4 -
// 3) / 2 gives -3. At half the rate the output falls on source positions 0, 0.5, 1 and so on to
// 2.5, and the last sample is held past its end, hence 2000 twice; at twice the rate every second
// sample is taken. In the last case a rate of 1 Hz makes kMaxSeconds bytes last exactly
// kMaxSeconds seconds, so a sound of just that length is already refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavFormats,
    ::testing::Values(
        FormatCase{"16-bit mono at the mix's rate, as it is",
                   Riff({Chunk("fmt ", Fmt(1, 1, kRate, 16)), Chunk("data", kMono16)}), kMono16Pcm},
        FormatCase{"8-bit is unsigned",
                   Riff({Chunk("fmt ", Fmt(1, 1, kRate, 8)), Chunk("data", {128, 255, 0, 192})}),
                   Pcm{0, 32512, -32768, 16384}},
        FormatCase{"16-bit stereo, the mean of both sides",
                   Riff({Chunk("fmt ", Fmt(1, 2, kRate, 16)),
                         Chunk("data", Samples16({1000, 3000, -4, -3}))}),
                   Pcm{2000, -3}},
        FormatCase{"8-bit stereo",
                   Riff({Chunk("fmt ", Fmt(1, 2, kRate, 8)), Chunk("data", {0, 255, 200, 200})}),
                   Pcm{-128, 18432}},
        FormatCase{"half the rate, interpolated",
                   Riff({Chunk("fmt ", Fmt(1, 1, kRate / 2, 16)),
                         Chunk("data", Samples16({0, 1000, 2000}))}),
                   Pcm{0, 500, 1000, 1500, 2000, 2000}},
        FormatCase{"twice the rate",
                   Riff({Chunk("fmt ", Fmt(1, 1, kRate * 2, 16)),
                         Chunk("data", Samples16({0, 10, 20, 30, 40, 50}))}),
                   Pcm{0, 20, 40}},
        FormatCase{"the extensible header naming PCM",
                   Riff({Chunk("fmt ", Extensible(1, 1, kRate, 16)), Chunk("data", kMono16)}),
                   kMono16Pcm},
        FormatCase{"other chunks, odd-sized and padded, around them",
                   Riff({Chunk("LIST", {'I', 'N', 'F'}), Chunk("fmt ", Fmt(1, 1, kRate, 16)),
                         Chunk("fact", {1}), Chunk("data", kMono16), Chunk("id3 ", {1, 2, 3})}),
                   kMono16Pcm},
        FormatCase{"the format after the data",
                   Riff({Chunk("data", kMono16), Chunk("fmt ", Fmt(1, 1, kRate, 16))}), kMono16Pcm},
        FormatCase{"a half frame at the end is left out",
                   Riff({Chunk("fmt ", Fmt(1, 1, kRate, 16)), Chunk("data", {0x10, 0x00, 0x20})}),
                   Pcm{16}},
        FormatCase{"not RIFF", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
                   std::nullopt},
        FormatCase{"RIFF of another form",
                   Riff({Chunk("fmt ", Fmt(1, 1, kRate, 16)), Chunk("data", kMono16)}, "AVI "),
                   std::nullopt},
        FormatCase{"shorter than a RIFF header", Bytes{'R', 'I', 'F', 'F', 4, 0}, std::nullopt},
        FormatCase{"no format", Riff({Chunk("data", kMono16)}), std::nullopt},
        FormatCase{"no data", Riff({Chunk("fmt ", Fmt(1, 1, kRate, 16))}), std::nullopt},
        FormatCase{"a format chunk too short",
                   Riff({Chunk("fmt ", {1, 0, 1, 0}), Chunk("data", kMono16)}), std::nullopt},
        FormatCase{"compressed (ADPCM)",
                   Riff({Chunk("fmt ", Fmt(2, 1, kRate, 4)), Chunk("data", kMono16)}),
                   std::nullopt},
        FormatCase{"floating point in the extensible header",
                   Riff({Chunk("fmt ", Extensible(3, 1, kRate, 32)), Chunk("data", kMono16)}),
                   std::nullopt},
        FormatCase{"24-bit", Riff({Chunk("fmt ", Fmt(1, 1, kRate, 24)), Chunk("data", kMono16)}),
                   std::nullopt},
        FormatCase{"three channels",
                   Riff({Chunk("fmt ", Fmt(1, 3, kRate, 16)), Chunk("data", kMono16)}),
                   std::nullopt},
        FormatCase{"no rate", Riff({Chunk("fmt ", Fmt(1, 1, 0, 16)), Chunk("data", kMono16)}),
                   std::nullopt},
        FormatCase{"a rate no device has",
                   Riff({Chunk("fmt ", Fmt(1, 1, 0xFFFFFFFF, 16)), Chunk("data", kMono16)}),
                   std::nullopt},
        FormatCase{"empty data", Riff({Chunk("fmt ", Fmt(1, 1, kRate, 16)), Chunk("data", {})}),
                   std::nullopt},
        FormatCase{"cut off in its data",
                   Cut(Riff({Chunk("fmt ", Fmt(1, 1, kRate, 16)), Chunk("data", kMono16)}), 2),
                   std::nullopt},
        FormatCase{"cut off in its format", Cut(Riff({Chunk("fmt ", Fmt(1, 1, kRate, 16))}), 4),
                   std::nullopt},
        FormatCase{"longer than an effect could be",
                   Riff({Chunk("fmt ", Fmt(1, 1, 1, 8)), Chunk("data", Bytes(kMaxSeconds, 128))}),
                   std::nullopt}));

}  // namespace
}  // namespace bw::sound
