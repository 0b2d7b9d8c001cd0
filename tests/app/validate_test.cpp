/*
 * Checks the content validator from both sides: the shipped content and a small base fixture must
 * pass with code 0, and spoiled copies must fail with code 1 and exactly the expected error text.
 * A table case is built in layers in its own temporary folder: the base, then the files laid over
 * it, then a change made in code. The error stream is compared whole, so the wording, the number
 * and the order of the errors are all fixed by these tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/tool_validate.h"

namespace {

namespace fs = std::filesystem;

// Only read from here; the test that breaks scenes works on a copy.
const fs::path kShipped = QUILLFEN_CONTENT_DIR;

TEST(ToolValidate, ShippedContentPasses) {
    std::ostringstream out, errors;
    EXPECT_EQ(quillrun::RunValidate(kShipped, out, errors), 0) << errors.str();
    EXPECT_TRUE(errors.str().empty());
    // The colon and space before the number matter: without them a count such as "10 errors" would
    // match too.
    EXPECT_NE(out.str().find(": 0 errors"), std::string::npos) << out.str();
}

TEST(ToolValidate, BrokenCopyFailsWithFileAndPath) {
    const fs::path copy =
        fs::temp_directory_path() / ("quillfen_validate_copy_" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(kShipped, copy, fs::copy_options::recursive);
    // Opening the stream empties the existing file, so this one object replaces the whole scene.
    // The speed is a text where a number belongs.
    std::ofstream(copy / "scenes" / "turntable.json")
        << R"({"objects": [{"id": "table", "components": [{"type": "Turntable", "degreesPerSecond": "fast"}]}]})";
    // The project does not list this scene, yet an error is expected for it, so the scenes folder
    // is checked beyond that list. An object that is its own parent is the shortest possible
    // cycle.
    std::ofstream(copy / "scenes" / "extra.json")
        << R"({"objects": [{"id": "a", "parent": "#a"}]})";

    std::ostringstream out, errors;
    EXPECT_EQ(quillrun::RunValidate(copy, out, errors), 1);
    // Both errors come from one run, so the first broken file does not end the check, and the
    // lines follow the order of the file names.
    EXPECT_EQ(errors.str(),
              "scenes/extra.json: /objects/0/parent: the parents of 'a' form a cycle\n"
              "scenes/turntable.json: /objects/0/components/0/degreesPerSecond: expected a number, "
              "got a text\n");
    EXPECT_NE(out.str().find("2 errors"), std::string::npos);
    fs::remove_all(copy);
}

// The bad-content table: each case is the small valid content of tests/fixtures/validate/base
// with the files of its own fixture folder laid over it, and perhaps a change made on disk that
// git cannot hold (symlinks, permissions). Each must fail validation with exactly these lines.
struct BadContent {
    // Also used as the test's name and in its folder's name, so it must be unique and made of
    // letters, digits and underscores only, as gtest requires.
    const char* name;
    const char* overlay;  // a folder of tests/fixtures/validate, or none
    // Runs last on the finished folder. It is given the outside folder as well, for links that
    // leave the content; a null entry in the table leaves the function empty, and SetUp then skips
    // it.
    std::function<void(const fs::path& content, const fs::path& outside)> prepare;
    bool needsPermissions;  // the case takes a right away, which root keeps whatever the bits
    // Whole lines in the order they are printed, without line ends; {outside} stands for a path
    // known only when the test runs.
    std::vector<std::string> errors;
};

// gtest finds this by its name and argument type and uses it to show a case; otherwise it would
// print the bytes of the struct.
void PrintTo(const BadContent& c, std::ostream* out) {
    *out << c.name;
}

// Extends a JSON path by one first-element step for each count: two steps turn "/value" into
// "/value/0/0".
std::string Deep(std::string head, int zeros) {
    for (int i = 0; i < zeros; ++i) head += "/0";
    return head;
}

const std::string kFixtures = std::string(QUILLFEN_TEST_FIXTURES) + "/validate";

class BadContentTest : public ::testing::TestWithParam<BadContent> {
protected:
    // Members are initialised in the order they are declared, so this one has to stand before
    // content and outside, which are built from it.
    fs::path base = fs::temp_directory_path() / ("quillfen_bad_" + std::string(GetParam().name) +
                                                 "_" + std::to_string(::getpid()));
    fs::path content = base / "content";
    fs::path outside = base / "outside";

    void SetUp() override {
        fs::remove_all(base);
        fs::create_directories(base);
        fs::copy(kFixtures + "/base", content, fs::copy_options::recursive);
        fs::copy(kFixtures + "/outside", outside, fs::copy_options::recursive);
        if (GetParam().overlay) {
            // The overlay may hold a file that the base has too; without the overwrite option the
            // copy would throw on it.
            fs::copy(kFixtures + "/" + GetParam().overlay, content,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        // Has to follow the copies, because it may take rights away from files or folders they
        // bring in, or add links beside them.
        if (GetParam().prepare) GetParam().prepare(content, outside);
    }
    void TearDown() override {
        // Give back what a case took away, or the folder cannot be removed.
        for (const auto& entry : fs::recursive_directory_iterator(
                 base, fs::directory_options::skip_permission_denied)) {
            // Changing permissions through a symlink would change its target, so links are left
            // alone. A locked folder is visited before the walk enters it, so it gets its rights
            // back in time for its contents to be reached.
            if (!entry.is_symlink())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        }
        fs::remove_all(base);
    }
};

TEST_P(BadContentTest, IsReportedWithFileJsonPathAndReason) {
    // Decided when the test runs, since only the user's id tells whether the missing right will
    // have any effect.
    if (GetParam().needsPermissions && ::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder whatever its permissions";
    std::ostringstream out, errors;
    EXPECT_EQ(quillrun::RunValidate(content, out, errors), 1) << out.str();
    std::string expected;
    for (std::string line : GetParam().errors) {
        const std::string mark = "{outside}";
        // The validator reports the resolved path, and the temporary folder may itself be reached
        // through a symlink, so the canonical form is put in. Only the first mark in a line is
        // replaced; "{outside}/Secret.json" keeps its ending.
        if (auto at = line.find(mark); at != std::string::npos)
            line.replace(at, mark.size(), fs::canonical(outside).string());
        expected += line + '\n';
    }
    EXPECT_EQ(errors.str(), expected);
}

// Without this check, an error in the base would turn up in the table's cases and look like the
// fault they are meant to show.
TEST(BadContentFixtures, TheBaseThatEachCaseSpoilsIsValid) {
    std::ostringstream out, errors;
    EXPECT_EQ(quillrun::RunValidate(kFixtures + "/base", out, errors), 0) << errors.str();
    // The counts are those of the base fixture, so a scene, template or asset added there changes
    // this text.
    EXPECT_NE(out.str().find("checked 1 scenes, 1 templates and 2 assets"), std::string::npos)
        << out.str();
}

// The outermost object is level 1 and the list at /value is level 2, so 255 more steps lead to
// level 257, the first one past the limit. That is why the deep nesting case builds its path with
// 255.
const std::string kTooDeep =
    "nested too deeply: content may nest lists and objects 256 levels deep";

// The fields of a case go by position: name, overlay folder, change made in code, whether it
// depends on permissions, and the expected lines. The function at the end names each test after
// its case, so a failure shows the name and not a number.
INSTANTIATE_TEST_SUITE_P(
    Table, BadContentTest,
    ::testing::Values(
        BadContent{"deep_nesting",
                   "deep_nesting",
                   nullptr,
                   false,
                   {Deep("assets/variables/Deep.json: /value", 255) + ": " + kTooDeep}},
        BadContent{"folder_for_a_scene",
                   "folder_for_a_scene",
                   nullptr,
                   false,
                   {"project.json: /scenes/1/file: scenes/menu.json: the file cannot be read: it "
                    "is a folder, not a file"}},
        BadContent{"unreadable_folder",
                   "unreadable_folder",
                   [](const fs::path& content, const fs::path&) {
                       // With no rights left the folder is still seen in its parent but cannot be
                       // listed, and that is reported once for the folder.
                       fs::permissions(content / "assets/locked", fs::perms::none);
                   },
                   true,
                   {"assets/locked: the folder cannot be read: permission denied"}},
        BadContent{"symlink_out_of_content",
                   nullptr,
                   [](const fs::path& content, const fs::path& outside) {
                       // The folder link is reported as one error, with nothing about the files
                       // behind it. The second link, to a single file, shows that files are held
                       // to the same rule.
                       fs::create_directory_symlink(outside, content / "assets/shared");
                       fs::create_symlink(outside / "Secret.json",
                                          content / "assets/variables/Leak.json");
                   },
                   false,
                   {"assets/shared: it leads outside the content folder, to {outside} (through a "
                    "symlink)",
                    "assets/variables/Leak.json: it leads outside the content folder, to "
                    "{outside}/Secret.json (through a symlink)"}},
        BadContent{"symlinked_folder_is_checked",
                   "symlinked_folder",
                   [](const fs::path& content, const fs::path&) {
                       // The target is resolved from the assets folder, so it is the extra folder
                       // within the content. Such a link is followed, and the error is reported
                       // under the link's path.
                       fs::create_directory_symlink("../extra", content / "assets/linked");
                       // Points back at the assets folder itself. A walk that followed it blindly
                       // would go round without end, and the bad file must still be reported only
                       // once.
                       fs::create_directory_symlink(".", content / "assets/loop");
                   },
                   false,
                   {"assets/linked/Bad.json: /value: expected a number, got a text"}},
        BadContent{"scene_listed_outside_scenes",
                   "scene_outside_scenes",
                   nullptr,
                   false,
                   {"levels/bonus.json: /objects/0/components/0/type: unknown component type "
                    "'Turbo'"}},
        BadContent{"unknown_project_key_stops_there",
                   "unknown_project_key",
                   nullptr,
                   false,
                   {"project.json: /prefernces: unknown section 'prefernces' of the project; it "
                    "may have collisionMatrix, connectivity, fixedTimeStep, layers, preferences, "
                    "productName, scenes"}},
        BadContent{"missing_scene_file",
                   "missing_scene_file",
                   nullptr,
                   false,
                   {"project.json: /scenes/1/file: scenes/gone.json: the file cannot be read: no "
                    "such file"}},
        BadContent{"link_to_a_missing_asset",
                   "link_to_missing_asset",
                   nullptr,
                   false,
                   {"scenes/level.json: /objects/0/components/1/transformVariable: "
                    "'asset:variables/Gone' links to assets/variables/Gone.json: the file cannot "
                    "be read: no such file"}},
        BadContent{"negative_track_width",
                   "negative_track_width",
                   nullptr,
                   false,
                   {"scenes/level.json: /objects/0/components/0/width: expected a number greater "
                    "than 0, got -3"}},
        BadContent{"absurd_fixed_time_step",
                   "absurd_time_step",
                   nullptr,
                   false,
                   {"project.json: /fixedTimeStep: the fixed time step must be from 0.001 to 0.1 "
                    "seconds, not 10"}},
        BadContent{"unreadable_scene_file",
                   nullptr,
                   [](const fs::path& content, const fs::path&) {
                       // The file keeps its place in the folder and in the project's list but
                       // cannot be opened, so the error is expected at the list entry that names
                       // it.
                       fs::permissions(content / "scenes/level.json", fs::perms::none);
                   },
                   true,
                   {"project.json: /scenes/0/file: scenes/level.json: the file cannot be read: "
                    "permission denied"}}),
    [](const ::testing::TestParamInfo<BadContent>& info) { return std::string(info.param.name); });

}  // namespace
