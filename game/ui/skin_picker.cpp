/*
 * Fills one entry of the picker from the catalog found through its parents, with the list of names
 * deciding which indices exist.
 */
#include "game/ui/skin_picker.h"

#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

void SkinPickerItem::Init(int index) {
    const SkinCatalog* catalog = Owner().GetComponentInParent<SkinCatalog>();
    // The range is checked while the index is signed; a negative one would become a huge size_t in
    // the cast below.
    if (!catalog || index < 0 || index >= catalog->ItemCount()) {
        engine::Log::Error("SkinPickerItem: no skin of that index in a catalog above it", this);
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    label->SetText(catalog->skinNames[i]);
    // With three names and two colours, index 2 is valid and gets white.
    swatch->color = i < catalog->colors.size() ? catalog->colors[i] : engine::Color::White();
}

ENGINE_REGISTER_TYPE(SkinCatalog, "SkinCatalog") {
    type.Base<Quillfen::UI::AbstractPaginatedContentProvider>()
        .Field("skinNames", &SkinCatalog::skinNames)
        .Field("colors", &SkinCatalog::colors);
}

ENGINE_REGISTER_TYPE(SkinPickerItem, "SkinPickerItem") {
    type.Base<Quillfen::UI::AbstractPaginatedItem>()
        .Field("label", &SkinPickerItem::label)
        .Field("swatch", &SkinPickerItem::swatch);
}
