#pragma once
// The effects' WAV files read into the mix's own format, 16-bit mono at the mix's rate, by
// every front end that mixes them itself. Only what a sound recorder writes is read: RIFF
// WAVE with PCM of 8 or 16 bits, mono or stereo, at any rate.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bw::sound {

using Pcm = std::vector<std::int16_t>;

// The file's sound at `rate`; nothing for what is not such a file, is cut off, holds no
// sound or would last longer than an effect ever does (kMaxSeconds).
std::optional<Pcm> DecodeWav(std::span<const std::uint8_t> file, int rate);

// The file at `path` read and decoded as DecodeWav does; nothing when it cannot be read.
std::optional<Pcm> ReadWav(const char* path, int rate);

inline constexpr int kMaxSeconds = 600;

}  // namespace bw::sound
