/*
 * Builds small WAV files byte by byte, and switches the process-wide working folder, returning to
 * the earlier one on destruction.
 */
#include "support/sound_folder.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace bw::test {

namespace fs = std::filesystem;

namespace {

void writeWav(const fs::path& file) {
    // A tenth of a second: 2205 frames of two bytes give 4410 bytes of samples.
    const std::uint32_t rate = 22050, frames = 2205, bytes = frames * 2;
    std::ofstream out(file, std::ios::binary);
    const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 of header less 8, plus 4410, is 4446.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // The sign flips every 25 frames, so a period is 50 frames, or 441 Hz; 0xE000 is -8192 as a
    // signed sample.
    for (std::uint32_t i = 0; i < frames; ++i) u16((i / 25) % 2 ? 0x2000 : 0xE000);
}

}  // namespace

void WriteSoundFolder(const fs::path& folder) {
    fs::create_directories(folder / "SOUND");
    for (const char* f : {"Start", "Shoot", "Enemy", "Miss", "Over"})
        writeWav(folder / "SOUND" / (std::string(f) + ".wav"));
}

WorkingFolder::WorkingFolder(const fs::path& dir) : old_(fs::current_path()) {
    fs::current_path(dir);
}

WorkingFolder::~WorkingFolder() {
    fs::current_path(old_);
}

}  // namespace bw::test
