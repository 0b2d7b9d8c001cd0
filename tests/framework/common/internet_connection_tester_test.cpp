/*
 * Drives the connection tester against a local server and reads its behaviour from the captured
 * log and from a count of its Connected event. A tester starts a request on its first frame or
 * when TestConnection is called, and the outcome is either that event or a logged pause before the
 * next try. Requests finish in their own time, so the tests tick until an outcome shows, while
 * pauses are stepped through with exact frame times. An engine keeps one tester, so a test that
 * wants another destroys the first.
 */
#include "framework/common/internet_connection_tester.h"

#include <string>
#include <vector>

#include "engine/content/content_error.h"
#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/services/web_request.h"
#include "support/engine_fixture.h"
#include "support/loopback_server.h"

namespace {

using Quillfen::CommonTools::InternetConnectionTester;
using testing_support::LoopbackServer;

constexpr const char* kPath = "/static/AmIOnline.txt";

class InternetConnectionTesterTest : public testing_support::EngineTest {
protected:
    LoopbackServer server;
    engine::CapturedLog log;
    int connected = 0;

    // A tester of the address, made the way a scene makes it: fields first, then it comes alive.
    InternetConnectionTester& MakeTester(const std::string& url, int timeout = 5,
                                         bool testOnStart = true) {
        auto& object = Create("tester");
        // An inactive object does not start its components, so the address, timeout and listener
        // are in place before the tester first acts.
        object.SetActive(false);
        auto& tester = object.AddComponent<InternetConnectionTester>();
        tester.url = url;
        tester.timeout = timeout;
        tester.testOnStart = testOnStart;
        tester.Connected.AddListener([this] { ++connected; });
        object.SetActive(true);
        return tester;
    }

    // The tester's log lines so far, in order.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const engine::LogEntry& entry : log.Entries()) lines.push_back(entry.text);
        return lines;
    }
    // Counts by the start of the line, because the rest varies with the address or the length of
    // the pause.
    std::size_t Count(const std::string& start) const {
        std::size_t n = 0;
        for (const std::string& line : Lines()) n += line.starts_with(start) ? 1 : 0;
        return n;
    }
    // Ticks frames of no time until the test in flight has an outcome.
    void AwaitOutcome() {
        // Both counts are taken before ticking, so that only a new outcome ends the wait. Call
        // this while the test is still in flight: an outcome already logged would be part of the
        // starting count.
        const std::size_t retries = Count("Retry connection in");
        const int successes = connected;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(TickUntil(
            [&] { return Count("Retry connection in") > retries || connected > successes; }));
    }
};

TEST_F(InternetConnectionTesterTest, TheAnswerDecidesSuccessAndFailureIsRetried) {
    server.Serve(kPath, {200, "yes"});
    server.Serve("/newline", {200, "yes\n"});
    server.Serve("/down", {503, "yes"});
    // A held answer is kept back until the server's Release, which this test does not call, so the
    // request can end only by its timeout.
    server.Serve("/slow", LoopbackServer::Answer::Held("yes"));
    const std::string refused = LoopbackServer::RefusingUrl(kPath);
    struct Case {
        std::string url;
        int timeout;
        std::vector<std::string> lines;  // after the first, which names the address
        int connected;
    };
    // Success needs a good status and a body of exactly "yes": a trailing newline fails although
    // the content was received, and a 503 fails although its body is right. Each failure announces
    // a pause of 1s because each case has a new tester.
    const Case cases[] = {
        {server.Url(kPath),
         5,
         {"Internet connection working. Received content: yes",
          "Internet connection success: True"},
         1},
        {server.Url("/newline"),
         5,
         {"Internet connection working. Received content: yes\n",
          "Internet connection success: False", "Retry connection in 1s..."},
         0},
        {server.Url("/down"),
         5,
         {"Internet connection failed: HTTP/1.1 503 Service Unavailable",
          "Retry connection in 1s..."},
         0},
        {server.Url("/slow"),
         1,
         {"Internet connection failed: Timeout was reached: Operation timed out after",
          "Retry connection in 1s..."},
         0},
        {refused,
         5,
         {"Internet connection failed: Couldn't connect to server: Failed to connect to 127.0.0.1",
          "Retry connection in 1s..."},
         0},
    };
    for (const Case& c : cases) {
        log.Clear();
        connected = 0;
        InternetConnectionTester& tester = MakeTester(c.url, c.timeout);
        Tick(0);  // its first frame: the test begins
        AwaitOutcome();
        const std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), c.lines.size() + 1) << c.url;
        EXPECT_EQ(lines[0], "Testing connection to " + c.url + ", timeout of " +
                                std::to_string(c.timeout) + "...");
        // Only the start of each line is compared, as the network library's messages end in
        // details such as the time taken.
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(lines[i + 1].substr(0, c.lines[i].size()), c.lines[i]) << c.url;
        EXPECT_EQ(connected, c.connected) << c.url;
        // Ends the pending retry too, and makes room for the next case's tester.
        engine::DestroyImmediate(tester.Owner());
    }
}

TEST_F(InternetConnectionTesterTest, RetryPausesFollowTheSequenceInRealTime) {
    InternetConnectionTester& tester = MakeTester(LoopbackServer::RefusingUrl(kPath));
    Tick(0);
    // Each pause is the sum of the two before it, up to a limit of 300: after 144 and 233 would
    // come 377, which becomes 300 and stays there.
    for (const int pause : {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 300, 300}) {
        AwaitOutcome();
        ASSERT_EQ(Lines().back(), "Retry connection in " + std::to_string(pause) + "s...");
        // Taken after the failure and before the pause is stepped through, so the count rises by
        // one exactly when the retry starts.
        const std::size_t tests = Count("Testing connection");
        // Real time, which a paused game does not stop.
        engine::Time::SetTimeScale(0);
        // Stops a quarter of a second short. Quarters are exact in a float, so the two ticks add
        // up to the pause with no rounding error.
        Tick(static_cast<float>(pause) - 0.25f);
        EXPECT_EQ(Count("Testing connection"), tests) << "still pausing before " << pause << "s";
        Tick(0.25f);
        EXPECT_EQ(Count("Testing connection"), tests + 1) << "tested again after " << pause << "s";
    }
    // Waits out the test that the loop's last tick began; its failure starts another pause of 300.
    AwaitOutcome();

    // A test by hand during a pause tests at once; failing, it pauses as long again.
    Tick(100);
    const std::size_t tests = Count("Testing connection");
    tester.TestConnection();
    EXPECT_EQ(Count("Testing connection"), tests + 1);
    AwaitOutcome();
    EXPECT_EQ(Lines().back(), "Retry connection in 300s...");
    // The old pause had 200 seconds left when the test was made by hand. Had it lived on, it would
    // have run out within these 299 and started an extra test.
    Tick(299);
    EXPECT_EQ(Count("Testing connection"), tests + 1) << "the old pause was cancelled";
}

TEST_F(InternetConnectionTesterTest, FailuresAreCountedAcrossASuccess) {
    server.Serve(kPath, {200, "yes"});
    InternetConnectionTester& tester = MakeTester(LoopbackServer::RefusingUrl(kPath));
    Tick(0);
    AwaitOutcome();
    Tick(1);
    AwaitOutcome();  // two failures: pauses of 1 and 2 seconds
    // The address is read when a test begins, so changing it between tests is enough to turn
    // failure into success.
    tester.url = server.Url(kPath);
    tester.TestConnection();
    AwaitOutcome();
    EXPECT_EQ(connected, 1);
    tester.url = LoopbackServer::RefusingUrl(kPath);
    tester.TestConnection();
    AwaitOutcome();
    // The third failure follows a success yet pauses for 3s, the third step of the sequence, and
    // not for 1s.
    EXPECT_EQ(Lines().back(), "Retry connection in 3s...");
    EXPECT_EQ(tester.RetryCount(), 3);
}

TEST_F(InternetConnectionTesterTest, ATesterDestroyedWithItsRequestInFlightHearsNothing) {
    server.Serve(kPath, LoopbackServer::Answer::Held("yes"));
    InternetConnectionTester& tester = MakeTester(server.Url(kPath));
    Tick(0);
    // The request must have reached the server before the tester is destroyed, or nothing would be
    // in flight.
    ASSERT_TRUE(TickUntil([&] { return server.Requests(kPath) == 1; }));
    engine::DestroyImmediate(tester.Owner());
    log.Clear();
    server.Release();
    // Ten seconds of game time, longer than the tester's timeout of 5 and a first retry pause of
    // 1, give a late callback or retry the chance to show itself.
    for (int i = 0; i < 20; ++i) Tick(0.5f);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(engine::WebRequests::Of(engine).InFlight(), 0u);
}

TEST_F(InternetConnectionTesterTest, OneTesterAnEngine) {
    InternetConnectionTester& first = MakeTester("", 5, false);
    EXPECT_EQ(InternetConnectionTester::Instance(), &first);
    // This one would test on start, unlike the first, so any "Testing connection" line would have
    // to come from it.
    MakeTester("", 5, true);
    Tick(0);
    // Both objects have the same name, so the pointer is compared to tell which one is left.
    EXPECT_EQ(scene.FindObject("tester"), &first.Owner());
    EXPECT_EQ(scene.RootCount(), 1u) << "the second removed itself";
    EXPECT_EQ(Count("Testing connection"), 0u) << "and tested nothing on its way out";
    // Instance looks in the engine made last, so a tester in an older engine is not found while
    // this one exists.
    engine::Engine other;
    EXPECT_EQ(InternetConnectionTester::Instance(), nullptr) << "the newest engine has none";
}

TEST_F(InternetConnectionTesterTest, TheProjectNamesTheDefaultAddress) {
    const auto project = [](const char* json) {
        return engine::ParseProject(engine::ParseJson(json, "project.json"), "/content");
    };
    engine.SetProject(
        project(R"({"connectivity": {"url": "https://studio.example/static/AmIOnline.txt"}})"));
    // No frame is ticked before the read: the project's address is in place as soon as the object
    // becomes active.
    EXPECT_EQ(MakeTester("", 5, false).url, "https://studio.example/static/AmIOnline.txt");
    engine::DestroyImmediate(*scene.FindObject("tester"));
    EXPECT_EQ(MakeTester("http://other.example/x", 5, false).url, "http://other.example/x")
        << "an authored address stays";

    // Bad settings are refused while the project is parsed, before a tester exists. The message
    // gives the path of the field within the JSON.
    const struct {
        const char* json;
        const char* message;
    } refused[] = {
        {R"({"connectivity": {"url": "file:///etc/passwd"}})",
         "project.json: /connectivity/url: the connectivity test fetches an http or https address"},
        {R"({"connectivity": {"url": 5}})",
         "project.json: /connectivity/url: expected a text, got an integer"},
        {R"({"connectivity": {"host": "studio.example"}})",
         "project.json: /connectivity/host: unknown field 'host' of ConnectivitySettings"},
    };
    for (const auto& c : refused) {
        try {
            project(c.json);
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const engine::ContentError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
