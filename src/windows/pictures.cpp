/*
 * Turns the pictures and the window shape stored in the exe into GDI bitmaps and a region for one
 * scale. A picture's bytes pass through a WIC stream, decoder, frame and converter into the pixels
 * of a DIB section. Segments take one more step, which reduces them to black and white and
 * enlarges them. PictureShelf keeps each finished set, so a scale is decoded once. A picture that
 * cannot be decoded is thrown as AssetError, and the callers decide whether that ends the program
 * or only rules out a scale.
 */
#include "windows/pictures.h"

#include <wincodec.h>

#include <string>
#include <vector>

#include "app/region_data.h"

namespace bw {

namespace {

// Owns one COM interface pointer.
template <typename T>
class Com {
  public:
    Com() = default;
    // A copy would release the same interface twice.
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p_) p_->Release();
    }
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    // For a creating call to fill. Use it only while the pointer is null, since overwriting a held
    // one would lose its reference.
    T** out() { return &p_; }

  private:
    T* p_ = nullptr;
};

[[noreturn]] void fail(const std::string& file, const std::string& why) {
    throw AssetError(file + ": " + why);
}

void check(HRESULT result, const std::string& file) {
    if (FAILED(result)) fail(file, "the picture is damaged or cut off");
}

// A top-down 32-bit DIB section of width x height, its pixels at `bits`.
Bitmap makeBitmap(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // The negative height puts the top row first in memory, the order in which WIC writes rows and
    // decodeSegment indexes them.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The pixels belong to the bitmap and go with it. On failure the result is null, which the
    // callers must test before they touch `bits`.
    return Bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0));
}

// Decodes a JPEG or BMP resource into 32-bit BGRX pixels; it must be exactly `size`.
Bitmap decode(IWICImagingFactory* wic, const std::string& file, const Rect& size) {
    const std::span<const std::uint8_t> bytes = ResourceBytes(file);
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICFormatConverter> converter;
    check(wic->CreateStream(stream.out()), file);
    // The stream reads the resource in place without copying it. The bytes stay mapped while the
    // program runs, so they outlast the stream.
    check(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size())), file);
    check(wic->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                       decoder.out()),
          file);
    check(decoder->GetFrame(0, frame.out()), file);
    UINT width = 0, height = 0;
    check(frame->GetSize(&width, &height), file);
    // Tested before any pixels are copied: the bitmap is made from `size` but the stride from the
    // decoded width, and CopyPixels would overrun the bitmap if the two differed.
    if (int(width) != size.width || int(height) != size.height)
        fail(file, "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels instead of " + std::to_string(size.width) + " x " +
                       std::to_string(size.height));
    check(wic->CreateFormatConverter(converter.out()), file);
    check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                                nullptr, 0, WICBitmapPaletteTypeCustom),
          file);
    void* bits = nullptr;
    Bitmap bitmap = makeBitmap(size.width, size.height, &bits);
    if (!bitmap) fail(file, "no memory for the picture");
    const UINT stride = width * 4;
    check(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)), file);
    GdiFlush();
    return bitmap;
}

// A 1-bit segment picture as drawing it with a black pen in transparent mode gives: black
// where its colour is dark, white (left alone by AND) elsewhere; each pixel a block of
// scale x scale.
Bitmap decodeSegment(IWICImagingFactory* wic, const std::string& file, const Rect& size,
                     int scale) {
    const Bitmap stored = decode(wic, file, size);
    DIBSECTION dib{};
    // Asking for a DIBSECTION also yields the address of the pixels, which is valid only while
    // `stored` lives.
    GetObjectW(stored.get(), sizeof(dib), &dib);
    const auto* from = static_cast<const std::uint32_t*>(dib.dsBm.bmBits);
    void* bits = nullptr;
    Bitmap bitmap = makeBitmap(size.width * scale, size.height * scale, &bits);
    if (!bitmap) fail(file, "no memory for the picture");
    auto* to = static_cast<std::uint32_t*>(bits);
    const int width = size.width * scale;
    for (int y = 0; y < size.height * scale; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer division maps a whole block to one stored pixel: at scale 3, columns 6 to 8
            // all read column 2. Rows of 32-bit pixels have no padding, so the width alone is the
            // row length.
            const std::uint32_t p = from[(y / scale) * size.width + x / scale];
            const std::uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = p >> 16 & 0xFF;
            // The weights add up to 32, so the brightness stays within 0 to 255. Pure green gives
            // 255 * 16 / 32 = 127 and counts as dark, while yellow gives 255 * 27 / 32 = 215 and
            // turns white.
            const bool dark = (r * 11 + g * 16 + b * 5) / 32 < 128;
            to[y * width + x] = dark ? 0x000000 : 0xFFFFFF;
        }
    return bitmap;
}

// The place of a picture drawn for `scale`.
Rect scaled(const Rect& r, int scale) {
    return {r.left * scale, r.top * scale, r.width * scale, r.height * scale};
}

std::string fileOf(std::string_view name, const char* suffix) {
    return std::string(name) + "." + suffix;
}

}  // namespace

Pictures LoadPictures(int scale) {
    Com<IWICImagingFactory> wic;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(wic.out()))))
        throw AssetError("the Windows Imaging Component is not available");
    const auto jpeg = [&](std::string_view name, const Rect& place) {
        return decode(wic.get(), fileOf(ScaledName(name, scale), "jpg"), scaled(place, scale));
    };
    Pictures p;
    p.base = jpeg("Im_Base", kWindowRect);
    for (std::size_t i = 0; i < kButtonCount; ++i)
        p.buttons[i] = jpeg(kButtons[i].name, kButtons[i].rect);
    // A segment without a picture of its own keeps a null bitmap. The others are read from one
    // file at every scale, so the name and the rectangle are passed unscaled.
    for (std::size_t i = 0; i < kSegmentCount; ++i)
        if (kSegments[i].ownPicture)
            p.segments[i] = decodeSegment(wic.get(), fileOf(kSegments[i].name, "bmp"),
                                          kSegments[i].rect, scale);
    // These sizes are for scale 1. Decoding uses only the width and height, so the zero origin has
    // no effect.
    p.piccina = jpeg("Im_Piccina", {0, 0, 200, 133});
    p.foto = jpeg("Im_Foto", {0, 0, 252, 84});
    return p;
}

const Pictures& PictureShelf::At(int scale) {
    // Scale 1 is in slot 0. A scale outside 1 to kLargestScale throws std::out_of_range, which
    // Decodes does not catch.
    std::optional<Pictures>& set = sets_.at(scale - 1);
    // The slot is filled only after a complete load, so a failed scale is tried again on the next
    // call. A filled slot is never replaced, and references to it hold as long as the shelf does.
    if (!set) set = LoadPictures(scale);
    return *set;
}

bool PictureShelf::Decodes(int scale) {
    try {
        // The decoded set stays on the shelf, so a later At for this scale returns at once.
        At(scale);
        return true;
    } catch (const AssetError&) {
        return false;
    }
}

Region LoadWindowShape(int scale) {
    // Fetched outside the try: AssetError is itself a runtime_error, so a missing resource would
    // be caught below and have the file name put before its message twice.
    const std::span<const std::uint8_t> stored = ResourceBytes("Mask2.bin");
    std::vector<RegionRect> rects;
    try {
        rects = ScaledRegion(ParseMask2(stored), scale);
    } catch (const std::runtime_error& e) {
        fail("Mask2.bin", e.what());
    }
    // Windows region data: the header, then the rectangles.
    std::vector<std::uint8_t> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* region = reinterpret_cast<RGNDATA*>(data.data());
    // The count and byte size must match the rectangles that follow, and the bound is enlarged by
    // the same scale as they are.
    region->rdh = {sizeof(RGNDATAHEADER),
                   RDH_RECTANGLES,
                   DWORD(rects.size()),
                   DWORD(rects.size() * sizeof(RECT)),
                   {kRegionBound.left * scale, kRegionBound.top * scale, kRegionBound.right * scale,
                    kRegionBound.bottom * scale}};
    auto* out = reinterpret_cast<RECT*>(region->Buffer);
    for (std::size_t i = 0; i < rects.size(); ++i)
        out[i] = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
    return Region(ExtCreateRegion(nullptr, DWORD(data.size()), region));
}

}  // namespace bw
