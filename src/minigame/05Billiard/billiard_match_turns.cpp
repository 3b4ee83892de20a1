// The match's turn loop: a turn at the table, the shot it strikes, the judgement of the settled table and
// the end of the game.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_match_settings.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_replay.h"
#include "src/minigame/05Billiard/billiard_tutorial_task.h"
#include "src/minigame/05Billiard/billiard_match_rules.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"
#include "src/minigame/05Billiard/billiard_shot_eval.h"
#include "src/minigame/05Billiard/billiard_sound.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"
#include "src/minigame/05Billiard/billiard_task_main.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "engine/gs/immediate_draw.h"
#include "src/cse/layout.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace mng_billiard {
namespace {

// The visit's running statistics take a game's: every count capped at 99999, the best run the larger.
void AddGameStats(BilliardPlayerStats& to, const BilliardPlayerStats& from) {
    constexpr uint32_t kCap = 99999;
    auto add = [](uint32_t& a, uint32_t b) { a = a + b > kCap || a + b < a ? kCap : a + b; };
    add(to.wins, from.wins);
    add(to.breakAces, from.breakAces);
    add(to.runOuts, from.runOuts);
    add(to.shots, from.shots);
    add(to.fouls, from.fouls);
    add(to.scoringShots, from.scoringShots);
    add(to.ballsPocketed, from.ballsPocketed);
    add(to.techniqueCombination, from.techniqueCombination);
    add(to.techniqueKiss, from.techniqueKiss);
    add(to.techniqueCarom, from.techniqueCarom);
    add(to.currentRun, from.currentRun);
    if (from.bestRun > to.bestRun) to.bestRun = from.bestRun > kCap ? kCap : from.bestRun;
}

constexpr int32_t kTurnMessageFrames = 180;
// The pocket call: the view button, the repeating direction keys, the cursor and confirm sounds, and the
// frames the sign blinks after the confirm.
constexpr uint32_t kPocketViewButton = 0x4;
constexpr uint32_t kRepeatUp = 0x10000000, kRepeatDown = 0x20000000, kRepeatLeft = 0x40000000, kRepeatRight = 0x80000000;
constexpr uint32_t kPocketCursorCue = 65537, kPocketConfirmCue = 65539;
constexpr uint32_t kPocketConfirmBlink = 45;
// The free view of the call turns by the stick's value in degrees a frame.
constexpr float kPocketTurnPerUnit = 3.14159265f / 180.0f;
// The placement of the cue ball in hand: its buttons, the step a frame, the view's turn and zoom rates and
// how long the pointer shows over the ball.
constexpr uint32_t kPlaceRuleButton = 0x8, kPlaceViewButton = 0x4, kPlaceRecentreButton = 0x10;
constexpr uint32_t kPlaceUp = 0x1000, kPlaceDown = 0x2000, kPlaceLeft = 0x4000, kPlaceRight = 0x8000;
constexpr float kPlaceStep = 0.01f;
constexpr float kPlaceTurn = 6.2831853f / 120.0f;
constexpr float kPlaceZoom = 0.05f;
constexpr float kPlaceTopViewAngle = 3.14159265f;
constexpr int32_t kPlacementGuideFrames = 120;
constexpr uint32_t kCpuPlacementHold = 300;
constexpr float kCpuPlaceTurn = 0.05235988f;
// The corner zones: translucent blue a hair above the cloth.
constexpr uint32_t kGroupsMessageFramesCpu = 120;
constexpr uint32_t kGroupsMessageFramesHuman = 300;
constexpr uint32_t kTutorialShotFrames = 60;
constexpr uint32_t kPointScreenPause = 30;
// The live point screen of four-ball leaves after this many frames (or at a foul).
constexpr uint32_t kPointScreenFrames = 120;
constexpr uint32_t kIndicatorWaitLimit = 180;

}  // namespace

// The shooter's buttons the match reads itself.
constexpr uint32_t kMatchPanelButton = 0x40;
constexpr uint32_t kMatchBallNumberButton = 0x80;

int32_t CBilliardTaskMatch::GetViewFlag() const {
    const uint32_t shooter = m_rules.current & 1;
    switch (m_viewModeNow) {
    case 0: return m_topView[shooter];
    case 1: return m_pocketTopView;
    case 2: return m_aimView[shooter];
    default: return 0;
    }
}

void CBilliardTaskMatch::Update() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene != nullptr && scene->m_tasks != nullptr) {
        if (m_camera == nullptr) m_camera = static_cast<CBilliardTaskCamera*>(scene->m_tasks->Find(kTaskCamera));
        if (m_voice == nullptr) m_voice = static_cast<CBilliardTaskPlayVoice*>(scene->m_tasks->Find(kTaskPlayVoice));
        if (m_tutorialTask == nullptr)
            m_tutorialTask = static_cast<CBilliardTaskTutorial*>(scene->m_tasks->Find(kTaskTutorial));
    }
    CBilliardInputBase* in = m_inputOpen != 0 ? ShooterInput() : nullptr;
    // The number labels over the balls while the shooter holds the ball-number button on the pocket table.
    if (scene != nullptr && scene->m_screens != nullptr) {
        CBilliardCSEManager::CSuuji& labels = scene->m_screens->m_suuji;
        if (in != nullptr && in->IsHeld(kMatchBallNumberButton) != 0 && m_rules.row != nullptr && m_rules.row->tableModel == 0)
            labels.UpdateBallLabels(m_table, m_camera, GetViewFlag());
        else
            labels.HideLabels();
    }
    // The panels: hidden in a lesson, else the panel button toggles them.
    if (m_cseTask != nullptr) {
        if (m_tutorial != 0)
            m_cseTask->SetVisible(0);
        else if (in != nullptr && in->IsPressed(kMatchPanelButton) != 0)
            m_cseTask->SetVisible(m_cseTask->m_visible != 0 ? 0 : 1);
    }
    UpdateHelpWindows();
    if (m_ballGuide != nullptr) m_ballGuide->m_viewFlag = GetViewFlag();
    Call(kBindState);
    if (m_idle != 0) return;
    UpdatePocketIndicators(m_pocketIndicators);
    m_nextBall.Update();
    m_ballState.Update();
}

void CBilliardTaskMatch::UpdateHelpWindows() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    const bool panels = m_cseTask != nullptr && m_cseTask->m_visible != 0;
    const bool wanted[2] = {m_table != nullptr && m_table->MessageShown[0] != 0 && panels,
                            m_table != nullptr && m_table->MessageShown[1] != 0};
    for (int32_t i = 0; i < 2; ++i) {
        // Only a change opens or closes the window: closing a closed window again would cut its fade short.
        CBilliardWindowSet* set = scene != nullptr ? scene->m_windowSets[i + 1] : nullptr;
        if (set != nullptr && wanted[i] != (m_panelShown[i] != 0)) {
            if (wanted[i]) set->OpenMessage();
            else set->CloseMessage();
        }
        m_panelShown[i] = wanted[i] ? 1 : 0;
    }
}

void CBilliardTaskMatch::CloseHelpWindows() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    for (int32_t i = 0; i < 2; ++i) {
        if (m_panelShown[i] != 0 && scene != nullptr && scene->m_windowSets[i + 1] != nullptr)
            scene->m_windowSets[i + 1]->CloseMessage();
        m_panelShown[i] = 0;
    }
}

int32_t BilliardShotReaction(const BilliardMatchRules& rules) {
    if (rules.row->tableModel == 0) {
        if (rules.foulBits != 0 || rules.pocketedCount == 0) return kReactionMiss;
        const bool technique = rules.techniques[0] != 0 || rules.techniques[1] != 0 || rules.techniques[2] != 0;
        return technique || rules.pocketedCount > 1 ? kReactionGreat : kReactionGood;
    }
    if ((rules.gameFlags & Scored) == 0) return kReactionMiss;
    return rules.hitCount > 2 ? kReactionGreat : kReactionGood;
}

bool BilliardShotIsReplayed(const BilliardMatchRules& rules, bool pocketingRecorded, uint8_t replayMode) {
    if (rules.foulBits != 0 || !pocketingRecorded) return false;
    if ((rules.gameFlags & GameOver) != 0) return rules.outcome != kOutcomeLoss;
    if (replayMode == 1) return rules.techniques[0] != 0 || rules.techniques[1] != 0 || rules.techniques[2] != 0;
    return replayMode != 0 && replayMode != 2;
}

// ---- the start of a turn: the shooter's pad and ball, then the announcements between shots.
void CBilliardTaskMatch::BeginTurn() {
    const uint32_t shooter = m_rules.current & 1;
    m_turnStarted = 1;
    mng_billiard::SetPauseOwner(int32_t(shooter));
    m_table->CueIndex = int32_t(m_rules.CueBall());
    if (m_rules.row->kind == kGameFourBall)
        for (uint32_t b = 0; b < 2; ++b) {
            CBilliardBall& ball = m_table->GetBall(b);
            if (b == uint32_t(m_table->CueIndex)) ball.Set(CBilliardBall::kCueBall);
            else ball.Clear(CBilliardBall::kCueBall);
        }
    if (m_rules.isCpu[shooter] && m_cseTask != nullptr) m_cseTask->SetVisible(1);
    TakeBallStates();
    if ((m_rules.shotFlags & TurnChanged) != 0) {
        if (m_cseTask != nullptr) m_cseTask->SetShooter(int32_t(shooter));
        if (m_rules.versus) {
            std::snprintf(m_messageText, sizeof m_messageText, BilliardsTurnFormatText, GetPlayerName(int32_t(shooter)));
            ShowPlayerMessage(1u << shooter, m_messageText, kTurnMessageFrames);
            SetState(&CBilliardTaskMatch::WaitTurnMessage);
            return;
        }
    }
    SetStateNow(&CBilliardTaskMatch::ReBreakOffered);
}

void CBilliardTaskMatch::WaitTurnMessage() {
    if (IsMessageOpen()) return;
    SetStateNow(&CBilliardTaskMatch::ReBreakOffered);
}

// A rule set that offers it lets the incoming player rack again and break; the CPU answers by itself.
void CBilliardTaskMatch::ReBreakOffered() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    CBilliardWindowSet* windows = scene != nullptr ? scene->m_windowSets[0] : nullptr;
    if ((m_rules.shotFlags & ReBreakOffer) == 0 || windows == nullptr) {
        m_rules.shotFlags &= uint8_t(~ReBreakOffer);
        SetStateNow(&CBilliardTaskMatch::ReRackAnnouncement);
        return;
    }
    m_rules.shotFlags &= uint8_t(~ReBreakOffer);
    const bool cpu = m_rules.isCpu[m_rules.current & 1] && m_cpu != nullptr;
    const int32_t answer = cpu && m_cpu->DecideRebreak(CpuParameters()) == 0 ? 1 : 0;
    windows->SetYesNo(1);
    windows->ShowQuestion(ShooterInput(), 0, cpu ? 1 : 0, answer, BilliardsRebreakConfirmText, 0);
    SetState(&CBilliardTaskMatch::WaitReBreakAnswer);
}

void CBilliardTaskMatch::WaitReBreakAnswer() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    CBilliardWindowSet* windows = scene != nullptr ? scene->m_windowSets[0] : nullptr;
    if (windows != nullptr && !windows->IsSelectIdle()) return;
    if (windows != nullptr) windows->CloseQuestion();
    // Cancel counts as no.
    const bool again = windows != nullptr && !windows->IsCancelled() && windows->GetChoice() == 0;
    if (again) {
        m_rules.shotFlags |= BreakShot;
        SetStateNow(&CBilliardTaskMatch::RackState);
        return;
    }
    m_rules.shotFlags &= uint8_t(~BreakShot);
    SetStateNow(&CBilliardTaskMatch::ReRackAnnouncement);
}

// Rotation: the last object ball has gone, so the balls are racked again (the scores stand).
void CBilliardTaskMatch::ReRackAnnouncement() {
    if (m_rules.row->kind != kGameRotation || m_rules.reRack == 0) {
        SetStateNow(&CBilliardTaskMatch::GroupsAnnouncement);
        return;
    }
    m_rules.reRack = 0;
    ShowPlayerMessage(1u << (m_rules.current & 1), BilliardsRerackText, kTurnMessageFrames);
    m_table->RackRotation(true);
    m_table->BeginTurnReset();
    SetState(&CBilliardTaskMatch::WaitReRackMessage);
}

void CBilliardTaskMatch::WaitReRackMessage() {
    if (IsMessageOpen()) return;
    SetStateNow(&CBilliardTaskMatch::GroupsAnnouncement);
}

// Eight-ball: the groups the last shot decided, in the message box.
void CBilliardTaskMatch::GroupsAnnouncement() {
    if (m_rules.row->kind != kGameEightBall || (m_rules.shotFlags & GroupsDecided) == 0) {
        SetStateNow(&CBilliardTaskMatch::CaromResetStep);
        return;
    }
    m_rules.shotFlags &= uint8_t(~GroupsDecided);
    std::snprintf(m_messageText, sizeof m_messageText, BilliardsGroupDecidedFormatText, GetPlayerName(0),
                  BilliardsGroupTexts[m_rules.groups[0] & 1], GetPlayerName(1), BilliardsGroupTexts[m_rules.groups[1] & 1]);
    CBilliardCSEManager* screens = Screens();
    if (screens == nullptr) {
        SetStateNow(&CBilliardTaskMatch::CaromResetStep);
        return;
    }
    screens->m_msgBG.Open(m_messageText, kMessageBoxTextSize);
    m_messageFrames = m_rules.isCpu[m_rules.current & 1] ? kGroupsMessageFramesCpu : kGroupsMessageFramesHuman;
    SetState(&CBilliardTaskMatch::WaitGroupsMessage);
}

void CBilliardTaskMatch::WaitGroupsMessage() {
    CBilliardInputBase* in = ShooterInput();
    if (m_messageFrames > 0) --m_messageFrames;
    const bool confirmed = in != nullptr && in->IsDecided(BilliardDecideMask()) != 0;
    if (m_messageFrames > 0 && !confirmed) return;
    if (CBilliardCSEManager* screens = Screens()) screens->m_msgBG.Close();
    SetStateNow(&CBilliardTaskMatch::CaromResetStep);
}

// Four-ball: a ball that left the table sends all four back to the starting layout for a serve.
void CBilliardTaskMatch::CaromResetStep() {
    if ((m_rules.shotFlags & CaromReset) != 0) {
        m_rules.shotFlags = uint8_t((m_rules.shotFlags & ~CaromReset) | Serve);
        m_table->SetUpFourBall();
        m_table->BeginTurnReset();
    }
    SetStateNow(&CBilliardTaskMatch::PrepareAim);
}

// The ball the camera and the guide aim at: on a break the object ball nearest the cue ball; otherwise the
// legal ball the camera looks most nearly toward (not in the top view), else the best legal ball.
void CBilliardTaskMatch::DrawCornerZones() {
    if (m_turnStarted == 0 || m_rules.row == nullptr || m_rules.row->kind != kGameFourBall) return;
    for (int32_t zone = 0; zone < 4; ++zone) DrawCornerZone(zone);
}

CBilliardInputBase* CBilliardTaskMatch::ShooterInput() const {
    if (CBilliardInputBase* attached = m_table != nullptr ? m_table->AttachedInput() : nullptr) return attached;
    return GetPlayerInput(int32_t(m_rules.current & 1));
}

bool CBilliardTaskMatch::IsPlacementValid(BVec4 spot) const {
    // Judged on the cloth, whatever height the ball is drawn at.
    spot.y = kRestingY;
    const float maxX = m_placeKitchen ? kHeadString : kBedHalfLength;
    if (spot.x < -kBedHalfLength || spot.x > maxX || spot.z < -kBedHalfWidth || spot.z > kBedHalfWidth) return false;
    const uint32_t cueBall = m_rules.CueBall();
    return CBilliardTaskTable::IsClearOfPockets(spot) && !m_table->OverlapsAnyBall(spot, cueBall, kBallRadius);
}

void CBilliardTaskMatch::StartHumanPlacement() {
    const uint32_t shooter = m_rules.current & 1;
    const uint32_t cueBall = m_rules.CueBall();
    mng_billiard::SetPauseOwner(int32_t(shooter));
    m_viewModeNow = 0;
    m_topView[shooter] = 0;
    m_table->PutBallInPlay(cueBall);
    m_table->GetBall(cueBall).Clear(CBilliardBall::kPocketed);
    m_placeKitchen = (m_rules.shotFlags & BreakShot) != 0;
    m_placeSpot = m_placeKitchen ? BVec4{kHeadString, kRestingY, 0.0f, 0.0f} : BVec4{0.0f, kRestingY, 0.0f, 0.0f};
    m_placeFree = m_placeSpot;
    m_placeZoom = 0.0f;
    m_placeFollow = true;
    m_table->GetBall(cueBall).position = m_placeSpot;
    m_placeTarget = ChooseTargetBall(*m_table, m_rules.row->kind, m_placeKitchen, (m_rules.shotFlags & Serve) != 0,
                                     m_rules.openTable != 0, m_rules.groups[shooter] == 1, cueBall);
    // Eight-ball off the break locks the placement only on a single legal ball.
    m_placeLocked = m_placeTarget != 0 &&
                    (m_rules.row->kind != kGameEightBall || m_placeKitchen || m_targets.GetCount() == 1);
    if (m_ballGuide != nullptr) m_ballGuide->Show(int32_t(shooter), int32_t(cueBall), kPlacementGuideFrames);
    ShowPlayerMessage(1u << shooter, BilliardsPlaceCueBallText, -1);
    PlacementCamera();
    SetState(&CBilliardTaskMatch::HumanPlacement);
}

void CBilliardTaskMatch::HumanPlacement() {
    const uint32_t shooter = m_rules.current & 1;
    const uint32_t cueBall = m_rules.CueBall();
    CBilliardInputBase* in = ShooterInput();
    if (in == nullptr) return;
    if (in->IsPressed(kPlaceRuleButton) != 0) {
        m_ruleReturn = &CBilliardTaskMatch::HumanPlacement;
        SetStateNow(&CBilliardTaskMatch::OpenRuleScreen);
        return;
    }
    if (in->IsDecided(BilliardDecideMask()) != 0 && IsPlacementValid(m_placeSpot)) {
        // The aim begins next frame, so this confirm is not taken for the aim's as well.
        SetState(&CBilliardTaskMatch::AfterPlacement);
        return;
    }
    // The direction keys step at half speed, else the left stick; the step turns with the view (fixed in
    // the top view).
    float dx = 0.0f, dz = 0.0f;
    if (in->IsHeld(kPlaceLeft | kPlaceRight | kPlaceUp | kPlaceDown) != 0) {
        if (in->IsHeld(kPlaceLeft) != 0) dx -= 0.5f;
        if (in->IsHeld(kPlaceRight) != 0) dx += 0.5f;
        if (in->IsHeld(kPlaceUp) != 0) dz += 0.5f;
        if (in->IsHeld(kPlaceDown) != 0) dz -= 0.5f;
    } else {
        dx = in->GetLeftX();
        dz = in->GetLeftY();
    }
    // The view angle a looks along (sin a, cos a) on the cloth; screen up steps along it and screen right
    // across it (the view's right hand, forward x up). The top view keeps screen right on +x.
    const float angle = m_topView[shooter] != 0 ? kPlaceTopViewAngle : m_placeViewAngle;
    const float c = std::cos(angle), sn = std::sin(angle);
    const float stepX = (dz * sn - dx * c) * kPlaceStep;
    const float stepZ = (dz * c + dx * sn) * kPlaceStep;
    const bool moving = stepX != 0.0f || stepZ != 0.0f;
    BVec4 spot = m_placeSpot;
    if (moving) {
        BVec4 tryX = spot;
        tryX.x += stepX;
        if (CBilliardTaskTable::IsClearOfPockets(tryX)) spot = tryX;
        BVec4 tryZ = spot;
        tryZ.z += stepZ;
        if (CBilliardTaskTable::IsClearOfPockets(tryZ)) spot = tryZ;
    } else {
        // Let go, the ball drifts back toward the last place it was free.
        const auto toward = [](float from, float to) { return from + std::clamp(to - from, -kPlaceStep, kPlaceStep); };
        spot.x = toward(spot.x, m_placeFree.x);
        spot.z = toward(spot.z, m_placeFree.z);
    }
    // A locked placement keeps its distance from the target ball.
    if (m_placeLocked && m_placeTarget < 16) {
        const BVec4 t = m_table->GetBall(m_placeTarget).position;
        const float ox = spot.x - t.x, oz = spot.z - t.z;
        const float d = std::sqrt(ox * ox + oz * oz);
        if (d < kBallDiameter) {
            const float s = d > 1e-6f ? kBallDiameter / d : 0.0f;
            spot.x = d > 1e-6f ? t.x + ox * s : t.x - kBallDiameter;
            spot.z = d > 1e-6f ? t.z + oz * s : t.z;
        }
    }
    spot.x = std::clamp(spot.x, -kBedHalfLength, m_placeKitchen ? kHeadString : kBedHalfLength);
    spot.z = std::clamp(spot.z, -kBedHalfWidth, kBedHalfWidth);
    spot.y = kRestingY;
    m_placeSpot = spot;
    if (IsPlacementValid(spot)) m_placeFree = spot;
    // Over another ball the cue ball is drawn resting on it (and the spot stays refused).
    m_table->GetBall(cueBall).position = {spot.x, PlacementHeight(spot), spot.z, spot.w};
    // The right stick turns the view, the zoom axis zooms; recentre and the view button.
    const float turn = in->GetRightX();
    if (turn != 0.0f) {
        m_placeViewAngle += turn * kPlaceTurn;
        m_placeFollow = false;
    } else if (m_placeFollow && m_placeLocked && m_placeTarget < 16) {
        const BVec4 t = m_table->GetBall(m_placeTarget).position;
        m_placeViewAngle = std::atan2(t.x - spot.x, t.z - spot.z);
    }
    m_placeZoom = std::clamp(m_placeZoom + in->GetRightYAverage() * kPlaceZoom, 0.0f, 1.0f);
    if (in->IsPressed(kPlaceRecentreButton) != 0) {
        m_placeZoom = 0.0f;
        if (m_placeLocked) m_placeFollow = true;
    }
    if (in->IsPressed(kPlaceViewButton) != 0) {
        m_topView[shooter] ^= 1;
        if (m_ballGuide != nullptr) m_ballGuide->Show(int32_t(shooter), int32_t(cueBall), kPlacementGuideFrames);
        if (m_cseTask != nullptr) m_cseTask->SetMapShown(m_topView[shooter] != 0 ? 0 : 1);
    }
    PlacementCamera();
    m_table->RefreshSnapshot();
}

void CBilliardTaskMatch::AfterPlacement() {
    const uint32_t shooter = m_rules.current & 1;
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_windowSets[0] != nullptr)
        scene->m_windowSets[0]->CloseMessage();
    if (m_ballGuide != nullptr) m_ballGuide->Hide(int32_t(shooter));
    m_table->BeginTurnReset();
    m_table->RefreshSnapshot();
    m_turn.TargetBall = int32_t(ChooseTurnTarget());
    m_table->ResetBallMotion();
    StartPocketCall();
}

// The rule book over the game: binding 0 is kept and comes back once the book is closed; while the rule
// task is not found the match asks again each frame.
void CBilliardTaskMatch::OpenRuleScreen() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    auto* rule = scene != nullptr && scene->m_tasks != nullptr ? static_cast<CBilliardTaskRule*>(scene->m_tasks->Find(kTaskRule))
                                                               : nullptr;
    if (rule == nullptr) return;
    rule->Start(int32_t(m_rules.current & 1), GetRulePictureSet());
    SetState(&CBilliardTaskMatch::WaitRuleScreen);
}

void CBilliardTaskMatch::WaitRuleScreen() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    auto* rule = scene != nullptr && scene->m_tasks != nullptr ? static_cast<CBilliardTaskRule*>(scene->m_tasks->Find(kTaskRule))
                                                               : nullptr;
    if (rule != nullptr && !rule->IsIdle()) return;
    SetState(m_ruleReturn != nullptr ? m_ruleReturn : &CBilliardTaskMatch::HumanPlacement);
}

uint32_t CBilliardTaskMatch::ChooseTurnTarget() {
    const CBilliardTaskTable& table = *m_table;
    const uint32_t cueBall = m_rules.CueBall();
    const BVec4 cue = table.GetBall(cueBall).position;
    const int32_t kind = m_rules.row->kind;
    if ((m_rules.shotFlags & BreakShot) != 0) {
        uint32_t nearest = cueBall;
        float best = 0.0f;
        for (uint32_t b = 0; b < 16; ++b) {
            if (b == cueBall || !table.IsBallOnTable(b)) continue;
            const BVec4 d = table.GetBall(b).position - cue;
            const float dist = d.x * d.x + d.z * d.z;
            if (nearest == cueBall || dist < best) {
                nearest = b;
                best = dist;
            }
        }
        return nearest;
    }
    const uint32_t shooter = m_rules.current & 1;
    if (m_topView[shooter] == 0 && m_camera != nullptr && m_camera->m_blend.length != 0) {
        const BilliardCameraPose& view = m_camera->m_blend.to;
        const BVec4 look{view.lookAt[0] - view.eye[0], 0.0f, view.lookAt[2] - view.eye[2], 0.0f};
        // The shooter's legal balls as the table lies now.
        CBallNumberIterator legal;
        AppendTargetBalls(legal, table, kind, m_rules.openTable != 0, m_rules.groups[shooter] == 1, cueBall);
        uint32_t chosen = cueBall;
        float best = 0.0f;
        for (legal.Reset(); legal.IsValid(); legal.Next()) {
            const uint32_t b = legal.Get();
            if (b >= 16 || b == cueBall || !table.IsBallOnTable(b)) continue;
            BVec4 d = table.GetBall(b).position - cue;
            d.y = 0.0f;
            const float c = CosineBetween(d, look);
            if (c > best) {
                chosen = b;
                best = c;
            }
        }
        if (chosen != cueBall) return chosen;
    }
    const uint32_t best = ChooseTargetBall(table, kind, false, (m_rules.shotFlags & Serve) != 0, m_rules.openTable != 0,
                                           m_rules.groups[m_rules.current & 1] == 1, cueBall);
    if (best != 0 && best < 16) return best;
    m_targets.Reset();
    return m_targets.IsValid() ? m_targets.Get() : cueBall;
}

void CBilliardTaskMatch::TakeBallStates() {
    bool offTable[16] = {};
    for (uint32_t b = 0; b < 16; ++b) offTable[b] = m_table->IsBallOffTable(b);
    m_ballState.Take(m_table, offTable, m_rules.row->kind == kGameEightBall && m_rules.openTable == 0 && m_rules.groups[0] == 1);
}

// ---- aim preparation: the legal balls, the shot the table plays, and for a CPU shooter its placement and
// plan.
void CBilliardTaskMatch::PrepareAim() {
    CBilliardTaskTable& table = *m_table;
    const uint32_t shooter = m_rules.current & 1;
    TakeBallStates();
    m_inputOpen = 1;
    const bool human = !m_rules.isCpu[shooter];
    if (human && (m_rules.shotFlags & TurnChanged) != 0 && IsCompanionCommentEnabled())
        if (const CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_sounds != nullptr)
            QueueLineIndex(scene->m_sounds->m_game, 22);
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && human)
        scene->m_sceneFlags |= kBilliardSceneHumanInput;
    bool onTable[16] = {};
    for (uint32_t b = 0; b < 16; ++b) {
        onTable[b] = table.IsBallOnTable(b);
        m_inPlayAtStart[b] = table.IsInPlay(b);
    }
    m_rules.BuildTargetList(shooter, onTable, m_targets);
    // Each player's next balls in turn on the ball panel.
    for (uint32_t p = 0; p < 2; ++p) {
        CBallNumberIterator list;
        m_rules.BuildTargetList(p, onTable, list);
        m_nextBall.Feed(int32_t(p), list);
    }
    const bool breakShot = (m_rules.shotFlags & BreakShot) != 0;
    m_turn = TableTurnParams{};
    m_turn.Mode = breakShot ? 1 : 2;
    m_turn.TargetBall = int32_t(ChooseTurnTarget());
    // Every ball starts the shot without the last one's motion, contacts and technique marks.
    table.ResetBallMotion();
    m_turn.ViewMode = &m_aimView[shooter];
    m_turn.LegalBalls = &m_targets;
    m_turn.PlayerIndex = int32_t(shooter);
    m_turn.PlayerSound = PlayerSoundSet(shooter);
    if (m_cseTask != nullptr) {
        m_cseTask->SetShooter(int32_t(shooter));
        m_cseTask->SetScores(m_rules.scores, m_rules.scoreTargets);
    }
    if (m_rules.row->kind == kGameFourBall) m_rules.shotFlags &= uint8_t(~BallInHand);
    if (!m_rules.isCpu[shooter] || m_cpu == nullptr) {
        if ((m_rules.shotFlags & BallInHand) != 0 && m_tutorial == 0) {
            SetStateNow(&CBilliardTaskMatch::StartHumanPlacement);
            return;
        }
        StartPocketCall();
        return;
    }
    m_placementTarget = 0;
    // With the cue ball in hand the CPU first places it (never in four-ball, where there is no ball in hand).
    if ((m_rules.shotFlags & BallInHand) != 0 && m_rules.row->kind != kGameFourBall) {
        m_viewModeNow = 0;
        m_cpu->StartPlacement(CpuParameters(), breakShot ? 1 : 0, breakShot ? 1 : 0, CpuRules());
        SetStateNow(&CBilliardTaskMatch::WaitCpuPlacement);
        return;
    }
    SetStateNow(&CBilliardTaskMatch::RequestCpuShot);
}

const CBilliardCpuParameters* CBilliardTaskMatch::CpuParameters() const {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr ? GetCpuParameters(&scene->m_matchSettings, int32_t(m_rules.current & 1)) : nullptr;
}

BilliardCpuRules CBilliardTaskMatch::CpuRules() const {
    BilliardCpuRules rules;
    rules.row = m_rules.row;
    rules.group = m_rules.groups[m_rules.current & 1] == 1 ? 1 : 0;
    rules.cueBall = int32_t(m_rules.CueBall());
    rules.ruleState = m_rules.openTable != 0 ? 0x04 : 0;
    return rules;
}

void CBilliardTaskMatch::WaitCpuPlacement() {
    if (!m_cpu->IsIdle()) return;
    // The cue ball travels from the start of the placement to the CPU's spot, at most the 300-frame hold.
    const uint32_t cueBall = m_rules.CueBall();
    m_table->PutBallInPlay(cueBall);
    m_table->GetBall(cueBall).Clear(CBilliardBall::kPocketed);
    m_placeKitchen = (m_rules.shotFlags & BreakShot) != 0;
    m_placeSpot = m_placeKitchen ? BVec4{kHeadString, kRestingY, 0.0f, 0.0f} : BVec4{0.0f, kRestingY, 0.0f, 0.0f};
    m_table->GetBall(cueBall).position = m_placeSpot;
    m_placeHold = kCpuPlacementHold;
    // The CPU aims its placement from where the ball starts toward its spot (a spot on the start keeps the
    // view as it is).
    const float dx = m_cpu->m_placeX - m_placeSpot.x, dz = m_cpu->m_placeZ - m_placeSpot.z;
    m_cpuPlaceDistance = std::sqrt(dx * dx + dz * dz);
    m_cpuPlaceAngle = m_cpuPlaceDistance > 1e-6f ? std::atan2(dx, dz) : m_placeViewAngle;
    m_cpuPlaceTravelled = 0.0f;
    SetStateNow(&CBilliardTaskMatch::CpuPlacementMove);
}

void CBilliardTaskMatch::CpuPlacementMove() {
    const uint32_t shooter = m_rules.current & 1;
    const uint32_t cueBall = m_rules.CueBall();
    float tx = m_cpu->m_placeX, tz = m_cpu->m_placeZ;
    bool ready = false;
    if (m_topView[shooter] != 0) {
        // From above the ball steps toward the spot (kept within the placement area) on each axis on its own.
        tx = std::clamp(tx, -kBedHalfLength, m_placeKitchen ? kHeadString : kBedHalfLength);
        tz = std::clamp(tz, -kBedHalfWidth, kBedHalfWidth);
        m_placeSpot.x += std::clamp(tx - m_placeSpot.x, -kPlaceStep, kPlaceStep);
        m_placeSpot.z += std::clamp(tz - m_placeSpot.z, -kPlaceStep, kPlaceStep);
        ready = m_placeSpot.x == tx && m_placeSpot.z == tz;
    } else {
        // The view turns the shorter way toward the CPU's heading, a limited step a frame; while the hold
        // runs the ball travels along that heading until it reaches or passes the spot.
        const float turn = std::remainder(m_cpuPlaceAngle - m_placeViewAngle, 6.2831853f);
        m_placeViewAngle += std::clamp(turn, -kCpuPlaceTurn, kCpuPlaceTurn);
        if (m_placeHold == 0) {
            ready = true;
        } else {
            --m_placeHold;
            m_placeSpot.x += std::sin(m_cpuPlaceAngle) * kPlaceStep;
            m_placeSpot.z += std::cos(m_cpuPlaceAngle) * kPlaceStep;
            m_cpuPlaceTravelled += kPlaceStep;
            ready = m_cpuPlaceTravelled >= m_cpuPlaceDistance;
        }
    }
    if (!ready) {
        m_table->GetBall(cueBall).position = {m_placeSpot.x, PlacementHeight(m_placeSpot), m_placeSpot.z, 0.0f};
        PlacementCamera();
        m_table->RefreshSnapshot();
        return;
    }
    // Ready (or out of time): the CPU's spot stands whatever lies there; the table separates the balls when
    // it places one.
    m_placeSpot.x = tx;
    m_placeSpot.z = tz;
    m_table->PlaceBall(cueBall, {tx, kRestingY, tz, 0.0f});
    m_table->RefreshSnapshot();
    // The turn's target is chosen again from where the cue ball now stands; in eight-ball the ball the CPU's
    // placement chose stands instead.
    if (m_rules.row->kind == kGameEightBall && m_cpu->m_placeTarget != 0 && m_cpu->m_placeTarget < 16) {
        m_placementTarget = uint8_t(m_cpu->m_placeTarget);
        m_turn.TargetBall = int32_t(m_placementTarget);
    } else {
        m_turn.TargetBall = int32_t(ChooseTurnTarget());
    }
    m_table->ResetBallMotion();
    SetStateNow(&CBilliardTaskMatch::RequestCpuShot);
}

void CBilliardTaskMatch::RequestCpuShot() {
    const uint8_t flags = m_rules.shotFlags;
    m_cpu->StartShot(CpuParameters(), (flags & BreakShot) != 0 ? 1 : 0, (flags & Serve) != 0 ? 1 : 0, CpuRules(),
                     int32_t(m_rules.consecutiveShots), m_placementTarget);
    m_cpuWait = 0;
    m_thinkingShown = false;
    SetState(&CBilliardTaskMatch::WaitCpuPlan);
}

void CBilliardTaskMatch::WaitCpuPlan() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    CBilliardWindowSet* windows = scene != nullptr ? scene->m_windowSets[0] : nullptr;
    if (!m_cpu->IsIdle()) {
        // A long search shows that the CPU is thinking until its plan is ready.
        if (++m_cpuWait >= 120 && !m_thinkingShown && windows != nullptr) {
            windows->ShowText(nullptr, 0, ThinkingText);
            m_thinkingShown = true;
        }
        return;
    }
    if (m_thinkingShown && windows != nullptr) windows->CloseText();
    m_thinkingShown = false;
    m_plan = ToPlannedShot(m_cpu->m_shot);
    m_turn.PlannedShot = &m_plan;
    StartPocketCall();
}

// ---- the called pocket.
void CBilliardTaskMatch::StartPocketCall() {
    if ((m_rules.shotFlags & OnMoneyBall) == 0 || m_rules.row->kind == kGameFourBall) {
        StartTableTurn();
        return;
    }
    m_viewModeNow = 1;
    m_pocketTopView = 0;
    m_pocketFrames = 0;
    m_pocketTurn = 0.0f;
    m_pocketZoom = 0.5f;
    m_pocketConfirmed = false;
    m_pocketBlink = 0;
    m_pocketSignFrames = 0;
    const int32_t best = BestPocketFor(*m_table, uint32_t(m_turn.TargetBall));
    m_pocketCursor = kBilliardPocketOrder[best >= 0 && best < 6 ? best : 0];
    const int32_t wanted = m_cpu != nullptr ? m_cpu->m_shot.pocket : 0;
    m_pocketWanted = kBilliardPocketOrder[wanted >= 0 && wanted < 6 ? wanted : 0];
    if (m_cseTask != nullptr) {
        m_cseTask->SetMapShown(1);
        m_cseTask->ShowPocketFocus(1);
        m_cseTask->ShowCueDirection(0);
    }
    if (CBilliardCSEManager* screens = Screens()) screens->m_jyoumenParts.SetPocketFocus(kBilliardPocketOrder[m_pocketCursor]);
    ShowPlayerMessage(1u << (m_rules.current & 1), BilliardsChoosePocketText, -1);
    Bind(kBindPreUpdate, &CBilliardTaskMatch::UpdatePocketSign);
    UpdatePocketSign();
    SetState(&CBilliardTaskMatch::PocketCall);
}

void CBilliardTaskMatch::MovePocketCursor(int32_t position) {
    position = ((position % 6) + 6) % 6;
    if (position == m_pocketCursor) return;
    m_pocketCursor = position;
    m_pocketBlink = 0;
    if (CBilliardCSEManager* screens = Screens()) screens->m_jyoumenParts.SetPocketFocus(kBilliardPocketOrder[position]);
    snd_cue::Play(kPocketCursorCue, nullptr, 0, 0);
}

void CBilliardTaskMatch::PocketCall() {
    const uint32_t shooter = m_rules.current & 1;
    ++m_pocketFrames;
    bool confirmed = false;
    if (m_rules.isCpu[shooter]) {
        // The CPU waits a second, then steps one position every half second toward its pocket.
        if (m_pocketCursor == m_pocketWanted) confirmed = true;
        else if (m_pocketFrames > 60 && m_pocketFrames % 30 == 0)
            MovePocketCursor(m_pocketCursor + (m_pocketWanted > m_pocketCursor ? 1 : -1));
    } else if (CBilliardInputBase* in = ShooterInput()) {
        if (in->IsPressed(kPlaceRuleButton) != 0) {
            m_ruleReturn = &CBilliardTaskMatch::PocketCall;
            SetStateNow(&CBilliardTaskMatch::OpenRuleScreen);
            return;
        }
        if (in->IsPressed(kPocketViewButton) != 0) {
            m_pocketTopView ^= 1;
            if (m_cseTask != nullptr) m_cseTask->SetMapShown(m_pocketTopView != 0 ? 0 : 1);
        }
        confirmed = in->IsDecided(BilliardDecideMask()) != 0;
        if (!confirmed && m_pocketTopView != 0) {
            if (in->IsRepeat(kRepeatLeft) != 0) MovePocketCursor(m_pocketCursor - 1);
            else if (in->IsRepeat(kRepeatRight) != 0) MovePocketCursor(m_pocketCursor + 1);
            else if (in->IsRepeat(kRepeatUp) != 0) MovePocketCursor(m_pocketCursor - 3);
            else if (in->IsRepeat(kRepeatDown) != 0) MovePocketCursor(m_pocketCursor + 3);
        } else if (!confirmed) {
            if (in->IsRepeat(kRepeatLeft) != 0) MovePocketCursor(m_pocketCursor + 1);
            else if (in->IsRepeat(kRepeatRight) != 0) MovePocketCursor(m_pocketCursor - 1);
            if (in->IsPressed(kPlaceRecentreButton) != 0) m_pocketZoom = 0.5f;
            m_pocketTurn += in->GetRightXAverage() * kPocketTurnPerUnit;
            m_pocketZoom = std::clamp(m_pocketZoom + in->GetRightYAverage() * kPlaceZoom, 0.0f, 1.0f);
        }
    }
    // A help the aim left up goes while the view of the call rests (or looks from above).
    if (m_pocketTopView != 0 || (m_pocketTurn == 0.0f && m_pocketZoom == 0.5f)) m_table->ClearHelpMessage(1);
    if (!confirmed) return;
    m_rules.calledPocket = uint32_t(kBilliardPocketOrder[m_pocketCursor]);
    m_table->ClearHelpMessage(1);
    snd_cue::Play(kPocketConfirmCue, nullptr, 0, 0);
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_windowSets[0] != nullptr)
        scene->m_windowSets[0]->CloseMessage();
    m_pocketConfirmed = true;
    m_waitTimer = kPocketConfirmBlink;
    SetState(&CBilliardTaskMatch::PocketConfirmed);
}

void CBilliardTaskMatch::PocketConfirmed() {
    HidePocketSign();
    if (m_cseTask != nullptr) {
        m_cseTask->ShowPocketFocus(0);
        m_cseTask->ShowCueDirection(1);
    }
    SetStateNow(&CBilliardTaskMatch::StartTableTurn);
}

// ---- aim and shot: the table takes the turn; a lesson's first aim starts its demonstration.
void CBilliardTaskMatch::StartTableTurn() {
    m_viewModeNow = 2;
    if ((m_rules.shotFlags & BreakShot) != 0) PlayTalkScene(kTalkBeforeBreakShot, m_rules.current & 1, &CBilliardTaskMatch::HandTableTurn);
    else HandTableTurn();
}

void CBilliardTaskMatch::HandTableTurn() {
    const uint32_t shooter = m_rules.current & 1;
    if (m_tutorial != 0) StartTutorialDemo(0);
    for (uint32_t b = 0; b < 16; ++b) m_inPlayAtStart[b] = m_table->IsInPlay(b);
    m_rules.techniques[0] = m_rules.techniques[1] = m_rules.techniques[2] = 0;
    for (bool& shown : m_techShown) shown = false;
    m_liveFoul = false;
    m_pointShown = m_pointLeft = false;
    m_outOfZone = 0;
    if (CBilliardCSEManager* screens = Screens()) screens->m_tech.ResetNotices();
    // A CPU about to play a shot that can end the game says so.
    if (m_rules.isCpu[shooter] && m_turn.PlannedShot != nullptr && CpuShotCanEndGame()) {
        if (CBilliardSEBase* voice = PlayerSoundSet(shooter)) voice->PlayOrQueue(30, 0);
    }
    // On the 8 the shooter names the kind of pocket called: a side pocket (cursor 1 or 4) or a corner.
    if (m_rules.row->kind == kGameEightBall && (m_rules.shotFlags & OnMoneyBall) != 0)
        QueueLineIndex(PlayerSoundSet(shooter), m_pocketCursor == 1 || m_pocketCursor == 4 ? 28 : 29);
    m_aimView[shooter] = 0;
    // While the cue ball may still be moved the first aim view blends in from the placement view; a break
    // gets the break view, centred across the table.
    const uint8_t flags = m_rules.shotFlags;
    m_turn.BlendFirstCamera = (flags & BallInHand) != 0 && m_topView[shooter] == 0 ? 1 : 0;
    m_turn.BreakCameraFlag = (flags & BreakShot) != 0 ? 1 : 0;
    m_turn.Reserved = (flags & Serve) != 0 ? 1 : 0;
    m_table->Start(m_turn);
    SetState(&CBilliardTaskMatch::WaitStroke);
}

bool CBilliardTaskMatch::CpuShotCanEndGame() const {
    const int32_t target = m_cpu != nullptr ? m_cpu->m_shot.first : 0;
    const int32_t score = m_rules.scores[m_rules.current & 1];
    switch (m_rules.row->kind) {
    case kGameNineBall: return target == int32_t(m_rules.row->moneyBall);
    case kGameRotation: return score + target > 60;
    case kGameFourBall: return score + 1 >= 15;
    default: return false;
    }
}

// Release: the aimed shot is played. A lesson's shot is not judged: once the balls rest the lesson goes on
// with its second demonstration from ball in hand.
void CBilliardTaskMatch::WaitStroke() {
    if (!m_table->IsIdle()) return;
    ShotRequest request;
    request.BreakShot = m_turn.Mode == 1 ? 1 : 0;
    request.shots[0] = &m_table->Shot;
    m_table->SaveBallsBeforeShot();
    m_table->StartShot(request);
    m_viewModeNow = 3;
    m_inputOpen = 0;
    if (CBilliardScene* scene = GetCurrentBilliardScene()) scene->m_sceneFlags &= uint8_t(~kBilliardSceneHumanInput);
    if (m_tutorial != 0) {
        m_tutorial = 0;
        if (m_cseTask != nullptr) m_cseTask->SetVisible(1);
        m_waitTimer = kTutorialShotFrames;
        SetState(&CBilliardTaskMatch::WaitTutorialShot);
        return;
    }
    if (m_replay != nullptr) m_replay->StartRecording(m_rules.row);
    m_indicatedBalls = 0;
    SetState(&CBilliardTaskMatch::WaitShot);
}

void CBilliardTaskMatch::WaitTutorialShot() {
    if (!m_table->IsIdle()) return;
    StartTutorialDemo(1);
    m_table->TakePocketedOutOfPlay();
    m_table->TakeFallenOutOfPlay();
    const uint32_t cueBall = m_rules.CueBall();
    if (!m_table->IsBallOnTable(cueBall)) {
        m_table->PutBallInPlay(cueBall);
        m_table->SpotBall(cueBall, kHeadSpot);
    }
    m_rules.shotFlags |= BallInHand;
    m_table->RefreshSnapshot();
    SetStateNow(&CBilliardTaskMatch::BeginTurn);
}

// While the balls roll: the live foul, the point screen of four-ball, and for each object ball that drops its
// indicator and the techniques it was pocketed with.
void CBilliardTaskMatch::BallsMoving() {
    const int32_t kind = m_rules.row->kind;
    CBilliardCSEManager* screens = Screens();
    const BilliardShotFacts now = CollectShotFacts();
    if (!m_liveFoul && m_rules.LiveFoul(now, m_targets)) {
        m_liveFoul = true;
        if (screens != nullptr) screens->m_tech.LeaveNotices();
    }
    if (kind == kGameFourBall) {
        for (uint32_t b = 0; b < 16; ++b) {
            const BVec4 p = m_table->GetBall(b).position;
            if (m_table->IsBallOnTable(b) && GetCornerZone(p) == kNoZone) m_outOfZone |= 1u << b;
        }
        if (!m_pointShown && now.CueTouchedCount() >= 2) {
            m_pointShown = true;
            m_pointFrames = 0;
            if (screens != nullptr) screens->m_pointGet.ShowAndReplay();
        } else if (m_pointShown && !m_pointLeft && (m_liveFoul || ++m_pointFrames >= kPointScreenFrames)) {
            m_pointLeft = true;
            if (screens != nullptr) screens->m_pointGet.PlayLeave();
        }
    }
    const bool breakShot = (m_rules.shotFlags & BreakShot) != 0;
    for (uint32_t b = 1; b < 16; ++b) {
        if ((m_indicatedBalls & (1u << b)) != 0 || !m_inPlayAtStart[b] || !m_table->IsPocketed(b)) continue;
        m_indicatedBalls |= 1u << b;
        const CBilliardBall& ball = m_table->GetBall(b);
        AddPocketIndicator(m_pocketIndicators, int32_t(b), int32_t(ball.PocketNumber));
        if (kind == kGameEightBall && !m_targets.Contains(b)) continue;
        if (breakShot || m_liveFoul) continue;
        const uint8_t bits[3] = {CBilliardBall::kComboTarget, CBilliardBall::kCaromDone, CBilliardBall::kComboCarrier};
        for (int32_t k = 0; k < 3; ++k) {
            if (!ball.Has(bits[k])) continue;
            m_rules.techniques[k] = 1;
            if (m_techShown[k]) continue;
            m_techShown[k] = true;
            if (screens != nullptr) screens->m_tech.ShowNotice(k);
        }
    }
    TakeBallStates();
}

BilliardShotFacts CBilliardTaskMatch::CollectShotFacts() const {
    const CBilliardTaskTable& table = *m_table;
    BilliardShotFacts f;
    const CBilliardBall& cue = table.GetBall(uint32_t(table.CueIndex));
    for (uint32_t b = 0; b < 16; ++b) {
        const CBilliardBall& ball = table.GetBall(b);
        f.inPlayAtStart[b] = m_inPlayAtStart[b];
        f.pocketed[b] = ball.Has(CBilliardBall::kInPlay) && ball.Has(CBilliardBall::kPocketed);
        f.pocket[b] = ball.PocketNumber;
        f.leftTable[b] = table.IsBallOffTable(b);
        if (b != uint32_t(table.CueIndex) && cue.ContactCounts[b] != 0) f.cueTouched |= 1u << b;
        f.zone[b] = m_rules.zones[b];
        f.zoneNow[b] = GetCornerZone(ball.position);
        // A ball that left the corner zones during the shot (or lies in none now) does not count for the
        // corner rule.
        f.outOfZone[b] = f.zoneNow[b] == kNoZone || (m_outOfZone & (1u << b)) != 0;
    }
    for (int32_t k = 0; k < 3; ++k) f.technique[k] = m_rules.techniques[k] != 0;
    f.firstContact = table.HasFirstContact() ? int32_t(table.GetFirstContactBall()) : -1;
    f.anyCushion = table.HadCushionContact();
    f.anyBallContact = table.HadBallContact();
    f.cueIndex = uint32_t(table.CueIndex) & 15;
    // The first ball down leads; the others follow by number.
    const uint32_t first = table.Live.shot.FirstPocketedBall;
    if (first != 0 && first < 16 && f.PocketedByShot(first)) f.pocketOrder[f.pocketOrderCount++] = first;
    for (uint32_t b = 0; b < 16; ++b)
        if (b != first && f.PocketedByShot(b)) f.pocketOrder[f.pocketOrderCount++] = b;
    return f;
}

// ---- the balls have settled: the judgement, the reactions, the foul and point screens, the replay; then
// the end of the game or the change of turn.
void CBilliardTaskMatch::WaitShot() {
    BallsMoving();
    if (!m_table->IsIdle()) {
        m_indicatorWait = 0;
        return;
    }
    // The judgement waits for the pocketed balls' indicators to finish (an indicator whose screen never
    // reports its end holds it only so long).
    if (AnyPocketIndicator(m_pocketIndicators) && ++m_indicatorWait < kIndicatorWaitLimit) return;
    HidePocketIndicators(m_pocketIndicators);
    // The live screens go back before the judgement.
    if (CBilliardCSEManager* screens = Screens()) {
        screens->m_tech.LeaveNotices();
        if (m_pointShown && !m_pointLeft) screens->m_pointGet.PlayLeave();
    }
    m_pointLeft = true;
    // The table lets go of the shot: nothing of it (the cue models' placement) stays bound through the
    // judgement, the screens and the replay.
    m_table->ResetHandlers();
    if (m_replay != nullptr) m_replay->StopRecording();
    m_lastFacts = CollectShotFacts();
    ++m_shotsPlayed;
    // Balls that went down or off stay off unless the rules put them back.
    m_table->TakePocketedOutOfPlay();
    m_table->TakeFallenOutOfPlay();
    JudgeOnly(m_lastFacts, m_story);
    m_table->RefreshSnapshot();
    TakeBallStates();
    if ((m_rules.gameFlags & GameOver) == 0) QueueShotReactions();
    m_screenFrames = 0;
    SetStateNow(&CBilliardTaskMatch::WaitFoulScreen);
}

void CBilliardTaskMatch::QueueShotReactions() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr) return;
    CMtRandom& random = scene->m_random;
    const uint32_t shooter = m_rules.current & 1;
    CBilliardSEBase* own = PlayerSoundSet(shooter);
    CBilliardSEBase* other = OtherSideSoundSet(shooter);
    CBilliardSEBase* companion = !m_rules.isCpu[shooter] && IsCompanionCommentEnabled() && scene->m_sounds != nullptr
                                     ? scene->m_sounds->m_companion
                                     : nullptr;
    const int32_t reaction = BilliardShotReaction(m_rules);
    if (reaction == kReactionMiss) {
        QueueLineFromC(own, random);
        if (companion != nullptr) QueueCompanionLine(companion, 1, random);
        QueueLine17(other, random);
        return;
    }
    QueueLineFromB(own, random);
    if (companion != nullptr) {
        if (reaction == kReactionGreat) QueueLineIndex(companion, 1);
        else QueueCompanionLine(companion, 0, random);
    }
    QueueAddressProtagonist(other, GetCurrentProtagonist());
}

void CBilliardTaskMatch::WaitFoulScreen() {
    CBilliardCSEManager* screens = Screens();
    if (m_rules.foulBits != 0 && screens != nullptr && !ScreenOver(screens->m_foul, ++m_screenFrames)) return;
    // Four-ball: a point scored shows the shooter's one-point screen, then it leaves.
    if (m_rules.row->kind == kGameFourBall && m_rules.foulBits == 0 && (m_rules.gameFlags & Scored) != 0 &&
        screens != nullptr) {
        screens->m_getOnePoint.ShowForSide(int32_t(m_rules.current & 1));
        m_screenFrames = 0;
        SetState(&CBilliardTaskMatch::WaitPointScreen);
        return;
    }
    SetStateNow(&CBilliardTaskMatch::ReplayDecision);
}

void CBilliardTaskMatch::WaitPointScreen() {
    CBilliardCSEManager* screens = Screens();
    if (screens != nullptr && !ScreenOver(screens->m_getOnePoint, ++m_screenFrames)) return;
    m_waitTimer = kPointScreenPause;
    SetState(&CBilliardTaskMatch::LeavePointScreen);
}

void CBilliardTaskMatch::LeavePointScreen() {
    if (CBilliardCSEManager* screens = Screens()) screens->m_getOnePoint.LeaveForSide(int32_t(m_rules.current & 1));
    m_waitTimer = kPointScreenPause;
    SetState(&CBilliardTaskMatch::ReplayDecision);
}

void CBilliardTaskMatch::ReplayDecision() {
    TakeBallStates();
    const CBilliardScene* scene = GetCurrentBilliardScene();
    const uint8_t replayMode = scene != nullptr ? scene->m_matchSettings.replayMode : 1;
    m_replayShown = m_replay != nullptr && BilliardShotIsReplayed(m_rules, m_replay->HasPocketing(), replayMode) ? 1 : 0;
    if (m_replayShown == 0) {
        SetStateNow(&CBilliardTaskMatch::AfterReplay);
        return;
    }
    const int32_t gameOver = (m_rules.gameFlags & GameOver) != 0 ? 1 : 0;
    StartReplay(gameOver);
    if (CBilliardCSEManager* screens = Screens(); screens != nullptr && gameOver != 0) {
        if ((m_rules.gameFlags & BreakAce) != 0) screens->m_breakAce.ShowAndReplay();
        else if ((m_rules.gameFlags & RunOut) != 0) screens->m_breakRunOut.ShowAndReplay();
    }
    SetState(&CBilliardTaskMatch::WaitReplay);
}

void CBilliardTaskMatch::WaitReplay() {
    const uint32_t mask = BilliardDecideMask() | BilliardCancelMask();
    CBilliardInputBase* in = ShooterInput();
    CBilliardInputBase* first = m_rules.isCpu[1] ? GetPlayerInput(0) : nullptr;
    const bool skipped = (in != nullptr && in->IsPressed(mask) != 0) || (first != nullptr && first->IsPressed(mask) != 0);
    if (!m_replay->IsIdle() && !skipped) return;
    if (!m_replay->IsIdle()) m_replay->Skip();
    SetStateNow(&CBilliardTaskMatch::AfterReplay);
}

void CBilliardTaskMatch::AfterReplay() {
    EndReplay();
    if ((m_rules.gameFlags & GameOver) != 0) {
        SetStateNow(&CBilliardTaskMatch::EndGame);
        return;
    }
    ChangeTurnAfterShot(m_lastFacts);
    // A foul's ball in hand brings the cue ball back.
    const uint32_t cueBall = m_rules.CueBall();
    if (!m_table->IsBallOnTable(cueBall)) {
        m_table->PutBallInPlay(cueBall);
        m_table->SpotBall(cueBall, kHeadSpot);
    }
    m_table->RefreshSnapshot();
    SetStateNow(&CBilliardTaskMatch::BeginTurn);
}

// ---- the end of the game: the winner, the streak and share of balls for the closing lines, the visit's
// statistics; then the match is idle and the main task reads the result.
void CBilliardTaskMatch::EndGame() {
    const uint32_t shooter = m_rules.current & 1;
    const uint32_t winner = m_rules.outcome == kOutcomeLoss ? shooter ^ 1 : shooter;
    m_outcome.noWinner = 0;
    m_outcome.winner = int32_t(winner);
    m_outcome.lastShooter = int32_t(shooter);
    m_rules.current = winner;
    m_table->TakePocketedOutOfPlay();
    m_table->TakeFallenOutOfPlay();
    m_table->RefreshSnapshot();
    if (m_cseTask != nullptr) {
        m_cseTask->SetScores(m_rules.scores, m_rules.scoreTargets);
        m_cseTask->SetPanels(0, m_rules.row->kind, int32_t(winner));
    }
    CBilliardScene* scene = GetCurrentBilliardScene();
    bool streak = false;
    if (scene != nullptr) {
        streak = scene->lagCount != 0 && scene->lastWinner == int32_t(winner);
        scene->lastWinner = int32_t(winner);
    }
    const uint32_t down = m_rules.playerStats[0].ballsPocketed + m_rules.playerStats[1].ballsPocketed;
    m_outcome.pocketShare = down != 0 ? float(m_rules.playerStats[winner].ballsPocketed) / float(down) : 0.0f;
    QueueEndOfGameLines(streak, m_outcome.pocketShare);
    if (scene != nullptr)
        for (int32_t p = 0; p < 2; ++p) AddGameStats(scene->visitStats[p], m_rules.playerStats[p]);
    Unbind(kBindState);
    Unbind(kBindDraw10);
    m_turnStarted = 0;
    m_idle = 1;
}

void CBilliardTaskMatch::QueueEndOfGameLines(bool streak, float share) {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr) return;
    if (m_voice != nullptr) m_voice->Stop();
    const uint32_t winner = uint32_t(m_outcome.winner & 1);
    const uint32_t loser = winner ^ 1;
    CBilliardSEBase* companion = IsCompanionCommentEnabled() && scene->m_sounds != nullptr ? scene->m_sounds->m_companion : nullptr;
    auto companionLine = [&] {
        if (companion != nullptr) QueueLineIndex(companion, winner == 0 ? 1 : 5);
    };
    if (!m_rules.versus) {
        // Practice alone: the player wins, or the shot lost the game; never a streak.
        if (winner == 0) {
            QueueLineByThirds(PlayerSoundSet(0), 0, share);
            companionLine();
        } else {
            companionLine();
            QueueLineByFifths(PlayerSoundSet(0), 0, 1.0f - share);
        }
        return;
    }
    const int32_t flag = streak ? 1 : 0;
    if (m_rules.outcome == kOutcomeLoss) {
        QueueLineByFifths(PlayerSoundSet(loser), flag, 1.0f - share);
        companionLine();
        QueueLineByThirds(PlayerSoundSet(winner), flag, share);
    } else {
        QueueLineByThirds(PlayerSoundSet(winner), flag, share);
        companionLine();
        QueueLineByFifths(PlayerSoundSet(loser), flag, 1.0f - share);
    }
}

}  // namespace mng_billiard
