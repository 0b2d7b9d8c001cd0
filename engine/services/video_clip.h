#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

// A video file of the content ("videos/logo.webm"), as an asset: imported by its extension
// (.webm, .mp4, .mkv), which reads the file through once to learn its size and its real length.
class VideoClip : public Asset {
public:
    // Reads the file's streams; throws std::runtime_error saying why a file is no clip.
    static std::unique_ptr<VideoClip> Probe(const std::filesystem::path& file);

    const std::filesystem::path& File() const { return file_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    double FrameRate() const { return frameRate_; }
    // Where the last frame ends, in seconds: the clip's real length, read from its frames. A file
    // cut short says it is longer than it is (DeclaredLength) and ends here all the same.
    double Length() const { return length_; }
    double DeclaredLength() const { return declaredLength_; }

private:
    std::filesystem::path file_;
    int width_ = 0;
    int height_ = 0;
    double frameRate_ = 0;
    double length_ = 0;
    double declaredLength_ = 0;
};

// One decoded picture: RGBA, rows top to bottom, and the time in the clip it is shown from.
struct VideoFrame {
    int width = 0;
    int height = 0;
    double time = 0;
    std::vector<std::uint8_t> rgba;
};

// Decodes a clip's frames in order.
class VideoDecoder {
public:
    // Throws std::runtime_error when the file cannot be opened or its codec is missing.
    explicit VideoDecoder(const std::filesystem::path& file);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // The next frame into `frame` (its buffer reused); false once every frame has come out,
    // the last ones held back by the decoder included.
    bool Next(VideoFrame& frame);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine
