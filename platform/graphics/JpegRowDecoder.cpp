#include "platform/graphics/JpegRowDecoder.h"

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PictureCost.h"
#include "platform/graphics/PictureHalving.h"

#include <array>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <optional>
#include <vector>

namespace Gdiplus
{

namespace
{

// A hostile progressive file can hold scans without end, each a full pass over the coefficients; no real
// encoder writes more than a few dozen.
constexpr int MaxJpegScans = 1000;

// What a decode builds while libjpeg reads. It lives outside the function that sets the jump, so that a
// jump out of libjpeg skips no destructor.
struct JpegDecode
{
    jpeg_decompress_struct Info{};
    jpeg_error_mgr Errors{};
    jpeg_source_mgr Source{};
    jpeg_progress_mgr Progress{};
    std::jmp_buf Failed;
    PictureInput* Input = nullptr;
    std::array<JOCTET, 65536> Buffer;
    int Halvings = 0;
    std::vector<std::pair<int, int>> Sampling;
    std::vector<QRgb> Row;
    std::optional<HalvingChain> Chain;
    bool RefusedForSize = false;
};

JpegDecode& DecodeOf(j_common_ptr info)
{
    return *static_cast<JpegDecode*>(info->client_data);
}

void JpegFailed(j_common_ptr info)
{
    std::longjmp(DecodeOf(info).Failed, 1);
}

// Warnings (damaged data, a file cut short) do not stop the decode: the decoder fills what is missing.
void JpegMessage(j_common_ptr) {}

void JpegSourceStart(j_decompress_ptr) {}

boolean JpegFill(j_decompress_ptr info)
{
    JpegDecode& decode = DecodeOf(reinterpret_cast<j_common_ptr>(info));
    const qint64 got =
        decode.Input->Read(reinterpret_cast<char*>(decode.Buffer.data()), qint64(decode.Buffer.size()));
    if (got <= 0)
    {
        // The file ends early: an end marker, so that the decoder completes the picture as it can.
        WARNMS(info, JWRN_JPEG_EOF);
        decode.Buffer[0] = 0xFF;
        decode.Buffer[1] = JPEG_EOI;
        info->src->next_input_byte = decode.Buffer.data();
        info->src->bytes_in_buffer = 2;
        return TRUE;
    }
    info->src->next_input_byte = decode.Buffer.data();
    info->src->bytes_in_buffer = size_t(got);
    return TRUE;
}

void JpegSkip(j_decompress_ptr info, long count)
{
    while (count > long(info->src->bytes_in_buffer))
    {
        count -= long(info->src->bytes_in_buffer);
        JpegFill(info);
    }
    if (count > 0)
    {
        info->src->next_input_byte += count;
        info->src->bytes_in_buffer -= size_t(count);
    }
}

void JpegSourceEnd(j_decompress_ptr) {}

void JpegProgress(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MaxJpegScans)
        JpegFailed(info);
}

// Reads the picture into decode.Chain; false when libjpeg fails or the pixels cannot be had. Only trivially
// destructible locals here: libjpeg leaves this function by longjmp on an error.
bool ReadJpeg(JpegDecode& decode)
{
    jpeg_decompress_struct& info = decode.Info;
    if (setjmp(decode.Failed))
        return false;
    jpeg_read_header(&info, TRUE);
    // The frame as the decoder read it, priced as a header is (the head may have ended before it), now
    // that the first scan is known: nothing is allocated for a picture the header rule refuses.
    {
        PictureHeader frame;
        frame.Size = QSize(int(std::min<JDIMENSION>(info.image_width, INT_MAX)),
                           int(std::min<JDIMENSION>(info.image_height, INT_MAX)));
        decode.Sampling.clear();
        for (int c = 0; c < info.num_components; ++c)
            decode.Sampling.emplace_back(info.comp_info[c].h_samp_factor, info.comp_info[c].v_samp_factor);
        frame.ShrinksWhileDecoding = true;
        frame.Streams = true;
        frame.DecoderBytes =
            JpegDecoderBytes(frame.Size, decode.Sampling, info.progressive_mode, info.comps_in_scan);
        PriceRefusal(frame);
        if (DecodeRefused(frame, 1 << decode.Halvings))
        {
            decode.RefusedForSize = true;
            return false;
        }
    }
    // The decoder scales by 1/2, 1/4 or 1/8 itself; a smaller level is halved from the eighth.
    const int scaled = std::min(decode.Halvings, 3);
    info.scale_num = 1;
    info.scale_denom = 1u << scaled;
    info.out_color_space =
        info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    // The decoder gives ceil(side / scale) pixels (no resampling); the level is floor(side / scale).
    const QSize full(int(info.image_width), int(info.image_height));
    const QSize decoded = PictureLevelSize(full, 1 << scaled);
    if (int(info.output_width) < decoded.width() || int(info.output_height) < decoded.height() ||
        info.output_components != 4)
        return false;
    decode.Row.resize(info.output_width);
    decode.Chain.emplace(decoded, decode.Halvings - scaled, QImage::Format_RGB32);
    if (decode.Chain->IsNull())
    {
        decode.RefusedForSize = true;
        return false;
    }
    const bool cmyk = info.out_color_space == JCS_CMYK;
    for (int y = 0; y < decoded.height(); ++y)
    {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(decode.Row.data());
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
        if (cmyk)
            for (int x = 0; x < decoded.width(); ++x)
            {
                const JSAMPLE* p = row + 4 * x;
                const int k = p[3];
                decode.Row[size_t(x)] = qRgb(k * p[0] / 255, k * p[1] / 255, k * p[2] / 255);
            }
        decode.Chain->AddRow(decode.Row.data());
    }
    return true;
}

} // namespace

LevelDecode DecodeJpegLevel(PictureInput& input, int halvings)
{
    auto decode = std::make_unique<JpegDecode>();
    decode->Input = &input;
    decode->Halvings = halvings;
    jpeg_decompress_struct& info = decode->Info;
    info.err = jpeg_std_error(&decode->Errors);
    decode->Errors.error_exit = JpegFailed;
    decode->Errors.output_message = JpegMessage;
    info.client_data = decode.get();
    if (setjmp(decode->Failed))
        return {};
    jpeg_create_decompress(&info);
    info.client_data = decode.get();
    // The decoder's own arrays are priced from the header before it runs; this bounds them again.
    info.mem->max_memory_to_use = long(MaxDecodeBytes);
    decode->Source.init_source = JpegSourceStart;
    decode->Source.fill_input_buffer = JpegFill;
    decode->Source.skip_input_data = JpegSkip;
    decode->Source.resync_to_restart = jpeg_resync_to_restart;
    decode->Source.term_source = JpegSourceEnd;
    info.src = &decode->Source;
    decode->Progress.progress_monitor = JpegProgress;
    info.progress = &decode->Progress;
    bool read = false;
    try
    {
        read = ReadJpeg(*decode);
    }
    catch (const std::bad_alloc&)
    {
        decode->RefusedForSize = true;
    }
    jpeg_destroy_decompress(&info);
    LevelDecode result;
    result.RefusedForSize = decode->RefusedForSize;
    if (!read)
        return result;
    result.Level = decode->Chain->TakeLevel();
    result.RefusedForSize = result.Level.isNull();
    return result;
}

} // namespace Gdiplus
