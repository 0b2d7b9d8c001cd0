#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/core/component.h"
#include "framework/common/game_data.h"

namespace Quillfen::CommonTools::SaveSystem {

// A component whose state can be saved and loaded: its transform's local position, rotation and
// scale (a 40-byte record), in that order. A derived component saves more by overriding both.
class PersistableObject : public engine::Component {
public:
    virtual void Save(GameDataWriter& writer) const;
    // Applies each value to the transform right after reading it; the version is not consulted.
    virtual void Load(GameDataReader& reader);
};

// Owns the save file "saveFile" in the engine's data folder (engine::DataFolder): the negated
// version number as a 32-bit integer, then the saved object's record. A fresh install starts
// with a file of four zero bytes.
//
// A save goes to a temporary file that is then renamed over the old one, so a save cut short (a
// crash, a full disk, the player pulling the battery) leaves the last complete save in place.
class PersistentStorage : public engine::Component {
public:
    // Fails (with the file and the reason) when the data folder or the file cannot be made.
    void OnCreate() override;

    // Throws std::runtime_error naming the file when it cannot be written; the old save stays.
    void Save(const PersistableObject& o, std::int32_t version);
    // Throws std::runtime_error naming the file when it cannot be read, and SaveDataError (with
    // the file, the reason and the byte) when what it holds is not a save of the object.
    void Load(PersistableObject& o);

    const std::filesystem::path& SavePath() const { return _savePath; }

    static constexpr const char* kFileName = "saveFile";

private:
    std::filesystem::path _savePath;
};

}  // namespace Quillfen::CommonTools::SaveSystem
