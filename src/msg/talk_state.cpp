/*
 * Reads and changes the talk state in one of two places: the conversation action when GetCCCC
 * finds one, else the TalkState fields or g_TalkResumeFlag. The choice is made anew on each call,
 * and nothing here copies values from one place to the other.
 */
#include "src/msg/talk_state.h"

#include <cstring>

#include "src/msg/ccc.h"
#include "src/msg/msg_camera.h"
#include "src/msg/msg_play.h"

// Blocks add up: after two calls with 0 it takes two with a nonzero flag to bring the count back.
void AddTalkBlock(int32_t flag) {
    if (CCCC* c = GetCCCC()) {
        c->talkBlockCount += flag != 0 ? -1 : 1;
        return;
    }
    TalkState& s = GetTalkState();
    if (flag == 0)
        ++s.blockCount;
    else if (s.blockCount > 0)
        --s.blockCount;
}

int32_t GetTalkBlockCount() {
    if (const CCCC* c = GetCCCC()) return c->talkBlockCount;
    return GetTalkState().blockCount;
}

void ResetTalkBlock() {
    if (CCCC* c = GetCCCC()) c->talkBlockCount = 0;
    // Cleared even while the action exists, so no old block shows once the action is gone.
    GetTalkState().blockCount = 0;
}

void StartTalkCoolDown() {
    if (CCCC* c = GetCCCC()) {
        c->talkCooldown = 1.0f;
        return;
    }
    GetTalkState().coolDown = 1.0f;
}

void HoldTalkEndFlags() {
    if (CCCC* c = GetCCCC()) {
        if (c->talkPlayer != nullptr && c->talkPlayer->holdFlagsA != 0) c->talkPlayer->holdFlagsB = 1;
        return;
    }
    TalkState& s = GetTalkState();
    if (s.endFlags[0] != 0) s.endFlags[1] = 1;
}

void ClearTalkCameraPending() {
    if (CCCC* c = GetCCCC()) {
        if (c->talkCamera != nullptr) c->talkCamera->refreshParticipants = 0;
        return;
    }
    if (TalkCameraState* camera = GetTalkState().camera) camera->pending = 0;
}

void SetTalkResumeFlag() {
    if (CCCC* c = GetCCCC())
        c->resumeWord = 1;
    else
        g_TalkResumeFlag = 1;
}

void ClearConversationShopResult() {
    if (CCCC* c = GetCCCC()) c->ResetShopResult();
}

// The reference is to one shared object, refilled on each call while the action exists; without
// the action it keeps its last contents.
TalkMenuChoices& GetTalkMenuChoices() {
    static TalkMenuChoices choices;
    if (const CCCC* c = GetCCCC()) {
        // Keeps the copy below inside items: a count of 70 gives 64, and -3 gives 0.
        const int32_t n = c->m_shopItemCount < 0 ? 0 : c->m_shopItemCount > TalkMenuChoices::kSlots ? TalkMenuChoices::kSlots : c->m_shopItemCount;
        choices.count = n;
        // Without this, a count falling from 5 to 2 would leave old items in slots 2 to 4.
        std::memset(choices.items, 0, sizeof choices.items);
        std::memcpy(choices.items, c->m_shopItems, sizeof(uint16_t) * size_t(n));
        choices.totalPrice = c->lastTotal;
        choices.firstChosen = n > 0 ? c->m_shopItems[0] : 0;
    }
    return choices;
}
