// Where a sound file stands in a recording of a sink (16-bit mono at 22050 Hz), for the
// shell scripts that test the real exe: one line per place found, its sample and how hard
// it sets in ("AT EDGE", see e2e/sound_match.h).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "e2e/sound_match.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: find_sound RECORDING WAV\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::int16_t> recording;
    for (std::int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) recording.push_back(v);
    for (const long at : bw::e2e::FindSound(recording, bw::e2e::LoadSound(argv[2])))
        std::printf("%ld %.3f\n", at, bw::e2e::OnsetEdge(recording, at));
    return 0;
}
