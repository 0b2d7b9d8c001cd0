/*
 * Drives an encrypted key-value store laid over a plain preferences file, largely by playing
 * launches: one scope sets values, leaving it puts them on disk, and a later scope opens the same
 * file. In between, a test may read the raw text, change the password or limits, or damage an
 * entry, then check what still opens and what is logged. The tests reach beneath the encryption
 * through the plain store, which holds each sealed value under the hash of its name. The last test
 * forks real writers and kills them to see that no half-written state is ever read back.
 */
#include "engine/services/encrypted_player_prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/content/project.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/runtime/engine.h"
#include "engine/services/player_prefs.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using engine::EncryptedPlayerPrefs;
using engine::KeyDerivation;
using engine::PlayerPrefs;
using testing_support::ReadFile;
using testing_support::TempFolder;

constexpr const char* kPassword = "tEst9pAssw0rd!x";
constexpr const char* kSalt = "Content Fixture-tEst9pAssw0rd!x";

class EncryptedPlayerPrefsTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Must stay below the folder: members are initialized in the order they are declared, and this
    // one is built from it.
    fs::path file = folder / "prefs.json";

    // A launch of the game: the preferences and the store over them, with the least limits.
    struct Launch {
        // Declared before the store, which is built over it, so it is also destroyed after the
        // store.
        PlayerPrefs prefs;
        EncryptedPlayerPrefs store;
        Launch(const fs::path& file, const char* password = kPassword,
               KeyDerivation limits = KeyDerivation::Minimum)
            : prefs(file), store(prefs, password, kSalt, limits) {}
    };

    // Counts the files whose name carries the mark of a file set aside; each comparison adds 0 or
    // 1.
    int SetAsideCount() const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder.Path()))
            count += entry.path().filename().string().find(".corrupt-") != std::string::npos;
        return count;
    }
};

TEST_F(EncryptedPlayerPrefsTest, ValuesOpenOnTheNextLaunchAndTheFileShowsNeitherKeysNorValues) {
    {
        Launch first(file);
        first.store.SetInt("current_level", 3);
        first.store.SetString("last_review_request_date", "03/07/2024 14:05:09");
    }
    // Read only after the first launch has gone out of scope, since nothing here flushes
    // explicitly.
    const std::string text = ReadFile(file);
    for (const char* secret : {"current_level", "last_review", "03/07/2024", kPassword})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // The header stays readable because the derivation settings are needed before there is a key
    // to open anything with.
    for (const char* header : {"quillfen-preferences", "argon2id13", "opsLimit", "memLimit"})
        EXPECT_NE(text.find(header), std::string::npos) << header;

    Launch second(file);
    EXPECT_EQ(second.store.GetInt("current_level", 0), 3);
    EXPECT_EQ(second.store.GetString("last_review_request_date", "01/01/2000"),
              "03/07/2024 14:05:09");
    // The lookup succeeds only if the hash of a name comes out the same on every launch with the
    // same password and salt.
    EXPECT_TRUE(second.prefs.HasKey(second.store.HashOf("current_level")));
    EXPECT_EQ(second.store.HashOf("current_level").size(), 64u);
    EXPECT_EQ(second.store.GetInt("missing", -1), -1);
}

TEST_F(EncryptedPlayerPrefsTest, TextsReadAsIntegersOnlyWhenTheyAreWholeDecimalNumbers) {
    Launch launch(file);
    // The fallback is -1, so a row expecting -1 means the text was refused. "7 " fails for its
    // trailing space, and 99999999999 because it exceeds the largest 32-bit int, 2147483647.
    const std::pair<const char*, int> cases[] = {
        {"12", 12}, {"-4", -4}, {"0", 0}, {"7 ", -1}, {"x", -1}, {"", -1}, {"99999999999", -1}};
    for (const auto& [text, expected] : cases) {
        launch.store.SetString("value", text);
        EXPECT_EQ(launch.store.GetInt("value", -1), expected) << '"' << text << '"';
    }
}

TEST_F(EncryptedPlayerPrefsTest, ADamagedOrMovedValueReadsAsAbsentWithAWarningNamingItsHash) {
    // Copied out of the scope because the first launch is gone by the time the log is searched for
    // them.
    std::string levelHash, dateHash;
    {
        Launch first(file);
        first.store.SetInt("current_level", 3);
        first.store.SetInt("vibrations", 0);
        first.store.SetString("last_review_request_date", "03/07/2024 14:05:09");
        levelHash = first.store.HashOf("current_level");
        dateHash = first.store.HashOf("last_review_request_date");
        // Tamper with one value, and copy another over a third key.
        std::string sealed = *first.prefs.Get(levelHash);
        // Changes one character in the middle whatever it was: an 'A' becomes 'B', anything else
        // becomes 'A'.
        sealed[sealed.size() / 2] = sealed[sealed.size() / 2] == 'A' ? 'B' : 'A';
        first.prefs.Set(levelHash, sealed);
        // This copy is intact and sealed with the right key, so it can be refused only if a sealed
        // value is bound to the name it was stored under.
        first.prefs.Set(dateHash, *first.prefs.Get(first.store.HashOf("vibrations")));
    }
    // Captured before the launch, so that warnings given while opening count as well.
    engine::CapturedLog log;
    Launch second(file);
    EXPECT_EQ(second.store.GetInt("current_level", 0), 0);
    EXPECT_FALSE(second.store.HasKey("last_review_request_date"));
    EXPECT_EQ(second.store.GetInt("vibrations", 1), 0) << "the rest of the store still opens";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, levelHash));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, dateHash));
    // A second read of the same bad value must stay silent: the two warnings are one for each
    // damaged key.
    second.store.GetInt("current_level", 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2) << "one warning a key";
    // Damage to single values does not condemn the whole file, which stays in place.
    EXPECT_EQ(SetAsideCount(), 0);

    second.store.SetInt("current_level", 1);  // a new value heals the key
    EXPECT_EQ(second.store.GetInt("current_level", 0), 1);
}

TEST_F(EncryptedPlayerPrefsTest, AFileSealedOtherwiseIsSetAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        const char* password;
        KeyDerivation limits;
        const char* attribute;  // damaged in the file, or null
    };
    // The first two rows leave the file intact and open it with something else; the last two open
    // it with the right password after damaging its header. All four must end the same way.
    const Case cases[] = {
        {"another password", "another9passwd#", KeyDerivation::Minimum, nullptr},
        {"other limits", kPassword, KeyDerivation::Interactive, nullptr},
        {"a damaged check value", kPassword, KeyDerivation::Minimum, "check"},
        {"a damaged cipher name", kPassword, KeyDerivation::Minimum, "cipher"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so the count of files set aside is its own.
        fs::remove_all(folder.Path());
        fs::create_directories(folder.Path());
        {
            Launch first(file);
            first.store.SetInt("current_level", 3);
            // Changed through the plain store, after the encrypted one has written its header, and
            // saved on leaving the scope; the text read below already holds the damage.
            if (c.attribute) first.prefs.SetAttribute(c.attribute, "damaged");
        }
        const std::string before = ReadFile(file);
        engine::CapturedLog log;
        {
            Launch second(file, c.password, c.limits);
            EXPECT_EQ(second.store.GetInt("current_level", 0), 0);
            // The old entries are dropped from the plain store too, not merely left unreadable
            // beside the new ones.
            EXPECT_TRUE(second.prefs.Values().empty());
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "the game starts with defaults"));
            second.store.SetInt("current_level", 1);
        }
        EXPECT_EQ(SetAsideCount(), 1);
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
                EXPECT_EQ(ReadFile(entry.path()), before) << "kept as it was";
            }
        }
        // Opening with the second launch's password and limits shows that the replacement file was
        // sealed with those, not with the first ones.
        Launch third(file, c.password, c.limits);
        EXPECT_EQ(third.store.GetInt("current_level", 0), 1) << "the new store opens";
    }
}

TEST_F(EncryptedPlayerPrefsTest, DeleteAllWipesEveryKeyAndTheStoreStillOpens) {
    {
        Launch first(file);
        first.store.SetInt("current_level", 3);
        // An entry the encrypted store did not write; wiping takes it along with the rest.
        first.prefs.Set("plain", "kept by someone else");
        first.store.DeleteAll();
        EXPECT_TRUE(first.prefs.Values().empty());
        // Written after the wipe, this opens on the next launch without a warning only if the
        // header still matches the key in use.
        first.store.SetInt("reset_version", 0);
    }
    engine::CapturedLog log;
    Launch second(file);
    EXPECT_FALSE(second.store.HasKey("current_level"));
    EXPECT_EQ(second.store.GetString("reset_version", "-1"), "0");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(EncryptedPlayerPrefsTest, SettingTheValueAlreadyThereChangesNothing) {
    Launch launch(file);
    launch.store.SetInt("vibrations", 1);
    // Clears the pending changes first, so that the next check sees only the effect of repeating
    // the value.
    ASSERT_TRUE(launch.prefs.Flush());
    launch.store.SetInt("vibrations", 1);
    EXPECT_FALSE(launch.prefs.HasPendingChanges());
    launch.store.SetInt("vibrations", 0);
    EXPECT_TRUE(launch.prefs.HasPendingChanges());
}

TEST_F(EncryptedPlayerPrefsTest, ListShowsEveryStoredKeyAndTheValuesThatOpen) {
    Launch launch(file);
    launch.store.SetInt("current_level", 2);
    launch.prefs.Set("stray", "not sealed");
    const auto entries = launch.store.List();
    ASSERT_EQ(entries.size(), 2u);
    // Entries are told apart by their stored key, so no order is assumed. One that does not open
    // is still listed, with no value.
    for (const auto& entry : entries) {
        if (entry.storedKey == launch.store.HashOf("current_level")) {
            EXPECT_EQ(entry.value, "2");
        } else {
            EXPECT_EQ(entry.storedKey, "stray");
            EXPECT_FALSE(entry.value);
        }
    }
}

TEST_F(EncryptedPlayerPrefsTest, EachEngineOpensItsOwnStoreOnce) {
    engine::Engine engine;
    PlayerPrefs& prefs = PlayerPrefs::Open(engine, file);
    EncryptedPlayerPrefs& store =
        EncryptedPlayerPrefs::Open(engine, prefs, kPassword, kSalt, KeyDerivation::Minimum);
    // The different password has no effect here, because the engine already has its store and gets
    // that one back.
    EXPECT_EQ(&EncryptedPlayerPrefs::Open(engine, prefs, "other", kSalt, KeyDerivation::Minimum),
              &store);
    EXPECT_EQ(EncryptedPlayerPrefs::Find(engine), &store);
    engine::Engine other;
    // Looking for a store does not create one.
    EXPECT_EQ(EncryptedPlayerPrefs::Find(other), nullptr);
}

// A process writes in a burst, state after state (every key of state n holds n), and is killed at
// a moment picked from a seeded sequence; after each kill the file must open to a whole state no
// older than the last one seen.
TEST_F(EncryptedPlayerPrefsTest, AKillAtAnyMomentLeavesTheOldStateOrTheNew) {
    // The length runs from 0 to 96 and wraps, so the file grows and shrinks between states: 96
    // gives 96 characters, 97 none, 100 three.
    const auto filler = [](int n) { return std::string(static_cast<std::size_t>(n % 97), 'x'); };
    // The fixed seed repeats the delays, though where a kill lands still depends on scheduling.
    engine::Random moments(13);
    int last = 0;
    for (int round = 0; round < 40; ++round) {
        // The child reports through this pipe that its store is open, so the delay before the kill
        // is not spent on starting up.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            engine::Log::SetConsoleEnabled(false);
            Launch writer(file);
            // Continues from the state on disk, so the numbers rise across rounds and can be
            // compared with the last one seen.
            int n = writer.store.GetInt("a", 0);
            // Leaves at once, without running the exit handlers and destructors copied from the
            // test process.
            if (::write(ready[1], "r", 1) != 1) ::_exit(1);
            // Ends only by the kill. All three values are set before the one save, so a file with
            // "a" at 8 and "b" at 7 would be a torn state.
            for (;;) {
                ++n;
                writer.store.SetInt("a", n);
                writer.store.SetInt("b", n);
                writer.store.SetString("c", filler(n));
                writer.prefs.Save();
            }
        }
        ::close(ready[1]);
        char signal = 0;
        // Waits for the child's byte. With the parent's writing end closed, a child that dies
        // early makes this return 0 instead of blocking for ever.
        ASSERT_EQ(::read(ready[0], &signal, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(moments.Range(0, 15000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Makes sure the child died from the signal and did not leave by itself.
        ASSERT_TRUE(WIFSIGNALED(status));

        engine::CapturedLog log;
        Launch reader(file);
        const int a = reader.store.GetInt("a", 0);
        EXPECT_EQ(reader.store.GetInt("b", 0), a) << "round " << round;
        // A kill before the first save leaves nothing to read: "a" falls back to 0 and "c" to an
        // empty text.
        EXPECT_EQ(reader.store.GetString("c", ""), a == 0 ? "" : filler(a)) << "round " << round;
        EXPECT_GE(a, last) << "round " << round;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << "round " << round;
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << "round " << round;
        last = a;
    }
    EXPECT_EQ(SetAsideCount(), 0);
    // Over 40 rounds this takes more than one new state a round on average, so the checks above
    // did not pass on idle writers.
    EXPECT_GT(last, 40) << "the writers got somewhere";
}

}  // namespace
