/*
 * Checks an address's scheme against a short list, then starts the opener program on it as a
 * separate process without waiting. Each started process is remembered with its address in
 * running_, and Run polls that list at the end of the frame to collect exit statuses and log
 * failures. A true result from Open therefore means only that the opener started.
 */
#include "engine/services/url_launcher.h"

#include <fmt/core.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cctype>
#include <cstring>

#include "engine/core/engine_core.h"
#include "engine/core/log.h"

extern char** environ;

namespace engine {
namespace {

// The scheme of an address ("https"), lower case; empty when it has none.
std::string SchemeOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    // Any character outside the scheme grammar before the colon yields an empty result: "HTTPS:"
    // gives "https", while "1a:" gives nothing because a digit cannot come first.
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        // The character functions are undefined for negative values, which a plain char may hold
        // for non-ASCII bytes.
        const auto c = static_cast<unsigned char>(url[i]);
        const bool allowed =
            std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!allowed) return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

}  // namespace

UrlLauncher::~UrlLauncher() {
    // Does not block, so shutting down never waits for an opener that is still running.
    Reap();
}

UrlLauncher& UrlLauncher::Of(EngineCore& engine) {
    if (auto* launcher = engine.FindModule<UrlLauncher>()) return *launcher;
    return engine.AddModule<UrlLauncher>();
}

bool UrlLauncher::IsOpenable(std::string_view url) {
    const std::string scheme = SchemeOf(url);
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool UrlLauncher::Open(std::string_view url) {
    if (!IsOpenable(url)) {
        Log::Error(
            fmt::format("'{}' is not opened: only http, https and mailto addresses are", url));
        return false;
    }
    // Copies, because the argument array needs writable, null-terminated strings and a string_view
    // promises neither.
    std::string program = opener_;
    std::string address(url);
    std::array<char*, 3> arguments{program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // The error number is the return value itself; errno is not the place to look.
    const int error =
        posix_spawnp(&pid, program.c_str(), nullptr, nullptr, arguments.data(), environ);
    if (error != 0) {
        Log::Error(
            fmt::format("could not start {} to open '{}': {}", program, url, std::strerror(error)));
        return false;
    }
    running_.push_back(Child{pid, std::move(address)});
    return true;
}

std::vector<PhaseSlot> UrlLauncher::Phases() const {
    return {{FramePhase::EndOfFrame, 0}};
}

void UrlLauncher::Run(FramePhase, EngineCore&) {
    if (!running_.empty()) Reap();
}

void UrlLauncher::Reap() {
    std::erase_if(running_, [this](const Child& child) {
        int status = 0;
        // Waits by pid, so children started elsewhere in the process keep their statuses.
        const pid_t done = waitpid(child.pid, &status, WNOHANG);
        if (done == 0) return false;  // still running
        if (done == child.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            // An opener ended by a signal has no exit code and is reported as -1.
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            Log::Warning(
                fmt::format("{} did not open '{}' (exit status {})", opener_, child.url, code));
        }
        return true;  // finished, or not ours to wait for any more
    });
}

bool OpenUrl(std::string_view url) {
    return UrlLauncher::Of(EngineCore::Current()).Open(url);
}

}  // namespace engine
