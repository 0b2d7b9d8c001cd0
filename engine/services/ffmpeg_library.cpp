#include "engine/services/ffmpeg_library.h"

#include <fmt/core.h>

#include <string>

#include "engine/core/runtime_library.h"

namespace engine {
namespace {

// One of FFmpeg's libraries, of the major version its headers describe: another major version
// may lay its structures out otherwise.
struct Part {
    std::string soname;
    void* handle;
    Part(const char* name, int major)
        : soname(fmt::format("lib{}.so.{}", name, major)),
          handle(detail::OpenRuntimeLibrary(soname)) {}
};

FfmpegLibrary Load() {
    const Part util("avutil", LIBAVUTIL_VERSION_MAJOR);
    const Part scale("swscale", LIBSWSCALE_VERSION_MAJOR);
    const Part codec("avcodec", LIBAVCODEC_VERSION_MAJOR);
    const Part format("avformat", LIBAVFORMAT_VERSION_MAJOR);
    FfmpegLibrary f{};
#define QUILLFEN_FIND(part, name) \
    detail::FindRuntimeFunction(part.handle, part.soname, #name, f.name)
    QUILLFEN_FIND(util, av_strerror);
    QUILLFEN_FIND(util, av_frame_alloc);
    QUILLFEN_FIND(util, av_frame_free);
    QUILLFEN_FIND(util, av_frame_unref);
    QUILLFEN_FIND(codec, av_packet_alloc);
    QUILLFEN_FIND(codec, av_packet_free);
    QUILLFEN_FIND(codec, av_packet_unref);
    QUILLFEN_FIND(codec, avcodec_find_decoder);
    QUILLFEN_FIND(codec, avcodec_alloc_context3);
    QUILLFEN_FIND(codec, avcodec_free_context);
    QUILLFEN_FIND(codec, avcodec_parameters_to_context);
    QUILLFEN_FIND(codec, avcodec_open2);
    QUILLFEN_FIND(codec, avcodec_send_packet);
    QUILLFEN_FIND(codec, avcodec_receive_frame);
    QUILLFEN_FIND(format, av_read_frame);
    QUILLFEN_FIND(format, av_find_best_stream);
    QUILLFEN_FIND(format, avformat_open_input);
    QUILLFEN_FIND(format, avformat_find_stream_info);
    QUILLFEN_FIND(format, avformat_close_input);
    QUILLFEN_FIND(scale, sws_getCachedContext);
    QUILLFEN_FIND(scale, sws_scale);
    QUILLFEN_FIND(scale, sws_freeContext);
#undef QUILLFEN_FIND
    return f;
}

}  // namespace

const FfmpegLibrary& FfmpegLibrary::Get() {
    // A failed load throws out of the initialiser, so the next call tries again.
    static const FfmpegLibrary library = Load();
    return library;
}

}  // namespace engine
