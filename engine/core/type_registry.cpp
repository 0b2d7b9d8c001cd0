/*
 * Answers questions about registered types by following the links between their TypeInfo records,
 * and holds the tables those records live in. Registration fills the tables through Add and
 * AddEnum. Lookups of members start at the type asked and climb through Base(), which goes back to
 * the registry by type index at each step. Execution orders are worked out on demand from each
 * class's rule, cached in its record, and dropped again whenever a type is added.
 */
#include "engine/core/type_registry.h"

#include "engine/core/log.h"

namespace engine {
namespace {
// A chain of "run after" markers longer than this is a loop in the declarations.
constexpr int kMaxOrderChain = 64;
}  // namespace

std::optional<int> EnumInfo::ValueOf(std::string_view member) const {
    for (const auto& [name, value] : members) {
        if (name == member) return value;
    }
    return std::nullopt;
}

std::optional<std::string_view> EnumInfo::NameOf(int value) const {
    for (const auto& [name, v] : members) {
        // When several names share a value, the first in the list is returned.
        if (v == value) return name;
    }
    return std::nullopt;
}

const TypeInfo* TypeInfo::Base() const {
    // Resolved at each call, so a base may register after its derived class; one that is not
    // registered gives null and ends the climb.
    return base_ ? TypeRegistry::Instance().Find(*base_) : nullptr;
}

bool TypeInfo::RunsInEditMode() const {
    for (const TypeInfo* type = this; type; type = type->Base()) {
        if (type->runsInEditMode_) return true;
    }
    return false;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* type = this; type; type = type->Base()) {
        // Comparing addresses is enough, since the registry keeps one record per C++ type.
        if (type == &other) return true;
    }
    return false;
}

std::unique_ptr<Object> TypeInfo::Create() const {
    // Null for a type registered without a factory, such as an abstract class.
    return factory_ ? factory_() : nullptr;
}

std::shared_ptr<void> TypeInfo::CreateStruct() const {
    return structFactory_ ? structFactory_() : nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const TypeInfo* type = this; type; type = type->Base()) {
        for (const FieldInfo& field : type->fields_) {
            // The nearest type wins: a derived class's field hides a base field of the same name.
            if (field.name == name) return &field;
        }
    }
    return nullptr;
}

std::vector<const TypeInfo*> TypeInfo::Lineage() const {
    std::vector<const TypeInfo*> lineage;
    for (const TypeInfo* type = this; type; type = type->Base())
        lineage.insert(lineage.begin(), type);
    return lineage;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
    for (const TypeInfo* type = this; type; type = type->Base()) {
        for (const MethodInfo& method : type->methods_) {
            if (method.name == name) return &method;
        }
    }
    return nullptr;
}

const MessageInfo* TypeInfo::FindMessage(std::string_view name) const {
    for (const TypeInfo* type = this; type; type = type->Base()) {
        for (const MessageInfo& message : type->messages_) {
            if (message.name == name) return &message;
        }
    }
    return nullptr;
}

void TypeInfo::NoteHandler(std::size_t kind, bool implements) const {
    // Kinds beyond the fixed table are dropped, and KnownHandler keeps answering Unknown for them.
    if (kind >= handlers_.size()) return;
    handlers_[kind].store(implements ? HandlerAnswer::Yes : HandlerAnswer::No,
                          std::memory_order_relaxed);
}

int TypeInfo::ExecutionOrder() const {
    int order = resolvedOrder_.load(std::memory_order_relaxed);
    if (order == kOrderUnresolved) {
        order = TypeRegistry::Instance().ResolveOrder(*this, 0);
        resolvedOrder_.store(order, std::memory_order_relaxed);
    }
    return order;
}

TypeRegistry& TypeRegistry::Instance() {
    // Built on the first call, so static initialisers in any source file can register whatever
    // order they run in.
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> all;
    for (const auto& [type, info] : byType_) all.push_back(info.get());
    return all;
}

int TypeRegistry::ExecutionOrderOf(std::type_index type) const {
    const TypeInfo* info = Find(type);
    return info ? info->ExecutionOrder() : 0;
}

TypeInfo& TypeRegistry::Add(std::type_index type, std::string name) {
    auto& slot = byType_[type];
    // Adding a type again reuses its record, so pointers already handed out stay valid.
    if (!slot) slot.reset(new TypeInfo(type));
    slot->name_ = name;
    byName_[std::move(name)] = slot.get();
    // An order resolved earlier may have counted this type as unregistered, so every cached one is
    // worked out afresh.
    ForgetResolvedOrders();
    return *slot;
}

void TypeRegistry::AddEnum(std::type_index type, EnumInfo info) {
    enums_[type] = std::move(info);
}

int TypeRegistry::ResolveOrder(const TypeInfo& type, int depth) const {
    const OrderRule& rule = type.order_;
    switch (rule.kind) {
        case OrderRule::Kind::Default:
            return 0;
        case OrderRule::Kind::Explicit:
            return rule.order;
        case OrderRule::Kind::After:
        case OrderRule::Kind::Before:
            break;
    }
    // The 0 only ends the recursion; callers still unwinding add or subtract their steps from it.
    if (depth > kMaxOrderChain) {
        Log::Error("the execution order markers of " + type.Name() + " form a loop");
        return 0;
    }
    const TypeInfo* target = rule.target ? Find(*rule.target) : nullptr;
    // A target that is not registered counts as 0. With a target at 50 and a step of 10, After
    // gives 60 and Before gives 40.
    const int targetOrder = target ? ResolveOrder(*target, depth + 1) : 0;
    return rule.kind == OrderRule::Kind::After ? targetOrder + rule.step : targetOrder - rule.step;
}

void TypeRegistry::ForgetResolvedOrders() {
    for (auto& [type, info] : byType_)
        info->resolvedOrder_.store(TypeInfo::kOrderUnresolved, std::memory_order_relaxed);
}

}  // namespace engine
