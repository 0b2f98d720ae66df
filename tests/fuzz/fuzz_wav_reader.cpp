// Drives the shared WAV reader with arbitrary files. Besides the sanitizers it checks what
// the mix relies on: a sample is never empty, nor longer than an effect may last.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sound/wav_reader.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    for (const int rate : {22050, 8000, 48000}) {
        const auto pcm = bw::sound::DecodeWav(file, rate);
        if (!pcm) continue;
        Check(!pcm->empty());
        // No file sound lasts as long as kMaxSeconds, so neither does what it becomes.
        Check(pcm->size() < std::size_t(bw::sound::kMaxSeconds) * std::size_t(rate) + 1);
    }
    return 0;
}
