/*
 * Receives events through static calls, logs them and passes each to the back ends found under the
 * manager's object. The manager registers itself as a service of its engine at creation and
 * gathers its back ends once at that moment; the static operations then find it through the
 * current engine. Each call builds one event and shares it by const reference with the back ends
 * in turn, which decide themselves whether to send or queue it.
 */
#include "framework/analytics/analytics_manager.h"

#include <fmt/core.h>

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/analytics/analytics_implementations.h"

namespace Quillfen::Analytics {
namespace {

// Every back end on the object and below it, active ones only, in hierarchy order.
void CollectImplementations(engine::SceneObject& object,
                            std::vector<engine::Ref<AbstractAnalyticsImplementation>>& out) {
    // An inactive object ends the descent, so back ends on its children are left out too. Since
    // the list is built once, a branch activated later does not join it.
    if (!object.ActiveInHierarchy()) return;
    std::vector<AbstractAnalyticsImplementation*> own;
    object.GetComponents(own);
    for (AbstractAnalyticsImplementation* implementation : own) out.emplace_back(implementation);
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        CollectImplementations(object.ChildAt(i), out);
}

std::string ValueText(const std::optional<std::string>& value) {
    return value ? *value : std::string();
}

}  // namespace

// The order has to match the EventType enumerators, because the value is cast to an index.
// RewardComplete is 6, for instance, and so is named "ad_complete". The size of 11 must grow
// together with the enum.
const std::array<std::string_view, 11> AnalyticsManager::EventTypes = {
    "game_start",  "game_over",      "level_start",   "level_complete",    "ad_start", "ad_closed",
    "ad_complete", "tutorial_start", "tutorial_step", "tutorial_complete", "custom",
};

std::string_view ToString(AnalyticsManager::AdType adType) {
    switch (adType) {
        case AnalyticsManager::AdType::Banner:
            return "Banner";
        case AnalyticsManager::AdType::Interstitial:
            return "Interstitial";
        case AnalyticsManager::AdType::Rewarded:
            return "Rewarded";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "";
}

// Gives null both when no engine is current and when the current one has no manager; callers test
// for it and return before logging.
AnalyticsManager* AnalyticsManager::Instance() {
    engine::EngineCore* engine = engine::EngineCore::TryCurrent();
    return engine ? engine->Services().Get<AnalyticsManager>() : nullptr;
}

void AnalyticsManager::OnCreate() {
    AnalyticsManager* registered = GetEngine().Services().Get<AnalyticsManager>();
    // A second manager in the same engine gives way to the first. Its whole scene object is
    // destroyed, not just this component, and the early return keeps it from replacing the
    // registered one or collecting back ends.
    if (registered && registered != this) {
        engine::Destroy(Owner());
        return;
    }
    GetEngine().Services().Set<AnalyticsManager>(*this);
    _analyticsImplementations.clear();
    CollectImplementations(Owner(), _analyticsImplementations);
}

void AnalyticsManager::OnDestroy() {
    GetEngine().Services().Remove<AnalyticsManager>(*this);
}

void AnalyticsManager::RecordEvent(EventType eventType, std::optional<std::string> value) {
    AnalyticsManager* instance = Instance();
    if (!instance) return;
    const std::string name(EventTypes[static_cast<std::size_t>(eventType)]);
    engine::Log::Info("Record event " + name + ", value: " + ValueText(value));
    // Built after the log line on purpose: value is moved from here and could no longer be
    // printed.
    const AnalyticEvent e{eventType, name, std::move(value)};
    for (const auto& implementation : instance->_analyticsImplementations) {
        // Back ends are held by reference, not owned, so one that no longer resolves is skipped
        // and the others still get the event.
        if (auto* target = implementation.Get()) target->RecordEvent(e);
    }
}

void AnalyticsManager::RecordCustomEvent(std::string name, std::optional<std::string> value) {
    AnalyticsManager* instance = Instance();
    if (!instance) return;
    engine::Log::Info("Record custom event " + name + ", value: " + ValueText(value));
    // The caller's name replaces the table's "custom", which back ends would otherwise see.
    const AnalyticEvent e{EventType::Custom, std::move(name), std::move(value)};
    for (const auto& implementation : instance->_analyticsImplementations) {
        if (auto* target = implementation.Get()) target->RecordEvent(e);
    }
}

void AnalyticsManager::RecordAdEvent(EventType eventType, AdType adType, bool isRewarded,
                                     Quillfen::Analytics::AdvertisingNetwork advertisingNetwork,
                                     std::string placementId) {
    AnalyticsManager* instance = Instance();
    if (!instance) return;
    const std::string name(EventTypes[static_cast<std::size_t>(eventType)]);
    engine::Log::Info(
        fmt::format("Record ad event {}, placement {}, ad type {}, rewarded {}, "
                    "network {}",
                    name, placementId, ToString(adType), isRewarded ? "True" : "False",
                    GetNetworkAdName(advertisingNetwork)));
    // The placement id is moved into the event, so the log line that prints it has to come first.
    const AnalyticAdEvent e{
        eventType, name, adType, isRewarded, advertisingNetwork, std::move(placementId)};
    for (const auto& implementation : instance->_analyticsImplementations) {
        if (auto* target = implementation.Get()) target->RecordAdEvent(e);
    }
}

std::string_view AnalyticsManager::GetNetworkAdName(
    Quillfen::Analytics::AdvertisingNetwork network) {
    // The unsigned cast lets one comparison guard both ends: a negative value would wrap to a huge
    // index and get the empty name, just like one past the table.
    const auto index = static_cast<unsigned>(network);
    return index < AdvertisingNetworkMatchTable.size() ? AdvertisingNetworkMatchTable[index] : "";
}

ENGINE_REGISTER_TYPE(AnalyticsManager, "AnalyticsManager") {}

}  // namespace Quillfen::Analytics
