#pragma once

#include <string>
#include <vector>

namespace engine {

class EngineCore;

// The device's haptics: a global switch and a light impact.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void SetHapticsActive(bool active) = 0;
    virtual bool HapticsActive() const = 0;
    // One light-impact pulse, when haptics are on; nothing otherwise.
    virtual void LightImpact() = 0;

    // The engine's service: the one installed, else the desktop one.
    static Haptics& Of(EngineCore& engine);
    // Puts `service` (which stays its owner's) in place of the desktop one.
    static void Install(EngineCore& engine, Haptics& service);
};

// A desktop has nothing to vibrate: the switch is kept and each call is logged.
class DesktopHaptics : public Haptics {
public:
    void SetHapticsActive(bool active) override;
    bool HapticsActive() const override { return active_; }
    void LightImpact() override;

private:
    bool active_ = true;
};

// The double for tests: every call in order, as "on", "off" and "light impact" (the last only
// while haptics are on, as a device plays it).
class RecordedHaptics : public Haptics {
public:
    void SetHapticsActive(bool active) override {
        active_ = active;
        calls.push_back(active ? "on" : "off");
    }
    bool HapticsActive() const override { return active_; }
    void LightImpact() override {
        if (active_) calls.push_back("light impact");
    }
    std::vector<std::string> calls;

private:
    bool active_ = true;
};

}  // namespace engine
