/*
 * Fetches a web address and compares the answer with an expected text: a match raises an event,
 * anything else leads to another attempt after a wait. Test and Retry each end by starting the
 * other until one attempt succeeds, and they share the retry count, which picks the wait. The
 * address is the component's own or, if that is empty, the one from the project's settings.
 */
#include "framework/common/internet_connection_tester.h"

#include <fmt/core.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/content/field_range.h"
#include "engine/content/project.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/services/web_request.h"

namespace Quillfen::CommonTools {
namespace {

constexpr const char* kSection = "connectivity";

void CheckSection(const engine::Json& section, engine::ContentReader& reader) {
    ConnectivitySettings settings;
    reader.ReadStruct(typeid(ConnectivitySettings), &settings, section);
    auto scope = reader.At("url");
    const bool web = settings.url.starts_with("http://") || settings.url.starts_with("https://");
    if (!web) reader.Fail("the connectivity test fetches an http or https address");
}

// Initialising this constant is what declares the section; its value is not read, hence the
// attribute.
[[maybe_unused]] const bool declared = engine::DeclareProjectSection(kSection, &CheckSection);

}  // namespace

ConnectivitySettings ConnectivitySettings::Of(engine::EngineCore& engine) {
    ConnectivitySettings settings;
    const engine::Json& extra = engine::Engine::Of(engine).Project().extra;
    // A project without this section gets the default settings.
    if (const auto section = extra.find(kSection); section != extra.end()) {
        engine::ContentReader reader("project.json");
        auto scope = reader.At(kSection);
        reader.ReadStruct(typeid(ConnectivitySettings), &settings, *section);
    }
    return settings;
}

void InternetConnectionTester::OnCreate() {
    // A tester whose claim is refused leaves before its address is filled in.
    if (!Claim(*this)) return;
    if (url.empty()) url = ConnectivitySettings::Of(GetEngine()).url;
}

void InternetConnectionTester::OnStart() {
    // A second tester is on its way out: it tests nothing.
    if (testOnStart && !Owner().IsDestroyPending()) TestConnection();
}

void InternetConnectionTester::OnDestroy() {
    Release(*this);
}

void InternetConnectionTester::TestConnection() {
    // Ends a running test or a waiting retry first, so that repeated calls do not leave several
    // chains of attempts side by side.
    StopAllRoutines();
    StartRoutine(Test());
}

engine::Routine InternetConnectionTester::Test() {
    auto request = engine::WebRequest::Get(GetEngine(), url);
    request->SetTimeout(timeout);
    engine::Log::Info(fmt::format("Testing connection to {0}, timeout of {1}...", url, timeout),
                      this);
    co_await request->Send();
    bool success = false;
    if (request->GetResult() == engine::WebRequest::Result::ConnectionError ||
        request->GetResult() == engine::WebRequest::Result::ProtocolError) {
        engine::Log::Warning("Internet connection failed: " + request->Error(), this);
    } else {
        const std::string body = request->Text();
        engine::Log::Info("Internet connection working. Received content: " + body, this);
        // The whole body must match, so a login page served in place of the answer does not count
        // as a connection, and neither does an extra line break.
        success = body == expectedAnswer;
        engine::Log::Info(
            std::string("Internet connection success: ") + (success ? "True" : "False"), this);
    }
    // Given up before the handlers run; otherwise it would live until the routine ends.
    request.reset();
    if (success) {
        Connected.Invoke();
    } else {
        ++_retryCount;
        StartRoutine(Retry());
    }
}

engine::Routine InternetConnectionTester::Retry() {
    // Caps the count at the last index, so the last wait repeats: with four entries a count of 4
    // becomes 3. The sequence must hold at least one entry, or the index would be -1.
    _retryCount = std::min(_retryCount, static_cast<int>(_retryWaitSequence.size()) - 1);
    const int wait = _retryWaitSequence[static_cast<std::size_t>(_retryCount)];
    engine::Log::Info(fmt::format("Retry connection in {0}s...", wait), this);
    // Waits in real time, so pausing or slowing the game does not hold up the retry.
    co_await engine::WaitForSecondsRealtime(static_cast<float>(wait));
    StartRoutine(Test());
}

ENGINE_REGISTER_TYPE(ConnectivitySettings, "ConnectivitySettings") {
    type.Field("url", &ConnectivitySettings::url);
}

ENGINE_REGISTER_TYPE(InternetConnectionTester, "InternetConnectionTester") {
    // `With` applies to the field named just before it, so the range has to stay directly behind
    // `timeout`.
    type.Field("url", &InternetConnectionTester::url)
        .Field("expectedAnswer", &InternetConnectionTester::expectedAnswer)
        .Field("timeout", &InternetConnectionTester::timeout)
        .With(engine::Range::From(0))
        .Field("testOnStart", &InternetConnectionTester::testOnStart)
        .Field("Connected", &InternetConnectionTester::Connected)
        .Method("TestConnection", &InternetConnectionTester::TestConnection);
}

}  // namespace Quillfen::CommonTools
