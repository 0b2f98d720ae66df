#pragma once
// Finding the sound files in a recording of what reached a sound server's sink, for the
// tests of every front end that plays to one (the desktop's on Linux, Windows' under Wine).
#include <cstdint>
#include <filesystem>
#include <vector>

namespace bw::e2e {

// Recordings are 16-bit mono at the sounds' own rate.
inline constexpr int kRecordingRate = 22050;

// The samples of one of the sound files (16-bit mono).
std::vector<std::int16_t> LoadSound(const std::filesystem::path& wav);

// Where the sound (its first quarter second from where it first gets loud) stands in the recording:
// the start of each match, in samples, best-correlated first within each stretch, with a
// normalised correlation of at least `minScore`.
std::vector<long> FindSound(const std::vector<std::int16_t>& recording,
                            const std::vector<std::int16_t>& sound, double minScore = 0.8);

// How hard the sound found at `at` (by FindSound) sets in: the loudest of its first
// half millisecond in the recording against the loudest of its first 100 ms. The sounds
// fade in over their first milliseconds; a start that was cut off sets in at once, near 1.
// Negative when no onset from silence is near `at`.
double OnsetEdge(const std::vector<std::int16_t>& recording, long at);

}  // namespace bw::e2e
