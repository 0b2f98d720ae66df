// Generates the handheld's five sound effects: piezo-style square-wave tones at 22050 Hz,
// 16-bit mono PCM. Squares are built from their odd harmonics below the Nyquist limit, so
// they keep the beeper's edge without aliasing into low whistles; every tone fades in and
// out over a few milliseconds so it does not click; each file peaks at -1.5 dBFS.
//
//   soundgen <folder>   writes Start.wav, Shoot.wav, Enemy.wav, Miss.wav and Over.wav
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPeak = 0.8414;  // -1.5 dBFS
constexpr double kEdgeMs = 3.0;   // attack and release of every tone

using Wave = std::vector<double>;

int Frames(double ms) {
    return static_cast<int>(std::lround(ms * kRate / 1000.0));
}

// Harmonics fade out towards the Nyquist limit, so a sweep does not lose one abruptly.
double Taper(double hz) {
    return std::clamp((0.45 * kRate - hz) / (0.05 * kRate), 0.0, 1.0);
}

// A square wave whose frequency follows `hz(t)` (t from 0 to 1 over the tone), with its
// attack and release ramps.
void AppendTone(Wave& w, double ms, const std::function<double(double)>& hz) {
    const int n = Frames(ms), edge = Frames(kEdgeMs);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double f = hz(static_cast<double>(i) / n);
        double s = 0;
        for (int k = 1; k * f < 0.45 * kRate; k += 2) s += std::sin(k * phase) / k * Taper(k * f);
        const double ramp = std::min({1.0, (i + 0.5) / edge, (n - i - 0.5) / edge});
        w.push_back(s * 4 / std::numbers::pi * ramp);
        phase += 2 * std::numbers::pi * f / kRate;
    }
}

void AppendTone(Wave& w, double ms, double hz) {
    AppendTone(w, ms, [hz](double) { return hz; });
}

void AppendSilence(Wave& w, double ms) {
    w.insert(w.end(), Frames(ms), 0.0);
}

struct Note {
    double hz, ms;
};

Wave Tune(std::initializer_list<Note> notes, double gapMs) {
    Wave w;
    for (const Note& n : notes) {
        if (!w.empty()) AppendSilence(w, gapMs);
        AppendTone(w, n.ms, n.hz);
    }
    return w;
}

// A rising phrase that settles on a long high note.
Wave Start() {
    return Tune({{2093, 80}, {2637, 80}, {3136, 80}, {2637, 80}, {3136, 80}, {3520, 240}}, 25);
}

// A quick upward chirp.
Wave Shoot() {
    Wave w;
    AppendTone(w, 45, [](double t) { return 2200 * std::pow(3600.0 / 2200, t); });
    return w;
}

// One dry click of the beeper, short enough to repeat every 170 ms without smearing.
Wave Enemy() {
    Wave w;
    AppendTone(w, 22, 1800);
    return w;
}

// A low tone chopped at 40 Hz: the harsh buzz of a miss, over before the next one.
Wave Miss() {
    Wave w;
    for (int burst = 0; burst < 15; ++burst) {
        if (burst) AppendSilence(w, 12.5);
        AppendTone(w, 12.5, 1046.5);
    }
    return w;
}

// A falling line that ends low and long.
Wave Over() {
    return Tune({{3136, 150},
                 {2637, 150},
                 {2349, 150},
                 {2093, 150},
                 {1760, 150},
                 {1568, 150},
                 {1046.5, 420}},
                30);
}

void Put16(std::ofstream& out, std::uint16_t v) {
    out.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8));
}

void Put32(std::ofstream& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xffff));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

bool WriteWav(const std::filesystem::path& file, const Wave& w) {
    double peak = 0;
    for (double s : w) peak = std::max(peak, std::abs(s));
    const double gain = kPeak / peak;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const auto dataBytes = static_cast<std::uint32_t>(w.size() * 2);
    out.write("RIFF", 4);
    Put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    for (double s : w)
        Put16(out,
              static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * gain * 32767))));
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::pair<const char*, Wave> sounds[] = {
        {"Start.wav", Start()}, {"Shoot.wav", Shoot()}, {"Enemy.wav", Enemy()},
        {"Miss.wav", Miss()},   {"Over.wav", Over()},
    };
    for (const auto& [name, wave] : sounds) {
        if (!WriteWav(folder / name, wave)) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    return 0;
}
