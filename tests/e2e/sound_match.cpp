#include "e2e/sound_match.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace bw::e2e {

namespace fs = std::filesystem;

std::vector<std::int16_t> LoadSound(const fs::path& wav) {
    std::ifstream in(wav, std::ios::binary);
    in.seekg(44);  // the files have the plain 44-byte header
    std::vector<std::int16_t> samples;
    for (std::int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) samples.push_back(v);
    return samples;
}

namespace {

// Every `kStep` samples averaged into one: the sounds lie mostly below half their rate,
// and the correlation costs a quarter.
constexpr std::size_t kStep = 2;

std::vector<double> decimated(const std::vector<std::int16_t>& s, std::size_t from,
                              std::size_t to) {
    std::vector<double> out;
    for (std::size_t i = from; i + kStep <= to; i += kStep) {
        double sum = 0;
        for (std::size_t k = 0; k < kStep; ++k) sum += s[i + k];
        out.push_back(sum / kStep);
    }
    return out;
}

}  // namespace

namespace {

// The normalised correlation of `t` with the recording at `o`, at the full rate.
double scoreAt(const std::vector<std::int16_t>& rec, const std::vector<std::int16_t>& sound,
               std::size_t start, std::size_t n, long o) {
    if (o < 0 || std::size_t(o) + n > rec.size()) return 0;
    double dot = 0, rr = 0, tt = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double r = rec[std::size_t(o) + i], t = sound[start + i];
        dot += r * t;
        rr += r * r;
        tt += t * t;
    }
    return rr > 0 && tt > 0 ? dot / std::sqrt(rr * tt) : 0;
}

}  // namespace

std::vector<long> FindSound(const std::vector<std::int16_t>& recording,
                            const std::vector<std::int16_t>& sound, double minScore) {
    int peak = 0;
    for (std::int16_t v : sound) peak = std::max(peak, std::abs(int(v)));
    std::size_t start = 0;
    while (start < sound.size() && std::abs(int(sound[start])) < peak / 4) ++start;
    const std::size_t length = std::min<std::size_t>(kRecordingRate / 4, sound.size() - start);
    const std::vector<double> t = decimated(sound, start, start + length);
    const std::vector<double> rec = decimated(recording, 0, recording.size());
    const std::size_t n = t.size();
    double tt = 0;
    for (double v : t) tt += v * v;
    std::vector<long> found;
    if (rec.size() < n || tt == 0) return found;
    // Candidates on the decimated signals, where a sample's phase is lost (the jingle's high
    // notes score 1 at the right sample and below 0.7 one sample off, and a repeated note
    // may score better on the decimated signals), each settled at the full rate nearby.
    const auto settle = [&](long candidate) {
        const long from = candidate * long(kStep);
        long at = from;
        double best = 0;
        for (long k = from - 400; k <= from + 400; ++k)
            if (const double score = scoreAt(recording, sound, start, length, k); score > best) {
                best = score;
                at = k;
            }
        if (best >= minScore) found.push_back(at - long(start));
    };
    constexpr double kCandidate = 0.5;
    double energy = 0;  // of the recording's window
    for (std::size_t i = 0; i < n; ++i) energy += rec[i] * rec[i];
    long best = -1;
    double bestScore = 0;
    for (std::size_t o = 0; o + n <= rec.size(); ++o) {
        if (o > 0) energy += rec[o + n - 1] * rec[o + n - 1] - rec[o - 1] * rec[o - 1];
        double score = 0;
        if (energy > tt * 1e-3) {  // not silence
            double dot = 0;
            for (std::size_t i = 0; i < n; ++i) dot += t[i] * rec[o + i];
            score = dot / std::sqrt(energy * tt);
        }
        if (score >= kCandidate && score > bestScore) {
            best = long(o);
            bestScore = score;
        }
        if (best >= 0 && long(o) > best + long(n)) {  // the stretch of this match is over
            settle(best);
            best = -1;
            bestScore = 0;
        }
    }
    if (best >= 0) settle(best);
    return found;
}

double OnsetEdge(const std::vector<std::int16_t>& rec, long at) {
    constexpr int kQuiet = 100;  // the mix's sounds peak near 5500 at the sink
    const long quietRun = kRecordingRate / 100;
    const auto loudest = [&](long from, long n) {
        int peak = 0;
        for (long i = from; i < std::min<long>(from + n, long(rec.size())); ++i)
            peak = std::max(peak, std::abs(int(rec[i])));
        return peak;
    };
    long quiet = 0;
    for (long i = std::max(0L, at - 400); i < std::min<long>(at + 400, long(rec.size())); ++i) {
        if (std::abs(int(rec[i])) <= kQuiet) {
            ++quiet;
            continue;
        }
        if (quiet >= quietRun)
            return double(loudest(i, kRecordingRate / 2000)) / loudest(i, kRecordingRate / 10);
        quiet = 0;
    }
    return -1;
}

}  // namespace bw::e2e
