/*
 * Each late update derives the caption from the objective handler's current level and step, and
 * keeps the old text when either index is out of range.
 */
#include "game/screens/StepCaption.h"

#include "game/mission/ObjectiveHandler.h"

namespace tg::game {

void StepCaption::describe(Schema<StepCaption>&) {}

void StepCaption::onLateUpdate() {
    Text* text = getComponent<Text>();
    const ObjectiveHandler* oh = ObjectiveHandler::instance.get();
    if (!text || !oh || oh->currentLevel < 0 || oh->currentLevel >= static_cast<int>(oh->AllObjectives.size())) return;
    const Level& level = oh->AllObjectives[static_cast<std::size_t>(oh->currentLevel)];
    if (oh->Progress < 0 || oh->Progress >= static_cast<int>(level.All.size())) return;
    const Objective& step = level.All[static_cast<std::size_t>(oh->Progress)];
    const char* word = "Enemies";
    if (step.type == ObjectiveTypes::Rescue) {
        word = "Rescue";
    } else if (step.type != ObjectiveTypes::Kill) {
        word = "Secure";
        // One tagged object is enough: with three objects and only the first tagged, the word
        // stays "Destroy".
        for (const AssociatedObject& a : step.AsociatedObjects)
            if (a.AObject && a.AObject->compareTag("MissionObj")) word = "Destroy";
    }
    // Written only on a change, so a step that stays the same assigns nothing.
    if (text->text != word) text->text = word;
}

}  // namespace tg::game
