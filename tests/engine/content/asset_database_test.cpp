#include "engine/content/asset_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/content/content_types.h"
#include "engine/runtime/engine.h"

namespace content_test {
namespace {

namespace fs = std::filesystem;

// A note read from a plain text file: the simplest stand-in for textures, fonts and height maps.
[[maybe_unused]] const bool kNoteImporter =
    engine::RegisterAssetImporter(".note", [](const engine::AssetImport& import) {
        std::ifstream in(import.file);
        if (!in) import.Fail("the file cannot be opened");
        std::ostringstream text;
        text << in.rdbuf();
        if (text.str() == "broken\n") throw std::runtime_error("not a note");
        auto note = std::make_unique<ContentNote>();
        note->text = text.str();
        return note;
    });

class AssetDatabaseTest : public ::testing::Test {
protected:
    engine::Engine engine;
    fs::path root = fs::temp_directory_path() / ("assets-" + std::to_string(::getpid()));

    AssetDatabaseTest() {
        fs::create_directories(root / "assets/notes");
        engine.Assets().SetContentRoot(root);
    }
    ~AssetDatabaseTest() override { fs::remove_all(root); }

    void Write(const char* path, const char* text) {
        std::ofstream(root / "assets" / path) << text;
    }
};

TEST_F(AssetDatabaseTest, AnImporterMakesTheAssetsOfItsExtensionOncePerPath) {
    Write("notes/hello.note", "hi\n");
    auto& note = dynamic_cast<ContentNote&>(engine.Assets().Load("notes/hello.note"));
    EXPECT_EQ(note.text, "hi\n");
    EXPECT_EQ(note.Name(), "hello");
    EXPECT_EQ(note.Path(), "notes/hello.note");
    EXPECT_EQ(note.OwningEngine(), &engine);
    EXPECT_EQ(&engine.Assets().Load("notes/hello.note"), &note);
}

TEST_F(AssetDatabaseTest, ARefusedImportNamesTheFileAndLeavesNothingBehind) {
    Write("notes/bad.note", "broken\n");
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"notes/bad.note", "assets/notes/bad.note: not a note"},
        {"notes/missing.note", "assets/notes/missing.note: the file cannot be opened"},
        {"../outside.note", "assets/../outside.note: the path may not contain '.' or '..' parts"},
    };
    for (const auto& c : cases) {
        const std::size_t before = engine.Assets().Count();
        try {
            engine.Assets().Load(c.path);
            ADD_FAILURE() << "accepted " << c.path;
        } catch (const engine::ContentError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_EQ(engine.Assets().Count(), before) << c.path;
    }
}

TEST_F(AssetDatabaseTest, ACloneCopiesTheAuthoredFieldsAndBelongsToNoFile) {
    auto& next = engine.Assets().Create<ContentNote>("next");
    auto& original = engine.Assets().Create<ContentNote>("original");
    original.text = "shared";
    original.next = next;
    ASSERT_TRUE(engine.Assets().AssignPath(original, "notes/original"));

    ContentNote& copy = engine.Assets().Clone(original);
    EXPECT_NE(&copy, &original);
    EXPECT_EQ(copy.text, "shared");
    EXPECT_EQ(copy.next.Get(), &next) << "links keep their targets";
    EXPECT_EQ(copy.Name(), "original");
    EXPECT_TRUE(copy.Path().empty());
    copy.text = "mine";
    EXPECT_EQ(original.text, "shared");

    class Unregistered : public engine::Asset {};
    auto& odd = engine.Assets().Create<Unregistered>("odd");
    EXPECT_THROW(engine.Assets().Clone(odd), std::invalid_argument);
}

}  // namespace
}  // namespace content_test
