#pragma once

#include <array>
#include <string>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "framework/common/single_instance.h"

namespace Quillfen::CommonTools {

// Finds out whether the device reaches the internet: it fetches a small text file from a known
// address and compares it with the answer expected. On success it fires Connected; on failure
// it tries again on its own, after a pause that grows with every failure (up to five minutes),
// for as long as it lives. Scenes hold back what needs the network until Connected.
//
// The address is the project's setting (project.json: "connectivity": {"url": ...}) unless the
// component names its own.
class InternetConnectionTester : public engine::Component,
                                 public SingleInstance<InternetConnectionTester> {
public:
    std::string url;                     // authored; empty takes the project's address
    std::string expectedAnswer = "yes";  // authored: the body must be exactly this
    int timeout = 5;                     // authored: seconds a test may take, 0 for no limit
    bool testOnStart = false;            // authored
    engine::BindableEvent<> Connected;   // after each successful test

    // Cancels a test or a retry pause in progress and tests at once.
    void TestConnection();
    // Failed tests so far; never reset, so a later series of failures pauses as long as the
    // last one ended.
    int RetryCount() const { return _retryCount; }

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine Test();
    engine::Routine Retry();

    int _retryCount = 0;
    // Seconds to pause before a retry, by the number of failures so far; the first entry is
    // never used.
    std::array<int, 14> _retryWaitSequence{0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 300};
};

// The project.json section "connectivity".
struct ConnectivitySettings {
    // The address of the test file: an http or https address whose path is
    // "/static/AmIOnline.txt", serving the text "yes".
    std::string url;

    // The settings of the engine's project (defaults when it has none).
    static ConnectivitySettings Of(engine::EngineCore& engine);
};

}  // namespace Quillfen::CommonTools
