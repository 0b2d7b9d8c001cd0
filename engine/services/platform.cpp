/*
 * Answers which platform the game runs as: one set for the engine wins over the one the
 * preprocessor picked at build time.
 */
#include "engine/services/platform.h"

#include <optional>

#include "engine/core/engine_core.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine {
namespace {

// Kept among the engine's services, so the choice belongs to one engine; an empty optional counts
// as no choice.
struct ChosenPlatform {
    std::optional<Platform> platform;
};

}  // namespace

std::string_view ToString(Platform platform) {
    switch (platform) {
        case Platform::Linux:
            return "Linux";
        case Platform::MacOS:
            return "macOS";
        case Platform::Windows:
            return "Windows";
        case Platform::IOS:
            return "iOS";
        case Platform::Android:
            return "Android";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "unknown";
}

Platform RunningPlatform::Built() {
#if defined(__ANDROID__)
    return Platform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    // iOS builds define __APPLE__ too, so this test must precede the plain one, or they would
    // report macOS.
    return Platform::IOS;
#elif defined(__APPLE__)
    return Platform::MacOS;
#elif defined(_WIN32)
    return Platform::Windows;
#else
    return Platform::Linux;
#endif
}

Platform RunningPlatform::Of(const EngineCore& engine) {
    if (const auto* chosen = engine.Services().Get<ChosenPlatform>(); chosen && chosen->platform)
        return *chosen->platform;
    return Built();
}

void RunningPlatform::Set(EngineCore& engine, Platform platform) {
    engine.Services().Emplace<ChosenPlatform>().platform = platform;
}

}  // namespace engine
