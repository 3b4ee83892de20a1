// Every human is made with a talk emotion of its own; a test that wants to drive one it holds itself puts it
// ahead of the made one, so that the human's lookups find the test's. The made one stays attached behind it and
// is deleted with the human as usual.
#pragma once

#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity.h"

namespace zelk_test {

inline void UseTalkEmotion(Entity* entity, HumanTalkEmotion* talk) {
    EntityModule* made = entity->RemoveModuleByName(kHumanTalkEmotionName);
    uint8_t key[32];
    AttachEntityModule(entity, key, kHumanTalkEmotionName, talk);
    if (made != nullptr) AttachEntityModule(entity, key, kHumanTalkEmotionName, made);
}

}  // namespace zelk_test
