/*
 * Shows a running game in a desktop window, or off screen where there is no display.
 * OpenWindowDisplay fills in the settings, opens the window and wraps it in a WindowDisplay, which
 * ties window and engine together for as long as it lives. Each frame polls events in BeginFrame,
 * measures the time passed in FrameTime and presents in EndFrame.
 */
#include "app/window/window_display.h"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <vector>

#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/input/input_system.h"
#include "engine/render/renderer.h"
#include "engine/render/texture2d.h"
#include "engine/runtime/engine.h"
#include "engine/services/player_prefs.h"
#include "engine/window/window.h"
#include "engine/window/window_input.h"

namespace quillrun {
namespace {

// A frame held up longer than this (a dragged window, a debugger) counts as this long, so the
// game does not leap; the engine caps a frame at a third of a second besides.
constexpr float kLongestFrame = 0.1f;

class WindowDisplay : public PlayDisplay {
public:
    // The clock starts last, so the time spent attaching the window and its input is not charged
    // to the first frame.
    WindowDisplay(engine::Engine& engine, std::unique_ptr<engine::Window> window, bool devices)
        : engine_(engine), window_(std::move(window)) {
        window_->Attach(engine);
        if (devices) {
            input_ = &engine::InputSystem::Install(engine).AddSource<engine::WindowInput>();
            window_->SetInput(input_);
        }
        last_ = std::chrono::steady_clock::now();
    }
    // Undoes the constructor. The window forgets the input source before that source is removed,
    // so it is not left pointing at it, and the window is detached while it still exists. The
    // engine must outlive this object.
    ~WindowDisplay() override {
        window_->SetInput(nullptr);
        if (input_) engine::InputSystem::Install(engine_).RemoveSource(*input_);
        window_->Detach(engine_);
    }

    bool BeginFrame() override {
        window_->PollEvents();
        if (!window_->CloseRequested()) return true;
        // The player is done: what the game changed reaches the disk before anything goes.
        if (auto* prefs = engine::PlayerPrefs::Find(engine_)) prefs->Flush();
        return false;
    }

    // Each call measures from the one before, so call it once a frame: a second call would return
    // almost nothing. The clock moves on by the full time, and what the clamp cuts off is lost,
    // not carried over: after 0.5 s this frame gets 0.1 and the next starts from now.
    float FrameTime() override {
        const auto now = std::chrono::steady_clock::now();
        const float seconds = std::chrono::duration<float>(now - last_).count();
        last_ = now;
        return std::clamp(seconds, 0.0f, kLongestFrame);
    }

    void EndFrame() override { window_->Present(); }

    // Failures come back as false with the reason in `error`; on success `error` is left
    // untouched.
    bool Screenshot(const std::string& file, std::string& error) override {
        engine::Texture2D image;
        window_->ReadPixels(image);
        if (image.Width() == 0) {
            error = "the window has no pixels to read";
            return false;
        }
        const std::vector<std::uint8_t> png = image.EncodeToPNG();
        try {
            // The size is passed along because PNG data contains zero bytes, which would end a
            // plain C string early.
            engine::WriteFileAtomically(
                file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        } catch (const std::exception& failed) {
            error = failed.what();
            return false;
        }
        return true;
    }

    std::string FrameCost() const override {
        const engine::RenderStats& stats = engine::Renderer::Of(engine_).Stats();
        return fmt::format("{} draw calls, {} state changes, {} triangles", stats.drawCalls,
                           stats.stateChanges, stats.triangles);
    }

private:
    engine::Engine& engine_;
    std::unique_ptr<engine::Window> window_;
    // Not owned, only kept so the destructor can remove it; null when the display was made without
    // devices.
    engine::WindowInput* input_ = nullptr;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace

std::unique_ptr<PlayDisplay> OpenWindowDisplay(engine::Engine& engine, const WindowOptions& options,
                                               std::string& error) {
    engine::WindowSettings settings;
    settings.title = engine.Project().productName;
    settings.width = options.width;
    settings.height = options.height;
    settings.vsync = options.vsync;
    const bool shooting = options.Shooting();
    if (!DisplayPresent()) {
        // Nowhere to show it: drawn off screen, on Mesa's software renderer.
        settings.driver = "offscreen";
        settings.hidden = true;
    }
    auto window = engine::Window::Open(settings, error);
    // Open was handed `error`, so the caller looks there for the reason.
    if (!window) return nullptr;
    // While a screenshot is being drawn the display takes no devices, so a stray key or mouse move
    // cannot change the picture.
    return std::make_unique<WindowDisplay>(engine, std::move(window), !shooting);
}

}  // namespace quillrun
