#pragma once
// Everything the generator draws, rendered in memory from the SVG sources so that nothing
// is written unless every source is present and of the right size.
#include <QImage>
#include <QString>
#include <array>
#include <stdexcept>
#include <vector>

#include "startup/scale.h"
#include "panel/layout.h"

namespace bw::assetgen {

class SourceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Artwork {
  public:
    // Throws SourceError naming the source file that is missing, unreadable or of the wrong
    // size.
    explicit Artwork(const QString& sources);

    void writeAll(const QString& outputs) const;
    // The body with every segment lit, as the program shows it right after creation.
    void writePreview(const QString& file) const;

    // What is drawn again from the vector sources for each scale.
    struct Drawn {
        QImage body;
        std::array<QImage, kButtonCount> buttons;
        QImage piccina;
        QImage foto;
        QImage outline;  // the smooth outline's coverage, above 1x
    };

    const QImage& body() const { return drawn_[0].body; }
    const QImage& segment(Seg s) const { return segments_[Index(s)]; }
    const QImage& button(Button b) const { return drawn_[0].buttons[Index(b)]; }

  private:
    QImage litPanel() const;

    QString sources_;
    std::array<QImage, kSegmentCount> segments_;  // Format_Mono, null without own picture
    std::array<Drawn, kLargestScale> drawn_;      // for the scales 1 to kLargestScale
    QByteArray iconSvg_;
    std::vector<QImage> icons_;
};

// The body's and the buttons' pictures drawn at a scale beyond the program's own (for screens
// that fit the handheld more than kLargestScale times, as a page may), written into `folder`
// as <name>@<scale>x.jpg.
void WriteLargerPictures(const QString& sources, const QString& folder, int scale);

// Sizes of the application icon's PNGs.
inline constexpr std::array kIconSizes = {16, 32, 48, 64, 128, 256};

}  // namespace bw::assetgen
