#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TypeInfo;

// A stable identity for a live object. Links hold one of these rather than a pointer:
// once the object is gone its slot's generation moves on and the id reads as stale.
struct ObjectId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    bool IsNone() const { return slot == 0; }
    friend bool operator==(ObjectId, ObjectId) = default;
};

struct ObjectIdHash {
    std::size_t operator()(ObjectId id) const noexcept {
        return (static_cast<std::size_t>(id.generation) << 32) ^ id.slot;
    }
};

class Object;

// The process-wide table behind ObjectId: a slot per live object, reused with a new generation.
class ObjectTable {
public:
    static ObjectId Add(Object* object);
    static void Remove(ObjectId id);
    // Every link is followed through here, so it is inline.
    static Object* Find(ObjectId id) noexcept {
        if (id.slot == 0 || id.slot >= slots_.size()) return nullptr;
        const Slot& slot = slots_[id.slot];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    static std::size_t LiveCount();

private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    // Constant-initialised: it is there before any object of static storage is made, and is
    // gone only after the last of them. Slot 0 is never handed out; it means "none".
    static constinit std::vector<Slot> slots_;
};

// Base of everything a link can point at: scene objects, components, scenes and shared assets.
class Object {
public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }
    // Unique for the life of the process, unlike the slot of Id().
    std::int64_t InstanceId() const { return instanceId_; }

    virtual const std::string& Name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }

    // The registered type, or null for a type that never registered.
    virtual const TypeInfo* Type() const;
    // The registered name of the dynamic type, else a readable compiler name.
    std::string TypeName() const;

    // True between Destroy() and the end of the frame that carries it out.
    bool IsDestroyPending() const { return destroyPending_; }

private:
    friend class EngineCore;
    ObjectId id_;
    std::int64_t instanceId_;
    std::string name_;
    bool destroyPending_ = false;
};

}  // namespace engine
