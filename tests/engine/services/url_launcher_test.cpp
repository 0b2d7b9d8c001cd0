/*
 * Checks which addresses are handed to an external opener program, how they arrive there, and how
 * failures are reported. A small shell script takes the opener's place and appends its arguments
 * to a file, which the tests read back once ticking the engine has brought the count of running
 * openers to zero. Refused addresses must leave that file absent.
 */
#include "engine/services/url_launcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::UrlLauncher;

// A stand-in for the desktop's opener: it writes down how many arguments it was given and each
// one on a line of its own.
class UrlLauncherTest : public testing_support::EngineTest {
protected:
    // The process id keeps test programs running at the same time out of each other's folders.
    fs::path folder = fs::temp_directory_path() / ("opener-" + std::to_string(::getpid()));
    fs::path record = folder / "opened.txt";
    UrlLauncher& launcher = UrlLauncher::Of(engine);

    UrlLauncherTest() {
        fs::create_directories(folder);
        const fs::path opener = folder / "opener";
        // The shell's printf repeats its format for each argument, so an opener given one address
        // adds "1" and then the address. The temporary stream closes at the end of the statement,
        // so the script is complete before anything runs it.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" << record.string()
                              << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        launcher.SetOpener(opener.string());
    }
    ~UrlLauncherTest() override { fs::remove_all(folder); }

    // Opens the address and waits for the opener to finish.
    bool OpenAndWait(const char* url) {
        const bool started = launcher.Open(url);
        // Opening returns while the opener may still be running; its end is noticed during ticks.
        EXPECT_TRUE(TickUntil([&] { return launcher.Running() == 0; }));
        return started;
    }
    std::string Opened() {
        std::ifstream in(record);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(UrlLauncherTest, WebAndMailAddressesGoToTheOpenerAsOneArgument) {
    EXPECT_TRUE(OpenAndWait("https://example.com/a?b=1&c=2"));
    // What a shell would act on reaches the opener untouched.
    EXPECT_TRUE(engine::OpenUrl("HTTP://example.com/$(touch pwned);`id` x"));
    // The free function goes through the same launcher, so this count covers its opener too.
    EXPECT_TRUE(TickUntil([&] { return launcher.Running() == 0; }));
    EXPECT_TRUE(OpenAndWait("mailto:studio@example.com"));
    EXPECT_EQ(Opened(),
              "1\nhttps://example.com/a?b=1&c=2\n"
              "1\nHTTP://example.com/$(touch pwned);`id` x\n"
              "1\nmailto:studio@example.com\n");
    // A relative path, because a shell acting on the address would have created the file in the
    // working directory.
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(UrlLauncherTest, AnyOtherAddressIsRefusedWithALogLine) {
    engine::CapturedLog log;
    // Among these are a local path, an option-like word, an address without a scheme and a scheme
    // broken by a space.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "-h", "", "example.com",
                            "ht tp://x", "/usr/bin/xterm"}) {
        EXPECT_FALSE(launcher.Open(url)) << url;
        EXPECT_TRUE(log.Contains(
            engine::LogLevel::Error,
            std::string("'") + url + "' is not opened: only http, https and mailto addresses are"))
            << url;
    }
    EXPECT_EQ(launcher.Running(), 0u);
    // The opener creates this file whenever it runs, so its absence shows that it was never
    // started.
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(UrlLauncherTest, AnOpenerThatCannotStartOrFailsIsLogged) {
    engine::CapturedLog log;
    launcher.SetOpener((folder / "no-such-opener").string());
    EXPECT_FALSE(launcher.Open("https://example.com"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "could not start"));

    // This standard command starts and then exits with status 1. Opening therefore reports
    // success, and the failure is known only after the ticks have collected the exit status.
    launcher.SetOpener("false");
    EXPECT_TRUE(launcher.Open("https://example.com"));
    ASSERT_TRUE(TickUntil([&] { return launcher.Running() == 0; }));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "false did not open 'https://example.com' (exit status 1)"));
}

}  // namespace
