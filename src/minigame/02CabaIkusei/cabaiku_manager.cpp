/*
 * Runs the club's time panel and its notices, and chooses, plays and settles the current hostess's
 * service event. StartTimeDisplay makes the layout; Update builds it over the following frames,
 * closes it when the mission or stage no longer fits, and drives the event. CountMetRequests has
 * to run before RollServiceEvent, which weighs its counts with the hostess's statistics and stores
 * the chosen event. UpdateServiceEvent then counts down, preloads the archive and hands over to
 * RunServiceEvent, which starts the heat action and reports the outcome through named flags and a
 * notice.
 */
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/action/action_fade_length.h"
#include "src/action/screen_fade.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/entity/entity_registry.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/human.h"
#include "src/human_info.h"
#include "src/minigame/02CabaIkusei/cabaiku_office_hooks.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/scene/draw_node.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage/stage_action.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/chase_chips.h"
#include "src/wanderer/random15.h"

namespace {
namespace cabaiku_manager {

constexpr uint32_t kPassMask2d = 0x400000;
constexpr int32_t kClubStage = 2;
constexpr int32_t kStageActionId = 7;
constexpr int32_t kSoundCategory = 0;
constexpr uint16_t kTimeObjectPriority = 0xFFFF;
constexpr uint16_t kOtherObjectPriority = 0x6000;
constexpr uint32_t kNoticeTextNode = 0x30004;
constexpr float kNoticeFontPriority = 16384.0f;
constexpr uint32_t kWandererCustomerId = 0xEE0481;

// Indexed by the event number that RollServiceEvent stores, so the order must match its lists.
// Event 4, for example, gives 24120, which becomes "TO_24120" for the heat action and "MGM_24120"
// for the scene.
constexpr int32_t kEventNumbers[kCabaikuServiceEvents] = {
    29120, 29220, 29320, 29420, 24120, 24220, 24320, 24520, 24620, 24720, 24820, 24920, 25020, 27130, 27140,
    27150, 25120, 26120, 26220, 26320, 26420, 26520, 26620, 26720, 26820, 26920, 27020, 27120, 27160, 24090};
constexpr const char* kCustomerModels[10] = {"c_em_kcb_man_01", "c_em_kcb_man_02", "c_em_kcb_man_03", "c_em_kcb_man_04",
                                             "c_em_kcb_man_05", "c_em_kcb_man_06", "c_em_kcb_man_07", "c_em_kcb_man_08",
                                             "c_em_kcb_man_09", "c_em_kcb_man_10"};
constexpr const char* kExtraModels[2] = {"c_em_best_02", "c_em_best_04"};
constexpr const char* kColleagueModels[5] = {"c_ew_k_cava_01", "c_ew_k_cava_02", "c_ew_k_cava_03", "c_ew_cors_cava02",
                                             "c_ew_cors_cava04"};
// The position of a flag is its bit in m_metRequestBits, so reordering the list would change the
// meaning of bits already collected.
constexpr int32_t kRequestFlags[kCabaikuRequests] = {667, 668, 681, 682, 674, 675, 688, 689, 702,
                                                    703, 709, 710, 716, 717, 723, 724, 725, 726};
// Hidden state of the six panel nodes of object 1, per phase.
struct PhaseNode {
    uint32_t node;
    int8_t hidden[3];
};
// The nodes 0x10001 to 0x10003 add up: phase 0 shows the first, phase 1 the first two, phase 2 all
// three. Of 0x10101 to 0x10103 just the one belonging to the phase is shown.
constexpr PhaseNode kPhaseNodes[6] = {{0x10001, {0, 0, 0}}, {0x10002, {1, 0, 0}}, {0x10003, {1, 1, 0}},
                                      {0x10101, {0, 1, 1}}, {0x10102, {1, 0, 1}}, {0x10103, {1, 1, 0}}};
// Notice kinds: the object restarted and the cue played.
struct NoticeKind {
    int32_t object;
    uint32_t cue;
};
// Indexed by the kind given to ShowNotice. Update and RunServiceEvent use the pairs 4/14, 7/13 and
// 6/12 directly, so a change here has to be repeated there.
constexpr NoticeKind kNoticeKinds[4] = {{5, 11}, {6, 12}, {7, 13}, {4, 14}};
constexpr int32_t kNoticeTextObject = 3;
constexpr uint32_t kCustomerPromptButton = 1u;
constexpr int32_t kCustomerPromptOption = 1;
constexpr uint32_t kCustomerPromptIds[8] = {0xEE047E, 0xEE047B, 0xEE0482, 0xEE0483,
                                            0xEE04FA, 0xEE04FB, 0xEE04FC, 0xEE04FD};

bool Named(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
void SetNamed(int32_t n, int32_t v) { CScenarioState::SetNamedFlag(n, v); }
void Cue(uint32_t n) { snd_cue::Play(CabaikuCue(n), nullptr, 0, kSoundCategory); }
// x passes q when q > x / 32767.
bool Passes(float q) { return q > float(Random15()) / 32767.0f; }
uint32_t Draw15() { return uint32_t(Random15()); }

// Null when the action does not exist or is of another type; callers have to test it.
CActionHActManager* HeatActions() { return dynamic_cast<CActionHActManager*>(GetActionById(kHActManagerAction)); }

// An angered customer can be spoken to: the talk lists the talk button for each of the club's customers.
void OfferCustomerTalk(CCCC& talk) {
    talk.UpdateTalk();
    for (uint32_t id : kCustomerPromptIds) talk.AddButtonGuide(kCustomerPromptButton, id, kCustomerPromptOption);
    talk.promptBit = 1;
    talk.UpdateTalkPrompt();
}

}  // namespace cabaiku_manager
}  // namespace

// Which hostess model each of the four raised hostesses wears in a service event. The names are data of the
// hostess set and are filled in by whoever ships them; until then the slot is left empty.
const char* CabaikuHostessModelNames[4] = {"", "", "", ""};

CActionCabaikuManager::CActionCabaikuManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // The clock functions and GetCabaikuVoiceHostess find the manager through this pointer.
    g_pCabaikuManager = this;
    // The raised hostesses are drawn and voiced from the game data wherever they appear, not only once the
    // office has been opened.
    InstallCabaikuHooks();
}

CActionCabaikuManager::~CActionCabaikuManager() {
    Close();
    // The pointer and the hooks go only if this object is still the registered one. If a newer
    // manager has already taken over, destroying the old one leaves the newer one's registration
    // alone.
    if (g_pCabaikuManager == this) {
        g_pCabaikuManager = nullptr;
        RemoveCabaikuHooks();
    }
}

void CActionCabaikuManager::CreateDrawNode() { new CDrawBase(this, nullptr, cabaiku_manager::kPassMask2d, 1); }

// ---- time panel

void CActionCabaikuManager::StartTimeDisplay() {
    // The new layout is not usable yet: Update calls Setup until it is built, and until then the
    // panel and notice methods do nothing. A second call keeps the existing layout.
    if (m_timeLayout == nullptr) m_timeLayout = new CCSEObjAll(kCabaikuTimeLayoutName, 0);
    m_displayOn = 1;
}

bool CActionCabaikuManager::HasTimeLayout() const { return m_timeLayout != nullptr && m_timeLayout->IsBuilt(); }

// May be called repeatedly. It drops the panel, all flags and both levels, but keeps the chosen
// event and the request counts, which have their own resets.
void CActionCabaikuManager::Close() {
    delete m_timeLayout;
    m_timeLayout = nullptr;
    m_displayOn = 0;
    m_flags = 0;
    m_countdown = 0;
    // Flag 770 is raised while an event is armed; clearing it here keeps it from staying set when
    // the panel closes in the middle of one.
    CScenarioState::SetNamedFlag(770, 0);
    m_goodLevel = 0;
    m_badLevel = 0;
}

void CActionCabaikuManager::RestartObject(int32_t n) {
    if (CSEObj* obj = HasTimeLayout() ? m_timeLayout->GetObj(n) : nullptr) obj->Restart(0);
}

void CActionCabaikuManager::SetTimePhase(int32_t phase) {
    // A call before the layout is built is lost entirely, flags and countdown included, so the
    // caller has to wait for HasTimeLayout.
    if (!HasTimeLayout() || phase < 0 || phase > 2) return;
    if (CSEObj* panel = m_timeLayout->GetObj(1))
        for (const cabaiku_manager::PhaseNode& n : cabaiku_manager::kPhaseNodes) panel->SetNodeHidden(n.node, n.hidden[phase]);
    for (int32_t i = 0; i < 3; ++i) RestartObject(i);
    // A new phase drops the low four flag bits and any countdown still running; the higher bits
    // carry over.
    m_flags &= ~0xFu;
    m_displayOn = 1;
    m_countdown = 0;
}

void CActionCabaikuManager::HideTimeIcons() {
    if (!HasTimeLayout()) return;
    // The icons play animation 2 and stop at its end. The layout stays in place, so SetTimePhase
    // can restart them.
    for (int32_t i = 0; i < 3; ++i)
        if (CSEObj* obj = m_timeLayout->GetObj(i)) obj->SetAnim(2, kCseAnimStopAtEnd);
}

// ---- notices

void CActionCabaikuManager::CopyNotice(const char* text) {
    // Text longer than the buffer is cut and still terminated. The text must not be null;
    // ShowNotice tests for that before calling.
    std::snprintf(m_notice, sizeof m_notice, "%s", text);
}

void CActionCabaikuManager::ShowNotice(int32_t kind, const char* text) {
    if (!HasTimeLayout() || kind < 0 || kind > 3) return;
    RestartObject(cabaiku_manager::kNoticeKinds[kind].object);
    cabaiku_manager::Cue(cabaiku_manager::kNoticeKinds[kind].cue);
    // Without a text the animation and cue still play, while the text object is not restarted and
    // the previous notice stays stored.
    if (text == nullptr) return;
    RestartObject(cabaiku_manager::kNoticeTextObject);
    CopyNotice(text);
}

void CActionCabaikuManager::Draw() {
    if (!HasTimeLayout() || g_pFont == nullptr) return;
    CSEObj* obj = m_timeLayout->GetObj(cabaiku_manager::kNoticeTextObject);
    // The text follows the life of its layout object: once that is inactive or hidden, nothing is
    // printed although m_notice keeps its content.
    if (obj == nullptr || !obj->m_active || obj->IsHidden()) return;
    obj->SetupFontFromNode(cabaiku_manager::kNoticeTextNode, 0);
    g_pFont->m_z = cabaiku_manager::kNoticeFontPriority;
    // The notice is text, never a format.
    g_pFont->Printf("%s", m_notice);
}

// ---- requests

void CActionCabaikuManager::CountMetRequests() {
    uint8_t met = 0, now = 0;
    for (int32_t i = 0; i < kCabaikuRequests; ++i) {
        const uint32_t bit = 1u << i;
        if ((m_metRequestBits & bit) != 0) {
            ++met;
        } else if (cabaiku_manager::Named(cabaiku_manager::kRequestFlags[i])) {
            m_metRequestBits |= bit;
            ++met;
            ++now;
        }
    }
    m_requestsMet = met;
    m_requestsMetNow = now;
}

int16_t CabaikuClockModifier(CabaikuFactor f) {
    // Without a manager or with a factor out of range the modifier is 0, so callers need no test
    // of their own.
    return g_pCabaikuManager != nullptr && f >= 0 && f < kCabaikuFactorCount ? g_pCabaikuManager->GetFactor(f) : 0;
}

int32_t CabaikuClockStressEx() { return g_pCabaikuManager != nullptr ? g_pCabaikuManager->GetStressToday() : 0; }

void AddCabaikuClockStressEx(int32_t change) {
    if (g_pCabaikuManager == nullptr) return;
    // A 16-bit value: it stops at its top rather than wrapping to a negative stress.
    const int32_t v = std::clamp<int32_t>(g_pCabaikuManager->GetStressToday() + change, 0, INT16_MAX);
    g_pCabaikuManager->SetStressToday(int16_t(v));
}

void CActionCabaikuManager::ClearRequests() {
    // With the bits gone, a request whose named flag is still set counts as newly met at the next
    // CountMetRequests.
    m_metRequestBits = 0;
    m_requestsMet = 0;
    m_requestsMetNow = 0;
}

// ---- the frame

void CActionCabaikuManager::Update() {
    using namespace cabaiku_manager;
    // With no layout the closing tests are skipped as well, since there is no panel to close.
    if (m_timeLayout != nullptr) {
        if (m_timeLayout->IsBuilt()) {
            // Clears the pause bit on each object every frame, so that the panel keeps running
            // even if something paused it.
            for (int32_t i = 0; i < m_timeLayout->GetObjCount(); ++i)
                if (CSEObj* obj = m_timeLayout->GetObj(i)) obj->m_flags &= ~kCseRunPaused;
        } else if (m_timeLayout->Setup(0) != 0) {
            // Runs once, in the frame in which Setup reports success: the objects 0 to 2 get the
            // higher priority number.
            for (int32_t i = 0; i < m_timeLayout->GetObjCount(); ++i)
                if (CSEObj* obj = m_timeLayout->GetObj(i)) obj->m_priority = i < 3 ? kTimeObjectPriority : kOtherObjectPriority;
        }
        const CMission* mission = GetCurrentMission();
        // Having no current mission does not count as an ending one.
        const bool missionEnding = mission != nullptr && mission->m_state != eMissionRunning;
        // Only a stage that has finished loading counts: one that is still loading may be the club itself.
        const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId));
        const bool offClub = stage != nullptr && stage->IsLoaded() != 0 && stage->GetStageId() != kClubStage;
        // Two ways to close: at the mission's end when that was asked for, or as soon as none of
        // the three mission flags is set or another stage has loaded. Close zeroes m_flags, so a
        // closing notice still waiting is dropped with the panel.
        if ((m_flags & kCbmCloseWhenMissionEnds) != 0 && missionEnding) {
            m_flags &= ~kCbmCloseWhenMissionEnds;
            Close();
        } else if ((IsMissionFlagBit31() == 0 && IsMissionFlagBit27() == 0 && IsMissionFlagBit28() == 0) || offClub) {
            Close();
        }
        // The notice waits until the screen fade is over. Its flag is cleared even if the layout
        // is not built, so it is tried just once.
        if (!ScreenFadeIsActive() && (m_flags & kCbmClosingNotice) != 0) {
            if (HasTimeLayout()) {
                RestartObject(4);
                Cue(14);
            }
            m_flags &= ~kCbmClosingNotice;
        }
    }
    // Tested after the closing above, which clears m_displayOn, so no event advances in the frame
    // the panel closes.
    if (m_displayOn != 0) UpdateServiceEvent();
}

// ---- service event

int32_t CActionCabaikuManager::RollServiceEvent(int32_t probe) {
    using namespace cabaiku_manager;
    const CabaikuValues v = GetCurrentCabaikuGirl().Values();
    if (!v.IsValid()) return 0;
    const int32_t s = v.Stress(), m = v.Motivation(), luck = v.Luck();
    // Luck lowers the chances scaled by g and raises those scaled by h. Luck 5000 gives g = 0.75
    // and h = 1.5, so a 0.25 check with g passes at about 0.19 and a 0.5 check with h at 0.75.
    const float g = 1.0f - float(luck) / 20000.0f;
    const float h = float(luck) / 10000.0f + 1.0f;
    const bool goodLooking =
        CabaikuLevel(v.Looks()) >= 2 && CabaikuLevel(v.Intelligence()) >= 2 && CabaikuLevel(v.Conversation()) >= 2;
    // A probe leaves the chosen event alone: it only asks what a roll would give.
    if (probe == 0) {
        // Cleared before the request test below, so a roll with no request met still removes the
        // previous event.
        m_serviceEvent = kCabaikuNoServiceEvent;
        m_flags &= ~(kCbmPresentReceived | kCbmCustomerAngry | kCbmCustomerPleased);
        for (int32_t n : {751, 767, 769}) SetNamed(n, 0);
    }
    if (m_requestsMet == 0) return 0;
    if (Named(748)) {
        // Needs stress above 5000. The events 23 and 25 also occur in the stress branch below; the
        // pleased flag is what makes RunServiceEvent treat them as a success here.
        if (!Named(652) && s > 5000 && Passes(h * 0.5f) && probe == 0) {
            const uint32_t y = Draw15();
            m_goodLevel = uint8_t(m_goodLevel + 2);
            m_flags |= kCbmCustomerPleased;
            m_serviceEvent = y % 2 == 0 ? 23 : 25;
        }
    } else {
        // Set by a probe too, so that a passed check skips the milder ones just as it would in a
        // real roll.
        bool decided = false;
        if (s >= 7501 && Passes(g * 0.25f)) {
            decided = true;
            if (probe == 0) {
                static constexpr uint8_t kEvents[3] = {19, 20, 21};
                m_badLevel = uint8_t(m_badLevel + 3);
                m_serviceEvent = kEvents[Draw15() % 3];
                CScenarioState::SetNamedFlag(751, 1);
                // Event 21 comes from the same list but does not mark the customer as angry, so it
                // shows no such notice.
                if (m_serviceEvent == 19 || m_serviceEvent == 20) m_flags |= kCbmCustomerAngry;
            }
        }
        if (!decided && s > 5000 && Passes(g * 0.25f)) {
            decided = true;
            if (probe == 0) {
                static constexpr uint8_t kEvents[4] = {24, 25, 26, 23};
                m_badLevel = uint8_t(m_badLevel + 2);
                m_serviceEvent = kEvents[Draw15() % 4];
                CScenarioState::SetNamedFlag(751, 1);
            }
        }
        // The mildest case needs low motivation as well as stress. Being last, it has no need to
        // set decided.
        if (!decided && s > 2500 && m < 2500 && Passes(g * 0.5f) && probe == 0) {
            static constexpr uint8_t kEvents[4] = {17, 18, 22, 28};
            m_badLevel = uint8_t(m_badLevel + 1);
            m_serviceEvent = kEvents[Draw15() % 4];
            CScenarioState::SetNamedFlag(751, 1);
        }
    }
    // An event of this roll ends it (a probe chooses none and goes on to the good branch).
    if ((probe == 0 && m_serviceEvent != kCabaikuNoServiceEvent) || !goodLooking) return 0;
    // A failed check falls through to the next tier, so high motivation gets several chances. With
    // motivation 8000 and luck 0, the middle tier passes at about 0.5, and the lowest then catches
    // half of the rest.
    if (m == kCabaikuValueMax && m_requestsMetNow > 3) {
        if (Passes(h * 0.25f)) {
            if (probe == 0) {
                m_goodLevel = uint8_t(m_goodLevel + 3);
                m_serviceEvent = 12;
            }
            return 1;
        }
    }
    if (m >= 7501) {
        if (Passes(h * 0.5f)) {
            if (probe != 0) return 1;
            static constexpr uint8_t kEvents[6] = {9, 10, 11, 13, 14, 15};
            m_goodLevel = uint8_t(m_goodLevel + 2);
            m_serviceEvent = kEvents[Draw15() % 6];
            return 1;
        }
    }
    // Reached also by motivation above 7500 whose earlier checks failed. 5000 itself is not
    // enough.
    if (m <= 5000) return 0;
    if (!Passes(h * 0.5f)) return 0;
    if (probe != 0) return 1;
    static constexpr uint8_t kEvents[5] = {4, 5, 6, 7, 8};
    m_goodLevel = uint8_t(m_goodLevel + 1);
    m_serviceEvent = kEvents[Draw15() % 5];
    return 1;
}

void CActionCabaikuManager::UpdateServiceEvent() {
    // While a talk is busy everything here stands still, the countdown included.
    if (const auto* talk = dynamic_cast<const CCCC*>(GetActionById(kCCCCActionId)); talk != nullptr && talk->m_busyWord != 0)
        return;
    if ((m_flags & kCbmEventArmed) != 0) {
        // With a countdown of 2, the first frame leaves 1, the second leaves 0 and preloads, and
        // the third calls RunServiceEvent. From then on it is called every frame, as it works in
        // steps.
        if (m_countdown == 0) {
            RunServiceEvent();
        } else if (m_countdown-- == 1) {
            PreloadServiceEvent();
        }
        return;
    }
    if (cabaiku_manager::Named(734) && m_serviceEvent != kCabaikuNoServiceEvent) {
        CScenarioState::SetNamedFlag(770, 1);
        m_flags |= kCbmEventArmed;
        // Keeps the divisor below at 1 or more when the fade length is zero or negative.
        const int32_t fade = ActionStandardFadeFrames > 0 ? ActionStandardFadeFrames : 1;
        // Gives 1 to fade frames: with a fade of 30, a draw of 95 leaves 5 and so 6 frames. The
        // added 1 matters, because a countdown of 0 would skip the preload.
        m_countdown = int32_t(uint32_t(Random15()) % uint32_t(fade)) + 1;
    }
}

void CActionCabaikuManager::PreloadServiceEvent() {
    if (m_serviceEvent == kCabaikuNoServiceEvent) return;
    CActionHActManager* heat = cabaiku_manager::HeatActions();
    if (heat != nullptr && heat->GetResources() != nullptr)
        heat->GetResources()->RequestArchive(GetCabaikuEventNumber(m_serviceEvent));
    // Lets RunServiceEvent make a fresh request for this event.
    m_flags &= ~kCbmEventRequested;
}

// Called once a frame and moves on by flags: wait for the archive and request the heat action,
// wait for it to end, then settle the result once.
void CActionCabaikuManager::RunServiceEvent() {
    using namespace cabaiku_manager;
    if (m_serviceEvent == kCabaikuNoServiceEvent) return;
    CActionHActManager* heat = HeatActions();
    const int32_t number = GetCabaikuEventNumber(m_serviceEvent);
    if ((m_flags & kCbmEventRequested) == 0) {
        // The archive requested by the preload may not have arrived; nothing has been changed yet,
        // so the next frame simply tries again.
        if (heat == nullptr || heat->GetResources() == nullptr || heat->GetResources()->FindArchive(number) == 0) return;
        char name[16];
        std::snprintf(name, sizeof name, "TO_%d", number);
        // The divisors are the sizes of the model tables; a table that grows needs its number
        // raised here and in its getter.
        m_customer = uint8_t(Draw15() % 10);
        m_extra = uint8_t(Draw15() % 2);
        m_colleague = uint8_t(Draw15() % 5);
        heat->SetNameSlot(GetCabaikuHostessModelName(), 1);
        // The walking customer below writes slot 3 as well, so this drawn name has to be set first
        // to serve as the fallback.
        heat->SetNameSlot(GetCabaikuCustomerModelName(m_customer), 3);
        heat->SetNameSlot(GetCabaikuExtraModelName(m_extra), 4);
        heat->SetNameSlot(GetCabaikuColleagueModelName(m_colleague), 2);
        // A customer walking the club floor plays the customer's part himself.
        if (Entity* walker = g_pEntityManager != nullptr ? g_pEntityManager->FindById(kWandererCustomerId) : nullptr)
            if (const char* name = GetWandererModelName(walker)) heat->SetNameSlot(name, 3);
        static const float kOrigin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        heat->RequestByName(name, kOrigin);
        m_flags |= kCbmEventRequested;
        m_flags &= ~kCbmEventHandled;
        RequestPadVibration(6, 2, 1, 0, 0);
        return;
    }
    if ((m_flags & kCbmEventHandled) != 0) return;
    // The events 4 to 15 are the ones the good branch of RollServiceEvent chooses.
    const bool goodEvent = m_serviceEvent >= 4 && m_serviceEvent <= 15;
    // Plays the cue once, from the last frame of the step on: with a step value of 120, when the
    // whole part of the current frame reaches 119. The flag stops it from repeating.
    if ((m_flags & kCbmHitCuePlayed) == 0 && heat != nullptr && heat->m_state == eHActPlay && goodEvent) {
        if (const CHActPlayData* play = heat->GetPlayData();
            play != nullptr && std::floor(play->GetCurrentFrame()) >= play->GetCurrentStepValue() - 1.0f) {
            Cue(8);
            m_flags |= kCbmHitCuePlayed;
        }
    }
    if (IsHActActive()) return;
    // Set before the results are applied, so later frames return early and flags, talk and notice
    // happen once.
    m_flags |= kCbmEventHandled;
    if (goodEvent) {
        CScenarioState::SetNamedFlag(767, 1);
    } else if (m_serviceEvent >= 17 && m_serviceEvent <= 28) {
        // The pleased flag decides between success and trouble, so it must be read here before the
        // notice part below clears it.
        if ((m_flags & kCbmCustomerPleased) != 0) {
            CScenarioState::SetNamedFlag(767, 1);
        } else {
            CScenarioState::SetNamedFlag(769, 1);
            if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) OfferCustomerTalk(*talk);
        }
    }
    // Ends the span opened by UpdateServiceEvent when it armed the event.
    CScenarioState::SetNamedFlag(770, 0);
    if ((m_flags & kCbmCustomerAngry) != 0) {
        if (HasTimeLayout()) {
            RestartObject(7);
            Cue(13);
            RestartObject(kNoticeTextObject);
            CopyNotice("お客様を怒らせてしまいました");
        }
        // Cleared even when no layout was there to show the notice, so it does not turn up later.
        m_flags &= ~kCbmCustomerAngry;
    } else if ((m_flags & kCbmCustomerPleased) != 0) {
        if (HasTimeLayout()) {
            RestartObject(6);
            Cue(12);
            RestartObject(kNoticeTextObject);
            CopyNotice("お客様が喜んでいます！");
        }
        m_flags &= ~kCbmCustomerPleased;
    }
}

// ---- tables

int32_t GetCabaikuEventNumber(int32_t event) {
    return event >= 0 && event < kCabaikuServiceEvents ? cabaiku_manager::kEventNumbers[event] : 0;
}
// The index must lie in 0 to 3; it is used without a test.
const char* GetCabaikuHostessModelName() { return CabaikuHostessModelNames[GetCabaikuCurrentHostess()]; }
const char* GetCabaikuCustomerModelName(int32_t n) { return n >= 0 && n < 10 ? cabaiku_manager::kCustomerModels[n] : ""; }
const char* GetCabaikuExtraModelName(int32_t n) { return n >= 0 && n < 2 ? cabaiku_manager::kExtraModels[n] : ""; }
const char* GetCabaikuColleagueModelName(int32_t n) { return n >= 0 && n < 5 ? cabaiku_manager::kColleagueModels[n] : ""; }

const char* GetCabaikuSceneName(int32_t event) {
    static char names[kCabaikuServiceEvents][12] = {};
    if (event < 0 || event >= kCabaikuServiceEvents) return "";
    // Each name is written on first use into its own static buffer, so the returned pointer stays
    // valid and keeps its text. "MGM_29120" needs 10 of the 12 bytes.
    if (names[event][0] == '\0') std::snprintf(names[event], sizeof names[event], "MGM_%d", GetCabaikuEventNumber(event));
    return names[event];
}

int32_t GetCabaikuVoiceHostess() {
    // 4 lies just past the hostess indices 0 to 3 and stands for no hostess: no manager, or the
    // time display is off.
    return g_pCabaikuManager != nullptr && g_pCabaikuManager->IsTimeDisplayOn() ? GetCabaikuCurrentHostess() : 4;
}

bool TestCabaikuTrainingFlag(int32_t n) {
    const CabaikuTrainingState state = GetCabaikuTrainingState();
    // The range is tested before the shift, since shifting a 32-bit word by 32 or more is
    // undefined. Numbers outside 0 to 31 read as not set, and the two functions below ignore them.
    return state.IsValid() && n >= 0 && n < 32 && (state.FlagWord() >> n & 1u) != 0;
}
void SetCabaikuTrainingFlag(int32_t n) {
    CabaikuTrainingState state = GetCabaikuTrainingState();
    if (state.IsValid() && n >= 0 && n < 32) state.SetFlagWord(state.FlagWord() | 1u << n);
}
void ClearCabaikuTrainingFlags(int32_t n) {
    CabaikuTrainingState state = GetCabaikuTrainingState();
    // Clears the single bit n, despite the plural name: n = 3 removes 0x8 and keeps the rest.
    if (state.IsValid() && n >= 0 && n < 32) state.SetFlagWord(state.FlagWord() & ~(1u << n));
}

// Returns null for no entity, one that is not a human, one without info, or an empty name. The
// text lives in a buffer that the next call on the same thread overwrites, so it has to be used or
// copied before that.
const char* GetWandererModelName(Entity* entity) {
    const auto* human = dynamic_cast<const Human*>(entity);
    if (human == nullptr || human->m_info == nullptr) return nullptr;
    // Per thread: the heat-action slots copy the text, and callers on other threads get their own.
    thread_local char name[kChaseHeatNameBytes];
    ChaseHeatActionName(human->m_info->nameKey, name);
    return name[0] != '\0' ? name : nullptr;
}
