#pragma once

// FFmpeg's headers are C without extern "C" of their own.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace engine {

// The FFmpeg functions the video clips use, from FFmpeg's libraries opened the first time a
// clip is read. Linked into the program, those libraries and the codecs, network and graphics
// libraries they stand on were some 140 shared libraries that every start of the program
// loaded and bound, two thirds of its start-up time, though most runs read no video at all.
struct FfmpegLibrary {
    decltype(&::av_strerror) av_strerror;
    decltype(&::av_packet_alloc) av_packet_alloc;
    decltype(&::av_packet_free) av_packet_free;
    decltype(&::av_packet_unref) av_packet_unref;
    decltype(&::av_frame_alloc) av_frame_alloc;
    decltype(&::av_frame_free) av_frame_free;
    decltype(&::av_frame_unref) av_frame_unref;
    decltype(&::av_read_frame) av_read_frame;
    decltype(&::av_find_best_stream) av_find_best_stream;
    decltype(&::avformat_open_input) avformat_open_input;
    decltype(&::avformat_find_stream_info) avformat_find_stream_info;
    decltype(&::avformat_close_input) avformat_close_input;
    decltype(&::avcodec_find_decoder) avcodec_find_decoder;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3;
    decltype(&::avcodec_free_context) avcodec_free_context;
    decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context;
    decltype(&::avcodec_open2) avcodec_open2;
    decltype(&::avcodec_send_packet) avcodec_send_packet;
    decltype(&::avcodec_receive_frame) avcodec_receive_frame;
    decltype(&::sws_getCachedContext) sws_getCachedContext;
    decltype(&::sws_scale) sws_scale;
    decltype(&::sws_freeContext) sws_freeContext;

    // The functions, the libraries opened on the first call (from any thread); throws
    // std::runtime_error saying which library or function is missing. The libraries stay
    // open for the rest of the process.
    static const FfmpegLibrary& Get();
};

}  // namespace engine
