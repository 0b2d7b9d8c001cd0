/*
 * Opens four FFmpeg libraries at run time and fills a table of function pointers from them. Get
 * builds the table through Load on first use and returns the same one from then on, so callers
 * reach FFmpeg through its members instead of linked symbols.
 */
#include "engine/services/ffmpeg_library.h"

#include <fmt/core.h>

#include "engine/core/runtime_library.h"

namespace engine {
namespace {

// One of FFmpeg's libraries, of the major version its headers describe: another major version
// may lay its structures out otherwise.
detail::RuntimeLibrary Part(const char* name, int major) {
    // With the name "avutil" and major version 58 this asks for "libavutil.so.58".
    return detail::RuntimeLibrary(fmt::format("lib{}.so.{}", name, major));
}

FfmpegLibrary Load() {
    // avutil comes first because the other three depend on it; avformat, which depends on avcodec,
    // comes last.
    const detail::RuntimeLibrary util = Part("avutil", LIBAVUTIL_VERSION_MAJOR);
    const detail::RuntimeLibrary scale = Part("swscale", LIBSWSCALE_VERSION_MAJOR);
    const detail::RuntimeLibrary codec = Part("avcodec", LIBAVCODEC_VERSION_MAJOR);
    const detail::RuntimeLibrary format = Part("avformat", LIBAVFORMAT_VERSION_MAJOR);
    // The braces set every pointer to null. A function added to the struct needs its own line
    // below, or its pointer stays null and calling it crashes.
    FfmpegLibrary f{};
    QUILLFEN_FIND_FUNCTION(util, f, av_strerror);
    QUILLFEN_FIND_FUNCTION(util, f, av_frame_alloc);
    QUILLFEN_FIND_FUNCTION(util, f, av_frame_free);
    QUILLFEN_FIND_FUNCTION(util, f, av_frame_unref);
    QUILLFEN_FIND_FUNCTION(codec, f, av_packet_alloc);
    QUILLFEN_FIND_FUNCTION(codec, f, av_packet_free);
    QUILLFEN_FIND_FUNCTION(codec, f, av_packet_unref);
    QUILLFEN_FIND_FUNCTION(codec, f, avcodec_find_decoder);
    QUILLFEN_FIND_FUNCTION(codec, f, avcodec_alloc_context3);
    QUILLFEN_FIND_FUNCTION(codec, f, avcodec_free_context);
    QUILLFEN_FIND_FUNCTION(codec, f, avcodec_parameters_to_context);
    QUILLFEN_FIND_FUNCTION(codec, f, avcodec_open2);
    QUILLFEN_FIND_FUNCTION(codec, f, avcodec_send_packet);
    QUILLFEN_FIND_FUNCTION(codec, f, avcodec_receive_frame);
    QUILLFEN_FIND_FUNCTION(format, f, av_read_frame);
    QUILLFEN_FIND_FUNCTION(format, f, av_find_best_stream);
    QUILLFEN_FIND_FUNCTION(format, f, avformat_open_input);
    QUILLFEN_FIND_FUNCTION(format, f, avformat_find_stream_info);
    QUILLFEN_FIND_FUNCTION(format, f, avformat_close_input);
    QUILLFEN_FIND_FUNCTION(scale, f, sws_getCachedContext);
    QUILLFEN_FIND_FUNCTION(scale, f, sws_scale);
    QUILLFEN_FIND_FUNCTION(scale, f, sws_freeContext);
    return f;
}

}  // namespace

// The local static is initialised once even when threads arrive together: the others wait for it.
const FfmpegLibrary& FfmpegLibrary::Get() {
    // A failed load throws out of the initialiser, so the next call tries again.
    static const FfmpegLibrary library = Load();
    return library;
}

}  // namespace engine
