// The bowling game's talks: its questions go to the action manager's talk controller, and their answers
// come back through the scenario's talk-answer counter.
#include "src/minigame/07Bowling/bowling_manager.h"

#include "src/action/action_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"

namespace mng_bowling {

namespace {

// The list the bowling talks are kept in.
constexpr int32_t kBowlingTalkList = 17;
// The counter a talk's choice writes its answer to: the first of the scenario's counters.
constexpr int32_t kTalkAnswerCounter = 0;

}  // namespace

int32_t RequestBowlingTalk(int32_t talkId, int32_t variant) {
    CCCC* talk = GetCCCC();
    if (talk == nullptr || !talk->CanStartTalk() || talk->IsTalkBusy()) return 0;
    talk->RequestTalk(talkId, static_cast<uint16_t>(variant), kBowlingTalkList, talkId, 0);
    return 1;
}

void CancelBowlingTalk(int32_t talkId) {
    if (CCCC* talk = GetCCCC()) talk->CancelTalk(talkId);
}

bool BowlingTalkRunning() {
    const CCCC* talk = GetCCCC();
    return talk != nullptr && talk->IsTalkBusy();
}

bool BowlingTalkFree() {
    const CCCC* talk = GetCCCC();
    return talk != nullptr && !talk->IsTalkBusy();
}

int32_t TakeBowlingTalkAnswer() {
    // The talk scripts write the choice into the first counter itself, not through the named table.
    const int32_t answer = CScenarioState::GetCounter(kTalkAnswerCounter);
    if (answer != 0) CScenarioState::SetCounter(kTalkAnswerCounter, 0);
    return answer > 0 ? answer : 0;
}

void SetBowlingTalkParams(int32_t a, int32_t b) {
    SetTalkParamA(a);
    SetTalkParamB(b);
}

}  // namespace mng_bowling
