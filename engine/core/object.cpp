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

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never handed out: it means "none"
    std::vector<std::uint32_t> free;
    std::size_t live = 0;
};

Table& TheTable() {
    static Table table;
    return table;
}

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

ObjectId ObjectTable::Add(Object* object) {
    Table& t = TheTable();
    std::uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    t.slots[index].object = object;
    ++t.live;
    return ObjectId{index, t.slots[index].generation};
}

void ObjectTable::Remove(ObjectId id) {
    Table& t = TheTable();
    if (id.slot == 0 || id.slot >= t.slots.size()) return;
    Slot& slot = t.slots[id.slot];
    if (slot.generation != id.generation) return;
    slot.object = nullptr;
    ++slot.generation;
    t.free.push_back(id.slot);
    --t.live;
}

Object* ObjectTable::Find(ObjectId id) noexcept {
    Table& t = TheTable();
    if (id.slot == 0 || id.slot >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[id.slot];
    return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t ObjectTable::LiveCount() {
    return TheTable().live;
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
