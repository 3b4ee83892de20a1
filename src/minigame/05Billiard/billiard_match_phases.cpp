// The start of a game of billiards: the lag that decides who breaks, the first player, the rack with its
// seed, the break introduction and the hand-off to the first turn; and the messages the match shows the
// players.
#include <cstdio>
#include <utility>

#include "engine/base/random.h"
#include "src/action/action_manager.h"
#include "src/hact/hact_manager.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_match_settings.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"
#include "src/minigame/05Billiard/billiard_sound.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/minigame/05Billiard/billiard_tutorial_task.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/cse/layout.h"
#include "src/mission/mt_random.h"
#include "src/string_tbl/text_tables.h"

namespace mng_billiard {
namespace {

// The three rack seeds of CPU opponents 11 to 15.
constexpr uint8_t kOpponentRackSeeds[5][3] = {
    {0x0A, 0x0C, 0x0D}, {0x14, 0x15, 0x16}, {0x1E, 0x21, 0x2A}, {0x29, 0x2B, 0x2B}, {0x32, 0x33, 0x35}};
// This bit lets RackState give opponents 12 to 15 a fixed rack. BilliardFixedRackSeed also wants
// the tutorial setting for it, while opponent 11 needs neither.
constexpr uint8_t kSceneFlagFixedRacks = 0x04;

// The lag shot a CPU plays: 4 degrees of cue elevation, straight along the table.
constexpr float kLagElevation = 0.0698132f;
constexpr uint32_t kLagSecondShotDelay = 120;
constexpr int32_t kMatchMessageFrames = 180;
// Upper limit, in frames, on the wait for an introduction screen, so a screen that reports no end
// cannot hold up the match.
constexpr uint32_t kScreenWaitLimit = 600;
constexpr uint32_t kBreakWaitFrames = 60;

}  // namespace

// A missing object counts as over, so the waiting states move on when a screen could not be
// created. Callers pass an already incremented counter: the first check sees 1, and the 600th
// check ends the wait whatever the animation reports.
bool CBilliardTaskMatch::ScreenOver(const CBilliardCSEScene& screen, uint32_t framesWaited) {
    const CSEObj* obj = screen.GetObj();
    return obj == nullptr || obj->m_timePastEnd > 0.0f || framesWaited >= kScreenWaitLimit;
}

// Null outside a billiard scene. Callers then skip the screen and its wait and go straight to the
// next step.
CBilliardCSEManager* CBilliardTaskMatch::Screens() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr ? scene->m_screens : nullptr;
}

uint32_t BilliardRackSeed() {
    // The engine's seed stays the same all through a run; the frame count makes every rack a new one.
    return vqd::g_random_generator.seed ^ (g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0u);
}

// Returns false and leaves *seed untouched when the rack is to stay random. Otherwise the row
// comes from the opponent and the column from the kind of game: opponent 13 with kind 2 reads row
// 2, column 2, which is 0x2A.
bool BilliardFixedRackSeed(const BilliardMatchSettings& s, uint8_t sceneFlags, int32_t kind, CMtRandom& random,
                           uint32_t* seed) {
    // The range test also guards the table index below, since character minus 11 has to lie
    // between 0 and 4.
    if (s.isCpu[1] == 0 || s.character[1] < 11 || s.character[1] > 15) return false;
    const uint8_t* seeds = kOpponentRackSeeds[s.character[1] - 11];
    // Opponent 11 gets one of its three seeds by a draw, whatever the kind of game. The draw
    // advances the generator passed in, so that generator must have been seeded beforehand.
    if (s.character[1] == 11) {
        *seed = seeds[random.Next() % 3u];
        return true;
    }
    if ((sceneFlags & kSceneFlagFixedRacks) == 0 || s.tutorial == 0) return false;
    *seed = seeds[kind >= 0 && kind < 3 ? kind : 0];
    return true;
}

// Only the low bit of the player number counts, so 0 gives the player's set and 1 the opponent's.
// The result is null without a scene or its sounds.
CBilliardSEBase* CBilliardTaskMatch::PlayerSoundSet(uint32_t player) const {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr || scene->m_sounds == nullptr) return nullptr;
    return (player & 1) == 0 ? static_cast<CBilliardSEBase*>(scene->m_sounds->m_player)
                             : static_cast<CBilliardSEBase*>(scene->m_sounds->m_opponent);
}

// In a versus game the other side is simply the other player. Otherwise the lines come from the
// second rival's set, whoever shoots.
CBilliardSEBase* CBilliardTaskMatch::OtherSideSoundSet(uint32_t shooter) const {
    if (m_rules.versus) return PlayerSoundSet(shooter ^ 1);
    const CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr && scene->m_sounds != nullptr ? scene->m_sounds->m_secondRival : nullptr;
}

// The argument sides is a bit mask: 1 for player 0, 2 for player 1, 3 for both. Without a window
// set nothing is shown, and IsMessageOpen then answers false, so a state waiting for the message
// goes on at once.
void CBilliardTaskMatch::ShowPlayerMessage(uint32_t sides, const char* text, int32_t lifetime) {
    CBilliardScene* scene = GetCurrentBilliardScene();
    CBilliardWindowSet* windows = scene != nullptr ? scene->m_windowSets[0] : nullptr;
    if (windows == nullptr) return;
    const uint32_t cpuMask = (m_rules.isCpu[0] ? 1u : 0u) | (m_rules.isCpu[1] ? 2u : 0u);
    // The window takes the input of the first player it is shown for.
    CBilliardInputBase* input = GetPlayerInput((sides & 1u) != 0 ? 0 : 1);
    windows->SetMessage(input, 0, sides & 3u, cpuMask, text, 1, lifetime, 0, 272, 32, 16, 16, -1);
    windows->OpenMessage();
}

bool CBilliardTaskMatch::IsMessageOpen() const {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    const CBilliardWindowSet* windows = scene != nullptr ? scene->m_windowSets[0] : nullptr;
    return windows != nullptr && !windows->IsMessageIdle();
}

// Continues the match at next, either immediately or after a cut-in. The scene plays only if the
// match settings name this moment, the player has a cut-in and the request is accepted; in any
// other case the state changes without a wait. Callers should therefore do nothing after this call
// that next depends on.
void CBilliardTaskMatch::PlayTalkScene(uint8_t moment, uint32_t player, Handler next) {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    const bool due = scene != nullptr && scene->m_matchSettings.cpuLineMoment == moment;
    const int32_t index = due ? GetCutInIndex(int32_t(player & 1)) : kBilliardNoCutIn;
    if (index == kBilliardNoCutIn || !PlayCutIn(int32_t(player & 1), index, 1)) {
        SetStateNow(next);
        return;
    }
    // The follow-up state is stored here because WaitTalkScene runs on later frames and has no
    // other way to know where the match goes on.
    ++m_talkScenes;
    m_talkReturn = next;
    m_talkFrames = 0;
    SetState(&CBilliardTaskMatch::WaitTalkScene);
}

void CBilliardTaskMatch::WaitTalkScene() {
    // The request takes effect on the heat-action manager's next frame.
    const CActionHActManager* hact = g_pActionManager != nullptr ? GetHActManager() : nullptr;
    // The first call returns without asking the manager: the request may not show there yet, and
    // an early "not active" would end the wait before the scene has begun. Without a manager the
    // wait ends on the second call.
    if (m_talkFrames++ == 0 || (hact != nullptr && hact->IsActiveOrReserved())) return;
    // The table takes its camera back from the scene.
    ResetAfterShot();
    SetStateNow(m_talkReturn != nullptr ? m_talkReturn : &CBilliardTaskMatch::BeginTurn);
}

// m_tutorialDemos holds one more than the last demo started, so demos run in rising order and none
// repeats. After demo 0 it is 1, and a second call with 0 returns early; this keeps a replayed lag
// from showing its demo again.
void CBilliardTaskMatch::StartTutorialDemo(int32_t demo) {
    if (m_tutorialTask == nullptr || m_tutorialDemos > demo) return;
    m_tutorialDemos = demo + 1;
    m_tutorialTask->Start(demo, m_rules.versus ? 0 : 1);
}

// ---- the lag: both players shoot their ball to the foot cushion and back; the nearer the head cushion
// breaks.
void CBilliardTaskMatch::LagStart() {
    m_inputOpen = 1;
    if (m_tutorial != 0) StartTutorialDemo(0);
    // Counts the lag shots set up so far. LagSetUpShot takes the player from its low bit and then
    // advances it, so a repeated lag must start from 0 to give player 0 the first shot again.
    m_lagStep = 0;
    m_table->SetUpLag();
    m_table->BeginTurnReset();
    // The facts of an earlier lag, which both players may have failed, must not carry over into
    // this one.
    for (BilliardLagBall& ball : m_lagBalls) ball = BilliardLagBall{};
    ShowLagView();
    // Both sides wish each other luck: player 0 first in two-player play, else the opponent first.
    if (CBilliardScene* scene = GetCurrentBilliardScene()) {
        CBilliardSEBase* first = PlayerSoundSet(0);
        CBilliardSEBase* second = PlayerSoundSet(1);
        if (!IsVersusMode()) std::swap(first, second);
        QueueLineFromF(first, scene->m_random);
        QueueLineFromF(second, scene->m_random);
    }
    if (CBilliardCSEManager* screens = Screens()) screens->m_bankShot.ShowAndReplay();
    m_screenFrames = 0;
    SetState(&CBilliardTaskMatch::LagWaitIntro);
}

// The frame counter advances only while a screen manager exists. Once the screen is over, a talk
// scene may come in between before the first shot is set up.
void CBilliardTaskMatch::LagWaitIntro() {
    if (CBilliardCSEManager* screens = Screens(); screens != nullptr && !ScreenOver(screens->m_bankShot, ++m_screenFrames))
        return;
    PlayTalkScene(kTalkBeforeLag, 0, &CBilliardTaskMatch::LagSetUpShot);
}

// Runs once for each player. A human goes through a live turn of the table, and LagWaitAim later
// collects the shot; a CPU's shot is written straight into its slot and played in the same step.
// Both paths meet in LagShoot. As m_lagStep is advanced here, the later states find the shooter
// with m_lagStep - 1.
void CBilliardTaskMatch::LagSetUpShot() {
    const uint32_t s = m_lagStep & 1;
    ++m_lagStep;
    m_aimView[s] = 0;
    m_table->CueIndex = int32_t(s);
    if (!m_rules.isCpu[s] || m_cpu == nullptr) {
        // No ball is a legal target in the lag, so the turn gets an empty list. The list and the
        // view mode are members because the turn parameters hold pointers to them, which must stay
        // valid while the player aims.
        m_lagTargets[s].Clear();
        m_turn = TableTurnParams{};
        m_turn.Mode = 0;
        m_turn.TargetBall = int32_t(s);
        m_turn.ViewMode = &m_aimView[s];
        m_turn.LegalBalls = &m_lagTargets[s];
        m_turn.PlayerSound = PlayerSoundSet(s);
        m_turn.PlayerIndex = int32_t(s);
        if (s == 1 && m_table->LiveTask != nullptr) m_table->LiveTask->StopLiveView();
        m_table->Start(m_turn);
        SetState(&CBilliardTaskMatch::LagWaitAim);
        return;
    }
    const CBilliardScene* scene = GetCurrentBilliardScene();
    const CBilliardCpuParameters* params = scene != nullptr ? GetCpuParameters(&scene->m_matchSettings, int32_t(s)) : nullptr;
    ShotRecord& slot = m_lagSlots[s];
    // Clears whatever a previous lag left in the slot before the CPU's values go in.
    slot = ShotRecord{};
    slot.ballIndex = int32_t(s);
    slot.power = m_cpu->LagPower(params);
    slot.elevation = kLagElevation;
    slot.kind = 0;
    slot.playerSound = PlayerSoundSet(s);
    SetStateNow(&CBilliardTaskMatch::LagShoot);
}

// The table becomes idle when the player has finished aiming. Its shot is then copied into the
// shooter's own slot, from which LagShoot plays human and CPU shots alike.
void CBilliardTaskMatch::LagWaitAim() {
    if (!m_table->IsIdle()) return;
    m_lagSlots[(m_lagStep - 1) & 1] = m_table->Shot;
    SetStateNow(&CBilliardTaskMatch::LagShoot);
}

// The request is a local, but the shot it points to is a member slot and outlives this call.
void CBilliardTaskMatch::LagShoot() {
    const uint32_t s = (m_lagStep - 1) & 1;
    m_table->CueIndex = int32_t(s);
    ShotRequest request;
    request.shots[0] = &m_lagSlots[s];
    // The positions have to be saved before the shot starts, as they are the ones from before the
    // stroke.
    m_table->SaveBallsBeforeShot();
    m_table->StartShot(request);
    if (m_ballGuide != nullptr) m_ballGuide->Show(int32_t(s), int32_t(s), -1);
    if (s == 0) {
        m_waitTimer = kLagSecondShotDelay;
        SetState(&CBilliardTaskMatch::LagWaitFirst);
    } else {
        SetState(&CBilliardTaskMatch::LagWaitSecond);
    }
}

// Copies the table's marks for one ball into the form BilliardLagFault and BilliardLagBreaker
// read. The cushion entry is 0 or 1 rather than a true count, which is enough because the fault
// test only asks whether it is 0.
BilliardLagBall CBilliardTaskMatch::LagBallFacts(uint32_t ball) const {
    BilliardLagBall f;
    f.pocketed = m_table->IsPocketed(ball);
    f.leftTable = m_table->IsBallOffTable(ball);
    f.onTable = m_table->IsBallOnTable(ball);
    f.cushionContacts = m_table->TouchedCushion(ball) ? 1 : 0;
    f.crossedCentreLine = m_table->HasCrossedCentre(ball);
    f.x = m_table->GetBall(ball).position.x;
    return f;
}

// 120 frames after the first lag shot the second is set up. A CPU's shot joins the running one: the table
// goes on stepping every ball, and neither shot clears the other ball's cushion and centre-line marks. A
// human's turn takes over the table's per-frame handler for the stroke, which would hold the first ball
// still in mid-roll, so a human shoots once the first ball has come to rest.
void CBilliardTaskMatch::LagWaitFirst() {
    // This is the test by which LagSetUpShot picks the CPU path. The two must agree, or a live
    // turn could begin while the first ball still rolls.
    const bool cpuSecond = m_rules.isCpu[1] != 0 && m_cpu != nullptr;
    if (!cpuSecond && !m_table->IsIdle()) return;
    SetStateNow(&CBilliardTaskMatch::LagSetUpShot);
}

// Both balls belong to the same running table, so idle here means that neither is still moving and
// their positions can be compared.
void CBilliardTaskMatch::LagWaitSecond() {
    if (!m_table->IsIdle()) return;
    SetStateNow(&CBilliardTaskMatch::LagJudge);
}

void CBilliardTaskMatch::LagJudge() {
    if (m_ballGuide != nullptr) {
        m_ballGuide->Hide(0);
        m_ballGuide->Hide(1);
    }
    // Both balls as they lie now, with the marks of the whole lag.
    m_lagBalls[0] = LagBallFacts(0);
    m_lagBalls[1] = LagBallFacts(1);
    m_lagBreaker = BilliardLagBreaker(m_lagBalls[0], m_lagBalls[1]);
    // A negative result means that both players faulted. The lag is then played again from the
    // start once the message has closed.
    if (m_lagBreaker < 0) {
        ShowPlayerMessage(3, BilliardsBothFoulText, kMatchMessageFrames);
        SetState(&CBilliardTaskMatch::LagWaitBothFoul);
        return;
    }
    // The text is built in a member buffer, so it still exists while the window shows it after
    // this state has ended. A name too long for the buffer is cut off.
    std::snprintf(m_messageText, sizeof m_messageText, BilliardsFirstPlayerFormatText, GetPlayerName(m_lagBreaker));
    ShowPlayerMessage(3, m_messageText, kMatchMessageFrames);
    SetState(&CBilliardTaskMatch::LagWaitBreaker);
}

void CBilliardTaskMatch::LagWaitBothFoul() {
    if (IsMessageOpen()) return;
    SetStateNow(&CBilliardTaskMatch::LagStart);
}

// The lag ends here: the input opened by LagStart is closed, and its winner becomes the current
// player, on whom the first player, the panels and the rack depend.
void CBilliardTaskMatch::LagWaitBreaker() {
    if (IsMessageOpen()) return;
    m_inputOpen = 0;
    m_rules.current = uint32_t(m_lagBreaker & 1);
    SetStateNow(&CBilliardTaskMatch::FirstPlayer);
}

// ---- the first player breaks (or, in four-ball, serves).
void CBilliardTaskMatch::FirstPlayer() {
    const uint32_t current = m_rules.current & 1;
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_tableManager != nullptr)
        scene->m_tableManager->SetTable(int32_t(m_rules.row->tableModel));
    // The two marks are kept opposite, so exactly one player is second. Judging and the target
    // lists read them later.
    m_rules.isSecond[current] = 0;
    m_rules.isSecond[current ^ 1] = 1;
    if (m_cseTask != nullptr) m_cseTask->SetShooter(int32_t(current));
    SetStateNow(&CBilliardTaskMatch::RackState);
}

// Prepares everything one rack needs: the random seed, the rule flags, the balls and the panels.
// Four-ball starts with a serve and skips the break introduction; the other games go through
// BreakIntro.
void CBilliardTaskMatch::RackState() {
    const int32_t kind = m_rules.row->kind;
    if (CBilliardScene* scene = GetCurrentBilliardScene()) {
        // The fresh seed comes first because opponent 11's choice is drawn from this generator. A
        // fixed seed, if one applies, then replaces it before RackBalls, so the same rack comes up
        // again.
        scene->m_random.Seed(BilliardRackSeed());
        uint32_t seed = 0;
        if (BilliardFixedRackSeed(scene->m_matchSettings, scene->m_sceneFlags, kind, scene->m_random, &seed))
            scene->m_random.Seed(seed);
    }
    if (m_cseTask != nullptr) m_cseTask->SetPanels(0, kind, int32_t(m_rules.current));
    // Stays set until BilliardMatchRules::Judge has judged the first shot, where it allows a break
    // ace.
    m_rules.rackFirstShot = 1;
    // The groups are reset to 0, which is also a real group. They mean something in eight-ball
    // only once openTable is 0, so that game opens the table again below.
    m_rules.openTable = 0;
    m_rules.groups[0] = m_rules.groups[1] = 0;
    if (kind == kGameFourBall)
        m_rules.shotFlags = uint8_t((m_rules.shotFlags | Serve) & ~(BreakShot | BallInHand));
    else
        m_rules.shotFlags = uint8_t((m_rules.shotFlags | BreakShot | BallInHand) & ~Serve);
    // Drops what the last shot of an earlier rack may have left, so that no turn change or money
    // ball carries over.
    m_rules.shotFlags &= uint8_t(~(TurnChanged | ReBreakOffer | GroupsDecided | OnMoneyBall));
    m_rules.reRack = 0;
    m_rules.calledPocket = 0;
    m_table->CueIndex = int32_t(m_rules.CueBall());
    m_table->RackBalls(kind, true);
    m_table->BeginTurnReset();
    if (kind == kGameEightBall) m_rules.openTable = 1;
    if ((m_rules.shotFlags & BreakShot) != 0)
        SetStateNow(&CBilliardTaskMatch::BreakIntro);
    else
        SetStateNow(&CBilliardTaskMatch::FirstTurnHandOff);
}

// ---- the break introduction: the break screen plays while the break wait runs out.
void CBilliardTaskMatch::BreakIntro() {
    if (m_cseTask != nullptr) m_cseTask->SetMapShown(0);
    const uint32_t shooter = m_rules.current & 1;
    if (!m_rules.isCpu[shooter] && IsCompanionCommentEnabled()) {
        if (!m_rules.versus) QueueLineIndex(PlayerSoundSet(shooter), 0);
        if (const CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_sounds != nullptr)
            QueueLineIndex(scene->m_sounds->m_game, 22);
    }
    SetUpBreakCamera();
    // The screen and this wait run side by side, and the longer one decides when the turn begins.
    m_breakWait = kBreakWaitFrames;
    m_screenFrames = 0;
    if (CBilliardCSEManager* screens = Screens()) screens->m_breakShot.ShowAndReplay();
    SetState(&CBilliardTaskMatch::WaitBreakIntro);
}

// Needs both the screen to be over and the 60 frames to have passed. The counter reaches 0 on the
// 60th call, and from then on the camera runs, even if the screen is still playing.
void CBilliardTaskMatch::WaitBreakIntro() {
    if (m_breakWait > 0) --m_breakWait;
    if (m_breakWait == 0 && m_camera != nullptr) m_camera->Run();
    if (CBilliardCSEManager* screens = Screens(); screens != nullptr && !ScreenOver(screens->m_breakShot, ++m_screenFrames))
        return;
    if (m_breakWait > 0) return;
    const uint32_t breaker = m_rules.current & 1;
    if ((m_rules.shotFlags & BreakShot) != 0) PlayTalkScene(kTalkAfterBreakIntro, breaker, &CBilliardTaskMatch::FirstTurnHandOff);
    else SetStateNow(&CBilliardTaskMatch::FirstTurnHandOff);
}

// The balls on the table are read once, so both players' lists rest on the same state. The lists
// can still differ, as BuildTargetList looks at each player's group and order.
void CBilliardTaskMatch::FeedNextBallLists() {
    bool onTable[16] = {};
    for (uint32_t b = 0; b < 16; ++b) onTable[b] = m_table->IsBallOnTable(b);
    for (uint32_t p = 0; p < 2; ++p) {
        CBallNumberIterator list;
        m_rules.BuildTargetList(p, onTable, list);
        m_nextBall.Feed(int32_t(p), list);
    }
}

// Both ways out of RackState meet here, so the next-ball lists, scores and shooter are up to date
// before the first BeginTurn, with or without a break introduction.
void CBilliardTaskMatch::FirstTurnHandOff() {
    FeedNextBallLists();
    const int32_t kind = m_rules.row->kind;
    if (m_cseTask != nullptr) {
        m_cseTask->SetPanels(1, kind, int32_t(m_rules.current));
        m_cseTask->SetScores(m_rules.scores, m_rules.scoreTargets);
        m_cseTask->SetShooter(int32_t(m_rules.current));
    }
    SetStateNow(&CBilliardTaskMatch::BeginTurn);
}

}  // namespace mng_billiard
