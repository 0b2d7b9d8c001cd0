#pragma once

#include <atomic>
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
// Engines on different threads share it (a batch of races, one engine a thread): adding and
// removing take a lock, and the slots sit in chunks that never move once made, so that
// following a link takes none. A slot is written only by the thread whose object it holds; a
// stale id on another thread reads the slot's newer generation and finds nothing.
class ObjectTable {
public:
    static ObjectId Add(Object* object);
    static void Remove(ObjectId id);
    // Every link is followed through here, so it is inline.
    static Object* Find(ObjectId id) noexcept {
        if (id.slot == 0) return nullptr;
        const Slot* chunk = chunks_[id.slot >> kChunkBits].load(std::memory_order_acquire);
        if (!chunk) return nullptr;
        const Slot& slot = chunk[id.slot & kChunkMask];
        return slot.generation.load(std::memory_order_relaxed) == id.generation
                   ? slot.object.load(std::memory_order_relaxed)
                   : nullptr;
    }
    static std::size_t LiveCount();

private:
    struct Slot {
        std::atomic<Object*> object{nullptr};
        std::atomic<std::uint32_t> generation{1};
    };
    static constexpr std::uint32_t kChunkBits = 16;
    static constexpr std::uint32_t kChunkMask = (1u << kChunkBits) - 1;
    // Enough chunks for every 32-bit slot number. Zero-initialised: it is there before any
    // object of static storage is made; the chunks are never freed, so it outlives them all.
    // Slot 0 is never handed out; it means "none".
    static std::atomic<Slot*> chunks_[std::size_t{1} << (32 - kChunkBits)];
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
