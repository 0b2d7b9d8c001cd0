#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/module.h"

namespace engine {

class EngineCore;

// Opens addresses with the desktop's own handler (the browser, the mail program). The address is
// handed to the opener program as its one argument, never through a shell, and only web and mail
// addresses are opened: content names them, and it must not be able to start anything else.
// The openers run on their own; the module reaps them at the end of a frame and logs a failure.
class UrlLauncher : public EngineModule {
public:
    UrlLauncher() = default;
    ~UrlLauncher() override;
    UrlLauncher(const UrlLauncher&) = delete;
    UrlLauncher& operator=(const UrlLauncher&) = delete;

    // The engine's launcher, added on first use.
    static UrlLauncher& Of(EngineCore& engine);

    // The program given each address: a name looked up on the PATH, or a path.
    const std::string& Opener() const { return opener_; }
    void SetOpener(std::string program) { opener_ = std::move(program); }

    // Starts the opener on `url` when it is an http, https or mailto address; logs why not and
    // returns false when it is refused or the opener cannot start.
    bool Open(std::string_view url);
    // Whether an address is one that Open hands on.
    static bool IsOpenable(std::string_view url);

    // Openers started and not yet finished.
    std::size_t Running() const { return running_.size(); }

    std::vector<PhaseSlot> Phases() const override;
    void Run(FramePhase phase, EngineCore& engine) override;

private:
    struct Child {
        pid_t pid;
        std::string url;
    };
    void Reap();

    std::string opener_ = "xdg-open";
    std::vector<Child> running_;
};

// Opens the address through the running engine's launcher.
bool OpenUrl(std::string_view url);

}  // namespace engine
