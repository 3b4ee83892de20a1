/*
 * Passes the dealer's lines to the talk host's player and records what was asked for. The host and
 * its player are looked up afresh in each operation, so no pointer to a player is kept between
 * calls.
 */
#include "src/minigame/30Bakara/dealer_talk.h"

#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"

namespace mng_bakara {

namespace {
constexpr int32_t kBakaraTalkList = 2;
constexpr int32_t kBakaraWindowShow = 0;
constexpr int32_t kBakaraWindowRelease = 6;

void BakaraWindowCommand(int32_t command) {
    if (g_pActionManager == nullptr) return;
    if (auto* window = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) window->Control(command, 0);
}
}  // namespace

CCCC* CDealerTalk::Host() { return g_pActionManager != nullptr ? GetCCCC() : nullptr; }

CMsgPlay* CDealerTalk::Running() {
    CCCC* host = Host();
    return host != nullptr ? host->talkPlayer : nullptr;
}

void CDealerTalk::Say(int32_t talk, int32_t lineNumber) {
    // At 256 entries the oldest goes first, so the newest request is always kept.
    if (lines.size() >= kHistory) lines.erase(lines.begin());
    lines.push_back(lineNumber);
    if (CCCC* host = Host()) {
        if (CMsgPlay* running = host->talkPlayer) {
            // keepWindow is raised before the cancel, so it is already set when the cancel runs.
            // The cancel needs the old talkId, which is why the new one is stored only at the end.
            running->keepWindow = 1;
            host->CancelTalk(talkId);
        }
        host->RequestTalk(talk, uint16_t(lineNumber), kBakaraTalkList, talk, 1);
    }
    // Stored as the host receives it, cut to 16 bits: 65571 becomes 35. The history keeps the full
    // number.
    line = int32_t(uint16_t(lineNumber));
    talkId = talk;
}

void CDealerTalk::Cancel() {
    CMsgPlay* running = Running();
    if (running == nullptr) return;
    running->keepWindow = 1;
    Host()->CancelTalk(talkId);
}

void CDealerTalk::RequestEnd() {
    if (CMsgPlay* running = Running()) running->releaseFlag = 1;
}

bool CDealerTalk::IsTalking() const { return Running() != nullptr; }

void CDealerTalk::SetContinue(int32_t on) {
    continueFlag = on;
    if (CMsgPlay* running = Running()) running->keepWindow = on != 0 ? 1 : 0;
}

void CDealerTalk::SetMode(int32_t flag) {
    mode = flag;
    CMsgPlay* running = Running();
    if (running == nullptr) return;
    // Only 1 steps the talk aside; 0, 2 or any other value shows it again.
    const bool aside = flag == 1;
    BakaraWindowCommand(aside ? kBakaraWindowRelease : kBakaraWindowShow);
    running->visible = aside ? 0 : 1;
    running->keepWindow = aside ? 0 : 1;
    // No setter yet: the player's active word is public.
    running->active = aside ? 0 : 1;
}

void CDealerTalk::Release() { BakaraWindowCommand(kBakaraWindowRelease); }

}  // namespace mng_bakara
