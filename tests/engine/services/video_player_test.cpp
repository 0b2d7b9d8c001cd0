/*
 * Checks video import, decoding and playback against a real three-second clip. The decoder is read
 * directly in one test; elsewhere a player component is advanced by simulated frames, so the
 * expected end can be given as an exact frame number. The player runs both with and without a sink
 * for its pictures, and a clip cut in half shows that the length comes from the frames really
 * present.
 */
#include "engine/services/video_player.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/content/asset_database.h"
#include "engine/content/content_error.h"
#include "engine/core/log.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

fs::path ContentDir() {
    // A variable that is set but empty counts as not set.
    if (const char* dir = std::getenv("QUILLFEN_CONTENT_DIR"); dir && *dir) return dir;
    // Four steps up from this source file: services, engine, tests, and then the root that holds
    // the content folder.
    return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "content";
}

// The studio logo: three seconds of 480 × 270 at 30 frames a second.
const char* const kLogo = "videos/quillfen_logo.webm";

// Keeps only the time and byte count of each picture, which is enough to check order and number
// without storing the pixels.
class RecordingSink : public engine::VideoFrameSink {
public:
    void PresentVideoFrame(const engine::VideoPlayer&, const engine::VideoFrame& frame) override {
        times.push_back(frame.time);
        sizes.push_back(frame.rgba.size());
    }
    std::vector<double> times;
    std::vector<std::size_t> sizes;
};

class VideoPlayerTest : public testing_support::EngineTest {
protected:
    VideoPlayerTest() { engine.Assets().SetContentRoot(ContentDir()); }

    // The object is inactive while the player is added, so the clip and the listener are in place
    // before activation can start playback.
    engine::VideoPlayer& Player(const std::string& clip) {
        engine::SceneObject& object = Create("Logo");
        object.SetActive(false);
        auto& player = object.AddComponent<engine::VideoPlayer>();
        // The cast to a reference throws if the asset is not a video clip, so a wrong type cannot
        // pass unnoticed.
        player.clip = &dynamic_cast<engine::VideoClip&>(engine.Assets().Load(clip));
        player.loopPointReached.AddListener(
            [this](engine::VideoPlayer*) { ends.push_back(engine.GetClock().frameCount); });
        object.SetActive(true);
        return player;
    }

    // The frame number at each end reached; its size tells how often the end was announced.
    std::vector<std::int64_t> ends;
};

TEST_F(VideoPlayerTest, TheLogoClipIsImportedWithItsSizeRateAndRealLength) {
    auto& clip = dynamic_cast<engine::VideoClip&>(engine.Assets().Load(kLogo));
    EXPECT_EQ(clip.Width(), 480);
    EXPECT_EQ(clip.Height(), 270);
    EXPECT_DOUBLE_EQ(clip.FrameRate(), 30.0);
    EXPECT_NEAR(clip.Length(), 3.0, 1e-9);
    EXPECT_NEAR(clip.DeclaredLength(), 3.0, 1e-9);
    EXPECT_LT(fs::file_size(clip.File()), 400u * 1024u) << "a few hundred kilobytes at most";
}

TEST_F(VideoPlayerTest, TheDecoderGivesEveryFrameTheHeldBackOnesIncluded) {
    engine::VideoDecoder decoder(ContentDir() / "assets" / kLogo);
    engine::VideoFrame frame;
    std::vector<double> times;
    while (decoder.Next(frame)) {
        times.push_back(frame.time);
        // Four bytes a pixel: 480 × 270 × 4 = 518400.
        ASSERT_EQ(frame.rgba.size(), 480u * 270u * 4u);
    }
    // Three seconds at 30 frames a second. The first frame is at 0, so the last is at 89/30, about
    // 2.967 seconds.
    ASSERT_EQ(times.size(), 90u);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_NEAR(times.back(), 89.0 / 30.0, 1e-3);
    EXPECT_FALSE(decoder.Next(frame)) << "and stays ended";
}

TEST_F(VideoPlayerTest, HeadlessItEndsOnTheFirstFrameThatReachesTheClipsLengthOnce) {
    engine::VideoPlayer& player = Player(kLogo);
    // Stops after 179 of the 180 steps, at about 2.983 seconds, just short of the end.
    Simulate(179.0f / 60.0f, 1.0f / 60.0f);
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(player.IsPlaying());
    Tick(1.0f / 60.0f);
    EXPECT_EQ(ends, (std::vector<std::int64_t>{180}));
    // Another second of frames must neither announce the end again nor move the time past the
    // clip's length.
    Simulate(1.0f, 1.0f / 60.0f);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_DOUBLE_EQ(player.Time(), 3.0);
}

TEST_F(VideoPlayerTest, WithAFrameSinkEveryFrameIsShownAsItsTimeComes) {
    RecordingSink sink;
    // Registered under the interface's type and before the player exists, so the sink is there
    // from the first picture.
    engine.Services().Set<engine::VideoFrameSink>(sink);
    Player(kLogo);
    // 180 ticks for 90 pictures: each is presented once and not repeated on the ticks in between.
    Simulate(3.0f, 1.0f / 60.0f);
    ASSERT_EQ(sink.times.size(), 90u);
    EXPECT_TRUE(std::is_sorted(sink.times.begin(), sink.times.end()));
    EXPECT_NEAR(sink.times.back(), 89.0 / 30.0, 1e-3);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(VideoPlayerTest, AClipCutShortEndsWhereItsFramesEnd) {
    TempFolder folder;
    fs::create_directories(folder / "assets/videos");
    const std::string whole = ReadFile(ContentDir() / "assets" / kLogo);
    // Half the bytes keep the beginning of the file, so it is still recognized as a clip but runs
    // out of frames early.
    WriteFile(folder / "assets/videos/cut.webm", whole.substr(0, whole.size() / 2));
    WriteFile(folder / "assets/videos/noise.webm", std::string(4096, '\x5a'));
    engine.Assets().SetContentRoot(folder.Path());
    engine::CapturedLog log;
    engine::VideoPlayer& player = Player("videos/cut.webm");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "it is cut short"));
    const double length = player.Length();
    // The bounds are loose because half the bytes need not be half the playing time.
    EXPECT_GT(length, 0.5);
    EXPECT_LT(length, 2.9);
    Simulate(static_cast<float>(length) + 0.1f, 1.0f / 60.0f);
    ASSERT_EQ(ends.size(), 1u);
    // The end falls on the first tick at or after the length, so it may come up to one tick late;
    // the tiny extra term allows for rounding.
    EXPECT_NEAR(static_cast<double>(ends[0]) / 60.0, length, 1.0 / 60.0 + 1e-9);

    try {
        engine.Assets().Load("videos/noise.webm");
        ADD_FAILURE() << "noise taken for a clip";
    } catch (const engine::ContentError& error) {
        // The error has to name the asset, so that the bad file can be found from the message
        // alone.
        EXPECT_NE(std::string(error.what()).find("videos/noise.webm"), std::string::npos)
            << error.what();
    }
}

}  // namespace
