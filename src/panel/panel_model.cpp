#include "panel/panel_model.h"

namespace bw {

std::optional<Seg> FindSegment(std::string_view name) {
    for (std::size_t i = 0; i < kSegmentCount; ++i)
        if (kSegments[i].name == name) return SegAt(i);
    return std::nullopt;
}

// As designed: every segment lit with its own picture, glyph sources hidden, every
// button picture shown. The readout cells and the miss copies start without a picture.
PanelModel::PanelModel() {
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        const Seg s = SegAt(i);
        lit_[i] = !IsGlyphSource(s);
        if (kSegments[i].ownPicture) picture_[i] = s;
    }
    shown_.fill(true);
}

void PanelModel::SetLit(Seg s, bool lit) {
    if (lit_[Index(s)] == lit) return;
    lit_[Index(s)] = lit;
    if (observer_) observer_->SegmentChanged(s);
}

void PanelModel::SetPicture(Seg s, std::optional<Seg> source) {
    if (picture_[Index(s)] == source) return;
    picture_[Index(s)] = source;
    if (observer_) observer_->SegmentChanged(s);
}

void PanelModel::SetShown(Button b, bool shown) {
    if (shown_[Index(b)] == shown) return;
    shown_[Index(b)] = shown;
    if (observer_) observer_->ButtonChanged(b);
}

}  // namespace bw
