#pragma once

#include <string_view>

namespace engine {

class EngineCore;

enum class Platform { Linux, MacOS, Windows, IOS, Android };

std::string_view ToString(Platform platform);

// The platform the game runs as: the one it was built for, unless one was set for the engine (a
// test, or a preview of how the game behaves on another platform).
class RunningPlatform {
public:
    static Platform Of(const EngineCore& engine);
    static void Set(EngineCore& engine, Platform platform);
    // The platform of this build.
    static Platform Built();
};

}  // namespace engine
