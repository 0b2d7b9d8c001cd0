#pragma once

#include <filesystem>

namespace quillrun {

// The game's content folder: $QUILLFEN_CONTENT_DIR if set, else ./content if it has a project,
// else the folder the program was built from.
std::filesystem::path DefaultContentDir();

}  // namespace quillrun
