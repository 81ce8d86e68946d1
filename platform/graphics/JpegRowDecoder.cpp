#include "platform/graphics/JpegRowDecoder.h"

#include "platform/graphics/PictureHalving.h"

#include <QBuffer>
#include <array>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>
#include <optional>
#include <vector>

namespace Gdiplus
{

namespace
{

// A hostile progressive file can hold scans without end, each a full pass over the coefficients; no real
// encoder writes more than a few dozen.
constexpr int MaxJpegScans = 1000;

// What libjpeg allocates beside what a decode's price counts of it: its tables, its input buffer and the
// small arrays of its passes.
constexpr size_t JpegWorkingBytes = size_t(16) << 20;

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
    PictureLevel Level;
    // The frame and the first scan's header as libjpeg read them, priced.
    PictureHeader Frame;
    std::vector<QRgb> Row;
    std::optional<HalvingChain> Chain;
    // Why the decode stopped, when it did not end in a level.
    DecodeResult Failure = DecodeResult::Damaged;
};

JpegDecode& DecodeOf(j_common_ptr info)
{
    return *static_cast<JpegDecode*>(info->client_data);
}

void JpegFailed(j_common_ptr info)
{
    JpegDecode& decode = DecodeOf(info);
    // libjpeg could not have the memory it asked for; beyond its bound it would have needed a file.
    if (info->err->msg_code == JERR_OUT_OF_MEMORY)
        decode.Failure = DecodeResult::OutOfMemory;
    else if (info->err->msg_code == JERR_NO_BACKING_STORE)
        decode.Failure = DecodeResult::RefusedForSize;
    std::longjmp(decode.Failed, 1);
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

// The frame libjpeg read, with the header of the first scan, priced as a header is.
PictureHeader FrameHeader(const jpeg_decompress_struct& info)
{
    PictureHeader frame;
    frame.Format = "jpeg";
    frame.ShrinksWhileDecoding = true;
    frame.Streams = true;
    frame.Size = QSize(int(std::min<JDIMENSION>(info.image_width, INT_MAX)),
                       int(std::min<JDIMENSION>(info.image_height, INT_MAX)));
    std::vector<std::pair<int, int>> sampling;
    for (int c = 0; c < info.num_components; ++c)
        sampling.emplace_back(info.comp_info[c].h_samp_factor, info.comp_info[c].v_samp_factor);
    frame.DecoderBytes = JpegDecoderBytes(frame.Size, sampling, info.progressive_mode, info.comps_in_scan);
    PriceRefusal(frame);
    return frame;
}

// Reads the head into decode.Frame; false when libjpeg fails. Only trivially destructible locals here:
// libjpeg leaves this function by longjmp on an error.
bool ReadHead(JpegDecode& decode)
{
    if (setjmp(decode.Failed))
        return false;
    jpeg_read_header(&decode.Info, TRUE);
    decode.Frame = FrameHeader(decode.Info);
    return true;
}

// Reads the picture into decode.Chain; false when libjpeg fails or the pixels cannot be had. Only trivially
// destructible locals here: libjpeg leaves this function by longjmp on an error.
bool ReadJpeg(JpegDecode& decode)
{
    jpeg_decompress_struct& info = decode.Info;
    if (setjmp(decode.Failed))
        return false;
    // Nothing is allocated for a picture whose decode to the level the frame refuses.
    if (DecodeRefused(decode.Frame, decode.Level))
    {
        decode.Failure = DecodeResult::RefusedForSize;
        return false;
    }
    // libjpeg's own arrays are held to the decode's price where it allocates them (with room for its
    // tables and buffers): a frame that needs more than priced stops as refused, not holding it.
    info.mem->max_memory_to_use =
        long(std::min(MaxDecodeBytes, DecodeHoldsBytes(decode.Frame, decode.Level) + JpegWorkingBytes));
    // The decoder scales by 1/2, 1/4 or 1/8 itself; a smaller level is halved from the eighth.
    const PictureLevel scaled = PictureLevel::FromHalvings(std::min(decode.Level.Halvings, 3));
    info.scale_num = 1;
    info.scale_denom = unsigned(scaled.Number);
    info.out_color_space =
        info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    // The decoder gives ceil(side / scale) pixels (no resampling); the level is floor(side / scale).
    const QSize decoded = scaled.SizeOf(decode.Frame.Size);
    if (int(info.output_width) < decoded.width() || int(info.output_height) < decoded.height() ||
        info.output_components != 4)
        return false;
    decode.Row.resize(info.output_width);
    decode.Chain.emplace(decoded, decode.Level.Halvings - scaled.Halvings, QImage::Format_RGB32);
    if (decode.Chain->IsNull())
    {
        decode.Failure = DecodeResult::OutOfMemory;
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

// A decode set up to read the input with libjpeg; null when libjpeg cannot start.
std::unique_ptr<JpegDecode> StartJpeg(PictureInput& input)
{
    auto decode = std::make_unique<JpegDecode>();
    decode->Input = &input;
    jpeg_decompress_struct& info = decode->Info;
    info.err = jpeg_std_error(&decode->Errors);
    decode->Errors.error_exit = JpegFailed;
    decode->Errors.output_message = JpegMessage;
    info.client_data = decode.get();
    if (setjmp(decode->Failed))
        return nullptr;
    jpeg_create_decompress(&info);
    info.client_data = decode.get();
    // Until the frame is read and priced, the cap of one decode.
    info.mem->max_memory_to_use = long(MaxDecodeBytes);
    decode->Source.init_source = JpegSourceStart;
    decode->Source.fill_input_buffer = JpegFill;
    decode->Source.skip_input_data = JpegSkip;
    decode->Source.resync_to_restart = jpeg_resync_to_restart;
    decode->Source.term_source = JpegSourceEnd;
    info.src = &decode->Source;
    decode->Progress.progress_monitor = JpegProgress;
    info.progress = &decode->Progress;
    return decode;
}

// Runs a step of the decode, its exceptions taken as its failure; false when it failed.
template <typename Step> bool RunStep(JpegDecode& decode, Step step)
{
    try
    {
        return step(decode);
    }
    catch (const std::bad_alloc&)
    {
        decode.Failure = DecodeResult::OutOfMemory;
    }
    return false;
}

} // namespace

bool ReadJpegHead(const QByteArray& head, PictureHeader& header)
{
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    if (head.size() < 2 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    header.Format = "jpeg";
    header.ShrinksWhileDecoding = true;
    header.Streams = true;
    // The head alone: where it ends, libjpeg finds an end marker.
    QBuffer nothingMore;
    nothingMore.open(QIODevice::ReadOnly);
    PictureInput input(nothingMore, head);
    const std::unique_ptr<JpegDecode> decode = StartJpeg(input);
    if (!decode)
        return true;
    if (RunStep(*decode, ReadHead))
        header = decode->Frame;
    jpeg_destroy_decompress(&decode->Info);
    return true;
}

LevelDecode DecodeJpegLevel(PictureInput& input, PictureLevel level)
{
    const std::unique_ptr<JpegDecode> decode = StartJpeg(input);
    if (!decode)
        return {};
    decode->Level = level;
    const bool read = RunStep(*decode, ReadHead) && RunStep(*decode, ReadJpeg);
    jpeg_destroy_decompress(&decode->Info);
    if (!read)
        return {QImage(), decode->Failure};
    return LevelDecode::Of(decode->Chain->TakeLevel());
}

} // namespace Gdiplus
