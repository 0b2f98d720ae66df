#pragma once
// The samples a library has loaded, decoded into the mix's format, and the handles it gave
// out for them: a handle that is null, freed or another library's plays nothing.
#include <memory>
#include <vector>

#include "core/sound_library.h"
#include "sound/wav_reader.h"

namespace bw {

// A decoded WAV in the mix's own format, ready to add into a buffer as it is.
struct FsoundSample {
    sound::Pcm pcm;
};

namespace sound {

class SampleSet {
  public:
    // The file decoded at `rate`; null when it cannot be read or decoded.
    Sample Load(const char* path, int rate);
    // The sample behind a handle this set gave out and still holds; null for any other.
    const FsoundSample* Find(Sample sample) const;
    // Forgets the sample (the caller halts its channels first); false for an unknown one.
    bool Free(Sample sample);
    void Clear() { samples_.clear(); }

  private:
    std::vector<std::unique_ptr<FsoundSample>> samples_;
};

}  // namespace sound
}  // namespace bw
