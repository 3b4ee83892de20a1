// Every human is made with a talk emotion of its own; a test that wants to drive one it holds itself puts it
// in the place of the made one (which is deleted), so that the human's lookups find the test's.
#pragma once

#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity.h"

namespace zelk_test {

inline void UseTalkEmotion(Entity* entity, HumanTalkEmotion* talk) {
    delete entity->RemoveModuleByName(kHumanTalkEmotionName);
    uint8_t key[32];
    AttachEntityModule(entity, key, kHumanTalkEmotionName, talk);
}

}  // namespace zelk_test
