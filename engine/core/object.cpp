/*
 * Gives each object an identity that links can look up, and retires it when the object dies. The
 * Object constructor takes a slot from the table and the destructor gives it back; a freed slot is
 * reused under a new generation, so older ids stop matching. Slot bookkeeping is shared by all
 * threads under one lock, while the slots are atomics that Find reads without it. Type names come
 * from the registry, or else from the demangled compiler name.
 */
#include "engine/core/object.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {

// Which slots are free to hand out again, how many were ever handed out, and how many hold a
// live object; the lock guards all three and every write to a slot.
struct SlotUse {
    std::mutex lock;
    std::vector<std::uint32_t> free;
    std::uint32_t used = 1;  // slot 0 is "none"
    std::size_t live = 0;
};

SlotUse& Use() {
    // Never destroyed: objects of static storage may leave after it would have.
    static SlotUse* use = new SlotUse();
    return *use;
}

std::int64_t NextInstanceId() {
    // Relaxed order is enough, since only uniqueness matters; the first id is 1.
    static std::atomic<std::int64_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::string Demangle(const char* mangled) {
    int status = 0;
    // __cxa_demangle allocates with malloc, so the text must be released with free.
    std::unique_ptr<char, void (*)(void*)> text(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(mangled);
}

}  // namespace

std::atomic<ObjectTable::Slot*> ObjectTable::chunks_[std::size_t{1} << (32 - kChunkBits)];

ObjectId ObjectTable::Add(Object* object) {
    SlotUse& use = Use();
    std::lock_guard hold(use.lock);
    std::uint32_t index;
    if (!use.free.empty()) {
        index = use.free.back();
        use.free.pop_back();
    } else {
        index = use.used++;
        // Index 65536 is the first of chunk 1 (65536 >> 16). The release store pairs with the
        // acquire load in Find, so a reader that sees the chunk sees its slots constructed.
        std::atomic<Slot*>& chunk = chunks_[index >> kChunkBits];
        if (!chunk.load(std::memory_order_relaxed))
            chunk.store(new Slot[std::size_t{1} << kChunkBits], std::memory_order_release);
    }
    Slot& slot = chunks_[index >> kChunkBits].load(std::memory_order_relaxed)[index & kChunkMask];
    slot.object.store(object, std::memory_order_relaxed);
    ++use.live;
    return ObjectId{index, slot.generation.load(std::memory_order_relaxed)};
}

void ObjectTable::Remove(ObjectId id) {
    if (id.slot == 0) return;
    SlotUse& use = Use();
    std::lock_guard hold(use.lock);
    Slot* chunk = chunks_[id.slot >> kChunkBits].load(std::memory_order_relaxed);
    if (!chunk) return;
    Slot& slot = chunk[id.slot & kChunkMask];
    // A stale id must not clear a slot that may already hold another object.
    if (slot.generation.load(std::memory_order_relaxed) != id.generation) return;
    slot.object.store(nullptr, std::memory_order_relaxed);
    // After {5, 1} is removed, slot 5 has generation 2: Find({5, 1}) gives null and the next user
    // gets {5, 2}.
    slot.generation.fetch_add(1, std::memory_order_relaxed);
    use.free.push_back(id.slot);
    --use.live;
}

std::size_t ObjectTable::LiveCount() {
    SlotUse& use = Use();
    std::lock_guard hold(use.lock);
    return use.live;
}

Object::Object() : Object(std::string()) {}

Object::Object(std::string name)
    : id_(ObjectTable::Add(this)), instanceId_(NextInstanceId()), name_(std::move(name)) {}

Object::~Object() {
    // Derived destructors have already run by now, and links still resolved during them.
    ObjectTable::Remove(id_);
}

const TypeInfo* Object::Type() const {
    return TypeRegistry::Instance().Find(typeid(*this));
}

std::string Object::TypeName() const {
    if (const TypeInfo* type = Type()) return type->Name();
    std::string name = Demangle(typeid(*this).name());
    // Readers want the class, not the namespaces around it.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

}  // namespace engine

namespace engine {

void ThrowMissingLink(const char* expected) {
    std::string name = Demangle(expected);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    throw NullReferenceError("missing link to a " + name);
}

}  // namespace engine
