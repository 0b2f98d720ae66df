#pragma once
// What the LCD shows: every segment's visibility, the picture each readout cell holds,
// and the visibility of the button pictures. Changes are reported to an observer, and
// setting a state that already holds reports nothing.
#include <array>
#include <optional>

#include "panel/layout.h"

namespace bw {

class PanelObserver {
public:
    virtual ~PanelObserver() = default;
    virtual void SegmentChanged(Seg s) = 0;
    virtual void ButtonChanged(Button b) = 0;
};

class PanelModel {
public:
    PanelModel();

    void SetObserver(PanelObserver* observer) { observer_ = observer; }

    bool Lit(Seg s) const { return lit_[Index(s)]; }
    void SetLit(Seg s, bool lit);

    // The segment whose picture is drawn at s's place; none means nothing is drawn.
    std::optional<Seg> Picture(Seg s) const { return picture_[Index(s)]; }
    void SetPicture(Seg s, std::optional<Seg> source);

    // Lit and holding a picture: what a user sees.
    bool Shows(Seg s) const { return Lit(s) && Picture(s).has_value(); }

    bool Shown(Button b) const { return shown_[Index(b)]; }
    void SetShown(Button b, bool shown);

private:
    PanelObserver* observer_ = nullptr;
    std::array<bool, kSegmentCount> lit_{};
    std::array<std::optional<Seg>, kSegmentCount> picture_{};
    std::array<bool, kButtonCount> shown_{};
};

}  // namespace bw
