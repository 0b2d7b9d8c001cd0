#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Quillfen::CommonTools::Resolvers {

// Something that settles what an item id stands for (a reward, a product); each game derives its
// own.
class AbstractResolver : public engine::Component {
public:
    virtual void Resolve() = 0;
};

// Finds the resolver listed for an item id (the two lists are parallel).
class ResolverFactory : public engine::Component {
public:
    std::vector<std::string> itemsIds;                     // authored
    std::vector<engine::Ref<AbstractResolver>> resolvers;  // authored

    // The resolver at the position of the first id equal to `itemId`; null when the id is not
    // listed or no resolver stands at its position.
    AbstractResolver* GetResolver(const std::string& itemId) const;
};

}  // namespace Quillfen::CommonTools::Resolvers
