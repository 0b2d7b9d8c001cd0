/*
 * Reads video files through FFmpeg in two separate passes. Probe runs at import: it walks all the
 * packets without decoding them, to find the picture size, frame rate and true end. VideoDecoder
 * opens the file again for playback and turns its packets into RGBA pictures, one per call to
 * Next. Both start from OpenFile, which picks the video stream, and both report an unusable file
 * by throwing; once decoding has begun, a decoder error is logged and ends the clip instead.
 */
#include "engine/services/video_clip.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>

#include "engine/content/asset_importers.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/services/ffmpeg_library.h"

namespace engine {
namespace {

// FFmpeg, loaded the first time a clip is read.
const FfmpegLibrary& Av() {
    return FfmpegLibrary::Get();
}

std::string Describe(int error) {
    // Stays zeroed if FFmpeg writes nothing, so the result is at worst an empty string.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    Av().av_strerror(error, text, sizeof text);
    return text;
}

// FFmpeg's closing functions take the address of the pointer and null it; here that is the
// deleter's own parameter, so the unique_ptr is not disturbed.
struct FormatCloser {
    void operator()(AVFormatContext* format) const { Av().avformat_close_input(&format); }
};
struct CodecFreer {
    void operator()(AVCodecContext* codec) const { Av().avcodec_free_context(&codec); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { Av().av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { Av().av_frame_free(&frame); }
};
// Unlike the other deleters, this one passes the pointer itself, as sws_freeContext expects.
struct ScalerFreer {
    void operator()(SwsContext* scaler) const { Av().sws_freeContext(scaler); }
};
using Format = std::unique_ptr<AVFormatContext, FormatCloser>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;

// The file's container, its streams read, and its best video stream.
Format OpenFile(const std::filesystem::path& file, int& stream) {
    AVFormatContext* raw = nullptr;
    // On failure FFmpeg frees the context itself, so ownership is taken only after a successful
    // open. From then on a throw closes the file.
    if (const int error = Av().avformat_open_input(&raw, file.c_str(), nullptr, nullptr); error < 0)
        throw std::runtime_error("the video cannot be opened: " + Describe(error));
    Format format(raw);
    if (const int error = Av().avformat_find_stream_info(format.get(), nullptr); error < 0)
        throw std::runtime_error("the video's streams cannot be read: " + Describe(error));
    // The two -1 values leave the choice to FFmpeg, with no wanted stream and no related one. The
    // result is a stream index, or a negative error.
    stream = Av().av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) throw std::runtime_error("the file holds no video stream");
    return format;
}

// Turns a count of time-base ticks into seconds: 1500 ticks of 1/1000 give 1.5.
double Seconds(std::int64_t value, AVRational base) {
    return static_cast<double>(value) * av_q2d(base);
}

// Its initializer runs during static initialization, which registers the importers without anyone
// calling in; the value itself is never read.
[[maybe_unused]] const bool kRegisteredImporters = [] {
    for (const char* extension : {".webm", ".mp4", ".mkv"}) {
        RegisterAssetImporter(extension, [](const AssetImport& import) -> std::unique_ptr<Asset> {
            return VideoClip::Probe(import.file);
        });
    }
    return true;
}();

}  // namespace

std::unique_ptr<VideoClip> VideoClip::Probe(const std::filesystem::path& file) {
    int index = 0;
    Format format = OpenFile(file, index);
    const AVStream* stream = format->streams[index];
    auto clip = std::make_unique<VideoClip>();
    clip->file_ = file;
    clip->width_ = stream->codecpar->width;
    clip->height_ = stream->codecpar->height;
    // The average rate is preferred, and the stream's base rate is used when the average is
    // unknown. A rate of 30000/1001 becomes about 29.97; with either part zero the clip's rate is
    // 0.
    const AVRational rate =
        stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
    clip->frameRate_ = rate.num && rate.den ? av_q2d(rate) : 0.0;
    if (clip->width_ <= 0 || clip->height_ <= 0)
        throw std::runtime_error("the video has no picture size");
    // Checked at import, so a clip with an unsupported codec is refused here rather than at its
    // first playback.
    if (!Av().avcodec_find_decoder(stream->codecpar->codec_id))
        throw std::runtime_error("no decoder for the video's codec");
    // WebM keeps no length in its stream, only in the container (in microseconds).
    if (format->duration != AV_NOPTS_VALUE) {
        // The container counts in AV_TIME_BASE units, so 2500000 becomes 2.5 seconds.
        clip->declaredLength_ = static_cast<double>(format->duration) / AV_TIME_BASE;
    } else if (stream->duration != AV_NOPTS_VALUE) {
        clip->declaredLength_ = Seconds(stream->duration, stream->time_base);
    }

    // A file cut short still declares its whole length and reads to a normal end: the real one
    // is where its last frame ends.
    const double frameLength = clip->frameRate_ > 0 ? 1.0 / clip->frameRate_ : 0.0;
    Packet packet(Av().av_packet_alloc());
    // Starts below zero so that a stream without a single timed packet is caught after the loop.
    double end = -1;
    while (Av().av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            // The presentation time is what counts; the decoding time stands in only when it is
            // absent.
            const std::int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (at != AV_NOPTS_VALUE) {
                const double shown = packet->duration > 0
                                         ? Seconds(packet->duration, stream->time_base)
                                         : frameLength;
                // Packets arrive in decoding order, so the last one read need not be the last one
                // shown. With 0.04 s frames read at 0, 0.08 and 0.04, the maximum gives 0.12 where
                // the final packet alone would give 0.08.
                end = std::max(end, Seconds(at, stream->time_base) + shown);
            }
        }
        // Releases the packet's data before the next read, for packets of other streams too.
        Av().av_packet_unref(packet.get());
    }
    if (end <= 0) throw std::runtime_error("the video has no frames");
    clip->length_ = end;
    // One frame plus a millisecond of slack absorbs rounding in the declared length. At 25 frames
    // per second and a declared 10 s, only an end before 9.959 s is reported.
    if (clip->declaredLength_ > 0 && end < clip->declaredLength_ - frameLength - 1e-3) {
        Log::Warning(
            fmt::format("{}: the video says it lasts {:.3f} s but its frames end at "
                        "{:.3f} s; it is cut short",
                        file.filename().string(), clip->declaredLength_, end));
    }
    return clip;
}

// Everything one decoding run owns. FFmpeg keeps the read position in format and pending pictures
// in codec, so starting over means building a new decoder.
struct VideoDecoder::State {
    Format format;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    std::unique_ptr<SwsContext, ScalerFreer> scaler;
    Packet packet{Av().av_packet_alloc()};
    std::unique_ptr<AVFrame, FrameFreer> decoded{Av().av_frame_alloc()};
    int stream = 0;
    bool flushed = false;  // the end of the file was handed to the decoder
    bool done = false;
};

VideoDecoder::VideoDecoder(const std::filesystem::path& file) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.format = OpenFile(file, s.stream);
    const AVCodecParameters* parameters = s.format->streams[s.stream]->codecpar;
    const AVCodec* decoder = Av().avcodec_find_decoder(parameters->codec_id);
    if (!decoder) throw std::runtime_error("no decoder for the video's codec");
    s.codec.reset(Av().avcodec_alloc_context3(decoder));
    // The stream's parameters must be copied into the context before it is opened; they carry the
    // size and the codec's setup data.
    if (!s.codec || Av().avcodec_parameters_to_context(s.codec.get(), parameters) < 0)
        throw std::runtime_error("the video's decoder cannot be set up");
    if (const int error = Av().avcodec_open2(s.codec.get(), decoder, nullptr); error < 0)
        throw std::runtime_error("the video's decoder cannot start: " + Describe(error));
}

VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Next(VideoFrame& frame) {
    State& s = *state_;
    // Asks for a picture first and feeds a packet only when the decoder has none ready, since one
    // packet may yield no picture or several.
    while (!s.done) {
        const int received = Av().avcodec_receive_frame(s.codec.get(), s.decoded.get());
        if (received == 0) break;
        if (received == AVERROR_EOF) {
            s.done = true;
            return false;
        }
        if (received != AVERROR(EAGAIN)) {
            Log::Warning("the video cannot be decoded further: " + Describe(received));
            s.done = true;
            return false;
        }
        // The decoder wants more: the next packet of the stream, or, at the end of the file,
        // the flush that brings out the frames it still holds.
        if (s.flushed) {
            // A flushed decoder has no more input to come, so asking again would loop for ever.
            s.done = true;
            return false;
        }
        const int read = Av().av_read_frame(s.format.get(), s.packet.get());
        if (read < 0) {
            // A null packet is FFmpeg's signal for the end of input; the loop then drains the
            // pictures still held.
            Av().avcodec_send_packet(s.codec.get(), nullptr);
            s.flushed = true;
            continue;
        }
        if (s.packet->stream_index == s.stream) {
            const int sent = Av().avcodec_send_packet(s.codec.get(), s.packet.get());
            // A damaged packet costs its own frame, not the rest of the clip.
            if (sent < 0 && sent != AVERROR_INVALIDDATA)
                Log::Warning("a video packet cannot be decoded: " + Describe(sent));
        }
        Av().av_packet_unref(s.packet.get());
    }
    if (s.done) return false;

    const AVFrame& picture = *s.decoded;
    // Ownership is released to FFmpeg, which returns the same context when the sizes and format
    // match, or frees it and makes another. This lets the picture size change within a clip.
    s.scaler.reset(Av().sws_getCachedContext(s.scaler.release(), picture.width, picture.height,
                                             static_cast<AVPixelFormat>(picture.format),
                                             picture.width, picture.height, AV_PIX_FMT_RGBA,
                                             SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!s.scaler) throw std::runtime_error("the video's pictures cannot be converted");
    frame.width = picture.width;
    frame.height = picture.height;
    const std::int64_t at = picture.best_effort_timestamp;
    frame.time = at == AV_NOPTS_VALUE ? 0.0 : Seconds(at, s.format->streams[s.stream]->time_base);
    // The leading cast makes the whole product size_t, so it is not computed in int. A 1920 by
    // 1080 picture takes 8294400 bytes.
    frame.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
    std::uint8_t* planes[4] = {frame.rgba.data(), nullptr, nullptr, nullptr};
    // Rows are packed without padding, four bytes per pixel.
    int strides[4] = {picture.width * 4, 0, 0, 0};
    Av().sws_scale(s.scaler.get(), picture.data, picture.linesize, 0, picture.height, planes,
                   strides);
    Av().av_frame_unref(s.decoded.get());
    return true;
}

ENGINE_REGISTER_TYPE(VideoClip, "VideoClip") {}

}  // namespace engine
