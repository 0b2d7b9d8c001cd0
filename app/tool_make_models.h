#pragma once

#include <filesystem>
#include <iosfwd>

namespace quillrun {

// Makes the runners' low-poly models and stores each as assets/models/<skin>.glb in the content
// folder, replacing the file whole, then names the folder it wrote into. Returns the exit code:
// 0, or 1 when the content folder or a file cannot be written.
int RunMakeModels(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& errors);

}  // namespace quillrun
