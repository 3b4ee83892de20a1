/*
 * Runs one golf game as a chain of handlers: the update handler points at the step to run next,
 * and a step that has to wait simply returns and is called again on the next update. Init builds
 * the listener, layouts, round, score card and talk event, SelectMode waits for the layouts and
 * the ambience and then turns the named flags into a mode, and SetupMode applies that mode and
 * hands over to the round or to the two-player questions. The round and the score card get a
 * pointer back to the manager and share its layouts and listener. The recording and reading
 * methods further down mostly pass calls on to the score card or the round, and tolerate either
 * not existing yet.
 */
#include "src/minigame/19Golf/golf_manager.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/gs/target_packets.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cloth_bone.h"
#include "src/cloth_human.h"
#include "src/cse/layout.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/cse/msg_params.h"
#include "src/input_device_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/minigame/19Golf/golf_talk_event.h"
#include "src/minigame/minigame_pads.h"
#include "src/mission/mission_command.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_listener.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"

namespace mng_golf {
namespace {

constexpr int32_t kGolfManagerTempHeap = 12;
constexpr int32_t kGolfManagerInstanceHeap = 2;
constexpr int32_t kCabaikuHostessFirst = 7;  // hostesses 7-9 are the three the player raised
// The hostesses who can partner the protagonist, by the index of their flag, while the string table's
// hostess name list has no text.
constexpr const char* kGolfHostessNames[7] = {"Yui", "Rina", "Saki", "Mao", "Nana", "Kaede", "Hikari"};

bool GolfFlag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

void PollGolfLayout(CCSEObjAll* layout) {
    if (layout != nullptr) layout->Setup(0);
}

// A missing human, draw object or cloth all end in the same null, so callers need only one test.
CClothHuman* GolferCloth(Human* human) {
    if (human == nullptr) return nullptr;
    CHumanDraw* draw = human->GetDraw();
    return draw != nullptr ? draw->m_cloth : nullptr;
}

// Reads the draw object without a null test, so call it only once GolferCloth has returned a cloth
// for the same human. The whole key is compared, so a model whose name merely begins like a listed
// one does not match.
bool HasStiffHair(Human* human) {
    const CHumanDraw* draw = human->GetDraw();
    uint8_t key[kNameKeyBytes];
    for (const char* name : kGolfStiffHairModels)
        if (std::memcmp(MakeNameKey(key, name), draw->m_modelKey, kNameKeyBytes) == 0) return true;
    return false;
}

}  // namespace

// The lowest index wins when several flags are set: with 943 and 948 both on, the result is 2.
int32_t FindGolfHostess() {
    for (int32_t i = 0; i < kGolfHostessFlags; ++i)
        if (GolfFlag(kGolfFlagHostess0 + i)) return i;
    return -1;
}

const char* GolfHostessName(int32_t hostess) {
    // This range check guards both lookups below: 0-6 index the string table and the built-in
    // names, and 7-9 become 0-2 for the cabaret-training names, so hostess 8 asks for name 1.
    if (hostess < 0 || hostess >= kGolfHostessFlags) return "";
    if (hostess < kCabaikuHostessFirst) {
        const char* bound = DatePartnerFullNameTexts[hostess];
        return BoundOrBuiltIn(bound, kGolfHostessNames[hostess]);
    }
    const char* name = GetCabaikuGirlName(uint32_t(hostess - kCabaikuHostessFirst));
    return name != nullptr ? name : "";
}

void CopyGolfName(char* out, int32_t size, const char* text) {
    if (out == nullptr || size <= 0) return;
    if (text == nullptr) text = "";
    // One byte is kept back for the terminator: a 272-byte buffer takes at most 271 bytes of text,
    // and a size of 1 gives an empty string. The copy is a memcpy, so text must not overlap out.
    const size_t n = strnlen(text, size_t(size - 1));
    std::memcpy(out, text, n);
    out[n] = '\0';
}

CGolfManager::~CGolfManager() {
    if (m_listener != nullptr) {
        // Detached before it is deleted, so the input manager is not left with a pointer to a
        // freed listener.
        CActInputDeviceManager::DetachListener(m_listener);
        delete m_listener;
        m_listener = nullptr;
    }
    // Deleting null does nothing, so this also works when Init never got past its wait for the
    // motions.
    delete m_play;
    m_play = nullptr;
    delete m_score;
    m_score = nullptr;
    delete m_talkEvent;
    m_talkEvent = nullptr;
    delete m_layoutPlay;
    delete m_layoutScore;
    delete m_layoutWindow;
    m_layoutPlay = m_layoutScore = m_layoutWindow = nullptr;
    // The input layer leaves two-player play with the round: a pad lost later is handled for one player.
    SetTwoPlayerSetupFlag(false);
    ClearTwoPlayerPadState();
}

// The draw handler doubles as the state here: comparing it tells whether the card or the round is
// showing, and the blank handler draws nothing. A card delay other than 0 holds back both.
void CGolfManager::Draw2D() {
    if (m_cardDelay != 0) return;
    if (m_drawHandler == &CGolfManager::DrawCard) {
        if (m_score != nullptr) m_score->Draw();
    } else if (m_drawHandler == &CGolfManager::DrawRound) {
        if (m_play != nullptr) m_play->DrawLate();
    }
}

void CGolfManager::PreUpdate() {
    if (m_play != nullptr) m_play->UpdateGolferPoses();
}

int32_t CGolfManager::GetPauseAnswer() const {
    return m_play != nullptr ? m_play->AnswerPause() : kGolfPauseAllowed;
}

void CGolfManager::DrawBlank() { vqd::gs_clear(7, 0); }

void CGolfManager::Init() {
    // The golf motions the action asked for must be resident before anything is built.
    if (MotionManager* motions = MotionManager::Get(); motions != nullptr && !motions->IsIdle()) return;
    // The wait above returns before this push, so every push is matched by the pop below. Keep
    // early returns out of the stretch between them.
    vqd::heap_push_category(kGolfManagerTempHeap, 0);
    if (m_layoutPlay == nullptr) m_layoutPlay = new CCSEObjAll(kGolfPlayLayout, 0);
    if (m_layoutScore == nullptr) m_layoutScore = new CCSEObjAll(kGolfScoreLayout, 0);
    if (m_layoutWindow == nullptr) m_layoutWindow = new CCSEObjAll(kGolfWindowLayout, 0);
    // The listener and the layouts come first because their pointers are handed to the objects
    // built below.
    if (m_listener == nullptr) {
        m_listener = new CSIXAXISListener(kGolfListenerName);
        CActInputDeviceManager::AttachListener(0, m_listener, kGolfListenerRow);
    }
    if (m_play == nullptr) {
        m_play = new CGolfPlay(m_listener);
        m_play->m_manager = this;
        m_play->m_layout = m_layoutPlay;
    }
    if (m_score == nullptr) {
        m_score = new CGolfScore(m_listener);
        m_score->m_manager = this;
        m_score->m_layout = m_layoutScore;
        m_score->m_resultLayout = m_layoutWindow;
    }
    if (m_talkEvent == nullptr) {
        m_talkEvent = new CGolfTalkEvent(m_listener);
        m_talkEvent->m_manager = this;
    }
    vqd::heap_pop_category();
    // The handle is kept because the next two steps depend on it: AreLayoutsReady waits until this
    // stream plays, and SetupMode stops it.
    m_ambience = snd_stream::PlayAix(kGolfAmbience, 1, 0, 0, 0);
    m_updateHandler = &CGolfManager::SelectMode;
}

bool CGolfManager::AreLayoutsReady() {
    // All three are polled before any is tested, so a layout that is still building does not keep
    // the others from being set up.
    PollGolfLayout(m_layoutPlay);
    PollGolfLayout(m_layoutScore);
    PollGolfLayout(m_layoutWindow);
    for (const CCSEObjAll* layout : {m_layoutPlay, m_layoutScore, m_layoutWindow})
        if (layout == nullptr || !layout->IsBuilt()) return false;
    return snd_stream::IsPlaying(m_ambience);
}

void CGolfManager::SelectMode() {
    if (!AreLayoutsReady()) return;
    const int32_t protagonist = m_play != nullptr ? m_play->m_protagonist : 0;
    CopyGolfName(m_name1, kGolfNameBytes, protagonist >= 0 && protagonist < 4 ? ProtagonistNameTexts[protagonist] : "");
    const int32_t found = FindGolfHostess();
    // Without a hostess flag the index is 0 but nobody is named.
    m_hostess = found >= 0 ? found : 0;
    CopyGolfName(m_name2, kGolfNameBytes, found >= 0 ? GolfHostessName(found) : "");

    // Points at the member buffer rather than at a copy, so the doubles branch, which rewrites
    // m_name1 with the team's title, changes what the score card receives at the end.
    const char* playerName = m_name1;
    // The order of the tests is the priority: with flags 471 and 939 both set, the competition is
    // chosen and the versus flag is never looked at.
    if (GolfFlag(kGolfFlagCompetition)) {
        SetupMode(kGolfModeCompetition);
    } else if (GolfFlag(kGolfFlagNearestPin)) {
        SetupMode(kGolfModeNearestPin);
    } else if (GolfFlag(kGolfFlagPractice)) {
        SetupMode(kGolfModePractice);
    } else if (GolfFlag(kGolfFlagVersus)) {
        // Has to come before SetupMode, whose versus case copies the round's partner character to
        // the score card as the opponent.
        if (m_play != nullptr) m_play->SetPartnerCharacter(m_hostess);
        SetupMode(kGolfModeVersus);
    } else if (GolfFlag(kGolfFlagDoubles)) {
        // Set before SetupMode, which may replace it with the mission partner's kind.
        m_partnerKind = kGolfPartnerHostess;
        SetupMode(kGolfModeDoubles);
        if (m_play != nullptr) {
            m_play->SetPartnerCharacter(m_hostess);
            m_play->CreateHostessPartner(m_hostess);
        }
        // The team's title: both names filled into the string table's template, cut to the name buffer.
        vqd::heap_push_category(kGolfManagerInstanceHeap, 0);
        MsgParamList params;
        params.Reserve(2);
        params.Set("name1", m_name1);
        params.Set("name2", m_name2);
        char title[kGolfNameBytes] = {};
        FormatMsgParams(title, sizeof(title), GetStrTbl14Text(kGolfDoublesTitleRow, kGolfDoublesTitleColumn), params);
        // Emptied while the heap category it was filled under is still pushed.
        params.Clear();
        vqd::heap_pop_category();
        CopyGolfName(m_name1, kGolfNameBytes, title);
    } else if (GolfFlag(kGolfFlagTwoPlayer)) {
        SetupMode(kGolfModeTwoPlayer);
    } else {
        // With no mode flag set the game falls back to the competition, and the null name leaves
        // the card's player name untouched.
        SetupMode(kGolfModeCompetition);
        playerName = nullptr;
    }
    if (playerName != nullptr && m_score != nullptr) m_score->SetPlayerName(playerName);
}

void CGolfManager::SetupMode(int32_t mode) {
    // Returning here leaves the update handler as it was, so the caller's step runs again.
    if (!snd_stream::IsPlaying(m_ambience)) return;
    snd_stream::StopAix(m_ambience, 0, kGolfAmbienceFadeFrames);
    // Needs both the action and the flag. The partner kind written here wins over the hostess kind
    // set by the doubles.
    if (GetActionById(kGolfStalkerManagerActionId) != nullptr && GolfFlag(kGolfCompanionSlot)) {
        if (m_play != nullptr) m_play->CreateMissionPartner();
        m_partnerKind = kGolfPartnerMission;
    }
    // The story flags override the requested mode, the competition before the nearest pin: a
    // request for mode 8 with flag 1367 set is played as mode 0. Everything below must therefore
    // use the mode as it stands after this.
    if (GolfFlag(kGolfFlagStoryCompetition)) {
        CScenarioState::SetNamedFlag(kGolfFlagStoryChallenge, 1);
        mode = kGolfModeCompetition;
    } else if (GolfFlag(kGolfFlagStoryNearestPin)) {
        CScenarioState::SetNamedFlag(kGolfFlagStoryChallenge, 1);
        mode = kGolfModeNearestPin;
    }
    m_mode = mode;
    if (m_play != nullptr) {
        // The round keeps its own copy of the mode, which must match m_mode and is written before
        // the first turn starts.
        m_play->m_mode = mode;
        m_play->StartTurn(0);
    }
    Handler next = &CGolfManager::UpdateNextHole;
    if (m_score != nullptr) m_score->ShowModeCard(mode, true);
    switch (mode) {
    case kGolfModeNearestPin: m_hole = 2; break;
    case kGolfModePractice:
        // The first flag set decides: 476 gives hole 3, since 474 + 3 - 1 = 476. With none set,
        // m_hole keeps its value, 1 from the start. The inner break leaves only the loop.
        for (int32_t hole = 1; hole <= 9; ++hole)
            if (GolfFlag(kGolfFlagPracticeHole1 + hole - 1)) {
                m_hole = uint32_t(hole);
                break;
            }
        break;
    case kGolfModeVersus:
        if (m_score != nullptr) m_score->m_opponentIndex = m_play != nullptr ? m_play->m_partnerCharacter : 0;
        break;
    case kGolfModeTwoPlayer:
        if (m_play != nullptr) m_play->CreateSecondPlayer();
        CMissionCommand(nullptr).FadeScreen(0, kGolfTwoPlayerFadeFrames, 0, 0);
        if (m_play != nullptr) m_play->SetStageFlag(1);
        next = &CGolfManager::UpdateAskPlayers;
        break;
    default:
        break;
    }
    // Set last, so the two-player case can swap the next-hole step for the question about the
    // players.
    m_updateHandler = next;
}

void CGolfManager::RecordLongestDrive(float distance) {
    if (m_score != nullptr) m_score->UpdateLongestDrive(distance);
}

void CGolfManager::RecordLongestChipIn(float distance) {
    if (m_score != nullptr) m_score->UpdateLongestChipIn(distance);
}

void CGolfManager::RecordLongestPutt(float distance) {
    if (m_score != nullptr) m_score->UpdateLongestPutt(distance);
}

void CGolfManager::RecordNearestPinShot(float distance) {
    if (m_score == nullptr) return;
    m_score->RecordShot(int32_t(m_shotIndex), distance);
    // Takes the index just written, before it moves on. At kGolfNearestPinShots - 1 the index
    // stops, so a further shot overwrites the last entry instead of running past it.
    m_score->m_lastShot = m_shotIndex;
    if (m_shotIndex != kGolfNearestPinShots - 1) ++m_shotIndex;
}

int32_t CGolfManager::GetScoreTotal() const { return m_score != nullptr ? m_score->GetScoreTotal() : 0; }
// Works without a score card, because the points depend on the distance alone.
float CGolfManager::GetShotPoints(float distance) const { return float(CGolfScore::GetShotPoints(distance)); }
float CGolfManager::GetTotalPoints() const { return m_score != nullptr ? float(m_score->GetChallengeTotal()) : 0.0f; }
int32_t CGolfManager::GetHoleEntryA(int32_t hole) const { return m_score != nullptr ? m_score->GetHoleEntryA(hole) : 0; }
int32_t CGolfManager::GetHoleEntryB(int32_t hole) const { return m_score != nullptr ? m_score->GetHoleEntryB(hole) : 0; }

int32_t CGolfManager::GetCooperatorValue() const {
    return m_play != nullptr && m_play->m_teammate != nullptr ? m_play->m_teammate->GetRapport() : 0;
}

void CGolfManager::PlaceGolfer(Human* human, const float position[4], int32_t heading, int32_t fixHair) {
    if (human == nullptr || human->m_motion == nullptr) return;
    human->m_motion->SetPosition(position);
    human->m_motion->SetHeading(heading);
    // Done after the move, so that the cloth restarts from the new place and not the old one.
    if (fixHair != 0) AdjustHairCloth(human);
}

void CGolfManager::PlaceGolferAt(Human* human, const float position[4], int32_t heading, int32_t fixHair) {
    if (human == nullptr || human->m_motion == nullptr) return;
    // The warp a placement with heading makes: the collision jumps there and the pose follows at once.
    human->m_motion->SetPositionAndHeading(position, heading);
    if (fixHair != 0) AdjustHairCloth(human);
}

void CGolfManager::AdjustHairCloth(Human* human) {
    CClothHuman* cloth = GolferCloth(human);
    if (cloth == nullptr) return;
    // The restart applies to any golfer with cloth; the stiffening below is only for the listed
    // models.
    cloth->m_reset = 1;
    if (!HasStiffHair(human)) return;
    // Joined before the cloth objects are written to, as in SetClothWeights.
    cloth->JoinClothTask();
    // Only the plain hair strands are stiffened: the fringe, back hair, scarf and earrings that derive from
    // the hair class keep their own swing. The bone cloth has no anchor with limits of its own (its strands
    // hang from the root bone), so stiffening the strands is what holds the hair still through a placement.
    for (uint32_t i = 0; i < cloth->Count(); ++i) {
        CClothObjChara* object = cloth->At(i);
        if (object != nullptr && object->GetKind() == kGolfHairClothKind) object->m_structStiffness = kGolfHairStiffness;
    }
}

// The current weight and its default are written together so that the two agree; empty slots are
// skipped.
void CGolfManager::SetClothWeights(Human* human, float value) {
    CClothHuman* cloth = GolferCloth(human);
    if (cloth == nullptr) return;
    cloth->JoinClothTask();
    for (uint32_t i = 0; i < cloth->Count(); ++i)
        if (CClothObjChara* object = cloth->At(i)) object->m_animWeight = object->m_animWeightDefault = value;
}

void CGolfManager::DisableSelectPauseMenu() {
    if (CActionBase* select = GetActionById(kSelectPauseActionId)) SetActionPauseMenu(select, 0);
}

void CGolfManager::ResetSelectPauseOptions() {
    // The cast gives null both when no action has this id and when the action is of another type,
    // so one test covers the two cases.
    if (auto* select = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId))) {
        select->m_menuKind = 1;
        select->m_menuFlag = 1;
    }
}

}  // namespace mng_golf
