#pragma once

#include <string>

#include "engine/core/object.h"

namespace engine {

class EngineCore;

// A shared asset: authored data loaded once and shared by every link to it. The asset database
// owns it; its name comes from its file.
class Asset : public Object {
public:
    using Object::Object;

    // The content path it was loaded from ("variables/RunnerSpeed"), empty when made in code.
    const std::string& Path() const { return path_; }
    // The engine whose asset database owns it; null before a database adopts it.
    EngineCore* OwningEngine() const { return engine_; }

private:
    friend class AssetDatabase;
    std::string path_;
    EngineCore* engine_ = nullptr;
};

}  // namespace engine
