#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/analytics/advertising_network.h"

namespace Quillfen::Analytics {

class AbstractAnalyticsImplementation;

// The one front end of analytics: it names each event, logs it and hands it to every back end
// on its scene object and below. Its operations are static and act on the manager of the engine
// whose frame runs; with no manager there, they do nothing at all.
class AnalyticsManager : public engine::Component {
public:
    enum class EventType {
        GameStart,
        GameOver,
        LevelStart,
        LevelComplete,
        AdStart,
        AdClosed,
        RewardComplete,
        TutorialStart,
        TutorialStep,
        TutorialComplete,
        Custom,
    };
    enum class AdType { Banner, Interstitial, Rewarded };

    // The event names, indexed by EventType.
    static const std::array<std::string_view, 11> EventTypes;

    struct AnalyticEvent {
        AnalyticsManager::EventType EventType;
        std::string Name;
        std::optional<std::string> Value;
    };
    struct AnalyticAdEvent {
        AnalyticsManager::EventType EventType;
        std::string Name;
        AnalyticsManager::AdType AdType;
        bool IsRewarded;
        Quillfen::Analytics::AdvertisingNetwork AdvertisingNetwork;
        std::string PlacementId;
    };

    static void RecordEvent(EventType eventType, std::optional<std::string> value = std::nullopt);
    static void RecordCustomEvent(std::string name, std::optional<std::string> value);
    static void RecordAdEvent(EventType eventType, AdType adType, bool isRewarded,
                              Quillfen::Analytics::AdvertisingNetwork advertisingNetwork,
                              std::string placementId);
    // "" for a value past the table.
    static std::string_view GetNetworkAdName(Quillfen::Analytics::AdvertisingNetwork network);

    void OnCreate() override;
    void OnDestroy() override;

private:
    static AnalyticsManager* Instance();

    std::vector<engine::Ref<AbstractAnalyticsImplementation>> _analyticsImplementations;
};

// The name of an ad type: its member name.
std::string_view ToString(AnalyticsManager::AdType adType);

}  // namespace Quillfen::Analytics
