// When quillrun play opens its window, and what it does when none opens: decided before any
// window library is reached, so tested here with a stand-in for the window.

#include "app/play.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

// Sets an environment variable for the test's length, then puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PlayDisplay, AWindowIsOpenedWhenADisplayIsPresentOrAScreenshotAskedForUnlessHeadless) {
    struct Case {
        const char* what;
        const char* display;
        bool headless, screenshot;
        bool opened;
        int code;
        const char* said;  // on the error stream; empty: nothing
    };
    const Case cases[] = {
        {"no display: headless, as always", nullptr, false, false, false, 0, ""},
        {"a display: a window, and headless when it fails", ":5", false, false, true, 0,
         "no window (no driver here), playing headless"},
        {"--headless: never a window", ":5", true, false, false, 0, ""},
        {"a screenshot with no display: drawn off screen, and refused when it cannot be", nullptr,
         false, true, true, 1, "--screenshot: no window to draw in: no driver here"},
    };
    for (const Case& c : cases) {
        ScopedVariable display("DISPLAY", c.display);
        ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
        ScopedVariable driver("SDL_VIDEODRIVER", nullptr);
        quillrun::PlayOptions options;
        options.scene = "turntable";
        options.seconds = 0.5f;
        options.quiet = true;
        options.headless = c.headless;
        if (c.screenshot) {
            options.screenshotFile = "shot.png";
            options.screenshotAt = 0.25f;
        }
        int opened = 0;
        const quillrun::DisplayOpener opener = [&](engine::Engine&, const quillrun::PlayOptions&,
                                                   std::string& error) {
            ++opened;
            error = "no driver here";
            return std::unique_ptr<quillrun::PlayDisplay>();
        };
        std::ostringstream out, errors;
        EXPECT_EQ(quillrun::RunPlay(options, out, errors, opener), c.code) << c.what;
        EXPECT_EQ(opened, c.opened ? 1 : 0) << c.what;
        if (*c.said) {
            EXPECT_NE(errors.str().find(c.said), std::string::npos)
                << c.what << ": " << errors.str();
        } else {
            EXPECT_EQ(errors.str(), "") << c.what;
        }
        if (c.code == 0) {
            EXPECT_NE(out.str().find("ran 'turntable' for 0.5 s headless (30 frames)"),
                      std::string::npos)
                << c.what << ": " << out.str();
        }
    }
}

}  // namespace
