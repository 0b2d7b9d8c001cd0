#include "engine/render/model.h"

#include "engine/content/registration.h"

namespace engine {

const Model::Node* Model::FindNode(std::string_view name) const {
    for (const Node& node : nodes) {
        if (node.name == name) return &node;
    }
    return nullptr;
}

int FindParentLoop(const std::vector<int>& parents) {
    enum : char { kUnknown, kOnThisWalk, kReachesARoot };
    std::vector<char> reach(parents.size(), kUnknown);
    std::vector<std::size_t> walk;
    for (std::size_t n = 0; n < parents.size(); ++n) {
        walk.clear();
        for (std::size_t at = n; reach[at] != kReachesARoot;) {
            if (reach[at] == kOnThisWalk) return static_cast<int>(n);
            reach[at] = kOnThisWalk;
            walk.push_back(at);
            if (parents[at] < 0) break;
            at = static_cast<std::size_t>(parents[at]);
        }
        for (std::size_t w : walk) reach[w] = kReachesARoot;
    }
    return -1;
}

// Imported, never authored: the types are known by name for links and messages, with no fields.
ENGINE_REGISTER_TYPE(Model, "Model") {}

}  // namespace engine
