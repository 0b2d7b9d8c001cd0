#pragma once

#include <memory>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/services/video_clip.h"

namespace engine {

class VideoPlayer;

// Whoever shows video (the renderer) lists itself as the engine's single instance of this kind;
// with none, players only keep time.
class VideoFrameSink {
public:
    virtual ~VideoFrameSink() = default;
    virtual void PresentVideoFrame(const VideoPlayer& player, const VideoFrame& frame) = 0;
};

// Plays a clip along the game clock. With a frame sink it decodes the clip and hands it each
// frame as its time comes; without one (headless) it only keeps time. Either way it reaches the
// end at the clip's real length, on the first frame whose time gets there.
class VideoPlayer : public Component {
public:
    Ref<VideoClip> clip;
    bool playOnAwake = true;
    bool isLooping = false;

    // The end of the clip: once each time playback reaches it, looping or not.
    BindableEvent<VideoPlayer*> loopPointReached;

    void Play();
    void Pause();
    // Back to the start, paused.
    void Stop();
    bool IsPlaying() const { return playing_; }
    // Seconds into the clip.
    double Time() const { return time_; }
    double Length() const;

    void OnEnable() override;
    void OnUpdate() override;

private:
    void Present(VideoFrameSink& sink);

    std::unique_ptr<VideoDecoder> decoder_;
    VideoFrame shown_;
    VideoFrame ahead_;
    bool frameAhead_ = false;  // ahead_ holds a decoded frame that is not due yet
    double time_ = 0;
    bool playing_ = false;
    bool undecodable_ = false;
};

}  // namespace engine
