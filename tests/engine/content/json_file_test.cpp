/*
 * Tests how JSON content is parsed within a nesting limit, and how content files are found and
 * written on disk. The parser tests build deep documents from strings and compare the refusal, or
 * the parsed result, with what is expected. The file tests work in a temporary folder that is set
 * up and removed around each one, with a content folder and its neighbours inside. They cover
 * symlinks, permissions and two threads writing the same file.
 */
#include "engine/content/json_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/small_stack.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

std::string Repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// `levels` lists or objects, each the only member of the one around it: [[[...]]] or
// {"k": {"k": ...}}.
std::string Nested(int levels, bool objects, std::string_view key = "k") {
    // The innermost pair is a level too, so one wrapper fewer than `levels` is needed: 3 levels of
    // lists are "[[", "[]" and "]]".
    const std::string open = objects ? "{\"" + std::string(key) + "\": " : "[";
    return Repeat(open, levels - 1) + (objects ? "{}" : "[]") +
           Repeat(objects ? "}" : "]", levels - 1);
}

// Gives the refusal as text, or "accepted", so that a table can compare both outcomes as strings.
std::string RefusalOf(std::string_view text) {
    try {
        engine::ParseJson(text, "deep.json");
    } catch (const engine::ContentError& error) {
        return error.what();
    }
    return "accepted";
}

const std::string kTooDeep =
    "nested too deeply: content may nest lists and objects 256 levels deep";

TEST(ParseJson, RefusesNestingBeyondTheLimitNamingWhereItGoesTooDeep) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // The path in a message leads to the first list or object at level 257, so it has 256 steps.
    // In the scene case five steps lead to the label, and 251 lists follow. In the key case "/" is
    // written as "~1" and "~" as "~0", and a key of 100 letters is cut to 64 and "...".
    const Case cases[] = {
        {"lists", Nested(257, false), "deep.json: " + Repeat("/0", 256) + ": " + kTooDeep},
        {"objects", Nested(257, true), "deep.json: " + Repeat("/k", 256) + ": " + kTooDeep},
        {"deep inside a scene file",
         R"({"objects": [{"id": "a", "components": [{"type": "ContentProbe", "label": )" +
             Nested(300, false) + "}]}]}",
         "deep.json: /objects/0/components/0/label" + Repeat("/0", 251) + ": " + kTooDeep},
        {"keys escaped and long ones cut short",
         "{\"a/b~\": " + Nested(256, true, std::string(100, 'x')) + "}",
         "deep.json: /a~1b~0" + Repeat("/" + std::string(64, 'x') + "...", 255) + ": " + kTooDeep},
        // What used to overflow the stack of every command.
        {"far too deep", Repeat("[", 100000), "deep.json: " + Repeat("/0", 256) + ": " + kTooDeep},
        {"a syntax error still says where", "[1, 2",
         "deep.json: malformed JSON: parse error at line 1, column 6: syntax error while parsing "
         "array - unexpected end of input; expected ']'"},
    };
    for (const Case& c : cases) EXPECT_EQ(RefusalOf(c.text), c.message) << c.name;
}

TEST(ParseJson, BuildsTheSameDocumentAsTheLibraryUpToTheLimit) {
    // Gathers what a parser of its own could get wrong: the largest unsigned 64-bit number, empty
    // lists and objects, and a key given twice. The outer object and the 255 lists in it make
    // exactly 256 levels.
    const std::string text =
        R"({"b": [1, -2, 3.5, 18446744073709551615, "x", true, null, {}, []], "a": {"b": "c"},
            "a": {"kept": "last"}, "deep": )" +
        Nested(255, false) + "}";
    const Json parsed = engine::ParseJson(text, "ok.json");
    EXPECT_EQ(parsed, Json::parse(text)) << "same values, key order and duplicate keys";
    // Sorted keys would begin with "a".
    EXPECT_EQ(parsed.begin().key(), "b") << "keys keep their order";
    EXPECT_EQ(engine::ParseJson(Nested(256, true), "ok.json"), Json::parse(Nested(256, true)));
}

TEST(ContentLimits, EveryWalkOfTheDeepestAcceptedJsonFitsASmallStack) {
    // Lists and objects by turns, as deep as the parser lets through.
    std::string text;
    // Opens all levels but the last, an object for odd i and a list for even i; the list with the
    // two values is the last level.
    for (int i = 1; i < engine::kMaxJsonDepth; ++i) text += i % 2 ? "{\"k\": " : "[";
    text += "[1, \"two\"]";
    // Counts back over the same numbers, so each bracket closes the one opened for its i.
    for (int i = engine::kMaxJsonDepth - 1; i >= 1; --i) text += i % 2 ? "}" : "]";
    // Parsing, copying, comparing and writing all happen in here, and the documents are destroyed
    // in here as well, so that walk has to fit the small stack too.
    testing_support::OnSmallStack([&] {
        const Json parsed = engine::ParseJson(text, "deep.json");
        const Json copy = parsed;  // NOLINT: the copy is the walk under test
        EXPECT_EQ(copy, parsed);
        EXPECT_EQ(engine::ParseJson(parsed.dump(), "again.json"), parsed);
        EXPECT_EQ(engine::ParseJson(parsed.dump(2), "again.json"), parsed);
        EXPECT_EQ(engine::ParseJson(engine::FormatContent(parsed), "again.json"), parsed);
    });
}

class ContentFolder : public ::testing::Test {
protected:
    // The test's name and the process id keep tests that run side by side in separate folders.
    fs::path base = fs::temp_directory_path() /
                    (std::string("quillfen_json_") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                     std::to_string(::getpid()));
    fs::path root = base / "content";
    void SetUp() override {
        // Clears what an interrupted run may have left under the same name.
        fs::remove_all(base);
        fs::create_directories(root / "assets");
        fs::create_directories(base / "elsewhere");
        // Its name starts with that of the content folder, so comparing paths as plain text would
        // take it for a part of it.
        fs::create_directories(base / "content-old");
    }
    void TearDown() override { fs::remove_all(base); }
    static void Write(const fs::path& file, const std::string& text) {
        std::ofstream(file) << text;
    }
};

TEST_F(ContentFolder, SymlinksMayShareContentInsideTheFolderButNotReachOutside) {
    Write(root / "assets" / "Real.json", "{}");
    Write(base / "elsewhere" / "Secret.json", "{}");
    Write(base / "content-old" / "Old.json", "{}");
    fs::create_directory_symlink(root / "assets", root / "shared");
    fs::create_symlink(base / "elsewhere" / "Secret.json", root / "assets" / "Secret.json");
    fs::create_directory_symlink(base / "content-old", root / "assets" / "old");

    // The symlink leads to a folder inside the content folder, so reading through it is allowed.
    EXPECT_EQ(engine::ReadContentFile(root, "shared/Real.json"), Json::object());
    const auto refusal = [&](const std::string& relative) {
        try {
            engine::ContentFile(root, relative);
        } catch (const engine::ContentFileError& error) {
            return std::string(error.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(refusal("assets/Secret.json"),
              "assets/Secret.json: it leads outside the content folder, to " +
                  fs::canonical(base / "elsewhere" / "Secret.json").string() +
                  " (through a symlink)");
    EXPECT_NE(refusal("assets/old/Old.json").find("leads outside the content folder"),
              std::string::npos)
        << "a folder whose name begins like the content folder's is still outside it";
    EXPECT_EQ(refusal("assets/New.json"), "accepted") << "a file yet to be written";
}

TEST_F(ContentFolder, AtomicWritesKeepPermissionsAndRefuseToReplaceASymlink) {
    const fs::path file = root / "assets" / "Mesh.json";
    Write(file, "old");
    ::chmod(file.c_str(), 0640);
    // The file was given mode 0640 just before, and the file with the new text must have it too.
    engine::WriteFileAtomically(file, "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the bits for the kind of file and keeps the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    const fs::path link = root / "assets" / "Link.json";
    fs::create_symlink(file, link);
    try {
        engine::WriteFileAtomically(link, "replaced");
        ADD_FAILURE() << "replaced the symlink";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  link.string() +
                      ": it is a symlink, which is left alone rather than replaced by a file; "
                      "write to the file it leads to instead");
    }
    EXPECT_TRUE(fs::is_symlink(link));
    // Read after the refused write, to show that the text did not go through the link either.
    std::ifstream in(file);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new") << "nor what it leads to";
}

TEST_F(ContentFolder, WritersOfTheSameFileAtOnceNeverFailEachOther) {
    const fs::path file = root / "assets" / "Track.json";
    // Both threads may add to it at the same time.
    std::atomic<int> failures{0};
    const auto writer = [&](char fill) {
        for (int i = 0; i < 200; ++i) {
            try {
                // Each writer fills the file with one letter, so a mixture of two writes or a
                // short one would show.
                engine::WriteFileAtomically(file, std::string(4096, fill));
            } catch (const std::exception&) {
                // An exception that left the thread's function would end the whole program, so it
                // is counted instead.
                ++failures;
            }
        }
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    // Both writers must be done before the count and the file are looked at.
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    std::ifstream in(file);
    std::string text;
    in >> text;
    EXPECT_TRUE(text == std::string(4096, 'a') || text == std::string(4096, 'b'))
        << "one whole write or the other";
    // The assets folder starts empty, so Track.json must be its one entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "assets"), fs::directory_iterator()), 1)
        << "no temporary file left behind";
}

}  // namespace
