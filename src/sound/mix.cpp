/*
 * Keeps one slot per channel, holding a borrowed sample and a position in it. Start fills a slot,
 * and MixInto adds the samples up and moves the positions on. A slot that reaches its sample's end
 * turns silent by itself and can be taken again.
 */
#include "sound/mix.h"

#include <algorithm>
#include <utility>

namespace bw::sound {

void Mix::SetUp(int rate, int channels) {
    rate_ = rate;
    leadInFrames_ = 0;
    voices_.assign(std::size_t(std::max(0, channels)), Voice{});
}

int Mix::Start(int channel, const Pcm& pcm) {
    if (channel == -1) {
        const auto silent = std::find_if(voices_.begin(), voices_.end(),
                                         [](const Voice& v) { return !v.Sounding(); });
        channel = silent == voices_.end() ? -1 : int(silent - voices_.begin());
    }
    if (channel < 0 || channel >= int(voices_.size())) return -1;
    // A named channel is overwritten even while it sounds, which cuts its old sample short.
    voices_[std::size_t(channel)] = {&pcm, 0};
    return channel;
}

void Mix::Halt(const Pcm& pcm) {
    for (Voice& v : voices_)
        if (v.pcm == &pcm) v = {};
}

void Mix::HaltAll() {
    std::fill(voices_.begin(), voices_.end(), Voice{});
}

bool Mix::Sounding() const {
    return std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.Sounding(); });
}

bool Mix::MixInto(std::int16_t* out, int frames) {
    std::fill_n(out, std::max(0, frames), std::int16_t{0});
    // The exchange spends the lead-in at once: 220 frames due against a 100-frame buffer silence
    // that buffer, and the other 120 are dropped.
    const int lead = std::clamp(std::exchange(leadInFrames_, 0), 0, std::max(0, frames));
    bool sounding = false;
    for (Voice& v : voices_) {
        if (!v.Sounding()) continue;
        sounding = true;
        const std::size_t n = std::min(v.pcm->size() - v.next, std::size_t(frames - lead));
        const std::int16_t* from = v.pcm->data() + v.next;
        for (std::size_t i = 0; i < n; ++i) {
            // Multiplying before dividing keeps the precision: 12800 * 25 / 128 adds 2500.
            const int sum = out[lead + i] + from[i] * kVolume / kFullVolume;
            out[lead + i] = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
        }
        v.next += n;
    }
    return sounding;
}

}  // namespace bw::sound
