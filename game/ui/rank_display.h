#pragma once

#include <string>

#include "engine/animation/animation.h"
#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"
#include "framework/scriptable/references.h"

// The player's rank with its English ordinal suffix (1st, 2nd, 3rd, 4th, 11th, 21st), shown
// again, animated and announced on every change.
class RankDisplay : public engine::Component {
public:
    Quillfen::References::IntReference rank;   // authored
    engine::BindableEvent<> RankUpdated;       // authored
    engine::Ref<engine::Text> textMesh;        // the own label
    engine::Ref<engine::Animation> animation;  // the own animation player
    int previousRank = -1;

    void OnCreate() override;
    void OnUpdate() override;

private:
    std::string _text;
};

// The English ordinal suffix of a whole number: "st", "nd", "rd" or "th", with the teens
// (11th, 12th, 13th, 111th) taking "th".
const char* OrdinalSuffix(int number);
