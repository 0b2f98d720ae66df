#include "windows/stand_ins.h"

#include <filesystem>

namespace bw {

Sample WaveSoundLibrary::FSOUND_Sample_Load(int, const char* name, unsigned, int) {
    std::error_code ec;
    // Any non-null handle: nothing is loaded.
    static char loaded;
    return std::filesystem::is_regular_file(name, ec) ? reinterpret_cast<Sample>(&loaded) : nullptr;
}

}  // namespace bw
