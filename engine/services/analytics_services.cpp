/*
 * Records analytics calls as JSON objects and passes them to a sink. The event methods build an
 * object whose "call" entry names the event and give it to Send, which drops it after an opt-out,
 * queues it while the service is not ready, and delivers it from then on. The service becomes
 * ready in its first end-of-frame phase, where the stored queue is delivered first. JsonLinesSink
 * keeps delivered calls and queued calls in two files, one call a line, and the opt-out as a
 * marker file beside them.
 */
#include "engine/services/analytics_services.h"

#include <fmt/core.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/content/json_file.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A missing text is written as null, so the key is present in the line either way.
Json Text(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

Json Values(const std::map<std::string, Json>& values) {
    // Starts as an object because a default Json is null: an empty map must give {} and not null.
    Json object = Json::object();
    for (const auto& [name, value] : values) object[name] = value;
    return object;
}

// The engine owns its services as modules; the registry lists the one in use.
template <class Service>
Service& InstallService(EngineCore& engine, std::unique_ptr<AnalyticsSink> sink) {
    Service& service = engine.AddModule<Service>(std::move(sink));
    engine.Services().Set<Service>(service);
    return service;
}

template <class Service>
Service& OpenService(EngineCore& engine, const fs::path& folder, const char* name) {
    // A service that is already registered is returned as it is, whichever sink it has; folder and
    // name then go unused.
    if (Service* open = engine.Services().Get<Service>()) return *open;
    return InstallService<Service>(engine, std::make_unique<JsonLinesSink>(folder, name));
}

// Whether the file ends in the middle of a line, as a write cut short by a crash leaves it.
bool EndsMidLine(const fs::path& file) {
    // Opening at the end makes tellg() the file's size. A missing or empty file has no line to
    // finish, so both give false.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) return false;
    in.seekg(-1, std::ios::end);
    return in.get() != '\n';
}

}  // namespace

JsonLinesSink::JsonLinesSink(fs::path folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)) {}

fs::path JsonLinesSink::DeliveredFile() const {
    return folder_ / (name_ + ".jsonl");
}

fs::path JsonLinesSink::QueueFile() const {
    return folder_ / (name_ + ".queue.jsonl");
}

// Opens the file afresh for each call and adds one line to it. A failure loses that call but does
// not reach the caller.
void JsonLinesSink::Append(const fs::path& file, const Json& call) {
    // A line cut short stays a line of its own (which a reader drops) rather than spoil this one.
    const bool cut = EndsMidLine(file);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (cut) out << '\n';
    // Indent -1 puts the whole object on one line, and line breaks inside texts are escaped, so
    // one call is one line. The replace handler swaps invalid UTF-8 for a replacement character
    // where the default would throw.
    out << call.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    // Flushing before the test brings out write errors that buffering would hide until the stream
    // closes. A failed open ends up in the same test.
    out.flush();
    if (out) {
        failed_ = false;
        return;
    }
    // Logs the first failure of a run only: three failed calls in a row give one error, and a
    // success in between lets the next failure be logged again. The delivered file and the queue
    // file share this flag.
    if (!failed_) {
        Log::Error(fmt::format("analytics: {} cannot be written; calls are lost until it can",
                               file.string()));
    }
    failed_ = true;
}

void JsonLinesSink::Deliver(const Json& call) {
    Append(DeliveredFile(), call);
}

void JsonLinesSink::Queue(const Json& call) {
    Append(QueueFile(), call);
}

// Splits the text into lines and keeps those that are objects with a text "call"; each other line
// that is not empty is dropped with a warning, so one damaged line does not cost the rest of the
// queue.
std::vector<Json> JsonLinesSink::ReadQueue(std::string_view text, const std::string& file) {
    std::vector<Json> calls;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its line break. It then runs to the end of the text, and start
        // moves past the end, which stops the loop.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.empty()) continue;
        std::string reason;
        try {
            Json call = ParseJson(line, file);
            // For a value that is not an object the iterator is just a placeholder; the
            // is_object() test below keeps it from being read.
            const auto name = call.is_object() ? call.find("call") : call.end();
            if (call.is_object() && name != call.end() && name->is_string()) {
                calls.push_back(std::move(call));
                continue;
            }
            reason = "it is not an object with a text \"call\"";
        } catch (const ContentError& error) {
            reason = error.Reason();
        }
        Log::Warning(
            fmt::format("analytics: line {} of {} is dropped: {}", lineNumber, file, reason));
    }
    return calls;
}

std::vector<Json> JsonLinesSink::TakeQueue() {
    std::ifstream in(QueueFile(), std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    // Closed before the removal, since Windows does not delete a file that is open like this. The
    // text is in memory by then, so parsing does not need the file.
    in.close();
    ClearQueue();
    return ReadQueue(text.str(), QueueFile().filename().string());
}

void JsonLinesSink::ClearQueue() {
    std::error_code ignored;
    // A queue file that does not exist is the normal case, and other errors are ignored as well.
    fs::remove(QueueFile(), ignored);
}

// The marker's existence is the whole answer; its text is not read.
bool JsonLinesSink::OptedOut() const {
    std::error_code ignored;
    return fs::exists(folder_ / (name_ + ".opted-out"), ignored);
}

void JsonLinesSink::SetOptedOut(bool optedOut) {
    const fs::path marker = folder_ / (name_ + ".opted-out");
    // The calls here throw on failure, unlike those of ClearQueue, so that a choice that could not
    // be stored is logged. Removing a marker that is not there is no failure.
    try {
        if (optedOut) {
            WriteFileAtomically(marker, "The player opted out of this analytics service.\n");
        } else {
            fs::remove(marker);
        }
    } catch (const std::exception& error) {
        Log::Error(fmt::format("analytics: the player's choice cannot be kept: {}", error.what()));
    }
}

AnalyticsService::AnalyticsService(std::unique_ptr<AnalyticsSink> sink) : sink_(std::move(sink)) {}

void AnalyticsService::MakeReady() {
    if (ready_) return;
    // Run comes here every frame; setting this first makes the rest happen once.
    ready_ = true;
    if (OptedOut()) {
        sink_->ClearQueue();
        return;
    }
    // These calls may come from an earlier session. They go out before any later one, because Send
    // delivers directly only from now on.
    for (const Json& call : sink_->TakeQueue()) sink_->Deliver(call);
}

void AnalyticsService::SetOptedOut(bool optedOut) {
    sink_->SetOptedOut(optedOut);
    // Calls still waiting are discarded with the opt-out. Those JsonLinesSink has already
    // delivered stay in its file.
    if (optedOut) sink_->ClearQueue();
}

void AnalyticsService::Send(Json call) {
    // Tested for each call, so an opt-out also stops calls that would merely be queued.
    if (OptedOut()) return;
    if (ready_) {
        sink_->Deliver(call);
    } else {
        sink_->Queue(call);
    }
}

std::vector<PhaseSlot> AnalyticsService::Phases() const {
    // Calls made during the first frame, before this phase, therefore pass through the queue.
    return {{FramePhase::EndOfFrame, 0}};
}

void AnalyticsService::Run(FramePhase, EngineCore&) {
    MakeReady();
}

EngineAnalyticsService& EngineAnalyticsService::Open(EngineCore& engine, const fs::path& folder) {
    // The name begins the sink's files, here engine_analytics.jsonl and
    // engine_analytics.queue.jsonl. PublisherSdk uses another name, so its queue and opt-out are
    // separate.
    return OpenService<EngineAnalyticsService>(engine, folder, "engine_analytics");
}

EngineAnalyticsService& EngineAnalyticsService::Install(EngineCore& engine,
                                                        std::unique_ptr<AnalyticsSink> sink) {
    return InstallService<EngineAnalyticsService>(engine, std::move(sink));
}

// Gives null when no such service is registered; unlike Open, it does not create one.
EngineAnalyticsService* EngineAnalyticsService::Find(const EngineCore& engine) {
    return engine.Services().Get<EngineAnalyticsService>();
}

void EngineAnalyticsService::GameStart() {
    // Json reads a list of pairs that start with a text as an object, here {"call":"gameStart"}.
    Send({{"call", "gameStart"}});
}

void EngineAnalyticsService::GameOver() {
    Send({{"call", "gameOver"}});
}

void EngineAnalyticsService::LevelStart(const std::optional<std::string>& levelName) {
    Send({{"call", "levelStart"}, {"levelName", Text(levelName)}});
}

void EngineAnalyticsService::LevelComplete(const std::optional<std::string>& levelName) {
    Send({{"call", "levelComplete"}, {"levelName", Text(levelName)}});
}

void EngineAnalyticsService::TutorialStart() {
    Send({{"call", "tutorialStart"}});
}

void EngineAnalyticsService::TutorialStep(int stepIndex) {
    Send({{"call", "tutorialStep"}, {"stepIndex", stepIndex}});
}

void EngineAnalyticsService::TutorialComplete() {
    Send({{"call", "tutorialComplete"}});
}

void EngineAnalyticsService::AdStart(bool rewarded, std::string_view network,
                                     std::string_view placementId) {
    Send({{"call", "adStart"},
          {"rewarded", rewarded},
          {"network", network},
          {"placementId", placementId}});
}

void EngineAnalyticsService::AdComplete(bool rewarded, std::string_view network,
                                        std::string_view placementId) {
    Send({{"call", "adComplete"},
          {"rewarded", rewarded},
          {"network", network},
          {"placementId", placementId}});
}

void EngineAnalyticsService::CustomEvent(std::string_view name,
                                         const std::map<std::string, Json>& values) {
    // The values sit in an object of their own, so one that is named "call" or "name" cannot
    // replace the entries of the call itself.
    Send({{"call", "customEvent"}, {"name", name}, {"values", Values(values)}});
}

PublisherSdk& PublisherSdk::Open(EngineCore& engine, const fs::path& folder) {
    return OpenService<PublisherSdk>(engine, folder, "publisher_analytics");
}

PublisherSdk& PublisherSdk::Install(EngineCore& engine, std::unique_ptr<AnalyticsSink> sink) {
    return InstallService<PublisherSdk>(engine, std::move(sink));
}

PublisherSdk* PublisherSdk::Find(const EngineCore& engine) {
    return engine.Services().Get<PublisherSdk>();
}

void PublisherSdk::GameStarted(const std::optional<std::string>& level) {
    Send({{"call", "gameStarted"}, {"level", Text(level)}});
}

void PublisherSdk::GameFinished(bool levelComplete, int score,
                                const std::optional<std::string>& level,
                                const std::optional<std::map<std::string, Json>>& properties) {
    Json call = {{"call", "gameFinished"},
                 {"levelComplete", levelComplete},
                 {"score", score},
                 {"level", Text(level)}};
    // Without properties the key is left out altogether, whereas a missing level is written as
    // null. An empty map still gives "properties": {}.
    if (properties) call["properties"] = Values(*properties);
    Send(std::move(call));
}

void PublisherSdk::CustomEvent(std::string_view name,
                               const std::optional<std::map<std::string, Json>>& properties) {
    Json call = {{"call", "customEvent"}, {"name", name}};
    // Left out when not given, as in GameFinished.
    if (properties) call["properties"] = Values(*properties);
    Send(std::move(call));
}

}  // namespace engine
