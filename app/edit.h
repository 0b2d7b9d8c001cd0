#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "app/play.h"
#include "engine/math/vector3.h"

namespace quillrun {

struct EditOptions {
    std::string contentDir;      // empty: DefaultContentDir()
    std::string scene;           // required
    std::string screenshotFile;  // a PNG of the third frame drawn, and then it ends
    int width = 1280, height = 720;
    // Where the view starts: from a point, looking at another; by default it takes in the scene.
    std::optional<engine::Vector3> from, to;
};

// Opens a scene of the project for editing in a window: nothing of the game runs but what works
// while editing (paths, decorations glued to them, the tools' previews), seen through a free
// camera (W A S D to move, Q and E down and up, a held press and a drag to turn) with the
// editor's drawing of every object shown as if selected. Nothing is saved. With a screenshot it
// draws three frames, writes the last and ends. Returns the exit code: 0, 1 for refused content
// or no window, 2 for a scene the project lacks.
int RunEdit(const EditOptions& options, const DisplayOpener& openDisplay, std::ostream& out,
            std::ostream& errors);

}  // namespace quillrun
