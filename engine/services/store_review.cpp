/*
 * Looks up the engine's rating-prompt service, falling back to a desktop one that shows nothing
 * and only counts and logs; an installed service is passed on by reference.
 */
#include "engine/services/store_review.h"

#include "engine/core/log.h"
#include "engine/services/installed_service.h"

namespace engine {

StoreReview& StoreReview::Of(EngineCore& engine) {
    return InstalledService<StoreReview, DesktopStoreReview>(engine);
}

void StoreReview::Install(EngineCore& engine, StoreReview& service) {
    engine.Services().Set<StoreReview>(service);
}

void DesktopStoreReview::RequestReview() {
    ++requests_;
    Log::Info("Store review requested: a desktop has no store to show the rating prompt");
}

}  // namespace engine
