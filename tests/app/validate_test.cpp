#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/tool_validate.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShipped = QUILLFEN_CONTENT_DIR;

TEST(ToolValidate, ShippedContentPasses) {
    std::ostringstream out, errors;
    EXPECT_EQ(quillrun::RunValidate(kShipped, out, errors), 0) << errors.str();
    EXPECT_TRUE(errors.str().empty());
    EXPECT_NE(out.str().find(": 0 errors"), std::string::npos) << out.str();
}

TEST(ToolValidate, BrokenCopyFailsWithFileAndPath) {
    const fs::path copy =
        fs::temp_directory_path() / ("quillfen_validate_copy_" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(kShipped, copy, fs::copy_options::recursive);
    std::ofstream(copy / "scenes" / "turntable.json")
        << R"({"objects": [{"id": "table", "components": [{"type": "Turntable", "degreesPerSecond": "fast"}]}]})";
    std::ofstream(copy / "scenes" / "extra.json")
        << R"({"objects": [{"id": "a", "parent": "#a"}]})";

    std::ostringstream out, errors;
    EXPECT_EQ(quillrun::RunValidate(copy, out, errors), 1);
    EXPECT_EQ(errors.str(),
              "scenes/extra.json: /objects/0/parent: the parents of 'a' form a cycle\n"
              "scenes/turntable.json: /objects/0/components/0/degreesPerSecond: expected a number, "
              "got a text\n");
    EXPECT_NE(out.str().find("2 errors"), std::string::npos);
    fs::remove_all(copy);
}

}  // namespace
