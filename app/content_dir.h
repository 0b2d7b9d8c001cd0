#pragma once

#include <exception>
#include <filesystem>
#include <string>

namespace engine {
struct ProjectSettings;
}

namespace quillrun {

// The game's content folder: the --content option when given, else $QUILLFEN_CONTENT_DIR if set,
// else ./content if it has a project, else the built-in content of the source tree the program
// was built from.
std::filesystem::path DefaultContentDir();
std::filesystem::path ContentDir(const std::string& option);

// Why `folder` cannot serve as the content folder ("content: the content folder cannot be read:
// no such file"), or an empty text.
std::string CheckContentFolder(const std::filesystem::path& folder);

// Whether `folder` is the built-in content of the source tree, which a tool writes into only
// when nothing else is named, and says so.
bool IsBuiltInContent(const std::filesystem::path& folder);

// What a tool says after writing into the folder: "wrote into the content folder /x/content",
// and whether that is the source tree's own content.
std::string WroteInto(const std::filesystem::path& folder);

// "the project has no scene named 'x'; its scenes are race, turntable".
std::string UnknownScene(const engine::ProjectSettings& project, const std::string& name);

// One line for an error that escaped a command: a filesystem error names its path and the reason
// in words ("content/scenes: permission denied"), anything else gives its own text.
std::string Describe(const std::exception& error);

}  // namespace quillrun
