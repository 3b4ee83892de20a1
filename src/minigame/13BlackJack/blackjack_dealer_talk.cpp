/*
 * Starts and cancels the dealer's lines on the shared talk host and steers the message window
 * while a line runs. The running message player is looked up afresh through Running() in each
 * operation, so no pointer to it is kept between calls. Say() records the request and remembers
 * its talk id, which the next Say() or Cancel() passes on to stop that talk.
 */
#include "src/minigame/13BlackJack/blackjack_dealer_talk.h"

#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"

namespace mng_blackjack {

namespace {
constexpr int32_t kTalkList = 2;
constexpr int32_t kWindowShow = 0;
constexpr int32_t kWindowHide = 1;
constexpr int32_t kWindowRelease = 6;

void WindowCommand(int32_t command) {
    if (auto* window = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) window->Control(command, 0);
}
}  // namespace

CDealerTalk::CDealerTalk() : host(g_pActionManager != nullptr ? GetCCCC() : nullptr) {}

CMsgPlay* CDealerTalk::Running() const { return host != nullptr ? host->talkPlayer : nullptr; }

bool CDealerTalk::IsOpen() const { return Running() != nullptr; }

void CDealerTalk::Say(uint32_t talk, int32_t line) {
    if (host == nullptr) return;
    // The oldest record goes once 256 are held, so the vector stays bounded and Said() can forget
    // an early line.
    if (lines.size() >= kHistory) lines.erase(lines.begin());
    lines.push_back({talk, line});
    if (CMsgPlay* running = Running()) {
        running->keepWindow = 1;
        host->CancelTalk(int32_t(talkId));
    }
    host->RequestTalk(int32_t(talk), uint16_t(line), kTalkList, int32_t(talk), 1);
    // Changed only now, because the cancel above still needs the id of the talk being replaced.
    talkId = talk;
}

void CDealerTalk::Cancel() {
    CMsgPlay* running = Running();
    if (running == nullptr) return;
    running->keepWindow = 1;
    host->CancelTalk(int32_t(talkId));
}

void CDealerTalk::Close() {
    if (CMsgPlay* running = Running()) running->releaseFlag = 1;
}

void CDealerTalk::HideWindow() {
    if (CMsgPlay* running = Running()) running->keepWindow = 0;
}

void CDealerTalk::ShowWindow() {
    if (CMsgPlay* running = Running()) running->keepWindow = 1;
}

void CDealerTalk::SetShown(int32_t hidden) {
    CMsgPlay* running = Running();
    if (running == nullptr) return;
    // The argument reads as "hidden": 0 shows the window and sets the three player flags, any
    // other value releases the window and clears them.
    WindowCommand(hidden != 0 ? kWindowRelease : kWindowShow);
    running->visible = hidden != 0 ? 0 : 1;
    running->keepWindow = hidden != 0 ? 0 : 1;
    running->active = hidden != 0 ? 0 : 1;
}

void CDealerTalk::Hide() {
    CMsgPlay* running = Running();
    if (running == nullptr) return;
    WindowCommand(kWindowHide);
    running->visible = 0;
}

void CDealerTalk::Show() {
    CMsgPlay* running = Running();
    if (running == nullptr) return;
    WindowCommand(kWindowShow);
    running->visible = 1;
}

void CDealerTalk::Release() {
    if (Running() != nullptr) WindowCommand(kWindowRelease);
}

bool CDealerTalk::Said(uint32_t talk, int32_t line) const {
    for (const BJTalkLine& l : lines)
        if (l.talk == talk && l.line == line) return true;
    return false;
}

}  // namespace mng_blackjack
