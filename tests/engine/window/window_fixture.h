#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "engine/render/texture2d.h"
#include "engine/window/window.h"
#include "support/engine_fixture.h"

namespace testing_support {

// A hidden window drawn off screen by Mesa's software renderer (SDL's offscreen driver), so the
// tests see what a GPU would draw on machines that have none. Opened in SetUp; the test is
// skipped, saying why, only when no OpenGL context can be made at all.
inline std::unique_ptr<engine::Window> OpenTestWindow(int width, int height, std::string& error) {
    engine::WindowSettings settings;
    settings.width = width;
    settings.height = height;
    settings.hidden = true;
    settings.vsync = false;
    settings.driver = "offscreen";
    return engine::Window::Open(settings, error);
}

constexpr const char* kNoGlContext =
    "no OpenGL 3.3 context can be made here (SDL's offscreen driver over Mesa's llvmpipe; "
    "scripts/setup test installs them): ";

// Skips the test for want of a GL context; fails it instead where one is required
// (QUILLFEN_REQUIRE_GL set, as CI sets it), so that a machine meant to draw never skips.
#define SKIP_WITHOUT_GL_CONTEXT(error)                                                        \
    do {                                                                                      \
        if (const char* required = std::getenv("QUILLFEN_REQUIRE_GL"); required && *required) \
            FAIL() << testing_support::kNoGlContext << (error);                               \
        GTEST_SKIP() << testing_support::kNoGlContext << (error);                             \
    } while (false)

// An engine drawing into a test window of its own.
class WindowTest : public EngineTest {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;
    std::unique_ptr<engine::Window> window;

    void SetUp() override {
        std::string error;
        window = OpenTestWindow(kWidth, kHeight, error);
        if (!window) SKIP_WITHOUT_GL_CONTEXT(error);
        window->Attach(engine);
    }
    void TearDown() override {
        if (window) window->Detach(engine);
    }

    engine::Texture2D image;

    // One frame drawn, and what it shows.
    const engine::Texture2D& DrawFrame() {
        Tick();
        window->ReadPixels(image);
        return image;
    }
    const engine::RenderStats& Stats() { return engine::Renderer::Of(engine).Stats(); }
};

}  // namespace testing_support
