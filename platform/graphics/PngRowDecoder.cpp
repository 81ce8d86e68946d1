#include "platform/graphics/PngRowDecoder.h"

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PictureHalving.h"

#include <csetjmp>
#include <cstring>
#include <memory>
#include <optional>
#include <png.h>
#include <vector>

namespace Gdiplus
{

namespace
{

void ReadPngBytes(png_structp png, png_bytep data, size_t length)
{
    auto* input = static_cast<PictureInput*>(png_get_io_ptr(png));
    if (input->Read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "truncated");
}

// Errors end the decode through the jump set in ReadPng; nothing is printed. libpng tells an allocation
// that failed as "Out of memory" (also "Insufficient memory" for a chunk's data).
void PngFailed(png_structp png, png_const_charp message)
{
    if (message && (::strcasestr(message, "out of memory") || ::strcasestr(message, "insufficient memory")))
        *static_cast<bool*>(png_get_error_ptr(png)) = true;
    png_longjmp(png, 1);
}

void PngWarned(png_structp, png_const_charp) {}

// What a decode builds while libpng reads. It lives outside the function that sets the jump, so that a
// jump out of libpng skips no destructor.
struct PngDecode
{
    PictureLevel Level;
    std::vector<QRgb> Row;
    std::optional<HalvingChain> Chain;
    QImage Whole; // an interlaced picture
    std::vector<png_bytep> WholeRows;
    // Why the decode stopped, when it did not end in a level.
    DecodeResult Failure = DecodeResult::Damaged;
};

// Reads the picture into decode.Chain; false when libpng fails or the pixels cannot be had. Only trivially
// destructible locals here: libpng leaves this function by longjmp on an error.
bool ReadPng(png_structp png, png_infop info, PngDecode& decode)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    // The header as libpng read it, priced as any header is.
    {
        PictureHeader header;
        header.Size = QSize(int(width), int(height));
        header.Streams = interlace == PNG_INTERLACE_NONE;
        PriceRefusal(header);
        if (DecodeRefused(header, decode.Level))
        {
            decode.Failure = DecodeResult::RefusedForSize;
            return false;
        }
    }
    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);

    // Every row becomes 8-bit B, G, R, A bytes: a little-endian ARGB word a pixel.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    if (!(colourType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
    {
        png_set_bgr(png);
        if (!alpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    else
    {
        if (alpha)
            png_set_swap_alpha(png);
        else
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return false;

    const QSize size{int(width), int(height)};
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (passes > 1)
    {
        // The passes fill the rows in turn: the picture is decoded whole, then halved like any other.
        decode.Whole = QImage(size, format);
        if (decode.Whole.isNull())
        {
            decode.Failure = DecodeResult::OutOfMemory;
            return false;
        }
        decode.WholeRows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            decode.WholeRows[y] = decode.Whole.scanLine(int(y));
        png_read_image(png, decode.WholeRows.data());
        return true;
    }
    decode.Chain.emplace(size, decode.Level.Halvings, format);
    decode.Row.resize(width);
    if (decode.Chain->IsNull())
    {
        decode.Failure = DecodeResult::OutOfMemory;
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y)
    {
        png_read_row(png, reinterpret_cast<png_bytep>(decode.Row.data()), nullptr);
        decode.Chain->AddRow(decode.Row.data());
    }
    return true;
}

} // namespace

LevelDecode DecodePngLevel(PictureInput& input, PictureLevel level)
{
    bool outOfMemory = false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &outOfMemory, PngFailed, PngWarned);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {};
    }
    png_set_read_fn(png, &input, ReadPngBytes);
    png_set_user_limits(png, MaxPictureSide, MaxPictureSide);
    PngDecode decode;
    decode.Level = level;
    bool read = false;
    try
    {
        read = ReadPng(png, info, decode);
    }
    catch (const std::bad_alloc&)
    {
        decode.Failure = DecodeResult::OutOfMemory;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read)
        return {QImage(), outOfMemory ? DecodeResult::OutOfMemory : decode.Failure};
    if (!decode.Whole.isNull())
        return LevelDecode::Of(HalvePictureTimes(std::move(decode.Whole), level.Halvings));
    return LevelDecode::Of(decode.Chain->TakeLevel());
}

} // namespace Gdiplus
