/*
 * Runs a list of feedbacks front to back and then announces it through one event. The two
 * registrations name the fields and the method to the engine's type system under the strings given
 * here.
 */
#include "engine/services/feedback_player.h"

#include "engine/animation/animator.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/services/haptics.h"

namespace engine {

void FeedbackPlayer::PlayFeedbacks() {
    for (const AnimationFeedback& feedback : feedbacks) {
        // Done before the animator is looked up, so an entry with no animator bound still gives
        // its haptic pulse.
        if (feedback.vibrate) Haptics::Of(GetEngine()).LightImpact();
        Animator* animator = feedback.animator.Get();
        if (!animator) {
            Log::Warning("a feedback has no animator bound and is skipped", this);
            continue;
        }
        animator->SetTrigger(std::string_view(feedback.trigger));
    }
    Played.Invoke();
}

ENGINE_REGISTER_TYPE(AnimationFeedback, "AnimationFeedback") {
    type.Field("animator", &AnimationFeedback::animator)
        .Field("trigger", &AnimationFeedback::trigger)
        .Field("vibrate", &AnimationFeedback::vibrate);
}

ENGINE_REGISTER_TYPE(FeedbackPlayer, "FeedbackPlayer") {
    type.Field("feedbacks", &FeedbackPlayer::feedbacks)
        .Field("Played", &FeedbackPlayer::Played)
        .Method("PlayFeedbacks", &FeedbackPlayer::PlayFeedbacks);
}

}  // namespace engine
