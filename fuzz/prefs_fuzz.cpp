// Feeds arbitrary bytes to the preferences file reader, as the file the game finds at start-up,
// and opens the encrypted store over what it took. Every input must be taken, or set aside with
// a warning; nothing may crash, hang or leak, and whatever was taken must read back from what
// the store writes.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/services/encrypted_player_prefs.h"
#include "engine/services/player_prefs.h"

namespace {

namespace fs = std::filesystem;

// In memory where the system has a folder for it: every input is written, and flushed once
// taken. Removed when the run ends.
struct Scratch {
    fs::path folder;
    Scratch() {
        std::error_code error;
        const fs::path base =
            fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "quillfen-prefs-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const fs::path& Folder() {
    static const Scratch scratch;
    return scratch.folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetConsoleEnabled(false);
    const fs::path file = Folder() / "prefs.json";
    for (const auto& entry : fs::directory_iterator(Folder())) fs::remove(entry.path());
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const engine::PlayerPrefs::Content content = engine::PlayerPrefs::Parse(text);
        const auto again = engine::PlayerPrefs::Parse(engine::PlayerPrefs::Format(content));
        if (again.values != content.values || again.attributes != content.attributes) {
            std::fprintf(stderr, "preferences do not read back from what they write\n");
            std::abort();
        }
    } catch (const engine::PreferencesFileError&) {
    }
    engine::PlayerPrefs prefs(file);
    engine::EncryptedPlayerPrefs store(prefs, "fuzz9Password#x", "Fuzz-fuzz9Password#x",
                                       engine::KeyDerivation::Minimum);
    for (const auto& entry : store.List()) (void)entry;
    (void)store.GetInt("current_level", 0);
    (void)store.GetString("last_review_request_date");
    store.SetInt("current_level", 1);
    prefs.Save();
    return 0;
}
