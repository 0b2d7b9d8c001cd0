#pragma once

#include <filesystem>
#include <iosfwd>

namespace quillrun {

// Loads every scene, template and asset under `contentDir` and reports every refusal on `errors`,
// one line each ("file: /json/path: reason"), with a summary on `out`. Returns the exit code:
// 0 when all loaded, 1 otherwise.
int RunValidate(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& errors);

}  // namespace quillrun
