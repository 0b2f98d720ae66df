#include "assetgen/artwork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "app/region_data.h"
#include "assetgen/outline.h"
#include "assetgen/smooth_outline.h"

namespace bw::assetgen {

namespace {

constexpr int kWidth = kWindowRect.width;
constexpr int kHeight = kWindowRect.height;
constexpr int kJpegQuality = 95;
constexpr QRgb kSurround = qRgb(0x3b, 0x37, 0x35);  // the moulded plastic round the face
constexpr QRgb kLitSegment = qRgb(0x10, 0x12, 0x10);
constexpr double kImprintShade = 0.93;  // unlit segments show 7 % darker than the glass

// What the launcher's little handheld shows: Game A in play, the score at 120.
const std::vector<std::pair<Seg, std::optional<Seg>>> kLauncherScene = {
    {Seg::Im_GameA, {}},
    {Seg::Im_Nota, {}},
    {Seg::Im_NumPos2, Seg::Im_Num1},
    {Seg::Im_NumPos3, Seg::Im_Num2},
    {Seg::Im_NumPos4, Seg::Im_Num0},
    {Seg::Im_Miss1, {}},
    {Seg::Im_Dente1C, {}},
    {Seg::Im_Dente1B, {}},
    {Seg::Im_Dente2C, {}},
    {Seg::Im_Dente2B, {}},
    {Seg::Im_Dente2A, {}},
    {Seg::Im_Dente3C, {}},
    {Seg::Im_Dente3B, {}},
    {Seg::Im_Dente3A, {}},
    {Seg::Im_Nemico1A, {}},
    {Seg::Im_Nemico1C, {}},
    {Seg::Im_Lingua3, {}},
    {Seg::Im_Sparo2B, {}},
    {Seg::Im_Omino2, {}},
};

[[noreturn]] void fail(const QString& file, const QString& why) {
    throw SourceError(
        QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), why).toStdString());
}

QString sizeText(QSize s) {
    return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
}

QSize sizeOf(const Rect& r) {
    return {r.width, r.height};
}

QString nameOf(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Opens an SVG that must be drawn at `expected` pixels.
std::unique_ptr<QSvgRenderer> openSvg(const QString& file, QSize expected) {
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) fail(file, QStringLiteral("the source is missing"));
    const QByteArray svg = source.readAll();
    // Text would be set in whichever font the machine matches to its family, so the same
    // source would give other pictures on another machine.
    if (svg.contains("<text"))
        fail(file,
             QStringLiteral("the source sets text in a font; draw its lettering as outlines"));
    auto renderer = std::make_unique<QSvgRenderer>(svg);
    if (!renderer->isValid()) fail(file, QStringLiteral("the source is not a readable SVG"));
    if (renderer->defaultSize() != expected)
        fail(file, QStringLiteral("the source renders to %1 pixels instead of %2")
                       .arg(sizeText(renderer->defaultSize()), sizeText(expected)));
    return renderer;
}

// Renders an SVG at its own size, which must be `expected`, or scaled to `target`.
QImage renderSvg(const QString& file, QSize expected, QSize target = {}) {
    const auto renderer = openSvg(file, expected);
    if (!target.isValid()) target = expected;
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(target)));
    return image;
}

// A segment picture: the source's opaque pixels become black, the rest white.
QImage renderSegment(const QString& file, QSize size) {
    const QImage art = renderSvg(file, size);
    QImage mono(size, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    int drawn = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool black = qAlpha(art.pixel(x, y)) >= 128;
            mono.setPixel(x, y, black ? 1 : 0);
            drawn += black;
        }
    if (drawn == 0) fail(file, QStringLiteral("the source draws nothing"));
    return mono;
}

bool isBlack(const QImage& mono, int x, int y) {
    return qGray(mono.pixel(x, y)) < 128;
}

// Which pixels of the window lie inside the outline.
class OutlineMask {
  public:
    OutlineMask() : inside_(static_cast<std::size_t>(kWidth * kHeight), false) {
        for (const RegionRect& r : kOutline)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < std::min(r.right, kWidth); ++x)
                    inside_[static_cast<std::size_t>(y * kWidth + x)] = true;
    }
    bool inside(int x, int y) const {
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight &&
               inside_[static_cast<std::size_t>(y * kWidth + x)];
    }
    QPainterPath path() const {
        QPainterPath p;
        for (const RegionRect& r : kOutline)
            p.addRect(r.left, r.top, std::min(r.right, kWidth) - r.left, r.bottom - r.top);
        return p.simplified();
    }

  private:
    std::vector<bool> inside_;
};

// Which pixels of the body drawn at a scale show: at 1x the outline's own, above it every
// pixel the smooth outline covers at all.
class ScaledOutline {
  public:
    ScaledOutline(const OutlineMask& mask, const QImage& coverage, int scale)
        : mask_(mask), coverage_(coverage), scale_(scale) {}
    bool inside(int x, int y) const {
        if (coverage_.isNull()) return mask_.inside(x, y);
        return x >= 0 && y >= 0 && x < coverage_.width() && y < coverage_.height() &&
               qAlpha(reinterpret_cast<const QRgb*>(coverage_.constScanLine(y))[x]) > 0;
    }
    int scale() const { return scale_; }

  private:
    const OutlineMask& mask_;
    const QImage& coverage_;
    int scale_;
};

QRgb mix(QRgb a, QRgb b, double t) {
    auto ch = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return qRgb(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)));
}

QRgb shade(QRgb c, double f) {
    auto ch = [f](int x) { return std::clamp(static_cast<int>(std::lround(x * f)), 0, 255); };
    return qRgb(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)));
}

// Light from the top left: the outline's upper and left rims catch it, the lower and right
// rims fall into shade, and the walls of the side slots sit in a little shadow. Widths are
// in the handheld's pixels, so at a larger scale the same light falls over more pixels.
void mouldEdges(QImage& body, const ScaledOutline& outline) {
    const QImage flat = body.copy();
    const int scale = outline.scale();
    const auto in = [&](int x, int y) { return outline.inside(x, y); };
    const double n = scale;
    for (int y = 0; y < kHeight * scale; ++y)
        for (int x = 0; x < kWidth * scale; ++x) {
            if (!in(x, y)) continue;
            QRgb c = flat.pixel(x, y);
            const bool rim =
                !in(x - scale, y) || !in(x + scale, y) || !in(x, y - scale) || !in(x, y + scale);
            for (int d = 1; d <= 3 * scale; ++d) {
                if (!in(x - d, y - d)) {
                    c = mix(c, qRgb(255, 255, 255), 0.30 - 0.08 * d / n);
                    break;
                }
                if (!in(x + d, y + d)) {
                    c = mix(c, qRgb(0, 0, 0), 0.42 - 0.1 * d / n);
                    break;
                }
            }
            if (rim) c = mix(c, qRgb(0, 0, 0), 0.35);
            body.setPixel(x, y, c);
        }
    // Slot floors: a row narrower than the full-width rows is inside a slot.
    for (const RegionRect& r : kOutline) {
        if (r.top < 40 || r.bottom > 320) continue;
        for (int y = r.top * scale; y < r.bottom * scale; ++y) {
            for (int d = 0; d < 4 * scale && r.left > 3; ++d) {
                const int x = r.left * scale + d;
                body.setPixel(x, y, shade(body.pixel(x, y), 0.80 + 0.05 * d / n));
            }
            for (int d = 0; d < 4 * scale && r.right < 540; ++d) {
                const int x = r.right * scale - 1 - d;
                body.setPixel(x, y, shade(body.pixel(x, y), 0.80 + 0.05 * d / n));
            }
        }
    }
}

// Where every segment sits on the display, and what it shows when lit: its own picture, the
// glyph 8 for the readout cells and the first miss mark's picture for the other two.
std::vector<std::pair<Rect, const QImage*>> displayPictures(
    const std::array<QImage, kSegmentCount>& segments) {
    std::vector<std::pair<Rect, const QImage*>> out;
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        const Seg s = SegAt(i);
        if (IsGlyphSource(s)) continue;
        const QImage* picture = &segments[i];
        if (s == Seg::Im_NumPos5)
            picture = &segments[Index(Seg::Im_Num8S)];
        else if (Info(s).group == Group::ReadoutCell)
            picture = &segments[Index(Seg::Im_Num8)];
        else if (s == Seg::Im_Miss2 || s == Seg::Im_Miss3)
            picture = &segments[Index(Seg::Im_Miss1)];
        out.emplace_back(Info(s).rect, picture);
    }
    return out;
}

// Each segment pixel's imprint is a block of scale x scale, as the lit segment is drawn.
void printImprint(QImage& body, const std::array<QImage, kSegmentCount>& segments, int scale) {
    std::vector<bool> done(static_cast<std::size_t>(kWidth * kHeight), false);
    for (const auto& [rect, picture] : displayPictures(segments))
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x) {
                const int bx = rect.left + x, by = rect.top + y;
                const auto at = static_cast<std::size_t>(by * kWidth + bx);
                if (done[at] || !isBlack(*picture, x, y)) continue;
                done[at] = true;
                for (int v = by * scale; v < (by + 1) * scale; ++v)
                    for (int u = bx * scale; u < (bx + 1) * scale; ++u)
                        body.setPixel(u, v, shade(body.pixel(u, v), kImprintShade));
            }
}

void drawLit(QImage& image, const std::array<QImage, kSegmentCount>& segments) {
    for (const auto& [rect, picture] : displayPictures(segments))
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x)
                if (isBlack(*picture, x, y))
                    image.setPixel(rect.left + x, rect.top + y, kLitSegment);
}

// The key pushed into its well: darker, flatter and one of the handheld's pixels lower, the
// top row showing the well's shadow.
QImage pressed(const QImage& key, int scale) {
    QImage out(key.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    for (int y = 0; y + scale < key.height(); ++y)
        for (int x = 0; x < key.width(); ++x) {
            const QRgb c = key.pixel(x, y);
            if (qAlpha(c) == 0) continue;
            const QRgb flat = mix(c, qRgb(qGray(c), qGray(c), qGray(c)), 0.15);
            const QRgb dark = shade(flat, 0.74);
            out.setPixel(x, y + scale,
                         qPremultiply(qRgba(qRed(dark), qGreen(dark), qBlue(dark), qAlpha(c))));
        }
    return out;
}

void drawOver(QImage& target, const QImage& layer, QPoint at) {
    QPainter p(&target);
    p.drawImage(at, layer);
}

void save(const QImage& image, const QString& file, const char* format, int quality = -1) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImageWriter writer(file, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image))
        throw SourceError(QStringLiteral("%1: cannot write (%2)")
                              .arg(QDir::toNativeSeparators(file), writer.errorString())
                              .toStdString());
}

void saveBytes(const QByteArray& bytes, const QString& file) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw SourceError(
            QStringLiteral("%1: cannot write").arg(QDir::toNativeSeparators(file)).toStdString());
}

// A two-colour BMP written by hand: Qt's writer leaves the row padding uninitialised, and the
// files must come out the same on every run. Palette index 0 is white, 1 black; rows run
// bottom-up, each padded to four bytes.
QByteArray monoBmp(const QImage& mono) {
    const int w = mono.width(), h = mono.height();
    const int stride = (w + 31) / 32 * 4;
    const int offset = 14 + 40 + 8;
    QByteArray out;
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.append(static_cast<char>(v >> (8 * i) & 0xff));
    };
    out.append("BM");
    for (int v : {offset + stride * h, 0, offset}) put(static_cast<std::uint32_t>(v), 4);
    put(40, 4), put(static_cast<std::uint32_t>(w), 4), put(static_cast<std::uint32_t>(h), 4);
    put(1, 2), put(1, 2);  // one plane, one bit a pixel
    for (int v : {0, stride * h, 3780, 3780, 2, 2}) put(static_cast<std::uint32_t>(v), 4);
    put(0x00ffffff, 4), put(0, 4);  // the palette: white, black
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x)
            if (isBlack(mono, x, y)) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

QByteArray readBytes(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) fail(file, QStringLiteral("the source is missing"));
    return in.readAll();
}

QImage opaque(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

// The handheld in small for the launcher, drawn again from the vector sources at that size
// rather than shrunk from the full picture, so lettering and edges stay crisp; only the
// display, a game in play, is scaled down from its segments.
QImage launcherPicture(const QDir& src, const OutlineMask& mask,
                       const std::array<QImage, kSegmentCount>& segments, int pictureScale) {
    const QSize size = QSize(200, 133) * pictureScale;
    const double scale = static_cast<double>(size.width()) / kWidth;
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::black);  // the launcher's background
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(0, (size.height() - kHeight * scale) / 2);
    p.scale(scale, scale);
    const QPainterPath outline = mask.path();
    p.fillPath(outline, QColor(kSurround));
    p.setPen(QPen(QColor(0x8a, 0x84, 0x7c), 2.5));
    p.drawPath(outline.translated(0.8, 0.8).intersected(outline));
    p.setClipPath(outline);
    openSvg(src.filePath(QStringLiteral("body.svg")), {kWidth, kHeight})
        ->render(&p, QRectF(0, 0, kWidth, kHeight));
    for (const ButtonInfo& b : kButtons)
        openSvg(src.filePath(QStringLiteral("buttons/%1.svg").arg(nameOf(b.name))), sizeOf(b.rect))
            ->render(&p, QRectF(b.rect.left, b.rect.top, b.rect.width, b.rect.height));

    // The display in blocks of the picture's scale, as the handheld draws it at that scale.
    const int n = pictureScale;
    QImage display(kDisplayRect.width * n, kDisplayRect.height * n,
                   QImage::Format_ARGB32_Premultiplied);
    display.fill(Qt::transparent);
    for (const auto& [seg, glyph] : kLauncherScene) {
        const Rect& r = Info(seg).rect;
        const QImage& picture = glyph ? segments[Index(*glyph)] : segments[Index(seg)];
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if (isBlack(picture, x, y))
                    for (int v = 0; v < n; ++v)
                        for (int u = 0; u < n; ++u)
                            display.setPixel((r.left - kDisplayRect.left + x) * n + u,
                                             (r.top - kDisplayRect.top + y) * n + v, kLitSegment);
    }
    p.drawImage(
        QRectF(kDisplayRect.left, kDisplayRect.top, kDisplayRect.width, kDisplayRect.height),
        display);
    return out;
}

// The pictures drawn from vector art, for one scale.
Artwork::Drawn draw(const QDir& src, const OutlineMask& mask,
                    const std::array<QImage, kSegmentCount>& segments, int scale) {
    const QSize size = QSize(kWidth, kHeight) * scale;
    QImage face(size, QImage::Format_RGB32);
    face.fill(kSurround);
    {
        QPainter p(&face);
        p.scale(scale, scale);
        p.setClipPath(mask.path());
        p.resetTransform();
        p.drawImage(0, 0,
                    renderSvg(src.filePath(QStringLiteral("body.svg")), {kWidth, kHeight}, size));
    }
    Artwork::Drawn d;
    if (scale > 1) d.outline = OutlineCoverage(scale);
    mouldEdges(face, ScaledOutline(mask, d.outline, scale));
    printImprint(face, segments, scale);

    d.body = face.copy();
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        const ButtonInfo& b = kButtons[i];
        const QImage key =
            renderSvg(src.filePath(QStringLiteral("buttons/%1.svg").arg(nameOf(b.name))),
                      sizeOf(b.rect), sizeOf(b.rect) * scale);
        const QPoint at = QPoint(b.rect.left, b.rect.top) * scale;
        QImage rest = face.copy(QRect(at, key.size()));
        drawOver(rest, key, {0, 0});
        d.buttons[i] = rest;
        drawOver(d.body, pressed(key, scale), at);
    }
    d.piccina = launcherPicture(src, mask, segments, scale);
    d.foto = opaque(
        renderSvg(src.filePath(QStringLiteral("banner.svg")), {252, 84}, QSize(252, 84) * scale));
    return d;
}

}  // namespace

namespace {

std::array<QImage, kSegmentCount> renderSegments(const QDir& src) {
    std::array<QImage, kSegmentCount> segments;
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        const SegmentInfo& s = kSegments[i];
        if (!s.ownPicture) continue;
        segments[i] = renderSegment(
            src.filePath(QStringLiteral("segments/%1.svg").arg(nameOf(s.name))), sizeOf(s.rect));
    }
    return segments;
}

// A picture drawn for `scale`, as `<folder>/<name>@<scale>x.jpg` (`<name>.jpg` at 1).
void saveJpeg(const QImage& image, const QString& folder, std::string_view name, int scale) {
    save(image, folder + QStringLiteral("/%1.jpg").arg(nameOf(ScaledName(name, scale))), "jpeg",
         kJpegQuality);
}

// The body's and the buttons' pictures.
void writeDrawn(const Artwork::Drawn& d, const QString& folder, int scale) {
    saveJpeg(d.body, folder, "Im_Base", scale);
    if (!d.outline.isNull())
        save(d.outline,
             folder + QStringLiteral("/%1.png").arg(nameOf(ScaledName("Outline", scale))), "png");
    for (std::size_t i = 0; i < kButtonCount; ++i)
        saveJpeg(d.buttons[i], folder, kButtons[i].name, scale);
}

}  // namespace

void WriteLargerPictures(const QString& sources, const QString& folder, int scale) {
    const QDir src(sources);
    writeDrawn(draw(src, OutlineMask(), renderSegments(src), scale), folder, scale);
}

Artwork::Artwork(const QString& sources) : sources_(sources) {
    const QDir src(sources);
    segments_ = renderSegments(src);

    const OutlineMask mask;
    for (int scale = 1; scale <= kLargestScale; ++scale)
        drawn_[static_cast<std::size_t>(scale - 1)] = draw(src, mask, segments_, scale);

    const QString icon = src.filePath(QStringLiteral("icon.svg"));
    iconSvg_ = readBytes(icon);
    for (int size : kIconSizes) icons_.push_back(renderSvg(icon, {256, 256}, {size, size}));
}

QImage Artwork::litPanel() const {
    const Drawn& d = drawn_[0];
    QImage image = d.body.copy();
    for (std::size_t i = 0; i < kButtonCount; ++i)
        drawOver(image, d.buttons[i], {kButtons[i].rect.left, kButtons[i].rect.top});
    drawLit(image, segments_);
    return image;
}

void Artwork::writeAll(const QString& outputs) const {
    const QDir out(outputs);
    const QString pictures = out.filePath(QStringLiteral("pictures"));
    for (int scale = 1; scale <= kLargestScale; ++scale) {
        const Drawn& d = drawn_[static_cast<std::size_t>(scale - 1)];
        writeDrawn(d, pictures, scale);
        saveJpeg(d.piccina, pictures, "Im_Piccina", scale);
        saveJpeg(d.foto, pictures, "Im_Foto", scale);
    }
    for (std::size_t i = 0; i < kSegmentCount; ++i)
        if (!segments_[i].isNull())
            saveBytes(monoBmp(segments_[i]),
                      pictures + QStringLiteral("/%1.bmp").arg(nameOf(kSegments[i].name)));

    saveBytes(iconSvg_, out.filePath(QStringLiteral("icons/brindlewick.svg")));
    for (std::size_t i = 0; i < kIconSizes.size(); ++i)
        save(icons_[i], out.filePath(QStringLiteral("icons/brindlewick-%1.png").arg(kIconSizes[i])),
             "png");

    const std::vector<std::uint8_t> shape = EncodeMask2({kOutline.begin(), kOutline.end()});
    ParseMask2(shape);  // the outline table itself must satisfy every rule of the format
    saveBytes(QByteArray(reinterpret_cast<const char*>(shape.data()),
                         static_cast<qsizetype>(shape.size())),
              out.filePath(QStringLiteral("shape/Mask2.bin")));
}

void Artwork::writePreview(const QString& file) const {
    const QImage lit = litPanel();
    save(lit, file, "png");
    QString big = file;
    big.insert(big.lastIndexOf(QLatin1Char('.')), QStringLiteral("-3x"));
    save(lit.scaled(lit.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation), big, "png");
}

}  // namespace bw::assetgen
