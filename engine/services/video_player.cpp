/*
 * Keeps a playback position that grows by the game's delta time, and makes the pictures follow it.
 * OnUpdate moves the clock, lets Present catch up with it when a sink exists, and then handles the
 * end of the clip. Pausing leaves the decoder where it is, while stopping or looping discards it,
 * since it only reads forward and must be rebuilt to start again.
 */
#include "engine/services/video_player.h"

#include <fmt/core.h>

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

double VideoPlayer::Length() const {
    const VideoClip* shown = clip.Get();
    return shown ? shown->Length() : 0.0;
}

void VideoPlayer::Play() {
    if (!clip) {
        Log::Warning("the video player has no clip to play", this);
        return;
    }
    playing_ = true;
}

void VideoPlayer::Pause() {
    playing_ = false;
}

void VideoPlayer::Stop() {
    playing_ = false;
    time_ = 0;
    decoder_.reset();
    frameAhead_ = false;
}

void VideoPlayer::OnEnable() {
    if (playOnAwake && !playing_) Play();
}

void VideoPlayer::OnUpdate() {
    if (!playing_) return;
    const VideoClip* shown = clip.Get();
    if (!shown) {
        playing_ = false;
        return;
    }
    time_ += Time::DeltaTime();
    // Presenting comes before the end check, so the last frames that came due are still shown when
    // this update ends the clip.
    if (auto* sink = GetEngine().Services().Get<VideoFrameSink>(); sink && !undecodable_)
        Present(*sink);
    if (time_ < shown->Length()) return;

    if (isLooping) {
        // The overshoot is kept so loops do not drift: at 5.02 s in a 5 s clip, the next round
        // starts at 0.02.
        time_ -= shown->Length();
        decoder_.reset();
        frameAhead_ = false;
    } else {
        time_ = shown->Length();
        playing_ = false;
    }
    // Raised last, when the position and playing state are settled, so a handler sees the final
    // state and may call Play or Stop.
    loopPointReached.Invoke(this);
}

// Decodes up to the player's time and shows the newest frame that is due, if one came due.
void VideoPlayer::Present(VideoFrameSink& sink) {
    try {
        if (!decoder_) decoder_ = std::make_unique<VideoDecoder>(clip->File());
        bool due = false;
        for (;;) {
            // Decodes only when no frame is waiting. With frames at 0, 0.04 and 0.08 and the time
            // at 0.05, the first two are taken, only the second is presented, and the third waits
            // in ahead_.
            if (!frameAhead_ && !(frameAhead_ = decoder_->Next(ahead_))) break;
            if (ahead_.time > time_) break;
            std::swap(shown_, ahead_);  // the buffers take turns: nothing is allocated anew
            frameAhead_ = false;
            due = true;
        }
        if (due) sink.PresentVideoFrame(*this, shown_);
    } catch (const std::exception& error) {
        // It plays on, unseen, rather than fail again every frame.
        Log::Error(fmt::format("the video cannot be shown: {}", error.what()), this);
        decoder_.reset();
        undecodable_ = true;
    }
}

ENGINE_REGISTER_TYPE(VideoPlayer, "VideoPlayer") {
    type.Field("clip", &VideoPlayer::clip)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("isLooping", &VideoPlayer::isLooping)
        .Field("loopPointReached", &VideoPlayer::loopPointReached)
        .Method("Play", &VideoPlayer::Play)
        .Method("Pause", &VideoPlayer::Pause)
        .Method("Stop", &VideoPlayer::Stop);
}

}  // namespace engine
