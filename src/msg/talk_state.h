// The talk state that the action manager keeps for the message layer: the current talk id, the talk
// block count, the talk camera's pending flag, the talk cool-down, the message player's two end flags and
// the running message player. Minimal for now (the talk block, cool-down and end flags of the other
// subsystems are not yet the conversation action's own): plain values that the talk code (or a test) sets
// and reads.
#pragma once

#include <cstdint>

#include "src/msg/msg_play.h"
#include "src/msg/talk_partner.h"

class Entity;

struct TalkCameraState {
    uint8_t pending = 0;
};

struct TalkState {
    int32_t currentTalkId = 0;
    int32_t blockCount = 0;           // new talks start only while it is 0
    float coolDown = 0.0f;            // seconds; no talk starts while above 0
    uint8_t endFlags[2] = {0, 0};     // the message player's two end flags
    TalkCameraState* camera = nullptr;  // the talk camera, when there is one
    CMsgPlay* msgPlay = nullptr;        // the running message player, when one runs
};

inline TalkState& GetTalkState() {
    static TalkState state;
    return state;
}

// 0 blocks new talks, 1 unblocks (never below 0).
inline void AddTalkBlock(int32_t flag) {
    TalkState& s = GetTalkState();
    if (flag == 0)
        ++s.blockCount;
    else if (s.blockCount > 0)
        --s.blockCount;
}

inline TalkCameraState* GetTalkCamera() { return GetTalkState().camera; }

// The entity of a talk id: 1 the current talk partner; other ids (0 the player, the rest through the entity
// registry) as the conversation action's FindTalkEntity finds them. A world of its own (tools, tests) may
// install its talk-id lookup in place of the registry.
using TalkEntityLookup = Entity* (*)(int32_t talkId);
inline TalkEntityLookup TalkEntityLookupStandIn = nullptr;
Entity* FindTalkEntity(int32_t id);
inline Entity* FindTalkEntityById(int32_t talkId) {
    if (talkId == 1) return FindTalkEntity();
    return FindTalkEntity(talkId);
}

// The talk data's resume flag, set when a screen hands the talks back to the game. Minimal for now (talk
// scripts): a word the talk code will read.
inline int32_t g_TalkResumeFlag = 0;

// The talk menu's choices that the club scenes read: the items left chosen in its item slots, the menu's total
// price and its first chosen item. Minimal for now (talk scripts): the menu commands fill them; the club
// clears them before its menu scenes.
struct TalkMenuChoices {
    static constexpr int32_t kSlots = 16;
    int32_t count = 0;
    uint16_t items[kSlots] = {};
    int32_t totalPrice = 0;
    uint16_t firstChosen = 0;
    void Clear() { *this = TalkMenuChoices{}; }
};
inline TalkMenuChoices& GetTalkMenuChoices() {
    static TalkMenuChoices choices;
    return choices;
}
