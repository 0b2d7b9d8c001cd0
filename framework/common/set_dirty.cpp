#include "framework/common/set_dirty.h"

#include "engine/content/registration.h"

namespace Quillfen::CommonTools::Utils {

void SetDirty::OnCreate() {
    // What the authoring tool stores when the component is added beside a graphic.
    if (!m_graphic) m_graphic = GetComponent<engine::Graphic>();
}

void SetDirty::OnUpdate() {
    m_graphic->SetVerticesDirty();
}

ENGINE_REGISTER_TYPE(SetDirty, "SetDirty") {
    type.Field("m_graphic", &SetDirty::m_graphic);
}

}  // namespace Quillfen::CommonTools::Utils
