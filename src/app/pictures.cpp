#include "app/pictures.h"

#include <QFile>

#include "app/region_data.h"

namespace bw {

namespace {

[[noreturn]] void fail(const QString& file, const QString& why) {
    throw AssetError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), why).toStdString());
}

// Decoders forgive a cut-off file and return what they could read; a picture drawn half
// is as wrong as none, so the file's own structure is checked first.
void checkComplete(const QString& file, const QByteArray& data, const QByteArray& format) {
    const auto u32 = [&](int at) {
        return quint32(quint8(data[at])) | quint32(quint8(data[at + 1])) << 8 |
               quint32(quint8(data[at + 2])) << 16 | quint32(quint8(data[at + 3])) << 24;
    };
    if (format == "bmp") {
        if (data.size() < 54 || !data.startsWith("BM") || u32(2) != quint32(data.size()))
            fail(file, QStringLiteral("the bitmap is damaged or cut off"));
    } else if (!data.startsWith("\xFF\xD8") || !data.endsWith("\xFF\xD9")) {
        fail(file, QStringLiteral("the JPEG picture is damaged or cut off"));
    }
}

QImage readImage(const QString& file, const QByteArray& format, const Rect& size) {
    QFile f(file);
    if (!f.exists()) fail(file, QStringLiteral("the file is missing"));
    if (!f.open(QIODevice::ReadOnly)) fail(file, QStringLiteral("the file cannot be read"));
    const QByteArray data = f.readAll();
    checkComplete(file, data, format);
    QImage image;
    if (!image.loadFromData(data, format.constData()))
        fail(file, QStringLiteral("the picture cannot be decoded"));
    if (image.width() != size.width || image.height() != size.height)
        fail(file, QStringLiteral("the picture is %1 x %2 pixels instead of %3 x %4")
                       .arg(image.width()).arg(image.height()).arg(size.width).arg(size.height));
    return image;
}

QString picturePath(const QDir& assets, std::string_view name, const char* suffix) {
    return assets.filePath(QStringLiteral("pictures/%1.%2")
                               .arg(QString::fromLatin1(name.data(), static_cast<int>(name.size())),
                                    QString::fromLatin1(suffix)));
}

}  // namespace

QDir AssetDir() {
    const QByteArray env = qgetenv("BRINDLEWICK_ASSETS");
    return QDir(env.isEmpty() ? QStringLiteral(BW_ASSET_DIR) : QString::fromLocal8Bit(env));
}

// Set bits black, the rest transparent: what drawing the 1-bit picture with a black pen
// in transparent mode gives, ready to draw as it is.
QImage blackOnTransparent(const QImage& mono) {
    QImage out = mono.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) row[x] = qGray(row[x]) < 128 ? qRgba(0, 0, 0, 255) : 0;
    }
    return out;
}

void loadJpegs(const QDir& assets, Pictures& p) {
    p.base = readImage(picturePath(assets, "Im_Base", "jpg"), "jpeg", kWindowRect)
                 .convertToFormat(QImage::Format_RGB32);
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        const ButtonInfo& b = kButtons[i];
        p.buttons[i] = readImage(picturePath(assets, b.name, "jpg"), "jpeg", b.rect)
                           .convertToFormat(QImage::Format_RGB32);
    }
    p.piccina = readImage(picturePath(assets, "Im_Piccina", "jpg"), "jpeg", {27, 56, 200, 133});
    p.foto = readImage(picturePath(assets, "Im_Foto", "jpg"), "jpeg", {9, 9, 252, 84});
}

void loadSegments(const QDir& assets, Pictures& p) {
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        const SegmentInfo& s = kSegments[i];
        if (!s.ownPicture) continue;
        const QString file = picturePath(assets, s.name, "bmp");
        const QImage image = readImage(file, "bmp", s.rect);
        if (image.format() != QImage::Format_Mono && image.format() != QImage::Format_MonoLSB)
            fail(file, QStringLiteral("the picture is not a two-colour bitmap"));
        p.segments[i] = blackOnTransparent(image);
    }
}

Pictures LoadPictures(const QDir& assets) {
    Pictures p;
    loadJpegs(assets, p);
    loadSegments(assets, p);
    return p;
}

QRegion LoadWindowShape(const QDir& assets) {
    const QString file = assets.filePath(QStringLiteral("shape/Mask2.bin"));
    try {
        QRegion region;
        for (const RegionRect& r : LoadMask2File(file.toStdString()))
            region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // The stored bound reaches one column past the window's right edge.
        return region & QRect(0, 0, kWindowRect.width, kWindowRect.height);
    } catch (const std::runtime_error& e) {
        throw AssetError(e.what());
    }
}

}  // namespace bw
