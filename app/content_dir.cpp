#include "app/content_dir.h"

#include <cstdlib>

namespace quillrun {

std::filesystem::path DefaultContentDir() {
    if (const char* fromEnvironment = std::getenv("QUILLFEN_CONTENT_DIR");
        fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    if (std::filesystem::exists("content/project.json")) return "content";
    return QUILLFEN_CONTENT_DIR;
}

}  // namespace quillrun
