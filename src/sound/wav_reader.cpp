#include "sound/wav_reader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>

namespace bw::sound {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
// The extensible header's own tag; its sub-format then names PCM in its first two bytes.
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxRate = 384000;
// A file larger than this is no sound effect; it is not read into memory at all.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

bool Named(const std::uint8_t* p, std::string_view id) {
    return std::memcmp(p, id.data(), 4) == 0;
}

struct Format {
    int channels = 0;
    int rate = 0;
    int bits = 0;
};

std::optional<Format> ParseFormat(std::span<const std::uint8_t> chunk) {
    if (chunk.size() < 16) return std::nullopt;
    std::uint16_t tag = Le16(&chunk[0]);
    if (tag == kFormatExtensible && chunk.size() >= 26) tag = Le16(&chunk[24]);
    const Format f{Le16(&chunk[2]), int(std::min<std::uint32_t>(Le32(&chunk[4]), kMaxRate + 1)),
                   Le16(&chunk[14])};
    const bool known = tag == kFormatPcm && (f.channels == 1 || f.channels == 2) &&
                       (f.bits == 8 || f.bits == 16) && f.rate > 0 && f.rate <= kMaxRate;
    return known ? std::optional(f) : std::nullopt;
}

// One frame of the data as a 16-bit mono sample: 8-bit data is unsigned, stereo is the mean
// of its two sides.
std::int16_t MonoAt(const std::uint8_t* frame, const Format& f) {
    int sum = 0;
    for (int c = 0; c < f.channels; ++c)
        sum += f.bits == 8 ? (int(frame[c]) - 128) * 256
                           : static_cast<std::int16_t>(Le16(frame + 2 * c));
    return static_cast<std::int16_t>(sum / f.channels);
}

// Linear interpolation between the file's frames: the effects lie far below half the mix's
// rate, where it is as good as any.
Pcm Resampled(const Pcm& in, int from, int to) {
    if (from == to) return in;
    const auto frames =
        std::max<std::size_t>(1, std::size_t(std::uint64_t(in.size()) * std::uint64_t(to) / from));
    Pcm out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint64_t scaled = std::uint64_t(i) * std::uint64_t(from);
        const std::size_t at = std::size_t(scaled / std::uint64_t(to));
        const std::size_t next = std::min(at + 1, in.size() - 1);
        const double part = double(scaled % std::uint64_t(to)) / to;
        out[i] = static_cast<std::int16_t>(in[at] + (in[next] - in[at]) * part);
    }
    return out;
}

}  // namespace

std::optional<Pcm> DecodeWav(std::span<const std::uint8_t> file, int rate) {
    if (rate <= 0 || file.size() < 12 || !Named(&file[0], "RIFF") || !Named(&file[8], "WAVE"))
        return std::nullopt;
    std::optional<Format> format;
    std::optional<std::span<const std::uint8_t>> data;
    // The chunks in any order; each is padded to an even length.
    for (std::size_t at = 12; at + 8 <= file.size() && !(format && data);) {
        const std::uint32_t length = Le32(&file[at + 4]);
        const std::size_t body = at + 8;
        if (length > file.size() - body) return std::nullopt;  // cut off
        const std::span<const std::uint8_t> chunk = file.subspan(body, length);
        if (Named(&file[at], "fmt ")) format = ParseFormat(chunk);
        if (Named(&file[at], "data")) data = chunk;
        if (Named(&file[at], "fmt ") && !format) return std::nullopt;
        at = body + length + (length & 1u);
    }
    if (!format || !data) return std::nullopt;
    const std::size_t frameBytes = std::size_t(format->channels) * (format->bits / 8);
    const std::size_t frames = data->size() / frameBytes;
    if (frames == 0 || frames / std::size_t(format->rate) >= std::size_t(kMaxSeconds))
        return std::nullopt;
    Pcm mono(frames);
    for (std::size_t i = 0; i < frames; ++i) mono[i] = MonoAt(&(*data)[i * frameBytes], *format);
    return Resampled(mono, format->rate, rate);
}

std::optional<Pcm> ReadWav(const char* path, int rate) {
    if (!path) return std::nullopt;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size <= 0 || std::uintmax_t(size) > kMaxFileBytes) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return DecodeWav(bytes, rate);
}

}  // namespace bw::sound
