/*
 * Loads assets from a content folder written afresh for each test and checks the objects, or the
 * exact error text, that come back. Two importers, registered as the program starts, turn small
 * text files into notes: one makes a single asset, the other also adds named parts. A test writes
 * its files below the assets folder, then loads them by paths relative to it. The refusal tests
 * compare the asset count before and after, since a failed load must undo whatever it had already
 * added.
 */
#include "engine/content/asset_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/content/content_io.h"
#include "engine/content/content_types.h"
#include "engine/content/json_file.h"
#include "engine/runtime/engine.h"

namespace content_test {
namespace {

namespace fs = std::filesystem;

// A note read from a plain text file: the simplest stand-in for textures, fonts and height maps.
[[maybe_unused]] const bool kNoteImporter =
    engine::RegisterAssetImporter(".note", [](const engine::AssetImport& import) {
        std::ifstream in(import.file);
        // Fail ends the import with the file's name put before this message, as the missing.note
        // case expects.
        if (!in) import.Fail("the file cannot be opened");
        std::ostringstream text;
        text << in.rdbuf();
        // An ordinary exception from an importer also reaches the caller of Load as a ContentError
        // that names the file.
        if (text.str() == "broken\n") throw std::runtime_error("not a note");
        auto note = std::make_unique<ContentNote>();
        note->text = text.str();
        // The importer sets no name or path: the database derives them from the file, such as
        // "hello" from notes/hello.note.
        return note;
    });

// A set of notes, one a line ("name: text"), each a part of the file; the main asset is empty.
[[maybe_unused]] const bool kNoteSetImporter =
    engine::RegisterAssetImporter(".notes", [](const engine::AssetImport& import) {
        std::istringstream lines(engine::ReadFileBytes(import.file, import.displayName));
        for (std::string line; std::getline(lines, line);) {
            // Lines before this one have already been added as parts, which lets a test check that
            // they go away with the refused file.
            if (line == "broken") throw std::runtime_error("a line is not a note");
            auto note = std::make_unique<ContentNote>();
            // For "a: ant" the colon is at 1, so the name is "a" and the text starts at 3, past
            // the colon and the space.
            const std::size_t colon = line.find(": ");
            note->text = line.substr(colon + 2);
            import.AddPart(line.substr(0, colon), std::move(note));
        }
        // This is the asset found under the plain file path; the parts are found under that path
        // with "#" and their name.
        return std::make_unique<ContentNote>();
    });

class AssetDatabaseTest : public ::testing::Test {
protected:
    engine::Engine engine;
    // The process id keeps test programs running at the same time out of each other's files.
    fs::path root = fs::temp_directory_path() / ("assets-" + std::to_string(::getpid()));

    AssetDatabaseTest() {
        // Write opens files but makes no folders, so the notes folder has to be there first.
        fs::create_directories(root / "assets/notes");
        engine.Assets().SetContentRoot(root);
    }
    ~AssetDatabaseTest() override { fs::remove_all(root); }

    void Write(const char* path, const char* text) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a test loads it. An existing file is overwritten.
        std::ofstream(root / "assets" / path) << text;
    }
};

TEST_F(AssetDatabaseTest, AnImporterMakesTheAssetsOfItsExtensionOncePerPath) {
    Write("notes/hello.note", "hi\n");
    // A cast to a reference throws when the asset is of another type, which fails the test here.
    auto& note = dynamic_cast<ContentNote&>(engine.Assets().Load("notes/hello.note"));
    EXPECT_EQ(note.text, "hi\n");
    EXPECT_EQ(note.Name(), "hello");
    EXPECT_EQ(note.Path(), "notes/hello.note");
    EXPECT_EQ(note.OwningEngine(), &engine);
    EXPECT_EQ(&engine.Assets().Load("notes/hello.note"), &note);
}

TEST_F(AssetDatabaseTest, ARefusedImportNamesTheFileAndLeavesNothingBehind) {
    Write("notes/bad.note", "broken\n");
    // One refusal for each way to fail: the importer throws, the importer calls Fail, and the path
    // itself is not allowed.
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

TEST_F(AssetDatabaseTest, ThePartsOfAnImportedFileLoadWithItAndAreLinkedByName) {
    Write("notes/set.notes", "a: ant\nb: bee\n");
    Write("notes/link.json", R"({"type": "ContentNote", "next": "asset:notes/set.notes#b"})");
    // The set is not loaded by the test itself: the link brings it in, with its own asset and both
    // parts. A JSON asset is named without its extension.
    auto& link = dynamic_cast<ContentNote&>(engine.Assets().Load("notes/link"));
    ASSERT_TRUE(link.next);
    EXPECT_EQ(link.next->text, "bee");
    EXPECT_EQ(link.next->Name(), "b");
    EXPECT_EQ(link.next->Path(), "notes/set.notes#b");
    EXPECT_NE(engine.Assets().Find("notes/set.notes"), nullptr) << "the file's own asset";
    EXPECT_EQ(&engine.Assets().Load("notes/set.notes#a"),
              engine.Assets().Find("notes/set.notes#a"));
    // Saving must write the link to a part in the form it was read in.
    EXPECT_EQ(engine::SaveAsset(engine, link)["next"], "asset:notes/set.notes#b");
}

TEST_F(AssetDatabaseTest, AMissingPartIsAnErrorAtTheLinkAndARefusedFileLeavesNoParts) {
    Write("notes/set.notes", "a: ant\n");
    Write("notes/bad.notes", "a: ant\nbroken\n");
    const struct {
        const char* link;
        const char* message;
    } cases[] = {
        {"asset:notes/set.notes#z",
         "assets/notes/link.json: /next: 'asset:notes/set.notes#z' links to "
         "assets/notes/set.notes: it holds no part named 'z'"},
        {"asset:notes/set.notes#",
         "assets/notes/link.json: /next: 'asset:notes/set.notes#' links to "
         "assets/notes/set.notes: the path names no part after its '#'"},
        {"asset:notes/bad.notes#a", "assets/notes/bad.notes: a line is not a note"},
    };
    for (const auto& c : cases) {
        const std::string link =
            std::string(R"({"type": "ContentNote", "next": ")") + c.link + R"("})";
        Write("notes/link.json", link.c_str());
        // The same path is loaded in each case with new text, which works as long as a failed load
        // keeps nothing. The count covers notes/set.notes too: it imports well, but must go when
        // the link to it fails.
        const std::size_t before = engine.Assets().Count();
        try {
            engine.Assets().Load("notes/link");
            ADD_FAILURE() << "accepted " << c.link;
        } catch (const engine::ContentError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_EQ(engine.Assets().Count(), before) << c.link;
    }
}

TEST_F(AssetDatabaseTest, ACloneCopiesTheAuthoredFieldsAndBelongsToNoFile) {
    auto& next = engine.Assets().Create<ContentNote>("next");
    auto& original = engine.Assets().Create<ContentNote>("original");
    original.text = "shared";
    original.next = next;
    // The original needs a path of its own, or the copy's empty path would prove nothing.
    ASSERT_TRUE(engine.Assets().AssignPath(original, "notes/original"));

    ContentNote& copy = engine.Assets().Clone(original);
    EXPECT_NE(&copy, &original);
    EXPECT_EQ(copy.text, "shared");
    EXPECT_EQ(copy.next.Get(), &next) << "links keep their targets";
    EXPECT_EQ(copy.Name(), "original");
    EXPECT_TRUE(copy.Path().empty());
    copy.text = "mine";
    EXPECT_EQ(original.text, "shared");

    // Never registered as a content type, so there is no list of fields for a clone to copy.
    class Unregistered : public engine::Asset {};
    auto& odd = engine.Assets().Create<Unregistered>("odd");
    EXPECT_THROW(engine.Assets().Clone(odd), std::invalid_argument);
}

}  // namespace
}  // namespace content_test
