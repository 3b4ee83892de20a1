// The tintiro table's talk: who speaks which line of the round, the go-on-or-leave choice and the item window.
#pragma once

#include <cstdint>

class CTintiroEntity;

class CTintiroMessage {
public:
    // minimal for now: notes the last line asked for and answers whether its talk started; the talk window,
    // the choice and the item window come with the table's talk.
    bool talkAvailable = true;
    const CTintiroEntity* lastSpeaker = nullptr;
    int32_t lastKind = -1;
    int32_t Say(const CTintiroEntity* speaker, int32_t kind) {
        if (!talkAvailable) return 0;
        lastSpeaker = speaker;
        lastKind = kind;
        return 1;
    }
};
