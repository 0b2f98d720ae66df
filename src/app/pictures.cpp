#include "app/pictures.h"

#include <QFile>
#include <QImageReader>

#include "app/region_data.h"

namespace bw {

namespace {

[[noreturn]] void fail(const QString& file, const QString& why) {
    throw AssetError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), why).toStdString());
}

QImage readImage(const QString& file, const QByteArray& format, const Rect& size) {
    if (!QFile::exists(file)) fail(file, QStringLiteral("the file is missing"));
    QImageReader reader(file, format);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull()) fail(file, QStringLiteral("the picture cannot be read (%1)").arg(reader.errorString()));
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

Pictures LoadPictures(const QDir& assets) {
    Pictures p;
    p.base = QPixmap::fromImage(readImage(picturePath(assets, "Im_Base", "jpg"), "jpeg", kWindowRect));
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        const ButtonInfo& b = kButtons[i];
        p.buttons[i] = QPixmap::fromImage(readImage(picturePath(assets, b.name, "jpg"), "jpeg", b.rect));
    }
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        const SegmentInfo& s = kSegments[i];
        if (!s.ownPicture) continue;
        const QString file = picturePath(assets, s.name, "bmp");
        const QImage image = readImage(file, "bmp", s.rect);
        if (image.format() != QImage::Format_Mono && image.format() != QImage::Format_MonoLSB)
            fail(file, QStringLiteral("the picture is not a two-colour bitmap"));
        p.segments[i] = QBitmap::fromImage(image, Qt::ThresholdDither);
    }
    return p;
}

QRegion LoadWindowShape(const QDir& assets) {
    const QString file = assets.filePath(QStringLiteral("shape/Mask2.bin"));
    try {
        QRegion region;
        for (const RegionRect& r : LoadMask2File(file.toStdString()))
            region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        return region;
    } catch (const std::runtime_error& e) {
        throw AssetError(e.what());
    }
}

}  // namespace bw
