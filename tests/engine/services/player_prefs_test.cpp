/*
 * Checks how a plain key-value store reaches its JSON file and what it does when the file is
 * damaged, unreadable or cannot be written. Changes gather in memory and are written after a
 * frame, on a flush or when the store is destroyed, and a second store on the same path shows what
 * arrived. Damaged files are moved aside and replaced, while a path that cannot be read is left
 * untouched and the store works from memory. File identity, captured log lines and the folder's
 * contents serve as evidence.
 */
#include "engine/services/player_prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// The file's identity: every write renames a new file over the old one.
ino_t Inode(const fs::path& file) {
    // The keyword is needed because a function has the same name. A missing file gives 0, which
    // callers must rule out before comparing two results.
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Returns paths and not a count, because the text of the file set aside is compared as well.
std::vector<fs::path> SetAside(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

TEST(PlayerPrefsTest, ValuesAndAttributesOutliveTheStoreAndDeleteAllKeepsTheAttributes) {
    TempFolder folder;
    const fs::path file = folder / "prefs.json";
    {
        engine::PlayerPrefs prefs(file);
        EXPECT_FALSE(prefs.Get("volume"));
        prefs.Set("volume", "7");
        // Quotes, a line break and a letter outside ASCII have to survive being escaped in JSON
        // and read back.
        prefs.Set("name", "Zoë \"quoted\"\n");
        prefs.SetAttribute("cipher", "none");
        prefs.Set("gone", "x");
        prefs.DeleteKey("gone");
    }
    engine::PlayerPrefs again(file);
    EXPECT_EQ(again.Get("volume"), "7");
    EXPECT_EQ(again.Get("name"), "Zoë \"quoted\"\n");
    EXPECT_FALSE(again.HasKey("gone"));
    EXPECT_EQ(again.Attribute("cipher"), "none");
    // Loading a file does not count as a change, so merely opening a store causes no write.
    EXPECT_FALSE(again.HasPendingChanges());

    again.DeleteAll();
    // Flushed explicitly because this store is still alive when the next one opens the file.
    ASSERT_TRUE(again.Flush());
    engine::PlayerPrefs wiped(file);
    EXPECT_TRUE(wiped.Values().empty());
    EXPECT_EQ(wiped.Attribute("cipher"), "none");
}

TEST(PlayerPrefsTest, AFrameWritesOnlyWhenAValueChanged) {
    TempFolder folder;
    const fs::path file = folder / "prefs.json";
    engine::Engine engine;
    engine::PlayerPrefs& prefs = engine::PlayerPrefs::Open(engine, file);
    EXPECT_EQ(&engine::PlayerPrefs::Open(engine, file), &prefs) << "one store an engine";

    // Two changes within one frame; only the later value is expected in the file.
    prefs.Set("level", "1");
    prefs.Set("level", "2");
    EXPECT_FALSE(fs::exists(file)) << "values reach the disk after the frame";
    // Each frame is followed by a wait for the writer, which the frame itself never does.
    const auto frame = [&] {
        engine.Tick(0.02f);
        EXPECT_TRUE(prefs.Flush());
    };
    frame();
    const ino_t written = Inode(file);
    // Without this, a file missing both times would pass for one left alone.
    ASSERT_NE(written, 0u);
    EXPECT_EQ(engine::PlayerPrefs(file).Get("level"), "2");

    prefs.Set("level", "2");  // the same value: nothing changes
    frame();
    frame();
    EXPECT_EQ(Inode(file), written);

    prefs.Set("level", "3");
    frame();
    // The new file exists beside the old one until the rename, so the two cannot share an inode
    // number.
    EXPECT_NE(Inode(file), written);

    engine::Engine other;
    EXPECT_EQ(engine::PlayerPrefs::Find(other), nullptr) << "another engine has its own";
}

TEST(PlayerPrefsTest, AFailedWriteIsSaidOnceAndTriedAgainAtTheNextChange) {
    TempFolder folder;
    const fs::path file = folder / "gone/prefs.json";
    fs::create_directory(folder / "gone");
    engine::Engine engine;
    engine::PlayerPrefs& prefs = engine::PlayerPrefs::Open(engine, file);
    // The folder was there when the store opened and goes only now, so it is the write that fails
    // and not the opening.
    fs::remove_all(folder / "gone");
    engine::CapturedLog log;
    prefs.Set("level", "1");
    // Flushed at once, so that the failure is in before any frame: a frame that finds it
    // leaves the values unsaved, and a flush after that writes them again.
    EXPECT_FALSE(prefs.Flush());
    for (int i = 0; i < 5; ++i) engine.Tick(0.02f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << "said once, not tried every frame";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the preferences cannot be saved"));

    fs::create_directory(folder / "gone");
    // Bringing the folder back is not enough by itself; a new change is what sets off the next
    // attempt, and it carries the earlier value along.
    prefs.Set("volume", "7");
    engine.Tick(0.02f);
    EXPECT_TRUE(prefs.Flush());
    engine::PlayerPrefs again(file);
    EXPECT_EQ(again.Get("level"), "1") << "the failed write's values come with the next";
    EXPECT_EQ(again.Get("volume"), "7");
}

// One row of the table below: a name for the test and the exact text put in the file.
struct DamagedFile {
    const char* name;
    std::string text;
};

class DamagedPreferencesTest : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedPreferencesTest, AreSetAsideAndTheStoreStartsEmpty) {
    TempFolder folder;
    const fs::path file = folder / "prefs.json";
    WriteFile(file, GetParam().text);
    engine::CapturedLog log;
    {
        engine::PlayerPrefs prefs(file);
        EXPECT_TRUE(prefs.Values().empty());
        // Moving the damaged file away frees its path, so the store can go on saving there.
        EXPECT_TRUE(prefs.Persistent());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "cannot be used"));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "the game starts with defaults"));
        prefs.Set("level", "1");
    }
    // Looked up after the store is gone, when its replacement file has been written too; only the
    // damaged one carries the mark.
    const auto aside = SetAside(folder.Path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), GetParam().text) << "the damaged file is kept as it was";
    EXPECT_EQ(engine::PlayerPrefs(file).Get("level"), "1");
}

// Made by the store's own formatter, so the truncated case is wrong only because half of it is
// missing.
std::string Valid() {
    return engine::PlayerPrefs::Format({{{"level", "3"}, {"vibrations", "1"}}, {}});
}

// A xorshift generator with a fixed start, so each run tries the same 300 bytes. The start must
// not be zero, since shifts and exclusive-ors would then yield zeros for ever.
std::string RandomBytes() {
    std::string bytes;
    std::uint32_t x = 2463534242u;
    for (int i = 0; i < 300; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes.push_back(static_cast<char>(x & 0xFF));
    }
    return bytes;
}

// The rows go from text that is not JSON to well-formed JSON with a wrong format name, version,
// value type or member. The names use only letters and underscores, because they become part of
// the test names.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedPreferencesTest,
    ::testing::Values(
        DamagedFile{"truncated", Valid().substr(0, Valid().size() / 2)}, DamagedFile{"empty", ""},
        DamagedFile{"random_bytes", RandomBytes()},
        DamagedFile{"another_format", R"({"magic": "something else", "version": 1})"},
        DamagedFile{"newer_version", R"({"magic": "quillfen-preferences", "version": 2})"},
        DamagedFile{"value_not_text",
                    R"({"magic": "quillfen-preferences", "version": 1, "values": {"a": 1}})"},
        DamagedFile{"unknown_member",
                    R"({"magic": "quillfen-preferences", "version": 1, "extra": {}})"},
        DamagedFile{"nested_too_deep", std::string(300, '[') + std::string(300, ']')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerPrefsTest, AFileThatCannotBeReadIsLeftAloneAndTheStoreRunsInMemory) {
    TempFolder folder;
    const fs::path file = folder / "prefs.json";
    fs::create_directory(file);  // something that is not a file, where the file should be
    engine::CapturedLog log;
    {
        engine::PlayerPrefs prefs(file);
        EXPECT_FALSE(prefs.Persistent());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot be read"));
        prefs.Set("level", "1");
        EXPECT_EQ(prefs.Get("level"), "1");
        // With no file to write to, a flush has nothing left to do and reports success.
        EXPECT_TRUE(prefs.Flush());
    }
    // Checked after the store is destroyed, so a write on the way out would show here as well.
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(SetAside(folder.Path()).empty());
}

TEST(PlayerPrefsTest, RefusesTextThatIsNotUtf8AndSweepsAwayTemporariesOfCutWrites) {
    TempFolder folder;
    const fs::path file = folder / "prefs.json";
    WriteFile(folder / "prefs.json.tmp-a1B2c3", "half a write");
    // The same temporary mark after another file's name: the sweep must match the whole name and
    // not just the ending.
    WriteFile(folder / "other.json.tmp-a1B2c3", "not ours");
    engine::CapturedLog log;
    engine::PlayerPrefs prefs(file);
    EXPECT_FALSE(fs::exists(folder / "prefs.json.tmp-a1B2c3"));
    EXPECT_TRUE(fs::exists(folder / "other.json.tmp-a1B2c3"));

    // The byte 0xFF occurs nowhere in UTF-8, and 0xC3 below opens a two-byte sequence that never
    // ends. Values and keys are both checked.
    EXPECT_FALSE(prefs.Set("name", "\xff\xfe"));
    EXPECT_FALSE(prefs.Set("\xc3", "x"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "UTF-8"));
    EXPECT_TRUE(prefs.Values().empty());
    // A refused change leaves nothing behind that would cause a write.
    EXPECT_FALSE(prefs.HasPendingChanges());
}

}  // namespace
