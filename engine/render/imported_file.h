#pragma once

#include <cstdint>
#include <vector>

#include "engine/content/asset_importers.h"

namespace engine {

// The bytes of the file an importer was given, read as every content file is (a symlink may
// not lead out of the content folder); refuses the file through `import` when it cannot be
// read or is larger than `maxBytes`.
std::vector<std::uint8_t> ReadImportedFile(const AssetImport& import, std::size_t maxBytes);

}  // namespace engine
