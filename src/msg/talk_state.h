// The talk state that the action manager keeps for the message layer: the current talk id, the talk
// block count, the talk camera's pending flag, the talk cool-down, the message player's two end flags and
// the running message player. While the conversation action exists the block count, the cool-down, the end
// flags (its message player's hold flags) and the camera (its talk camera's participant refresh) are the
// conversation action's own; the fields below serve worlds that run without it (tools, tests).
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
    float coolDown = 0.0f;            // no talk starts while above 0
    uint8_t endFlags[2] = {0, 0};     // the message player's two end flags
    TalkCameraState* camera = nullptr;  // the talk camera, when there is one
    CMsgPlay* msgPlay = nullptr;        // the running message player, when one runs
};

inline TalkState& GetTalkState() {
    static TalkState state;
    return state;
}

// 0 blocks new talks, 1 unblocks. The conversation action's count may go below 0 (which allows talks); the
// count kept without it never does.
void AddTalkBlock(int32_t flag);
int32_t GetTalkBlockCount();
// Zeroes the talk block (the action manager's HUD reset).
void ResetTalkBlock();
// The conversation action's HUD-hiding count (0 without it): the action manager keeps the HUD hidden while a
// talk still hides it.
int32_t GetTalkHudHideCount();
// No new talk starts for the next cool-down (1.0).
void StartTalkCoolDown();
// When the message player's first end flag is set, its second is set too.
void HoldTalkEndFlags();
// The talk camera (when there is one) stops refreshing its participants.
void ClearTalkCameraPending();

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

// The talk data's resume flag, set when a screen hands the talks back to the game: the conversation action's
// resume word, or this word without the conversation action.
inline int32_t g_TalkResumeFlag = 0;
void SetTalkResumeFlag();

// The talk menu's choices that the club scenes read: the items the talk's menu (its shop window) left
// chosen, the menu's total price and its first chosen item. While the conversation action exists they are
// read from its shop result; the club clears them (and that result) before its menu scenes.
void ClearConversationShopResult();
struct TalkMenuChoices {
    static constexpr int32_t kSlots = 64;
    int32_t count = 0;
    uint16_t items[kSlots] = {};
    int32_t totalPrice = 0;
    uint16_t firstChosen = 0;
    void Clear() {
        *this = TalkMenuChoices{};
        ClearConversationShopResult();
    }
};
TalkMenuChoices& GetTalkMenuChoices();
