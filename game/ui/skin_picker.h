#pragma once

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/ui/pagination.h"

// The skins a player can pick from, for a paged list on the same object.
class SkinCatalog : public Quillfen::UI::AbstractPaginatedContentProvider {
public:
    std::vector<std::string> skinNames;  // authored
    std::vector<engine::Color> colors;   // authored, one a skin (white where missing)

    int ItemCount() const override { return static_cast<int>(skinNames.size()); }
};

// One skin of the picker: its name and its colour, from the catalog of the list it is in.
class SkinPickerItem : public Quillfen::UI::AbstractPaginatedItem {
public:
    engine::Ref<engine::Text> label;    // authored
    engine::Ref<engine::Image> swatch;  // authored

    void Init(int index) override;
};
