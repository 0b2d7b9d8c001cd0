#include "engine/render/model.h"

#include "engine/content/registration.h"

namespace engine {

const Model::Node* Model::FindNode(std::string_view name) const {
    for (const Node& node : nodes) {
        if (node.name == name) return &node;
    }
    return nullptr;
}

// Imported, never authored: the types are known by name for links and messages, with no fields.
ENGINE_REGISTER_TYPE(Model, "Model") {}

}  // namespace engine
