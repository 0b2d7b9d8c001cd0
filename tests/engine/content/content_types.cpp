/*
 * Registers the test asset and the test component with the engine, tying the names used in content
 * files to their members.
 */
#include "content_types.h"

#include "engine/content/registration.h"

namespace content_test {

// The type name is what a file gives as its "type", and each field name is a JSON key.
ENGINE_REGISTER_TYPE(ContentNote, "ContentNote") {
    type.Field("text", &ContentNote::text).Field("next", &ContentNote::next);
}

// Content gives a mode by one of these names.
ENGINE_REGISTER_ENUM(ContentProbe::Mode, "Mode",
                     {{"Slow", ContentProbe::Mode::Slow}, {"Fast", ContentProbe::Mode::Fast}});

// The counters are left out on purpose of this list, since they record what happened at run time
// and are not authored.
ENGINE_REGISTER_TYPE(ContentProbe, "ContentProbe") {
    type.Field("speed", &ContentProbe::speed)
        .Field("laps", &ContentProbe::laps)
        .Field("label", &ContentProbe::label)
        .Field("mode", &ContentProbe::mode)
        .Field("heading", &ContentProbe::heading)
        .Field("offset", &ContentProbe::offset)
        .Field("tint", &ContentProbe::tint)
        .Field("turn", &ContentProbe::turn)
        .Field("ground", &ContentProbe::ground)
        .Field("ease", &ContentProbe::ease)
        .Field("fade", &ContentProbe::fade)
        .Field("waypoints", &ContentProbe::waypoints)
        .Field("partner", &ContentProbe::partner)
        .Field("home", &ContentProbe::home)
        .Field("shared", &ContentProbe::shared)
        .Field("spawn", &ContentProbe::spawn)
        .Field("onFinish", &ContentProbe::onFinish)
        .Field("onHit", &ContentProbe::onHit)
        .Method("Cheer", &ContentProbe::Cheer)
        .Method("Score", &ContentProbe::Score);
}

}  // namespace content_test
