#include "engine/core/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {

// Which slots are free to hand out again, and how many hold a live object.
struct SlotUse {
    std::vector<std::uint32_t> free;
    std::size_t live = 0;
};

constinit SlotUse gSlotUse;

std::int64_t NextInstanceId() {
    static std::int64_t next = 0;
    return ++next;
}

std::string Demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(mangled);
}

}  // namespace

constinit std::vector<ObjectTable::Slot> ObjectTable::slots_;

ObjectId ObjectTable::Add(Object* object) {
    if (slots_.empty()) slots_.push_back(Slot{});  // slot 0, "none"
    std::uint32_t index;
    if (!gSlotUse.free.empty()) {
        index = gSlotUse.free.back();
        gSlotUse.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(Slot{});
    }
    slots_[index].object = object;
    ++gSlotUse.live;
    return ObjectId{index, slots_[index].generation};
}

void ObjectTable::Remove(ObjectId id) {
    if (id.slot == 0 || id.slot >= slots_.size()) return;
    Slot& slot = slots_[id.slot];
    if (slot.generation != id.generation) return;
    slot.object = nullptr;
    ++slot.generation;
    gSlotUse.free.push_back(id.slot);
    --gSlotUse.live;
}

std::size_t ObjectTable::LiveCount() {
    return gSlotUse.live;
}

Object::Object() : Object(std::string()) {}

Object::Object(std::string name)
    : id_(ObjectTable::Add(this)), instanceId_(NextInstanceId()), name_(std::move(name)) {}

Object::~Object() {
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
