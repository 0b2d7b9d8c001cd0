/*
 * Sends HTTP requests to a server on the same machine and checks results, error texts and bodies,
 * as well as what becomes of requests that are abandoned. Requests progress as the engine ticks,
 * so a test sends one and ticks until it is done, or lets a coroutine wait for it. Answers that
 * the server holds back keep a request in flight while its owner or its engine goes away.
 */
#include "engine/services/web_request.h"

#include <memory>
#include <string>

#include "engine/core/time.h"
#include "support/engine_fixture.h"
#include "support/loopback_server.h"

namespace {

using engine::WebRequest;
using Result = engine::WebRequest::Result;
using testing_support::LoopbackServer;

class WebRequestTest : public testing_support::EngineTest {
protected:
    LoopbackServer server;

    // Sends a GET and ticks until it is done, the way a routine waits for it.
    std::shared_ptr<WebRequest> Fetch(const std::string& url, int timeout = 5) {
        auto request = WebRequest::Get(engine, url);
        request->SetTimeout(timeout);
        request->Send();
        // Expects rather than asserts, because a fatal assertion needs a function that returns
        // nothing.
        EXPECT_TRUE(TickUntil([&] { return request->IsDone(); })) << url;
        return request;
    }
};

TEST_F(WebRequestTest, ResultsErrorsAndBodiesOfRealAnswers) {
    server.Serve("/ok", {200, "yes"});
    server.Serve("/down", {503, "later"});
    server.Serve("/missing", {404, ""});
    server.Serve("/moved", LoopbackServer::Answer::Redirect("/ok"));
    server.Serve("/to-a-file", LoopbackServer::Answer::Redirect("file:///etc/hostname"));
    // A lone 0xE9 is "é" in Latin-1 but is not valid UTF-8. The text view shows the replacement
    // character, bytes EF BF BD, while the raw data keeps the byte.
    server.Serve("/latin1", {200, "caf\xE9"});
    struct Case {
        std::string url;
        Result result;
        long code;
        std::string error;  // the start of it
        std::string text;
    };
    // An answer with an error status is a protocol error and keeps its body, while no answer at
    // all is a connection error with code 0. The redirect to a file keeps 302, because that answer
    // did arrive and only the next step was refused.
    const Case cases[] = {
        {server.Url("/ok"), Result::Success, 200, "", "yes"},
        {server.Url("/moved"), Result::Success, 200, "", "yes"},
        {server.Url("/down"), Result::ProtocolError, 503, "HTTP/1.1 503 Service Unavailable",
         "later"},
        {server.Url("/missing"), Result::ProtocolError, 404, "HTTP/1.1 404 Not Found", ""},
        {LoopbackServer::RefusingUrl("/ok"), Result::ConnectionError, 0,
         "Couldn't connect to server", ""},
        // Content names the address: no other kind is fetched, not even through a redirect.
        {"file:///etc/hostname", Result::ConnectionError, 0, "Unsupported protocol", ""},
        {server.Url("/to-a-file"), Result::ConnectionError, 302, "Unsupported protocol", ""},
        {server.Url("/latin1"), Result::Success, 200, "", "caf\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        const auto request = Fetch(c.url);
        EXPECT_EQ(request->GetResult(), c.result) << c.url;
        EXPECT_EQ(request->ResponseCode(), c.code) << c.url;
        EXPECT_EQ(request->Error().substr(0, c.error.size()), c.error) << request->Error();
        EXPECT_EQ(request->Text(), c.text) << c.url;
    }
    EXPECT_EQ(Fetch(server.Url("/latin1"))->Data(), "caf\xE9") << "the bytes as they came";
}

TEST_F(WebRequestTest, ATimeLimitAndABodyLimitFailTheRequest) {
    server.Serve("/slow", LoopbackServer::Answer::Held("yes"));
    server.Serve("/big", {200, std::string(100, 'x')});
    // The server holds this answer back, so the one-second limit is what ends the request.
    const auto slow = Fetch(server.Url("/slow"), 1);
    EXPECT_EQ(slow->GetResult(), Result::ConnectionError);
    EXPECT_EQ(slow->Error().substr(0, 19), "Timeout was reached") << slow->Error();

    auto big = WebRequest::Get(engine, server.Url("/big"));
    // The body is 100 bytes, one more than allowed. The limit is set before sending, which is why
    // the helper is not used here.
    big->SetMaxBodyBytes(99);
    big->Send();
    ASSERT_TRUE(TickUntil([&] { return big->IsDone(); }));
    EXPECT_EQ(big->GetResult(), Result::ConnectionError);
    EXPECT_EQ(big->Error(), "the answer is larger than 99 bytes");
}

TEST_F(WebRequestTest, ReleasingARequestInFlightAbortsIt) {
    server.Serve("/slow", LoopbackServer::Answer::Held("yes"));
    auto request = WebRequest::Get(engine, server.Url("/slow"));
    // Watches the request without keeping it alive.
    std::weak_ptr<WebRequest> watch = request;
    request->Send();
    // Waits until the server has seen the request, so that it is really under way when released.
    ASSERT_TRUE(TickUntil([&] { return server.Requests("/slow") == 1; }));
    auto& requests = engine::WebRequests::Of(engine);
    EXPECT_EQ(requests.InFlight(), 1u);
    // This was the last owner: the engine's list of requests must not share ownership, or the
    // request would live on.
    request.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(requests.InFlight(), 0u);
    // Lets the held answer go and ticks once more, so that an answer arriving late meets the
    // request already gone.
    server.Release();
    Tick();
}

TEST(WebRequestsTest, AnEngineThatGoesEndsItsRequestsInFlight) {
    LoopbackServer server;
    server.Serve("/slow", LoopbackServer::Answer::Held("yes"));
    // Declared outside the engine's scope so that it can be examined after the engine is
    // destroyed.
    std::shared_ptr<WebRequest> request;
    {
        engine::Engine engine;
        request = WebRequest::Get(engine, server.Url("/slow"));
        request->Send();
        engine.Tick(0);
    }
    // The engine's end completes the request with an error, so a holder that checks it does not
    // wait for ever.
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetResult(), Result::ConnectionError);
    EXPECT_EQ(request->Error(), "the engine shut down");
}

TEST_F(WebRequestTest, ARoutineWaitsForItsRequestOnTheMainThread) {
    server.Serve("/ok", {200, "yes"});
    struct Fetcher : engine::Component {
        std::string url;
        std::string text;
        std::int64_t resumedOnFrame = 0;
        engine::Routine Fetch() {
            // The coroutine keeps this pointer across the wait; without an owner the request would
            // be aborted.
            auto request = WebRequest::Get(GetEngine(), url);
            co_await request->Send();
            text = request->Text();
            resumedOnFrame = engine::Time::FrameCount();
        }
    };
    auto& fetcher = Create("fetcher").AddComponent<Fetcher>();
    fetcher.url = server.Url("/ok");
    fetcher.StartRoutine(fetcher.Fetch());
    // The body is not empty, so the text also serves as the sign that the routine has resumed.
    ASSERT_TRUE(TickUntil([&] { return !fetcher.text.empty(); }));
    EXPECT_EQ(fetcher.text, "yes");
    EXPECT_GT(fetcher.resumedOnFrame, 0) << "resumed in a frame, with the routines";
}

}  // namespace
