/*
 * Turns the window options of a command line into a WindowOptions and paces the frames of a game
 * shown in a window. The options are checked while parsing; DisplayFrames then reads them in each
 * frame through the reference it holds, so they and the display must outlive it. For each frame
 * the caller runs Begin, FrameTime, its own tick and Finish, and after the last one MissedShot.
 */
#include "app/display.h"

#include <fmt/core.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "app/number_checks.h"
#include "engine/render/texture2d.h"

namespace quillrun {
namespace {

// The largest picture a screenshot can read back.
constexpr int kLargestSide = engine::Texture2D::kMaxSize;

// "WxH", each side from 1 to kLargestSide pixels.
bool ParseSize(const std::string& text, int& width, int& height) {
    // Splits at the first 'x': "1280x720" gives "1280" and "720", while "1280x720x2" leaves
    // "720x2", which the digit test refuses.
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const auto side = [](const std::string& digits, int& into) {
        // At most five digits reach stoi, so it cannot overflow; signs, spaces and empty sides are
        // refused here too.
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const int value = std::stoi(digits);
        if (value < 1 || value > kLargestSide) return false;
        into = value;
        return true;
    };
    // Both sides are parsed into locals first, so a refused text such as "640x0" leaves the
    // caller's width and height untouched.
    int w = 0, h = 0;
    if (!side(text.substr(0, x), w) || !side(text.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

CLI::Validator SizeText() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int w = 0, h = 0;
            return ParseSize(text, w, h)
                       ? std::string()
                       : fmt::format("Value {} is not a size WxH of 1 to {} pixels a side", text,
                                     kLargestSide);
        },
        "WxH");
}

}  // namespace

bool DisplayPresent() {
    // A variable that is set but empty counts as absent.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

void AddWindowOptions(CLI::App& command, WindowOptions& options, const std::string& headlessHelp) {
    CLI::Option* headless = command.add_flag("--headless", options.headless, headlessHelp);
    CLI::Option* at = command
                          .add_option("--at", options.screenshotAt,
                                      "Game time in seconds of the frame --screenshot writes")
                          ->check(FiniteNumber() & CLI::Range(0.0f, 3600.0f));
    CLI::Option* screenshot =
        command
            .add_option("--screenshot", options.screenshotFile,
                        "Write the frame drawn at --at seconds of game time to FILE as a PNG "
                        "image, then stop; the game plays as headless (the scripted finger or "
                        "the bot, frames of 1/fps), drawn off screen when no display is present")
            ->excludes(headless)
            ->needs(at);
    // Together with needs(at) above, this makes the two options a pair: either one alone is a
    // parse error.
    at->needs(screenshot);
    // The callback ignores ParseSize's result because the check has already refused a bad text. It
    // holds `options` by reference, so that object must live until the command line is parsed.
    command
        .add_option_function<std::string>(
            "--size",
            [&options](const std::string& text) { ParseSize(text, options.width, options.height); },
            "Size of the window's drawing area in pixels, WxH")
        ->check(SizeText())
        ->default_str("1280x720");
    command
        .add_option_function<std::string>(
            "--vsync", [&options](const std::string& text) { options.vsync = text == "on"; },
            "Wait for the display's refresh before showing each frame: on or off")
        ->check(CLI::IsMember({"on", "off"}))
        ->default_str("on");
}

std::string MissingFolder(const std::string& option, const std::string& file) {
    const std::filesystem::path folder = std::filesystem::absolute(file).parent_path();
    // Made absolute first: a bare "shot.png" has an empty parent path, which would not pass as a
    // folder, while its absolute form names the working directory.
    std::error_code ignored;
    if (std::filesystem::is_directory(folder, ignored)) return {};
    return fmt::format("{}: the folder {} does not exist", option, folder.string());
}

bool DisplayFrames::Begin() {
    closed_ = !display_.BeginFrame();
    return !closed_;
}

DisplayFrames::End DisplayFrames::Finish(double gameTime, const std::string& product,
                                         std::ostream& said, std::ostream& errors) {
    // The small tolerance absorbs rounding in summed steps: 120 frames of 1/60 may add up to just
    // under 2, and --at 2 should still take that frame.
    if (!options_.Shooting() || gameTime + 1e-6 < options_.screenshotAt) {
        display_.EndFrame();
        return End::Shown;
    }
    std::string why;
    // Taken before EndFrame, since Screenshot reads the frame that is drawn but not yet shown.
    if (!display_.Screenshot(options_.screenshotFile, why)) {
        errors << "--screenshot: " << why << '\n';
        return End::Failed;
    }
    shot_ = true;
    said << fmt::format("{}: the frame at {:.2f} s written to {} ({})\n", product, gameTime,
                        options_.screenshotFile, display_.FrameCost());
    return End::Shot;
}

bool DisplayFrames::MissedShot(double gameTime, std::ostream& errors) const {
    // shot_ is set only after a successful write, so a failed screenshot still counts as missed if
    // this is asked.
    if (!options_.Shooting() || shot_) return false;
    errors << fmt::format("--screenshot: the run ended at {:.2f} s, before --at {} s\n", gameTime,
                          options_.screenshotAt);
    return true;
}

}  // namespace quillrun
