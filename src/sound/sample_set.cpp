/*
 * Owns the decoded samples and uses each one's address as its handle. Find and Free only compare a
 * handle with the addresses held, so a stale one is never dereferenced.
 */
#include "sound/sample_set.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace bw::sound {

Sample SampleSet::Load(const char* path, int rate) {
    std::optional<Pcm> pcm = ReadWav(path, rate);
    if (!pcm) return nullptr;
    // Each sample has its own allocation, so its handle stays valid when the vector grows or
    // another sample is erased.
    samples_.push_back(std::make_unique<FsoundSample>(FsoundSample{std::move(*pcm)}));
    return samples_.back().get();
}

const FsoundSample* SampleSet::Find(Sample sample) const {
    if (!sample) return nullptr;
    const auto it = std::find_if(samples_.begin(), samples_.end(),
                                 [sample](const auto& s) { return s.get() == sample; });
    return it == samples_.end() ? nullptr : it->get();
}

bool SampleSet::Free(Sample sample) {
    const auto it = std::find_if(samples_.begin(), samples_.end(),
                                 [sample](const auto& s) { return s.get() == sample; });
    if (!sample || it == samples_.end()) return false;
    samples_.erase(it);
    return true;
}

}  // namespace bw::sound
