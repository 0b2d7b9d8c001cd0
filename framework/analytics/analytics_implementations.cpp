/*
 * Turns the manager's events into calls on two services: the engine's own analytics and the
 * publisher's SDK. The shared base queues what arrives before initialisation and replays it once;
 * after that, each record call goes straight to the virtual send functions. Each back end looks
 * its service up again at every send and opens it if none is found, so it keeps no pointer to it.
 * The two differ in detail: the engine service is asked about opting out first, and receives ad
 * networks and placements that the SDK calls here leave out.
 */
#include "framework/analytics/analytics_implementations.h"

#include <fmt/core.h>

#include <charconv>

#include "engine/content/project.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/services/analytics_services.h"
#include "engine/services/data_folder.h"

namespace Quillfen::Analytics {
namespace {

using EventType = AnalyticsManager::EventType;

// The folder the services keep their records in; a folder that cannot be made is said once
// here, and the services then say that they cannot write.
std::filesystem::path ServicesFolder(engine::EngineCore& core) {
    const std::string& product = engine::Engine::Of(core).Project().productName;
    try {
        return engine::DataFolder::Ensure(core, product);
    } catch (const std::exception& error) {
        engine::Log::Error(fmt::format("analytics: no data folder: {}", error.what()));
        // The path is still returned after a failure, so opening a service goes ahead and the game
        // keeps running without the folder.
        return engine::DataFolder::Of(core, product);
    }
}

// A tutorial step's value: the decimal text of an integer, 0 when absent.
std::optional<int> StepIndex(const std::optional<std::string>& value) {
    // An absent value counts as step 0, but a present, empty one is refused below.
    if (!value) return 0;
    int step = 0;
    const char* end = value->data() + value->size();
    const auto [last, error] = std::from_chars(value->data(), end, step);
    // The whole text has to be consumed. "12" gives 12; "12a" stops at the "a", so last differs
    // from end and nothing is returned. A leading space or plus sign is refused as well, as is a
    // number too large for an int, which from_chars reports as an error.
    if (error == std::errc() && last == end && !value->empty()) return step;
    engine::Log::Error(fmt::format(
        "analytics: the tutorial step '{}' is not a whole number; it is not sent", *value));
    return std::nullopt;
}

}  // namespace

// Before initialisation the event is copied into the queue, so the caller's object need not
// outlive the call.
void AbstractAnalyticsImplementation::RecordEvent(const AnalyticEvent& e) {
    if (_isInitialized) {
        SendEvent(e);
    } else {
        _stackedEvents.push_back(e);
    }
}

void AbstractAnalyticsImplementation::RecordAdEvent(const AnalyticAdEvent& e) {
    if (_isInitialized) {
        SendAdEvent(e);
    } else {
        _stackedAdEvents.push_back(e);
    }
}

void AbstractAnalyticsImplementation::OnInitialized() {
    // The flag goes up before the replay: an event recorded from within a send is then sent at
    // once, rather than appended to the vector being iterated.
    _isInitialized = true;
    for (const AnalyticEvent& e : _stackedEvents) SendEvent(e);
    for (const AnalyticAdEvent& e : _stackedAdEvents) SendAdEvent(e);
    // Emptied once replayed, so a second call would not send the same events again.
    _stackedEvents.clear();
    _stackedAdEvents.clear();
}

void EngineAnalyticsImplementation::OnCreate() {
    // Called for its side effect: the service is opened at creation, ahead of the first event, if
    // it is not there yet.
    Service();
}

engine::EngineAnalyticsService& EngineAnalyticsImplementation::Service() {
    // An already open service is reused; the data folder is only worked out when one has to be
    // opened.
    if (auto* service = engine::EngineAnalyticsService::Find(GetEngine())) return *service;
    return engine::EngineAnalyticsService::Open(GetEngine(), ServicesFolder(GetEngine()));
}

void EngineAnalyticsImplementation::SendEvent(const AnalyticEvent& e) {
    engine::EngineAnalyticsService& service = Service();
    // Asked at every send, so a change of choice takes effect with the next event. Queued events
    // are judged by the choice at replay time, not at the time they were recorded.
    if (service.OptedOut()) return;
    switch (e.EventType) {
        case EventType::GameStart:
            service.GameStart();
            break;
        case EventType::GameOver:
            service.GameOver();
            break;
        case EventType::LevelStart:
            service.LevelStart(e.Value);
            break;
        case EventType::LevelComplete:
            service.LevelComplete(e.Value);
            break;
        case EventType::TutorialStart:
            service.TutorialStart();
            break;
        case EventType::TutorialStep:
            // A step that cannot be read yields no value, and then no call is made; StepIndex has
            // already logged it.
            if (const auto step = StepIndex(e.Value)) service.TutorialStep(*step);
            break;
        case EventType::TutorialComplete:
            service.TutorialComplete();
            break;
        default:
            // Catches custom events and also any type without a case above: an AdStart passed to
            // RecordEvent arrives here under the name "ad_start". A missing value is sent as a
            // JSON null, so "param" is present either way.
            service.CustomEvent(
                e.Name, {{"param", e.Value ? engine::Json(*e.Value) : engine::Json(nullptr)}});
            break;
    }
}

void EngineAnalyticsImplementation::SendAdEvent(const AnalyticAdEvent& e) {
    engine::EngineAnalyticsService& service = Service();
    if (service.OptedOut()) return;
    const std::string_view network = AnalyticsManager::GetNetworkAdName(e.AdvertisingNetwork);
    switch (e.EventType) {
        case EventType::AdStart:
            service.AdStart(e.IsRewarded, network, e.PlacementId);
            break;
        // Closing an ad and completing its reward both map to the same call, told apart only by
        // the rewarded flag the event carries.
        case EventType::AdClosed:
        case EventType::RewardComplete:
            service.AdComplete(e.IsRewarded, network, e.PlacementId);
            break;
        default:
            break;
    }
}

void BrackwenAnalyticsImplementation::OnCreate() {
    Service();
}

engine::PublisherSdk& BrackwenAnalyticsImplementation::Service() {
    if (auto* service = engine::PublisherSdk::Find(GetEngine())) return *service;
    return engine::PublisherSdk::Open(GetEngine(), ServicesFolder(GetEngine()));
}

void BrackwenAnalyticsImplementation::SendEvent(const AnalyticEvent& e) {
    engine::PublisherSdk& sdk = Service();
    switch (e.EventType) {
        case EventType::GameStart:
            sdk.CustomEvent("game_start");
            break;
        case EventType::GameOver:
            // Level ends and game over share one SDK call: the first argument is false here and
            // true for a completed level. The second is a constant 0, as the event carries no
            // number for it.
            sdk.GameFinished(false, 0, e.Value);
            break;
        case EventType::LevelStart:
            sdk.GameStarted(e.Value);
            break;
        case EventType::LevelComplete:
            sdk.GameFinished(true, 0, e.Value);
            break;
        case EventType::TutorialStart:
            sdk.CustomEvent("tutorial_start");
            break;
        case EventType::TutorialStep:
            if (const auto step = StepIndex(e.Value))
                sdk.CustomEvent("tutorial_step", {{{"step", *step}}});
            break;
        case EventType::TutorialComplete:
            sdk.CustomEvent("tutorial_complete");
            break;
        default:
            // Only the name goes out; a custom event's value is not passed on to this service.
            sdk.CustomEvent(e.Name);
            break;
    }
}

void BrackwenAnalyticsImplementation::SendAdEvent(const AnalyticAdEvent& e) {
    engine::PublisherSdk& sdk = Service();
    switch (e.EventType) {
        case EventType::RewardComplete:
            sdk.CustomEvent("ad_complete");
            break;
        case EventType::AdClosed:
            sdk.CustomEvent("ad_closed");
            break;
        case EventType::AdStart:
            sdk.CustomEvent("ad_start");
            break;
        // Types that are not about ads are dropped without a message.
        default:
            break;
    }
}

ENGINE_REGISTER_TYPE(EngineAnalyticsImplementation, "EngineAnalyticsImplementation") {}
ENGINE_REGISTER_TYPE(BrackwenAnalyticsImplementation, "BrackwenAnalyticsImplementation") {}

}  // namespace Quillfen::Analytics
