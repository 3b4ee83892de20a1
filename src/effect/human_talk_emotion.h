// HumanTalkEmotion: the human's talk-emotion module ("HumanTalkEmotion"): the flags word that the human,
// the motion module and the talk modules read, the current emotion slot and a level.
// Minimal for now: no facial or gesture emotion is played; Play only records its call.
#pragma once

#include <cstdint>

#include "src/effect/entity_module.h"

constexpr const char* kHumanTalkEmotionName = "HumanTalkEmotion";

class HumanTalkEmotion : public EntityModule {
public:
    static constexpr uint32_t kPlaying = 0x2;

    void SetFlag(uint32_t bit) {
        if (bit < 32) flags |= 1u << bit;
    }
    void ClearFlag(uint32_t bit) {
        if (bit < 32) flags &= ~(1u << bit);
    }
    // Given 0 the module plays (bit 1 set); given 1 it stops.
    void SetPlaying(int32_t stop) { flags = stop == 0 ? flags | kPlaying : flags & ~kPlaying; }
    void SetLevel(int32_t value) { level = value; }
    bool IsPlaying() const { return (flags & kPlaying) != 0; }
    void Play(int32_t argument, int32_t partActive, int32_t gesture, int32_t extra) {
        ++plays;
        lastArgument = argument;
        lastPartActive = partActive;
        lastGesture = gesture;
        (void)extra;
    }

    uint32_t flags = 0;
    int32_t slot = 0;
    int32_t level = 0;
    int32_t plays = 0;
    int32_t lastArgument = 0;
    int32_t lastPartActive = 0;
    int32_t lastGesture = 0;
};
