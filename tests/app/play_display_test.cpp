// When quillrun play and race open their window, and what they do when none opens: decided
// before any window library is reached, so tested here with stand-ins for the window.

#include "app/play.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/race.h"

namespace {

// Sets an environment variable for the test's length, then puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // The value is copied into a string at once, because the pointer from getenv may no longer
        // be valid after the setenv or unsetenv below.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value removes the variable, which is not the same as setting it to an empty text.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive this object; the callers here pass string
    // literals.
    const char* name_;
    // Empty when the variable did not exist before, so the destructor removes it again instead of
    // leaving it set to nothing.
    std::optional<std::string> old_;
};

// The desktop a case runs on: an X display or none, and neither Wayland nor a driver named.
class Desktop {
public:
    explicit Desktop(const char* display) : display_("DISPLAY", display) {}

private:
    ScopedVariable display_;
    // Cleared, as is the driver below, so that the session the tests are started from cannot
    // decide a case in place of DISPLAY.
    ScopedVariable wayland_{"WAYLAND_DISPLAY", nullptr};
    ScopedVariable driver_{"SDL_VIDEODRIVER", nullptr};
};

// A window that never opens, counting how often it is asked for.
quillrun::DisplayOpener FailingOpener(int& opened) {
    // The counter is held by reference and must outlive the opener; each test keeps it in a local
    // declared before the run.
    return [&opened](engine::Engine&, const quillrun::WindowOptions&, std::string& error) {
        ++opened;
        error = "no driver here";
        // A null pointer reports the failure, and the text put in error comes back inside the
        // messages the tests expect.
        return std::unique_ptr<quillrun::PlayDisplay>();
    };
}

// Play's options are passed here as a whole and race's by their window member, so one helper
// serves both commands. The time is ignored when no screenshot is asked for.
void AskForWindow(quillrun::WindowOptions& window, bool headless, bool screenshot, float at) {
    window.headless = headless;
    if (screenshot) {
        window.screenshotFile = "shot.png";
        window.screenshotAt = at;
    }
}

// A run on a desktop, asking for a window or not, and whether one was asked for, what came of it
// and what was said.
struct WindowCase {
    const char* what;
    const char* display;
    bool headless, screenshot;
    bool opened;
    int code;
    // The play test looks for this text within the stream, while the race test compares it, plus a
    // newline, with the whole stream.
    const char* said;  // on the error stream; empty: nothing
};

// The opener fails whenever it is called, so the count tells whether a window was tried and the
// exit code tells what the failure meant. A plain run falls back to headless play and returns 0; a
// screenshot has nothing to draw in and returns 1.
TEST(PlayDisplay, AWindowIsOpenedWhenADisplayIsPresentOrAScreenshotAskedForUnlessHeadless) {
    const WindowCase cases[] = {
        {"no display: headless, as always", nullptr, false, false, false, 0, ""},
        {"a display: a window, and headless when it fails", ":5", false, false, true, 0,
         "no window (no driver here), playing headless"},
        {"--headless: never a window", ":5", true, false, false, 0, ""},
        {"a screenshot with no display: drawn off screen, and refused when it cannot be", nullptr,
         false, true, true, 1, "--screenshot: no window to draw in: no driver here"},
    };
    for (const WindowCase& c : cases) {
        Desktop desktop(c.display);
        quillrun::PlayOptions options;
        options.scene = "turntable";
        options.seconds = 0.5f;
        options.quiet = true;
        AskForWindow(options, c.headless, c.screenshot, 0.25f);
        int opened = 0;
        std::ostringstream out, errors;
        EXPECT_EQ(quillrun::RunPlay(options, out, errors, FailingOpener(opened)), c.code) << c.what;
        EXPECT_EQ(opened, c.opened ? 1 : 0) << c.what;
        // Tests the first character, which is the terminating zero for an empty text; such a case
        // must leave the error stream silent.
        if (*c.said) {
            EXPECT_NE(errors.str().find(c.said), std::string::npos)
                << c.what << ": " << errors.str();
        } else {
            EXPECT_EQ(errors.str(), "") << c.what;
        }
        if (c.code == 0) {
            // Half a second in 30 frames is 60 frames a second, so the screenshot time of 0.25 s
            // lies within the run.
            EXPECT_NE(out.str().find("ran 'turntable' for 0.5 s headless (30 frames)"),
                      std::string::npos)
                << c.what << ": " << out.str();
        }
    }
}

// A window that draws nothing: frames of a twentieth of a second, closed by the player after
// `framesOpen` of them.
class StandInDisplay : public quillrun::PlayDisplay {
public:
    // The list of shots belongs to the test, because the display is handed over to the run while
    // the test reads the list afterwards.
    StandInDisplay(int framesOpen, std::vector<std::string>& shots)
        : shots_(shots), framesOpen_(framesOpen) {}
    // The count is compared before it goes up: with framesOpen at 40 the first 40 calls return
    // true and the 41st returns false, after 40 times 0.05 s, or 2.00 s.
    bool BeginFrame() override { return begun_++ < framesOpen_; }
    float FrameTime() override { return 0.05f; }
    void EndFrame() override {}
    bool Screenshot(const std::string& file, std::string&) override {
        shots_.push_back(file);
        return true;
    }
    // This text appears in brackets after the file name in the screenshot message.
    std::string FrameCost() const override { return "no drawing"; }

private:
    std::vector<std::string>& shots_;
    int framesOpen_;
    int begun_ = 0;
};

// Unlike play, race does not fall back to headless when its window fails: it returns 1 and prints
// nothing on the output. Without a display or a screenshot request it refuses before calling the
// opener at all, so the count stays 0.
TEST(RaceDisplay, NoWindowIsOneClearErrorAndHeadlessNeedsNone) {
    const WindowCase cases[] = {
        {"no display: refused, pointing to --headless", nullptr, false, false, false, 1,
         "race: no display to open a window on: race with --headless, or draw off screen with "
         "SDL_VIDEODRIVER=offscreen"},
        {"a display whose window fails", ":5", false, false, true, 1,
         "race: no window to race in: no driver here"},
        {"a screenshot with no display is drawn off screen, or refused", nullptr, false, true, true,
         1, "race: no window to race in: no driver here"},
        {"--headless: never a window", ":5", true, false, false, 0, ""},
    };
    for (const WindowCase& c : cases) {
        Desktop desktop(c.display);
        quillrun::RaceOptions options;
        // Only the headless case gets as far as racing, and this length is the 1.00 s it must
        // report.
        options.seconds = 1;
        AskForWindow(options.window, c.headless, c.screenshot, 0.5f);
        int opened = 0;
        std::ostringstream out, errors;
        EXPECT_EQ(quillrun::RunRaceCommand(options, out, errors, FailingOpener(opened)), c.code)
            << c.what;
        EXPECT_EQ(opened, c.opened ? 1 : 0) << c.what;
        if (*c.said) {
            EXPECT_EQ(errors.str(), std::string(c.said) + "\n") << c.what;
            EXPECT_EQ(out.str(), "") << c.what;
        } else {
            EXPECT_EQ(errors.str(), "") << c.what;
            EXPECT_NE(out.str().find("1.00 s raced"), std::string::npos) << out.str();
        }
    }
}

TEST(RaceDisplay, TheWindowPacesTheRaceAndItsEndGivesTheResultAsHeadless) {
    // Naming the offscreen driver lets the race ask for its window on a machine without a display,
    // where the case without a screenshot would otherwise be refused.
    ScopedVariable driver("SDL_VIDEODRIVER", "offscreen");
    struct Case {
        const char* what;
        bool screenshot, json;
        // At 0.05 s a frame, 1000 frames last 50 s, so a race with a screenshot at 1 s ends by the
        // screenshot and not by the window closing.
        int framesOpen;
        const char* out;     // found on the output
        const char* errors;  // found on the error stream
    };
    const Case cases[] = {
        {"closed by the player after 40 frames of 0.05 s", false, false, 40, "2.00 s raced",
         "race: the window was closed after 2.0 s"},
        {"a screenshot at 1 s, and the race so far", true, false, 1000,
         "the frame at 1.00 s written to shot.png (no drawing)\nlevel 0 ('race'), seed 0, the "
         "player played by the bot: 1.00 s raced",
         ""},
        {"a screenshot beside one JSON document", true, true, 1000, "\"seconds\": 1.0",
         "the frame at 1.00 s written to shot.png"},
    };
    for (const Case& c : cases) {
        quillrun::RaceOptions options;
        options.bot = true;
        options.json = c.json;
        AskForWindow(options.window, false, c.screenshot, 1);
        std::vector<std::string> shots;
        const quillrun::DisplayOpener opener = [&](engine::Engine&, const quillrun::WindowOptions&,
                                                   std::string&) {
            return std::unique_ptr<quillrun::PlayDisplay>(
                std::make_unique<StandInDisplay>(c.framesOpen, shots));
        };
        std::ostringstream out, errors;
        ASSERT_EQ(quillrun::RunRaceCommand(options, out, errors, opener), 0)
            << c.what << ": " << errors.str();
        EXPECT_NE(out.str().find(c.out), std::string::npos) << c.what << ": " << out.str();
        if (*c.errors) {
            EXPECT_NE(errors.str().find(c.errors), std::string::npos)
                << c.what << ": " << errors.str();
        } else {
            EXPECT_EQ(errors.str(), "") << c.what;
        }
        // The screenshot message goes to the error stream in this mode; on the output it would
        // make the text more than one JSON document, which accept rejects.
        if (c.json) {
            EXPECT_TRUE(nlohmann::json::accept(out.str())) << "one JSON document: " << out.str();
        }
        // Comparing the whole list also catches a second screenshot, or one taken when none was
        // asked for.
        EXPECT_EQ(shots,
                  c.screenshot ? std::vector<std::string>{"shot.png"} : std::vector<std::string>{})
            << c.what;
    }
}

}  // namespace
