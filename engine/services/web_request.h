#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/module.h"
#include "engine/core/routine.h"

namespace engine {

class EngineCore;
class WebRequests;

// One HTTP GET, performed in the background by the engine's web requests (a module over
// libcurl's multi interface) and finished at the end of a frame, on the main thread. A routine
// sends it and waits for it:
//
//   auto request = engine::WebRequest::Get(GetEngine(), url);
//   request->SetTimeout(5);
//   co_await request->Send();
//   if (request->GetResult() == engine::WebRequest::Result::Success) Use(request->Text());
//
// Releasing the last share of a request in flight aborts it: a routine stopped with its
// component takes its request with it, and nothing calls back into a dead object.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Result {
        InProgress,       // not sent yet, or not finished
        Success,          // an answer with a status below 400
        ConnectionError,  // no answer: refused, unreachable, timed out, refused address
        ProtocolError,    // an answer with an error status (400 and up)
    };

    // Only http and https addresses are fetched, redirects included; any other kind of address
    // fails as a connection error when sent.
    static std::shared_ptr<WebRequest> Get(EngineCore& engine, std::string url);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& Url() const { return url_; }
    // The time limit of the whole request in seconds; 0 (the default) sets none.
    int Timeout() const { return timeout_; }
    void SetTimeout(int seconds) { timeout_ = seconds < 0 ? 0 : seconds; }
    // The largest body taken; a longer one fails the request as a connection error, so that an
    // answer cannot take all the memory there is.
    std::size_t MaxBodyBytes() const { return maxBodyBytes_; }
    void SetMaxBodyBytes(std::size_t bytes) { maxBodyBytes_ = bytes; }

    // Sends it; the result is an awaitable that a routine waits on until the request is done.
    // A request is sent once: sending it again logs an error and waits for the first sending.
    detail::WaitAwaiter Send();

    bool IsDone() const { return done_; }
    Result GetResult() const { return result_; }
    // Why it failed, empty on success: the connection's reason ("Couldn't connect to server:
    // ..."), or the answer's status line ("HTTP/1.1 503 Service Unavailable").
    const std::string& Error() const { return error_; }
    // The answer's status code; 0 while there is none.
    long ResponseCode() const { return responseCode_; }
    // The body as it came.
    const std::string& Data() const { return body_; }
    // The body as UTF-8 text; bytes that are not UTF-8 read as U+FFFD.
    std::string Text() const;

    // The default body limit: 16 MiB.
    static constexpr std::size_t kDefaultMaxBodyBytes = std::size_t{16} << 20;

private:
    friend class WebRequests;
    struct Transfer;

    WebRequest(EngineCore& engine, std::string url);
    void Finish(Result result, std::string error);

    EngineCore* engine_;
    WebRequests* module_ = nullptr;  // while it is in flight
    std::unique_ptr<Transfer> transfer_;
    std::string url_;
    int timeout_ = 0;
    std::size_t maxBodyBytes_ = kDefaultMaxBodyBytes;
    bool sent_ = false;
    bool done_ = false;
    Result result_ = Result::InProgress;
    std::string error_;
    std::string statusLine_;
    long responseCode_ = 0;
    std::string body_;
};

// The engine's requests in flight: it drives libcurl's multi interface at the end of every
// frame, without waiting, and finishes the requests that completed, so that no request ever
// holds up a frame. Added on first use.
class WebRequests : public EngineModule {
public:
    WebRequests();
    ~WebRequests() override;
    WebRequests(const WebRequests&) = delete;
    WebRequests& operator=(const WebRequests&) = delete;

    static WebRequests& Of(EngineCore& engine);

    std::size_t InFlight() const { return inFlight_.size(); }

    std::vector<PhaseSlot> Phases() const override;
    void Run(FramePhase phase, EngineCore& engine) override;

private:
    friend class WebRequest;
    void Start(WebRequest& request);
    void Abort(WebRequest& request);
    void Detach(WebRequest& request);

    void* multi_ = nullptr;
    std::string startError_;  // why the web client could not start, when it could not
    std::vector<WebRequest*> inFlight_;
};

}  // namespace engine
