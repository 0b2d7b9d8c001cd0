#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/content_io.h"
#include "engine/core/module.h"

namespace engine {

class EngineCore;

// Where one analytics service's calls go, each a JSON object ({"call": "levelStart",
// "levelName": "0"}): delivered once the service is ready, queued before.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Deliver(const Json& call) = 0;
    virtual void Queue(const Json& call) = 0;
    // The queued calls in order, emptying the queue.
    virtual std::vector<Json> TakeQueue() = 0;
    virtual void ClearQueue() = 0;
    virtual bool OptedOut() const = 0;
    virtual void SetOptedOut(bool optedOut) = 0;
};

// A service's record in the data folder: <name>.jsonl gets one line for each delivered call, in
// order. Queued calls wait in <name>.queue.jsonl, so that those of a run that ended before its
// service was ready are delivered by the next run; the player's opt-out is the file
// <name>.opted-out.
class JsonLinesSink : public AnalyticsSink {
public:
    JsonLinesSink(std::filesystem::path folder, std::string name);

    void Deliver(const Json& call) override;
    void Queue(const Json& call) override;
    std::vector<Json> TakeQueue() override;
    void ClearQueue() override;
    bool OptedOut() const override;
    void SetOptedOut(bool optedOut) override;

    std::filesystem::path DeliveredFile() const;
    std::filesystem::path QueueFile() const;

    // The calls of a queue file's text, in order. A line that is not a JSON object with a text
    // "call" (a line cut short by a crash, say) is dropped with a warning naming `file` and the
    // line.
    static std::vector<Json> ReadQueue(std::string_view text, const std::string& file);

private:
    void Append(const std::filesystem::path& file, const Json& call);

    std::filesystem::path folder_;
    std::string name_;
    bool failed_ = false;  // a write failed: said once, not at every call
};

// The double for tests: everything in memory.
class MemorySink : public AnalyticsSink {
public:
    void Deliver(const Json& call) override { delivered.push_back(call); }
    void Queue(const Json& call) override { queued.push_back(call); }
    std::vector<Json> TakeQueue() override { return std::exchange(queued, {}); }
    void ClearQueue() override { queued.clear(); }
    bool OptedOut() const override { return optedOut; }
    void SetOptedOut(bool value) override { optedOut = value; }

    std::vector<Json> delivered;
    std::vector<Json> queued;
    bool optedOut = false;
};

// What both analytics services share: the player's opt-out (nothing is kept or sent once the
// player has opted out) and their start. A service is ready at the end of the first frame after
// it opened, as an SDK is once it has started: until then its calls are queued, and then the
// queue goes out in order before anything else.
class AnalyticsService : public EngineModule {
public:
    explicit AnalyticsService(std::unique_ptr<AnalyticsSink> sink);

    bool IsReady() const { return ready_; }
    // Sends the queue. Called at the end of the first frame; tests may call it sooner.
    void MakeReady();
    bool OptedOut() const { return sink_->OptedOut(); }
    // Opting out also drops the calls still queued.
    void SetOptedOut(bool optedOut);

    AnalyticsSink& Sink() const { return *sink_; }

    std::vector<PhaseSlot> Phases() const override;
    void Run(FramePhase phase, EngineCore& engine) override;

protected:
    void Send(Json call);

private:
    std::unique_ptr<AnalyticsSink> sink_;
    bool ready_ = false;
};

// The engine's own analytics service: standard game, level, tutorial and ad events, custom
// events. A level or value that is absent is written as null.
class EngineAnalyticsService : public AnalyticsService {
public:
    using AnalyticsService::AnalyticsService;

    // The engine's service, made on first use with a JsonLinesSink "engine_analytics" in
    // `folder`; Install puts another in its place (a MemorySink in tests).
    static EngineAnalyticsService& Open(EngineCore& engine, const std::filesystem::path& folder);
    static EngineAnalyticsService& Install(EngineCore& engine, std::unique_ptr<AnalyticsSink> sink);
    static EngineAnalyticsService* Find(const EngineCore& engine);

    void GameStart();
    void GameOver();
    void LevelStart(const std::optional<std::string>& levelName);
    void LevelComplete(const std::optional<std::string>& levelName);
    void TutorialStart();
    void TutorialStep(int stepIndex);
    void TutorialComplete();
    void AdStart(bool rewarded, std::string_view network, std::string_view placementId);
    void AdComplete(bool rewarded, std::string_view network, std::string_view placementId);
    void CustomEvent(std::string_view name, const std::map<std::string, Json>& values);
};

// The publisher's SDK: a game-started call, a game-finished call and custom events.
class PublisherSdk : public AnalyticsService {
public:
    using AnalyticsService::AnalyticsService;

    // As EngineAnalyticsService's, with the sink "publisher_analytics".
    static PublisherSdk& Open(EngineCore& engine, const std::filesystem::path& folder);
    static PublisherSdk& Install(EngineCore& engine, std::unique_ptr<AnalyticsSink> sink);
    static PublisherSdk* Find(const EngineCore& engine);

    void GameStarted(const std::optional<std::string>& level);
    void GameFinished(bool levelComplete, int score, const std::optional<std::string>& level,
                      const std::optional<std::map<std::string, Json>>& properties = {});
    void CustomEvent(std::string_view name,
                     const std::optional<std::map<std::string, Json>>& properties = {});
};

}  // namespace engine
