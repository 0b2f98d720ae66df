#include "app/pictures.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "app/region_data.h"
#include "startup/scale.h"

namespace bw {

namespace {

[[noreturn]] void fail(const QString& file, const QString& why) {
    throw AssetError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), why).toStdString());
}

QByteArray readFile(const QString& file) {
    QFile f(file);
    if (!f.exists()) fail(file, QStringLiteral("the file is missing"));
    if (!f.open(QIODevice::ReadOnly)) fail(file, QStringLiteral("the file cannot be read"));
    return f.readAll();
}

void checkSize(const QString& file, int width, int height, const Rect& size) {
    if (width != size.width || height != size.height)
        fail(file, QStringLiteral("the picture is %1 x %2 pixels instead of %3 x %4")
                       .arg(width).arg(height).arg(size.width).arg(size.height));
}

// JPEG pictures are decoded with libjpeg directly: the toolkit's image plugin would first
// look through every image plugin installed, which costs the start a few milliseconds.
// libjpeg reports errors by a long jump, so nothing here may need a destructor.
struct JpegReader {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf failed;
};

[[noreturn]] void jpegFailed(j_common_ptr info) {
    std::longjmp(static_cast<JpegReader*>(info->client_data)->failed, 1);
}

// A warning means damaged data (a cut-off file reads as "premature end"): as bad as an
// error, since a picture drawn half is as wrong as none.
void jpegMessage(j_common_ptr info, int level) {
    if (level < 0) jpegFailed(info);
}

enum class JpegResult { Decoded, Damaged, WrongSize };

// Decodes into `pixels` (RGB32 rows of `stride` bytes) a picture that must be exactly
// width x height; `found` receives the size the file has.
JpegResult decodeJpeg(const QByteArray& data, int width, int height, uchar* pixels,
                      qsizetype stride, QSize* found) {
    JpegReader r;
    r.info.err = jpeg_std_error(&r.errors);
    r.errors.error_exit = jpegFailed;
    r.errors.emit_message = jpegMessage;
    r.info.client_data = &r;
    if (setjmp(r.failed)) {
        jpeg_destroy_decompress(&r.info);
        return JpegResult::Damaged;
    }
    jpeg_create_decompress(&r.info);
    jpeg_mem_src(&r.info, reinterpret_cast<const uchar*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&r.info, TRUE);
    r.info.out_color_space = JCS_EXT_BGRX;  // the byte order of RGB32, padding set to 0xFF
    jpeg_start_decompress(&r.info);
    *found = QSize(int(r.info.output_width), int(r.info.output_height));
    if (*found != QSize(width, height)) {
        jpeg_destroy_decompress(&r.info);
        return JpegResult::WrongSize;
    }
    while (r.info.output_scanline < r.info.output_height) {
        JSAMPROW row = pixels + qsizetype(r.info.output_scanline) * stride;
        jpeg_read_scanlines(&r.info, &row, 1);
    }
    jpeg_finish_decompress(&r.info);
    jpeg_destroy_decompress(&r.info);
    return JpegResult::Decoded;
}

// A picture drawn for `scale`: `scale` times the size of its place, in device pixels.
QImage readJpeg(const QString& file, const Rect& place, int scale) {
    const QByteArray data = readFile(file);
    const Rect size{0, 0, place.width * scale, place.height * scale};
    QImage image(size.width, size.height, QImage::Format_RGB32);
    QSize found;
    switch (decodeJpeg(data, size.width, size.height, image.bits(), image.bytesPerLine(), &found)) {
        case JpegResult::Decoded: image.setDevicePixelRatio(scale); return image;
        case JpegResult::WrongSize: checkSize(file, found.width(), found.height(), size); break;
        case JpegResult::Damaged: break;
    }
    fail(file, QStringLiteral("the JPEG picture is damaged or cut off"));
}

// A segment picture: an uncompressed two-colour BMP, read here directly (a tenth of the
// general decoder's cost at start) and checked field by field. The result is black where
// the picture is dark and transparent elsewhere: what drawing a 1-bit picture with a
// black pen in transparent mode gives, ready to draw as it is.
QImage readSegmentBmp(const QString& file, const Rect& size) {
    const QByteArray d = readFile(file);
    const auto u16 = [&](qsizetype at) { return quint32(quint8(d[at])) | quint32(quint8(d[at + 1])) << 8; };
    const auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    if (d.size() < 62 || !d.startsWith("BM") || u32(2) != quint32(d.size()))
        fail(file, QStringLiteral("the bitmap is damaged or cut off"));
    const quint32 infoSize = u32(14), offset = u32(10);
    const qint32 width = qint32(u32(18)), height = qint32(u32(22));
    if (infoSize < 40 || u16(26) != 1 || u16(28) != 1 || u32(30) != 0)
        fail(file, QStringLiteral("the picture is not an uncompressed two-colour bitmap"));
    const qsizetype rows = height < 0 ? -qsizetype(height) : height;
    checkSize(file, width, int(rows), size);
    const qsizetype stride = (qsizetype(width) + 31) / 32 * 4;
    const qsizetype palette = 14 + qsizetype(infoSize);
    if (palette + 8 > qsizetype(offset) || qsizetype(offset) + stride * rows > d.size())
        fail(file, QStringLiteral("the bitmap is damaged or cut off"));
    bool dark[2];
    for (int i = 0; i < 2; ++i) {
        const auto* bgr = reinterpret_cast<const uchar*>(d.constData() + palette + 4 * i);
        dark[i] = qGray(bgr[2], bgr[1], bgr[0]) < 128;
    }
    QImage out(width, int(rows), QImage::Format_ARGB32_Premultiplied);
    for (qsizetype y = 0; y < rows; ++y) {
        const qsizetype stored = height > 0 ? rows - 1 - y : y;  // bottom-up unless negative
        const auto* bits = reinterpret_cast<const uchar*>(d.constData() + offset + stored * stride);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(int(y)));
        for (int x = 0; x < width; ++x)
            line[x] = dark[(bits[x >> 3] >> (7 - (x & 7))) & 1] ? qRgba(0, 0, 0, 255) : 0;
    }
    return out;
}

QString picturePath(const QDir& assets, std::string_view name, const char* suffix) {
    return assets.filePath(QStringLiteral("pictures/%1.%2")
                               .arg(QString::fromLatin1(name.data(), static_cast<int>(name.size())),
                                    QString::fromLatin1(suffix)));
}

// The pictures drawn from vector art come in one file for each scale.
void loadJpegs(const QDir& assets, int scale, Pictures& p) {
    const auto jpeg = [&](std::string_view name, const Rect& place) {
        return readJpeg(picturePath(assets, ScaledName(name, scale), "jpg"), place, scale);
    };
    p.base = jpeg("Im_Base", kWindowRect);
    for (std::size_t i = 0; i < kButtonCount; ++i)
        p.buttons[i] = jpeg(kButtons[i].name, kButtons[i].rect);
    p.piccina = jpeg("Im_Piccina", {27, 56, 200, 133});
    p.foto = jpeg("Im_Foto", {9, 9, 252, 84});
}

// How much of each pixel the smooth outline covers, drawn for a scale above 1. Only its
// alpha is kept: a quarter of the picture's memory.
QImage readOutline(const QDir& assets, int scale) {
    const QString file = picturePath(assets, ScaledName("Outline", scale), "png");
    QImage image;
    if (!image.loadFromData(readFile(file), "PNG"))
        fail(file, QStringLiteral("the PNG picture is damaged or cut off"));
    checkSize(file, image.width(), image.height(),
              {0, 0, kWindowRect.width * scale, kWindowRect.height * scale});
    image.convertTo(QImage::Format_Alpha8);
    image.setDevicePixelRatio(scale);
    return image;
}

void loadSegments(const QDir& assets, Pictures& p) {
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        const SegmentInfo& s = kSegments[i];
        if (!s.ownPicture) continue;
        p.segments[i] = readSegmentBmp(picturePath(assets, s.name, "bmp"), s.rect);
    }
}

}  // namespace

QDir AssetDir() {
    const QByteArray env = qgetenv("BRINDLEWICK_ASSETS");
    return QDir(env.isEmpty() ? QStringLiteral(":/assets") : QString::fromLocal8Bit(env));
}

Pictures LoadPictures(const QDir& assets, int scale) {
    Pictures p;
    loadJpegs(assets, scale, p);
    if (scale > 1) p.outline = readOutline(assets, scale);
    loadSegments(assets, p);
    return p;
}

QRegion LoadWindowShape(const QDir& assets) {
    const QString file = assets.filePath(QStringLiteral("shape/Mask2.bin"));
    const QByteArray data = readFile(file);
    try {
        QRegion region;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
        for (const RegionRect& r : ParseMask2({bytes, std::size_t(data.size())}))
            region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // The stored bound reaches one column past the window's right edge.
        return region & QRect(0, 0, kWindowRect.width, kWindowRect.height);
    } catch (const std::runtime_error& e) {
        fail(file, QString::fromUtf8(e.what()));
    }
}

}  // namespace bw
