/*
 * Writes one object's state to a single save file and reads it back. The storage component settles
 * the path when it is created, so that must come before any save or load. Saving puts a version
 * stamp in front of whatever the object writes; loading reads the stamp first and hands the object
 * a reader that carries the version.
 */
#include "framework/common/persistent_storage.h"

#include <cerrno>
#include <fstream>
#include <sstream>

#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/content/registration.h"
#include "engine/core/transform.h"
#include "engine/runtime/engine.h"
#include "engine/services/data_folder.h"

namespace Quillfen::CommonTools::SaveSystem {

void PersistableObject::Save(GameDataWriter& writer) const {
    const engine::Transform& transform = GetTransform();
    writer.Write(transform.LocalPosition());
    writer.Write(transform.LocalRotation());
    writer.Write(transform.LocalScale());
}

void PersistableObject::Load(GameDataReader& reader) {
    engine::Transform& transform = GetTransform();
    // Values are read by position, so this order must match Save: position, rotation, scale.
    transform.SetLocalPosition(reader.ReadVector3());
    transform.SetLocalRotation(reader.ReadQuaternion());
    transform.SetLocalScale(reader.ReadVector3());
}

void PersistentStorage::OnCreate() {
    engine::Engine& engine = engine::Engine::Of(GetEngine());
    _savePath = engine::DataFolder::Ensure(engine, engine.Project().productName) / kFileName;
    std::error_code error;
    if (!std::filesystem::exists(_savePath, error)) {
        std::ostringstream bytes;
        GameDataWriter(bytes).Write(std::int32_t{0});
        engine::WriteFileAtomically(_savePath, bytes.str());
    }
}

void PersistentStorage::Save(const PersistableObject& o, std::int32_t version) {
    // The bytes are gathered in memory first, so an exception thrown while the object writes
    // itself leaves the file untouched.
    std::ostringstream bytes;
    GameDataWriter writer(bytes);
    writer.Write(Negated(version));
    o.Save(writer);
    engine::WriteFileAtomically(_savePath, bytes.str());
}

void PersistentStorage::Load(PersistableObject& o) {
    std::ifstream file(_savePath, std::ios::binary);
    if (!file) {
        throw std::runtime_error(_savePath.string() + ": " + engine::FileErrorReason(errno));
    }
    try {
        // A throwaway reader with version 0 fetches the stamp, because the real reader needs the
        // version at construction. Both use the same stream, so the second one starts at the
        // record. Version 3 is stored as -3 and negated back to 3.
        const std::int32_t stamp = GameDataReader(file, 0).ReadInt();
        GameDataReader reader(file, Negated(stamp));
        o.Load(reader);
    } catch (const SaveDataError& error) {
        throw SaveDataError(_savePath.string() + ": " + error.what());
    }
}

ENGINE_REGISTER_TYPE(PersistableObject, "PersistableObject") {}
ENGINE_REGISTER_TYPE(PersistentStorage, "PersistentStorage") {}

}  // namespace Quillfen::CommonTools::SaveSystem
