/*
 * Picks the content folder a command works on and words the messages about it. ContentDir lets a
 * given option win and otherwise leaves the choice to DefaultContentDir. Neither checks that the
 * chosen folder can be used; CheckContentFolder does, and RunEdit calls it before loading the
 * project so that a wrong path gets one plain line.
 */
#include "app/content_dir.h"

#include <fmt/core.h>
#include <fmt/ranges.h>

#include <cstdlib>
#include <vector>

#include "engine/content/json_file.h"
#include "engine/content/project.h"

namespace quillrun {

namespace fs = std::filesystem;

fs::path DefaultContentDir() {
    if (const char* fromEnvironment = std::getenv("QUILLFEN_CONTENT_DIR");
        fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    std::error_code ignored;
    // Looked up from the working directory, so the same command may find other content when
    // started elsewhere. With the error code overload, a folder that cannot be looked into counts
    // as absent instead of throwing.
    if (fs::exists("content/project.json", ignored)) return "content";
    return QUILLFEN_CONTENT_DIR;
}

fs::path ContentDir(const std::string& option) {
    return option.empty() ? DefaultContentDir() : fs::path(option);
}

bool IsBuiltInContent(const fs::path& folder) {
    std::error_code error;
    // Both sides are resolved before they are compared, so links and dots do not matter: a
    // relative "content" can equal the absolute built-in path.
    const fs::path real = fs::weakly_canonical(folder, error);
    if (error) return false;
    return real == fs::weakly_canonical(QUILLFEN_CONTENT_DIR, error) && !error;
}

std::string WroteInto(const fs::path& folder) {
    return "wrote into the content folder " + fs::weakly_canonical(folder).string() +
           (IsBuiltInContent(folder)
                ? " (the built-in content of the source tree; --content DIR writes elsewhere)"
                : "");
}

std::string CheckContentFolder(const fs::path& folder) {
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!error && fs::is_directory(status)) return {};
    return folder.string() + ": the content folder cannot be read: " +
           (error ? engine::FileErrorReason(error.value()) : std::string("it is not a folder"));
}

std::string UnknownScene(const engine::ProjectSettings& project, const std::string& name) {
    std::vector<std::string> names;
    for (const engine::SceneEntry& scene : project.scenes) names.push_back(scene.name);
    return fmt::format(
        "the project has no scene named '{}'; its scenes are {}", name,
        names.empty() ? std::string("none") : fmt::format("{}", fmt::join(names, ", ")));
}

std::string Describe(const std::exception& error) {
    // The code is put into words here, as what() would mix the library's own wording with the
    // paths.
    if (const auto* failure = dynamic_cast<const fs::filesystem_error*>(&error)) {
        const std::string reason = engine::FileErrorReason(failure->code().value());
        return failure->path1().empty() ? reason : failure->path1().string() + ": " + reason;
    }
    return error.what();
}

}  // namespace quillrun
