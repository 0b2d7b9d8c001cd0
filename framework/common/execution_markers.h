#pragma once

// Markers declared when a class registers (see engine/core/registration.h):
//
//   ENGINE_REGISTER_TYPE(GameManager, "GameManager") {
//       type.With(ExecuteAfterAttribute(typeid(PlayerPrefsReseter)))
//           .Field("gameSceneName", &GameManager::gameSceneName).With(SceneSelectorAttribute(""));
//   }
//
// The execution markers decide the class's place in the engine's execution order; they go on
// classes only. The scene selector goes on a text field that holds a scene name.

#include <string>
#include <typeindex>

#include "engine/core/type_registry.h"

namespace Quillfen::CommonTools {

// The marked class runs after TargetType, OrderIncrease order steps later.
struct ExecuteAfterAttribute {
    explicit ExecuteAfterAttribute(std::type_index targetType) : TargetType(targetType) {}
    std::type_index TargetType;
    int OrderIncrease = 10;

    void ApplyTo(engine::OrderRule& rule) const {
        rule = {engine::OrderRule::Kind::After, 0, TargetType, OrderIncrease};
    }
};

// The marked class runs before TargetType, OrderDecrease order steps earlier.
struct ExecuteBeforeAttribute {
    explicit ExecuteBeforeAttribute(std::type_index targetType) : TargetType(targetType) {}
    std::type_index TargetType;
    int OrderDecrease = 10;

    void ApplyTo(engine::OrderRule& rule) const {
        rule = {engine::OrderRule::Kind::Before, 0, TargetType, OrderDecrease};
    }
};

// The marked class's explicit execution order.
struct ExecutionOrderAttribute {
    explicit ExecutionOrderAttribute(int order) : Order(order) {}
    int Order;

    void ApplyTo(engine::OrderRule& rule) const {
        rule = {engine::OrderRule::Kind::Explicit, Order, std::nullopt, 0};
    }
};

// The marked text field holds a scene name picked from the scenes under the folder Path.
struct SceneSelectorAttribute {
    explicit SceneSelectorAttribute(std::string path) : Path(std::move(path)) {}
    std::string Path;

    void ApplyTo(engine::FieldInfo& field) const { field.sceneSelectorPath = Path; }
};

}  // namespace Quillfen::CommonTools
