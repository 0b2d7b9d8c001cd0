/*
 * Finds an engine's haptics service, making the desktop one on first use when none is installed,
 * and on a desktop stands in for vibration by writing log lines.
 */
#include "engine/services/haptics.h"

#include "engine/core/log.h"
#include "engine/services/installed_service.h"

namespace engine {

Haptics& Haptics::Of(EngineCore& engine) {
    return InstalledService<Haptics, DesktopHaptics>(engine);
}

void Haptics::Install(EngineCore& engine, Haptics& service) {
    engine.Services().Set<Haptics>(service);
}

void DesktopHaptics::SetHapticsActive(bool active) {
    active_ = active;
    Log::Info(active ? "Haptics on" : "Haptics off");
}

void DesktopHaptics::LightImpact() {
    if (active_) Log::Info("Haptics: light impact (nothing to vibrate on a desktop)");
}

}  // namespace engine
