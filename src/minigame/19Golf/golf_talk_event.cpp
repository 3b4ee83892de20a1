/*
 * Runs a talk event as a state machine that moves on by at most one state per Update call. Start
 * or TryArmSpotTalk stores the request and rewinds the state to 0, so arming again replaces
 * whatever request was in progress. The calm and the restored wind both go through the global
 * stage wind, while m_wind keeps the value to bring back. The done marks written at the end feed
 * the spot search, which is how a spot stops being offered once its talk is over.
 */
#include "src/minigame/19Golf/golf_talk_event.h"

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/stage/stage_wind.h"

namespace mng_golf {

// The ids do not run in sequence along every row: row 0 has 2490988 at kind 5, and row 7 has
// 2490961 before 2490960. An id therefore has to be looked up here and cannot be computed from a
// row's first entry.
const int32_t GolfTalkTable[kGolfTalkPartners + 2][kGolfTalkKinds] = {
    {2490977, 2490978, 2490979, 2490980, 2490981, 2490988, 2490982, 2490983, 2490984, 2490985, 2490986, 2490987},
    {2490989, 2490990, 2490991, 2490992, 2490993, 2490994, 2490995, 2490996, 2490997, 2490998, 2490999, 2491000},
    {2491013, 2491014, 2491015, 2491016, 2491017, 2491018, 2491019, 2491020, 2491021, 2491022, 2491023, 2491024},
    {2490879, 2490918, 2490903, 2490905, 2490906, 2490907, 2490910, 2490911, 2490915, 2490938, 2490939, 2490940},
    {2491001, 2491002, 2491003, 2491004, 2491005, 2491006, 2491007, 2491008, 2491009, 2491010, 2491011, 2491012},
    {2491025, 2491026, 2491027, 2491028, 2491029, 2491030, 2491031, 2491032, 2491033, 2491034, 2491035, 2491036},
    {2490941, 2490942, 2490943, 2490944, 2490945, 2490946, 2490947, 2490948, 2490949, 2490950, 2490951, 2490952},
    {2490953, 2490954, 2490955, 2490956, 2490957, 2490958, 2490959, 2490961, 2490960, 2490962, 2490963, 2490964},
    {2490965, 2490966, 2490967, 2490968, 2490969, 2490970, 2490971, 2490972, 2490973, 2490974, 2490975, 2490976},
    {2491037, 2491038, 2491039, 2491040, 2491041, 2491042, 2491043, 2491044, 2491045, 2491046, 2491047, 2491048},
    {},
    {},
};

// Holes 3, 4 and 6 have two spots each. Every entry has its own kind, so finishing one talk does
// not silence the other spot of the same hole.
const GolfSpotTalk kGolfSpotTalks[8] = {
    {1, 39, {-25.0f, -5.0f, -230.0f, 0}, 50.0f, 1, 1122}, {3, 39, {1.0f, -11.5f, -40.0f, 0}, 30.0f, 2, 1123},
    {3, 39, {14.5f, -7.8f, -185.0f, 0}, 50.0f, 3, 1124},  {4, 38, {-64.0f, -8.8f, -200.5f, 0}, 50.0f, 4, 1125},
    {4, 39, {63.5f, -11.5f, -421.0f, 0}, 50.0f, 5, 1126}, {6, 39, {-37.5f, -3.0f, -244.5f, 0}, 50.0f, 6, 1127},
    {6, 39, {144.0f, -6.5f, -311.5f, 0}, 50.0f, 7, 1128}, {9, 37, {-10.0f, -4.5f, -69.0f, 0}, 50.0f, 10, 1131},
};

namespace {

// Null when there is no action manager, no action with this id, or an action of another type.
CCCC* TalkEventConversation() {
    return g_pActionManager != nullptr ? dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)) : nullptr;
}

// Taking the frame rate as the frame count makes each fade last about one second.
int32_t TalkEventFadeFrames() { return g_pActionManager != nullptr ? g_pActionManager->m_framesPerSecond : 60; }

}  // namespace

CGolfTalkEvent::CGolfTalkEvent(CSIXAXISListener* listener) : m_listener(listener), m_talkCtrl(TalkEventConversation()) {}

void CGolfTalkEvent::Start(int32_t partner, int32_t kind, const GolfVec& wind, int32_t storyFlag) {
    m_partner = partner;
    m_kind = kind;
    m_wind = wind;
    m_storyFlag = storyFlag;
    m_state = 0;
}

// The first match in table order wins. The distance includes height but not w: on hole 3 with
// ground kind 39, a ball at (1, -11.5, -10) is exactly 30 from the second entry's spot and still
// matches its reach of 30.
const GolfSpotTalk* CGolfTalkEvent::FindSpot(int32_t hole, const GolfVec& ball, int32_t groundKind) const {
    for (const GolfSpotTalk& s : kGolfSpotTalks) {
        if (s.hole != hole || s.groundKind != groundKind || IsDone(s.kind) != 0) continue;
        if (Length3(ball - s.spot) <= s.within) return &s;
    }
    return nullptr;
}

int32_t CGolfTalkEvent::IsSpotTalkPending(int32_t hole, const GolfVec& ball, int32_t groundKind) const {
    return FindSpot(hole, ball, groundKind) != nullptr ? 1 : 0;
}

int32_t CGolfTalkEvent::TryArmSpotTalk(int32_t hole, const GolfVec& ball, int32_t groundKind, int32_t partner,
                                       const GolfVec& wind) {
    // A spot that has played is passed over, so that the spot the pending test found is the one armed.
    const GolfSpotTalk* s = FindSpot(hole, ball, groundKind);
    // Nothing has been written yet, so a failed attempt leaves an earlier request as it was.
    if (s == nullptr) return 0;
    m_partner = partner;
    m_kind = s->kind;
    m_storyFlag = s->storyFlag;
    m_state = 0;
    m_wind = wind;
    return 1;
}

// Uses m_talkCtrl without a test, so the caller must have checked it; state 3 of Update does.
void CGolfTalkEvent::RequestTalk() {
    // A partner or kind outside the table selects a row of zeros rather than memory past it.
    const bool inTable = m_partner >= 0 && m_partner < kGolfTalkPartners + 2 && m_kind >= 0 && m_kind < kKinds;
    const int32_t talk = inTable ? GolfTalkTable[m_partner][m_kind] : 0;
    m_talkCtrl->RequestTalk(talk, 0, kTalkList, talk, 1);
}

void CGolfTalkEvent::Update() {
    // The conversation action is looked up afresh so that one that has gone away is never used.
    m_talkCtrl = TalkEventConversation();
    switch (m_state) {
    case 0: m_state = 1; break;
    case 1:
        ScreenFadeReset();
        ScreenFadeStart(TalkEventFadeFrames(), 1.0f, -1);
        m_state = 2;
        break;
    case 2:
        ScreenFadeUpdate();
        if (!ScreenFadeIsDone()) break;
        // The flag and the wind change wait for the fade to finish, so that neither shows on
        // screen. A zero vector calms the stage without touching m_wind, which state 6 still
        // needs.
        if (m_storyFlag != 0) CScenarioState::SetNamedFlag(m_storyFlag, 1);
        ApplyGolfStageWind(g_pStageWind, GolfVec{}, false);
        m_state = 3;
        break;
    case 3:
        ScreenFadeStart(TalkEventFadeFrames(), 0.0f, -1);
        // The state repeats until a conversation action exists and accepts a new talk. The fade
        // started above is first stepped in state 4.
        if (m_talkCtrl != nullptr && m_talkCtrl->CanStartTalk()) {
            RequestTalk();
            m_state = 4;
        }
        break;
    case 4:
        ScreenFadeUpdate();
        if (!ScreenFadeIsActive()) m_state = 6;
        break;
    case 6:
        // The talk has ended once a new one could start and no message player runs.
        if (m_talkCtrl == nullptr || !m_talkCtrl->CanStartTalk() || m_talkCtrl->talkPlayer != nullptr) break;
        // Marking only now means an event that is cut short does not count as played. The range
        // test keeps an odd kind from writing past m_done.
        if (m_kind >= 0 && m_kind < kKinds) m_done[m_kind] = 1;
        ApplyGolfStageWind(g_pStageWind, m_wind, false);
        m_state = kFinished;
        break;
    default: break;  // 5 waits for ever, 7 is over, above 7 nothing
    }
}

}  // namespace mng_golf
