#pragma once

#include "engine/core/component.h"
#include "engine/core/engine_core.h"
#include "engine/core/scene_object.h"

namespace Quillfen::CommonTools {

// The single instance of a manager component: the first one created in an engine registers
// itself there (among the engine's single instances, so two engines never share one); any later
// one destroys its own scene object. A manager derives from this beside Component:
//
//   class FpsCounter : public engine::Component, public SingleInstance<FpsCounter> {
//       void OnCreate() override { Claim(*this); }
//       void OnDestroy() override { Release(*this); }
//   };
template <class T>
class SingleInstance {
public:
    // The registered instance in the running engine, or null.
    static T* Instance() {
        engine::EngineCore* engine = engine::EngineCore::TryCurrent();
        return engine ? engine->Services().Get<T>() : nullptr;
    }

protected:
    // Registers `self`, or destroys its scene object (at the end of the frame) when another
    // instance is registered already. True when `self` is the instance.
    static bool Claim(T& self) {
        engine::ServiceRegistry& services = self.GetEngine().Services();
        if (T* other = services.template Get<T>(); other && other != &self) {
            engine::Destroy(self.Owner());
            return false;
        }
        services.Set(self);
        return true;
    }
    // Takes `self` off the register when it is the instance.
    static void Release(T& self) { self.GetEngine().Services().Remove(self); }
};

}  // namespace Quillfen::CommonTools
