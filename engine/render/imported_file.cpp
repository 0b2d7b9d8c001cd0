/*
 * Reads a content file whole into memory for an importer. It settles which path to read, checks
 * the file's kind and size before the buffer is allocated, and reports each refusal through the
 * import it was given.
 */
#include "engine/render/imported_file.h"

#include <fstream>
#include <iterator>

#include "engine/content/asset_database.h"
#include "engine/content/json_file.h"
#include "engine/core/engine_core.h"

namespace engine {

std::vector<std::uint8_t> ReadImportedFile(const AssetImport& import, std::size_t maxBytes) {
    const AssetDatabase* assets = import.engine.Services().Get<AssetDatabase>();
    // With an asset database the path is resolved from the display name under the content root;
    // import.file serves only when there is none.
    const std::filesystem::path file =
        assets ? ContentFile(assets->ContentRoot(), import.displayName) : import.file;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) import.Fail("there is no such file");
    const auto size = std::filesystem::file_size(file, error);
    if (error) import.Fail("the file cannot be read: " + error.message());
    if (size > maxBytes) {
        import.Fail("the file is " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(maxBytes) + " a file of its kind may have");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) import.Fail("the file cannot be opened");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank after it was measured gives a short read, say 60 of 100 bytes.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
        import.Fail("the file changed while it was read");
    return bytes;
}

}  // namespace engine
