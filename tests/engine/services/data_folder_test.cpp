/*
 * Checks how the data folder is chosen and created. A folder set on the engine wins, then the
 * environment variable for it, then the user's data folder with the game's name added. The tests
 * replace the variables for a while, so the result does not depend on the machine.
 */
#include "engine/services/data_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/runtime/engine.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ScopedEnvironment;

TEST(DataFolderTest, ASetFolderThenTheEnvironmentThenTheUsersDataFolder) {
    engine::Engine engine;
    // Cleared, so a value set on the machine cannot win over the two below.
    ScopedEnvironment data("QUILLFEN_DATA_DIR", nullptr);
    ScopedEnvironment xdg("XDG_DATA_HOME", "/tmp/xdg");
    ScopedEnvironment home("HOME", "/home/player");
    EXPECT_EQ(engine::DataFolder::Of(engine, "Game"), fs::path("/tmp/xdg/Game"));
    {
        ScopedEnvironment relative("XDG_DATA_HOME", "relative/path");  // ignored, as the rule says
        EXPECT_EQ(engine::DataFolder::Of(engine, "Game"),
                  fs::path("/home/player/.local/share/Game"));
    }
    ScopedEnvironment chosen("QUILLFEN_DATA_DIR", "/tmp/chosen");
    // Taken as it stands, without the game's name added.
    EXPECT_EQ(engine::DataFolder::Of(engine, "Game"), fs::path("/tmp/chosen"));
    engine::DataFolder::Set(engine, "/tmp/set");
    EXPECT_EQ(engine::DataFolder::Of(engine, "Game"), fs::path("/tmp/set"));
    engine::Engine other;
    EXPECT_EQ(engine::DataFolder::Of(other, "Game"), fs::path("/tmp/chosen")) << "per engine";
    // Setting an empty path undoes the earlier choice, and the environment decides again.
    engine::DataFolder::Set(engine, {});
    EXPECT_EQ(engine::DataFolder::Of(engine, "Game"), fs::path("/tmp/chosen"));
}

TEST(DataFolderTest, EnsureMakesTheFolderOrSaysWhyItCannot) {
    engine::Engine engine;
    // The process id keeps runs at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("data-" + std::to_string(::getpid()));
    engine::DataFolder::Set(engine, root / "a" / "b");
    EXPECT_EQ(engine::DataFolder::Ensure(engine, "Game"), root / "a" / "b");
    EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
    // The temporary stream closes at the end of the statement, so a plain file is in place where
    // Ensure needs a folder.
    std::ofstream(root / "file") << "x";
    engine::DataFolder::Set(engine, root / "file");
    EXPECT_THROW(engine::DataFolder::Ensure(engine, "Game"), std::runtime_error);
    fs::remove_all(root);
}

}  // namespace
