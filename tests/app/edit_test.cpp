/*
 * Checks that RunEdit returns 2 for a scene the project lacks, and 1 for a known scene when there
 * is no window.
 */
#include "app/edit.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(Edit, RefusesASceneTheProjectLacksAndWantsAWindow) {
    std::ostringstream out, errors;
    quillrun::EditOptions options;
    options.scene = "nowhere";
    EXPECT_EQ(quillrun::RunEdit(options, {}, out, errors), 2);
    EXPECT_NE(errors.str().find("the project has no scene named 'nowhere'"), std::string::npos);
    // Emptied so that the exact comparison below sees only the second message.
    errors.str("");
    options.scene = "race";
    EXPECT_EQ(quillrun::RunEdit(options, {}, out, errors), 1);
    EXPECT_EQ(errors.str(), "edit: no window to edit in\n");
}

}  // namespace
