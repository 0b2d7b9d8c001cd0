/*
 * Looks up a resolver through two parallel authored lists: the position of the id in one picks the
 * entry in the other.
 */
#include "framework/common/resolvers.h"

#include <algorithm>

#include "engine/content/registration.h"

namespace Quillfen::CommonTools::Resolvers {

AbstractResolver* ResolverFactory::GetResolver(const std::string& itemId) const {
    const auto id = std::find(itemsIds.begin(), itemsIds.end(), itemId);
    const auto index = static_cast<std::size_t>(id - itemsIds.begin());
    // Both tests are needed: with two ids and three resolvers, an unknown id gives index 2, which
    // is within the resolvers.
    if (id == itemsIds.end() || index >= resolvers.size()) return nullptr;
    return resolvers[index].Get();
}

ENGINE_REGISTER_TYPE(AbstractResolver, "AbstractResolver") {}

ENGINE_REGISTER_TYPE(ResolverFactory, "ResolverFactory") {
    type.Field("itemsIds", &ResolverFactory::itemsIds)
        .Field("resolvers", &ResolverFactory::resolvers);
}

}  // namespace Quillfen::CommonTools::Resolvers
