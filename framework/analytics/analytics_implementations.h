#pragma once

#include <vector>

#include "engine/core/component.h"
#include "framework/analytics/analytics_manager.h"

namespace engine {
class EngineAnalyticsService;
class PublisherSdk;
}  // namespace engine

namespace Quillfen::Analytics {

// Base of the analytics back ends: it holds back the events it receives until it is initialised
// (before its first frame), then sends them in the order they came, the plain events first.
class AbstractAnalyticsImplementation : public engine::Component {
public:
    using AnalyticEvent = AnalyticsManager::AnalyticEvent;
    using AnalyticAdEvent = AnalyticsManager::AnalyticAdEvent;

    bool IsInitialized() const { return _isInitialized; }

    void RecordEvent(const AnalyticEvent& e);
    void RecordAdEvent(const AnalyticAdEvent& e);

    void OnStart() override { OnInitialized(); }

protected:
    virtual void OnInitialized();
    virtual void SendEvent(const AnalyticEvent& e) = 0;
    virtual void SendAdEvent(const AnalyticAdEvent& e) = 0;

private:
    bool _isInitialized = false;
    std::vector<AnalyticEvent> _stackedEvents;
    std::vector<AnalyticAdEvent> _stackedAdEvents;
};

// The back end of the engine's own analytics service; it sends nothing while the player has
// opted out of it.
class EngineAnalyticsImplementation : public AbstractAnalyticsImplementation {
public:
    void OnCreate() override;

protected:
    void SendEvent(const AnalyticEvent& e) override;
    void SendAdEvent(const AnalyticAdEvent& e) override;

private:
    engine::EngineAnalyticsService& Service();
};

// The back end of the publisher's SDK.
class BrackwenAnalyticsImplementation : public AbstractAnalyticsImplementation {
public:
    void OnCreate() override;

protected:
    void SendEvent(const AnalyticEvent& e) override;
    void SendAdEvent(const AnalyticAdEvent& e) override;

private:
    engine::PublisherSdk& Service();
};

}  // namespace Quillfen::Analytics
