/*
 * Runs one darts game from rule choice to result, with the prize wheel as an extra round. The
 * constructor picks the game from scenario flags or the manager's menu choice, then builds figures
 * and darts. Each Update runs one numbered state in Step, and FrameTail then moves wheel, figures,
 * darts and screens to match. A throw goes from aim to gesture to flight to score, and AdvanceTurn
 * decides what follows. States share m_timer and m_child, so the state that leads into a wait sets
 * them up first. Talks, scenes and loading are polled across frames.
 */
#include "src/minigame/04Darts/darts_game.h"

#include <cmath>
#include <cstdio>

#include "engine/base/angle.h"
#include "engine/system/debug_output.h"
#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/hact/hact_manager.h"
#include "src/menu/item_small_windows.h"
#include "src/minigame/02CabaIkusei/cabaiku_hostess.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/minigame/04Darts/darts_camera.h"
#include "src/minigame/04Darts/darts_child_sequences.h"
#include "src/minigame/04Darts/darts_cse_common.h"
#include "src/minigame/04Darts/darts_cse_screens.h"
#include "src/minigame/04Darts/darts_figure.h"
#include "src/minigame/04Darts/darts_led.h"
#include "src/minigame/04Darts/darts_manager.h"
#include "src/minigame/04Darts/darts_menu.h"
#include "src/minigame/minigame_pads.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/msg/ccc.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/minigame/04Darts/darts_award.h"
#include "src/minigame/04Darts/darts_cse_roulette.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/darts_records.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/msg/msg_play.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/ptc/ptc_manager.h"
#include "src/string_tbl/text_tables.h"
#include "src/wanderer/random15.h"

namespace MGDarts {

namespace {

constexpr uint32_t kPadRulePictures = 0x100;  // pad bit 8
constexpr uint32_t kPadScoreDetail = 0x10;    // pad bit 4
constexpr uint32_t kPadPageBack = 0x40000000u;
constexpr uint32_t kPadPageForward = 0x80000000u;
constexpr uint32_t kSecondPadSlot = 8;

// Throwing figure kinds of protagonists 0-3 (and their alternate dress), heat-action figure kinds likewise.
constexpr int32_t kThrowFigureKinds[4] = {10, 12, 13, 14};
// Indexed by protagonist like the normal kinds, and used for the second person when both chose the
// same character, so that the two can be told apart.
constexpr int32_t kThrowFigureAltKinds[4] = {26, 27, 28, 29};
constexpr int32_t kHactFigureAltKinds[4] = {22, 23, 24, 25};

// The throw line of the figures, from the aim point (male motion set; the female set stands a little lower).
constexpr float kFigureOffsetMale[3] = {-0.066f, -1.579f, 3.61f};
// Offsets in the board frame, not the world. FrameTail adds the scaled aim point and transforms
// the sum, so the same numbers also serve at the prize wheel.
constexpr float kFigureOffsetFemale[3] = {-0.069f, -1.618f, 3.61f};

// The opponent's name text: the menu's seven names, the three hostess name tags for the story's hostesses 7-9,
// the trained hostesses' names, or the protagonist's.
const char* DartsOpponentName(int32_t opponent) {
    // The table holds the addresses of the text pointers, so the text is looked up at the time of
    // the call and not frozen when the table is built.
    static const char* const* const kMenuNames[7] = {&DartsOpponentNameText1, &DartsOpponentNameText2,
                                                     &DartsOpponentNameText3, &DartsOpponentNameText4,
                                                     &DartsOpponentNameText5, &DartsOpponentNameText6,
                                                     &DartsOpponentNameText7};
    const char* name = nullptr;
    if (opponent >= 0 && opponent <= 6)
        name = *kMenuNames[opponent];
    else if (opponent >= 7 && opponent <= 9)
        name = HostessStageNameTagTexts[opponent - 7];
    else if (opponent >= 10 && opponent <= 12)
        name = GetCabaikuGirlName(uint32_t(opponent - 10));
    else if (opponent == kTwoPlayerOpponent)
        name = ProtagonistNameTexts[0];
    // An opponent outside every range, such as -1, gets an empty name, so callers may use the
    // result without a null test.
    return name != nullptr ? name : "";
}

void FadeScreenOut(int32_t frames) { CMissionCommand(nullptr).FadeScreen(1, float(frames), 0, 0); }
void FadeScreenIn(int32_t frames) { CMissionCommand(nullptr).FadeScreen(0, float(frames), 0, 0); }


}  // namespace

// ---- construction

GameSequence::GameSequence(DartsManager* manager, int32_t nextCode) : m_owner(manager), m_next(nextCode) {
    // These defaults have to be in place before ChooseGame, which overwrites the opponent, the
    // scene row and, for two players, the first state. State 15 skips the controller questions of
    // states 0 to 11.
    m_opponent = -1;
    m_hactIndex = kNoHact;
    m_state = 15;
    m_players = 2;
    m_hactPending[0] = m_hactPending[1] = 1;
    SetCameraMode(1);
    if (m_owner != nullptr) {
        m_sound = &m_owner->m_sound;
        m_scoreboard = m_owner->m_scoreboard;
        m_common = m_owner->m_commonScreen;
        m_camera = m_owner->m_camera;
        m_listeners[0] = m_listeners[1] = m_owner->m_listener;
    }
    m_random = g_pMtRandom;
    ChooseGame();
    // These flags are requests for this one game. ChooseGame has just read them, and clearing them
    // any earlier would lose the choice of rule and opponent.
    for (int32_t n : {463, 464, 465, 466, 436, 437, 439, 440, 441, 442}) CScenarioState::SetNamedFlag(n, 0);
    for (int32_t n = 997; n <= 1002; ++n) CScenarioState::SetNamedFlag(n, 0);
    CScenarioState::SetNamedFlag(568, 1);
    if (m_owner != nullptr) m_owner->ResetBoardFrame();
    m_talkHost = dynamic_cast<CCCC*>(GetActionById(kTalkHostActionId));
    m_roulette = new MGDartsCseRoulette();
    // This follows ChooseGame, which settles the player mode and may already have made a hostess's
    // two figures.
    CreateFigures();
    for (int32_t p = 0; p < 2; ++p)
        for (DartsDart& d : m_darts[p]) {
            // Reset clears the whole dart, so its mesh is assigned afterwards. The second player's
            // mesh depends on m_hactIndex: no hostess means the plain one.
            d.Reset();
            if (m_owner != nullptr)
                d.m_mesh = p == 0 ? m_owner->m_dartMeshFirst
                                  : (m_hactIndex == kNoHact ? m_owner->m_dartMeshPlain : m_owner->m_dartMeshOpponent);
        }
    if (m_twoPlayer != 0) UseSecondPadInBothPauses();
    if (CActionPtcMan* ptc = GetPtcManager()) {
        m_screenParticle.reset(ptc->Play(kDartsScreenParticle, this));
        if (CPtcInstance* particle = m_screenParticle.get()) particle->SetVisible(0);
    }
    for (int32_t n = 1003; n <= 1008; ++n) CScenarioState::SetNamedFlag(n, 0);
    if (m_scoreboard != nullptr) m_scoreboard->StopAnimation();
}

// The child goes first because an award sequence was handed one of the figures deleted below. The
// shared pause, pad and flag settings are then put back, so that nothing of the two-player setup
// reaches the next sequence.
GameSequence::~GameSequence() {
    DeleteChild();
    delete m_screen;
    m_screen = nullptr;
    delete m_roulette;
    for (int32_t p = 0; p < 2; ++p) {
        delete m_hactFigure[p];
        delete m_throwFigure[p];
    }
    if (CPtcInstance* particle = m_screenParticle.get()) {
        // The handle is emptied before the particle is killed, so it does not refer to a dead
        // instance in between.
        m_screenParticle.reset(nullptr);
        if (CActionPtcMan* ptc = GetPtcManager()) ptc->Kill(particle);
    }
    if (m_twoPlayer != 0) SetBothPauseModes(1, 0);
    for (int32_t n = 1003; n <= 1008; ++n) CScenarioState::SetNamedFlag(n, 0);
    SetTwoPlayerSetupFlag(false);
    SetSecondPadFlag(false);
    ClearAssignedPads();
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->m_padAssignRunning = 0;
    if (m_twoPlayer != 0) SetPadAssignmentDone(false);
    if (m_scoreboard != nullptr) m_scoreboard->StopAnimation();
    // In a two-pad game m_listeners[1] points at this same listener, so it is released last, after
    // everything that might read the second pad.
    COwnedSIXAXISListener::Release(&m_ownListener);
}

// Works from the strongest request down to the weakest: the first matching branch wins and the
// manager's menu choice is the last resort. The locals start as a solo zero-one game, so a branch
// sets just what differs.
void GameSequence::ChooseGame() {
    auto flag = [](int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; };
    m_twoPlayer = flag(623) ? 1 : 0;
    if (flag(103)) {
        m_storyResult = 1;
        CScenarioState::SetNamedFlag(105, 1);
    }
    int32_t type = kGameZeroOne, variant = 0, cricket = 0, solo = 1, opponent = -1;
    bool story = false;
    if (flag(1048)) {
        type = kGameBullHunter;
    } else if (m_twoPlayer != 0) {
        solo = 0;
        opponent = kTwoPlayerOpponent;
        // Two players first pass through the talks and controller setup that begin at state 0.
        m_state = 0;
    } else if (flag(1357)) {
        type = kGameCountUp;
        CScenarioState::SetNamedFlag(1394, 1);
    } else if (flag(1358) || flag(1389)) {
        variant = flag(1358) ? 2 : 3;
        CScenarioState::SetNamedFlag(1394, 1);
    } else if (flag(463) || flag(464) || flag(465) || flag(466)) {
        // Flags 463 to 466 stand for variants 0 to 3. If several are set the lowest one wins: 464
        // and 466 together give variant 1.
        variant = flag(463) ? 0 : flag(464) ? 1 : flag(465) ? 2 : 3;
        story = true;
    } else if (flag(999) || flag(1000) || flag(1001)) {
        type = kGameCricket;
        cricket = flag(999) ? 0 : flag(1000) ? 1 : 2;
        story = true;
    } else if (flag(437)) {
        type = kGameCountUp;
        story = true;
    } else if (m_owner != nullptr) {
        type = m_owner->m_gameType;
        variant = m_owner->m_zeroOneVariant;
        cricket = m_owner->m_cricketVariant;
        solo = m_owner->m_solo;
        opponent = m_owner->m_opponent;
    }
    // Story games take solo or versus from flag 442, which overrides the solo default above.
    if (story) solo = flag(442) ? 1 : 0;
    SetupGame(type, variant, cricket, solo, opponent);
    // Two-player mode survives in zero-one alone. If flag 1048 chose bull hunter, the mode is
    // switched off here even though flag 623 asked for it.
    m_twoPlayer = m_twoPlayer != 0 && type == kGameZeroOne ? 1 : 0;
    if (story && solo == 0) {
        ChooseStoryOpponent();
    } else if (!story && m_twoPlayer == 0 && solo == 0 && m_opponent >= 0) {
        // A named opponent from the menu is noted as met under this rule; story games do the same
        // in ChooseStoryOpponent.
        DartsRecordsSetMet(DartsRuleIndex(m_gameType, m_cricketVariant), m_opponent);
    }
}

void GameSequence::ChooseStoryOpponent() {
    auto flag = [](int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; };
    // Flags 439 to 441 name opponents 0 to 2, who bring no heat-action figure; the throwing figure
    // for them comes later from CreateFigures.
    if (flag(439) || flag(440) || flag(441)) {
        m_opponent = flag(439) ? 0 : flag(440) ? 1 : 2;
        DartsRecordsSetMet(DartsRuleIndex(m_gameType, m_cricketVariant), m_opponent);
        return;
    }
    // A hostess opponent brings her own figures and heat action; with none named it is opponent 7.
    struct Hostess {
        int32_t index, opponent, hactFigure, throwFigure, row;
    };
    // With active hostess 7, for example, the opponent is 10, the scene figure is kind 7, the
    // throwing figure is kind 18 and the scene row is 7.
    static constexpr Hostess kHostesses[] = {{1, 8, 5, 16, 5}, {2, 9, 6, 17, 6}, {7, 10, 7, 18, 7},
                                             {8, 11, 8, 19, 8}, {9, 12, 9, 20, 9}};
    const int32_t active = GetActiveHostessIndex();
    Hostess chosen = {-1, 7, 4, 15, 4};
    for (const Hostess& h : kHostesses)
        if (h.index == active) chosen = h;
    m_opponent = chosen.opponent;
    m_hactIndex = chosen.row;
    // Making both figures here is what later keeps CreateFigures from putting the bartender in the
    // second place.
    m_hactFigure[1] = new DartsFigure(chosen.hactFigure);
    m_throwFigure[1] = new DartsFigure(chosen.throwFigure);
}

void GameSequence::CreateFigures() {
    // The protagonist being played, or in the two-player mode each person's character choice.
    int32_t who = m_twoPlayer != 0 ? GetPlayerSlotChoice(0) : GetCurrentProtagonist();
    // Who indexes four-entry tables, so a value outside 0 to 3 falls back to the first
    // protagonist.
    if (who < 0 || who > 3) who = 0;
    m_hactFigure[0] = new DartsFigure(who);
    m_throwFigure[0] = new DartsFigure(kThrowFigureKinds[who]);
    if (m_twoPlayer != 0) {
        // The second person: the same character as the first takes the alternate dress.
        int32_t second = GetPlayerSlotChoice(1);
        if (second < 0 || second > 3) second = 0;
        // If both chose character 2, the second gets kinds 24 and 28 while the first keeps 2 and
        // 13.
        const bool same = second == who;
        m_hactFigure[1] = new DartsFigure(same ? kHactFigureAltKinds[second] : second);
        m_throwFigure[1] = new DartsFigure(same ? kThrowFigureAltKinds[second] : kThrowFigureKinds[second]);
    } else if (m_solo == 0 && m_throwFigure[1] == nullptr) {
        m_throwFigure[1] = new DartsFigure(kBartenderFigure);
    }
    for (DartsFigure* f : m_throwFigure)
        if (f != nullptr) f->PlayMotion(3);
    // A hostess opponent's heat actions play on her own model.
    if (m_hactIndex != kNoHact && m_hactFigure[1] != nullptr)
        if (CActionHActManager* hact = GetHActManager())
            hact->SetNameSlot(DartsFigure::GetModelName(m_hactFigure[1]->GetKind()), 1);
}

// Replaces any earlier screen. The new one still has to load, which is why state 16 waits before
// SetupScreens writes to it.
void GameSequence::CreateGameScreen() {
    delete m_screen;
    switch (m_gameType) {
    case kGameCricket: m_screen = new MGDartsCseCricket(m_solo); break;
    case kGameCountUp: m_screen = new MGDartsCseCountUp(m_solo); break;
    case kGameShootOut: m_screen = new MGDartsCseShootOut(m_solo); break;
    case kGameBullHunter: m_screen = new MGDartsCseBullHunter(m_solo); break;
    default: m_screen = new MGDartsCse01(m_solo); break;
    }
}

void GameSequence::SetupScreens() {
    // The cricket targets are drawn before the screen and the scoreboard are told of them, so that
    // both show the same set.
    if (m_gameType == kGameCricket) DrawCricketTargets();
    if (m_screen != nullptr) {
        m_screen->ShowGameBoard();
        for (int32_t p = 0; p < m_players; ++p) {
            // Zero-one counts down from its start score; the other games count up from 0.
            if (m_gameType == kGameZeroOne)
                m_screen->SetScore(p, m_startScore);
            else
                m_screen->SetScore(p, 0);
        }
        if (m_gameType == kGameZeroOne) m_screen->SetStartScoreLabel(m_zeroOneVariant);
        if (m_gameType == kGameCricket) {
            m_screen->SetCricketVariant(m_cricketVariant);
            m_screen->SetCricketTargets(m_targets, kCricketTargets);
        }
        for (int32_t p = 0; p < m_players; ++p) m_screen->SetInning(p, 1, m_innings);
        m_screen->Suspend();
        const char* first = "PLAYER 1";
        if (m_twoPlayer == 0) {
            int32_t who = GetCurrentProtagonist();
            // The entered names are used if the records say so; otherwise the protagonist's own
            // name, with an index outside 0 to 3 read as 0.
            first = DartsRecordsUseEnteredNames() ? GetDartsEntryName(darts_records::Section(), who)
                                                  : ProtagonistNameTexts[who >= 0 && who < 4 ? who : 0];
        }
        m_screen->SetPlayerName(0, first);
        if (m_twoPlayer != 0)
            m_screen->SetPlayerName(1, "PLAYER 2");
        else if (m_opponent >= 0)
            m_screen->SetPlayerName(1, DartsOpponentName(m_opponent));
    }
    if (m_scoreboard != nullptr) {
        m_scoreboard->ResetText();
        m_scoreboard->ShowGamePage(m_gameType);
        if (m_gameType == kGameCricket)
            m_scoreboard->ShowCricketBoard(m_player, m_marks, m_targets, m_hidden, 0);
    }
}

// ---- helpers

void GameSequence::SetCameraMode(int32_t mode) {
    if (m_owner != nullptr) m_owner->SetCameraMode(mode);
}

// Any player number other than 1 reads the first listener. Both entries may be the same listener
// when one controller is shared.
uint32_t GameSequence::Pressed(int32_t player, uint32_t mask) const {
    CSIXAXISListener* l = m_listeners[player == 1 ? 1 : 0];
    return ListenerPressed(l, mask);
}

// Either person may confirm. The second listener is asked just when it differs from the first, as
// otherwise it would repeat the same test.
bool GameSequence::Confirm() const {
    const uint32_t mask = 1u << (ConfirmButtonIndex & 31);
    return Pressed(0, mask) != 0 || (m_listeners[1] != m_listeners[0] && Pressed(1, mask) != 0);
}

// Unlike Confirm, this listens to the player whose turn it is.
bool GameSequence::Cancel() const { return Pressed(m_player, 1u << (CancelButtonIndex & 31)) != 0; }

bool GameSequence::TalkRunning() const { return m_talkHost != nullptr && m_talkHost->IsTalkBusy(); }

bool GameSequence::TalkFree() const { return m_talkHost == nullptr || m_talkHost->CanStartTalk(); }

// Clears the bookkeeping that TalkEnded relies on, so each request is judged afresh. False means
// there is no host, and TalkEnded then reports the talk as over at once.
bool GameSequence::RequestTalk(int32_t message, int32_t variant) {
    if (m_talkHost == nullptr) return false;
    m_talkSeen = 0;
    m_talkWait = 0;
    m_talkGaveUp = 0;
    m_talkHost->RequestTalk(kDartsTalkPartner, uint16_t(variant), message, kDartsTalkPartner, 0);
    return true;
}

bool GameSequence::RequestTalkWith(int32_t partner, int32_t message) {
    if (m_talkHost == nullptr) return false;
    m_talkSeen = 0;
    m_talkWait = 0;
    m_talkGaveUp = 0;
    m_talkHost->RequestTalk(kDartsTalkPartner, 0, message, partner, 0);
    return true;
}

bool GameSequence::TalkEnded() {
    // A talk counts as over once it has run and stopped; with no talk host there is none to wait for.
    if (m_talkHost == nullptr) return true;
    if (TalkRunning()) {
        m_talkSeen = 1;
        return false;
    }
    // Seen means the talk was caught running at least once, so its silence now is the end and not
    // the gap before its start.
    if (m_talkSeen != 0) return true;
    // A request the host neither runs nor keeps parked was refused outright (no such talk): nothing to wait for.
    if (m_talkHost->pendingSpeaker != kDartsTalkPartner) {
        m_talkGaveUp = 1;
        return true;
    }
    // A request the host keeps parked never runs while its speaker or partner is missing: it is given up,
    // and dropped so that it cannot open later over another state of the game.
    if (++m_talkWait <= kTalkStartTimeout) return false;
    m_talkHost->ResetRequest();
    m_talkGaveUp = 1;
    return true;
}

DartsMatrix GameSequence::WheelFrame() const {
    const DartsMatrix board = m_owner != nullptr ? m_owner->m_boardFrame : DartsMatrix::Identity();
    // The wheel turns about its own centre first and is then placed by the board frame. Reversing
    // the order would swing it around the world origin.
    return DartsMatrix::RotationZ(-m_rouletteAngle).Then(board);
}

// Reuses the normal throw for the prize wheel: the board frame itself is moved, so aiming, figure
// placement and landing follow without code of their own. EndRoulette has to undo this.
void GameSequence::StartRoulette() {
    UpdateStandings();
    if (m_owner != nullptr) {
        m_owner->m_boardFrame = DartsMatrix::Translation(kPrizeBoardPosition[0], kPrizeBoardPosition[1],
                                                         kPrizeBoardPosition[2]);
        m_owner->m_boardAngle = 0;
    }
    if (m_screen != nullptr) m_screen->Suspend();
    ResetDarts();
    if (m_throwFigure[0] != nullptr) m_throwFigure[0]->SetVisible(1);
    if (m_throwFigure[1] != nullptr) m_throwFigure[1]->SetVisible(0);
    // The first player's first dart is made current, which makes the throw a human one and gives
    // state 28 a dart to pick up.
    m_player = 0;
    m_dart = 0;
    if (m_roulette != nullptr) m_roulette->Show();
    m_prize = kPrizeNone;
    // The mode diverts a detected throw to state 54 in place of normal scoring, and spin 1 lets
    // FrameTail speed the wheel up.
    m_rouletteMode = 1;
    m_rouletteSpin = 1;
}

// The darts are reset as well, so that none still claims to be stuck on the wheel.
void GameSequence::EndRoulette() {
    m_rouletteMode = 0;
    m_rouletteSpin = 0;
    m_rouletteSpeed = 0;
    ResetDarts();
    if (m_owner != nullptr) m_owner->ResetBoardFrame();
    SetCameraMode(1);
}

void GameSequence::ResetDarts() {
    for (auto& player : m_darts)
        for (DartsDart& d : player) {
            // Reset clears the mesh pointer too, so it is carried across; without it the dart
            // would have nothing to draw.
            IStagePartMesh* mesh = d.m_mesh;
            d.Reset();
            d.m_mesh = mesh;
        }
}

void GameSequence::DeleteChild() {
    delete m_child;
    m_child = nullptr;
}

// Called once per start scene, as it begins or, if it never played, as it is given up. The first
// player's scene clears the game title, the second's the game screen.
void GameSequence::StartSceneBegins() {
    if (m_player == 0 && m_common != nullptr) {
        m_common->ShowGameTitle(m_gameType, 0, 2, m_solo);
        m_common->HideAllPopups();
    } else if (m_player == 1 && m_screen != nullptr) {
        m_screen->Suspend();
    }
    SetCameraMode(2);
}

void GameSequence::EaseAim(const float to[2]) {
    // Each call closes the same fraction of the gap that is left, so the aim moves fast at first
    // and settles gently.
    for (int32_t i = 0; i < 2; ++i) m_aimPoint[i] += (to[i] - m_aimPoint[i]) * kAimEase;
}

void GameSequence::ShowHint() {
    // The prize wheel's dart reuses the human throw over the hidden game screen: no checkout to suggest there.
    if (m_gameType != kGameZeroOne || m_screen == nullptr || m_rouletteMode != 0) return;
    CheckoutResult hint;
    if (!FinishHint(&hint)) {
        m_screen->HideFinishHint();
        return;
    }
    // One entry per dart of the suggested finish; hint.count says how many were filled in.
    for (int32_t i = 0; i < hint.count; ++i) m_screen->ShowFinishHint(i, hint.darts[i].multiplier, hint.darts[i].number);
}

DartsThrow GameSequence::ClassifyLanding(const float point[2]) const {
    return MGDarts::ClassifyLanding(point[0], point[1], m_gameType);
}

// ---- the throw

void GameSequence::BeginHumanThrow() {
    // Clears all traces of the last throw. Old pull samples left in the buffer could pass for a
    // flick in the very first frames.
    m_timer = m_releaseTimer = 0;
    m_gestureStarted = 0;
    m_throwStarted = 0;
    for (float& s : m_pull) s = 0.0f;
    m_pullAccumulator = 0.0f;
    ShowHint();
    DartsFigure* figure = m_throwFigure[m_player];
    if (figure != nullptr) figure->PlayMotion(3);
    CurrentDart().PickUp(figure);
    // A new sway centre; the aim keeps its offset from it.
    const int32_t t = Random15() * 2;
    const float centre[2] = {kSwayRadius * vqd::angle16_sin(t), kSwayRadius * vqd::angle16_cos(t)};
    for (int32_t i = 0; i < 2; ++i) {
        // If the old centre is 0.10, the new one 0.04 and the aim 0.25, the aim becomes 0.19 and
        // stays 0.15 from the centre, so the sight does not jump relative to it.
        m_aimPoint[i] += centre[i] - m_swayCentre[i];
        m_swayCentre[i] = centre[i];
    }
    // DetectThrow works with differences, so it needs the present cursor height; an old one would
    // count as a sudden drag.
    if (const InputMouse* mouse = g_pInputMouse.load()) m_lastMouseY = mouse->m_cursorY;
}

// Prepares the same state as a human throw, but picks a target at once and leaves the sway centre
// where it was.
void GameSequence::BeginCpuThrow() {
    m_timer = m_releaseTimer = 0;
    m_gestureStarted = 0;
    m_throwStarted = 0;
    for (float& s : m_pull) s = 0.0f;
    ShowHint();
    DartsFigure* figure = m_throwFigure[m_player];
    if (figure != nullptr) {
        figure->PlayMotion(3);
        figure->SetVisible(1);
    }
    CurrentDart().PickUp(figure);
    ChooseCpuThrow(&m_cpuTarget[0], &m_cpuTarget[1]);
}

bool GameSequence::UsesMouse() const {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    // A true result therefore guarantees that both devices exist, and callers use the mouse
    // pointer without testing it again.
    if (keyboard == nullptr || g_pInputMouse.load() == nullptr) return false;
    // In a single-player game the active device decides; otherwise the device assigned to the
    // current player does.
    return (keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse && m_twoPlayer == 0) ||
           keyboard->m_playerDeviceKind[m_player == 1 ? 1 : 0] == kInputDeviceKeyboardMouse;
}

void GameSequence::UpdateAim() {
    const PadButtonState* pad = m_listeners[m_player] != nullptr ? m_listeners[m_player]->GetInputState() : nullptr;
    // The stick offset, or the mouse over the 1280 x 720 screen (y negated: up is up on the board); a device
    // without axes rests at the sway centre.
    float offset[2] = {pad != nullptr ? pad->left_x : 0.0f, pad != nullptr ? -pad->left_y : 0.0f};
    if (UsesMouse()) {
        const InputMouse* mouse = g_pInputMouse.load();
        // The aim is held from the moment the button goes down until the dart leaves, because the
        // same mouse movement then measures the pull.
        if (mouse->GetButtonHeld(0) == 0 && m_gestureStarted == 0 && m_releaseTimer == 0) {
            // Maps the screen to -1 to 1 from its middle: a cursor at 960, 180 gives 0.5 and -0.5,
            // and the negation below turns the latter into 0.5 upwards.
            m_mouse[0] = (float(mouse->m_cursorX) - 640.0f) / 640.0f;
            m_mouse[1] = (float(mouse->m_cursorY) - 360.0f) / 360.0f;
        }
        offset[0] = m_mouse[0];
        offset[1] = -m_mouse[1];
    }
    float target[2];
    for (int32_t i = 0; i < 2; ++i) {
        const float c = m_swayCentre[i];
        const float s = offset[i];
        // Full deflection meets the edge of the reach on both sides, however far the centre is
        // shifted. With centre 0.1 and reach R, an offset of 1 gives 0.1 + (R - 0.1) = R, -1 gives
        // 0.1 - (0.1 + R) = -R, and 0 rests at 0.1.
        const float k = s * kAimReach <= 0.0f ? c + kAimReach : kAimReach - c;
        target[i] = c + s * k;
    }
    const float r = std::sqrt(target[0] * target[0] + target[1] * target[1]);
    // The axes were scaled one by one, so a diagonal can leave the circle; it is pulled back along
    // its own direction. The division is reached just when r exceeds the reach.
    if (r > kAimReach) {
        target[0] *= kAimReach / r;
        target[1] *= kAimReach / r;
    }
    EaseAim(target);
}

// Called once per frame while the human aims, and returns true in the frame in which the dart
// should leave. It needs that steady rhythm, since both the sample buffer and the release timer
// count calls.
bool GameSequence::DetectThrow() {
    const PadButtonState* pad = m_listeners[m_player] != nullptr ? m_listeners[m_player]->GetInputState() : nullptr;
    // The buffer keeps six frames, the oldest first; slot 5 is filled with the present pull below.
    for (int32_t i = 0; i < 5; ++i) m_pull[i] = m_pull[i + 1];
    const InputMouse* mouse = UsesMouse() ? g_pInputMouse.load() : nullptr;
    const bool dragging = mouse != nullptr && mouse->GetButtonHeld(0) != 0;
    if (dragging) {
        // Moving the mouse up while the button is held raises the pull.
        m_pullAccumulator -= float(mouse->m_cursorY - m_lastMouseY) / 360.0f;
        // Climbing 270 pixels in all gives 0.75. Letting the button go drops the sample back to
        // the stick's value, and that fall is what reads as the flick.
        m_pull[5] = m_pullAccumulator;
    } else {
        m_pullAccumulator = 0.0f;
        m_pull[5] = pad != nullptr ? pad->right_y : 0.0f;
    }
    if (mouse != nullptr) m_lastMouseY = mouse->m_cursorY;
    DartsFigure* figure = m_throwFigure[m_player];
    if (m_releaseTimer > 0) {
        ++m_releaseTimer;
        // The timer was 1 in the flick's own frame, so a wait of 10 would end nine calls later.
        // The delay lets the arm motion reach the release.
        return m_releaseTimer >= kHumanLaunchWait[m_powerLevel];
    }
    if (m_gestureStarted == 0) {
        if (m_pull[5] > 0.5f || dragging) {
            m_gestureStarted = 1;
            m_throwStarted = 1;
            if (figure != nullptr) figure->PlayMotion(5);
        }
        return false;
    }
    float peak = 0.0f;
    // Looks at the five frames before this one, so a pull counts as a flick just when it drops
    // quickly. A slow return has no sample above 0.5 left and ends in the fallback below.
    for (int32_t i = 0; i < 5; ++i) peak = m_pull[i] > peak ? m_pull[i] : peak;
    if (m_pull[5] < 0.01f && peak > 0.5f) {
        // The strength comes from the peak: 0.55 is level 0, 0.75 level 1 and 0.95 level 2. The
        // level picks motion 7, 8 or 9 here and the launch wait, cue and scatter later.
        m_powerLevel = peak < 0.6f ? 0 : peak < 0.9f ? 1 : 2;
        if (figure != nullptr) figure->PlayMotion(7 + m_powerLevel);
        m_releaseTimer = 1;
        return false;
    }
    bool low = true;
    for (float s : m_pull) low = low && s <= 0.5f;
    // A held mouse button is a pull still under way, however slowly the mouse climbs: the gesture falls back
    // only once the button is let go without a flick (a held button would start it again at once).
    if (low && !dragging) {
        m_gestureStarted = 0;
        m_throwStarted = 0;
        // Plays the wind-up backwards, after which the table leads back to the holding pose, entry
        // 3.
        if (figure != nullptr) figure->PlayMotion(10);
    }
    return false;
}

void GameSequence::LaunchDart() {
    if (m_sound != nullptr) m_sound->PlayVoice(0, m_player == 0 ? 0 : 1, m_opponent, m_twoPlayer);
    PlayCue(kLaunchCues[m_powerLevel]);
    m_dartFlying = 1;
    // The landing point is fixed at launch, in board coordinates, and the score is worked out from
    // it when the dart arrives. Where the aim drifts during the flight has no effect.
    m_landing[0] = m_aimPoint[0];
    m_landing[1] = m_aimPoint[1];
    if (m_powerLevel == 0) {
        // A weak throw drops by a fixed 0.1, so the player can make up for it by aiming higher.
        m_landing[1] -= 0.1f;
    } else if (m_powerLevel == 2) {
        // The doubled random number serves as an angle, so a strong throw lands on a circle of
        // radius 0.05 around the aim, in an unpredictable direction. Level 1 goes exactly where it
        // was aimed.
        const int32_t t = Random15() * 2;
        m_landing[0] += 0.05f * vqd::angle16_sin(t);
        m_landing[1] += 0.05f * vqd::angle16_cos(t);
    }
    float world[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (m_owner != nullptr) m_owner->BoardToWorld(m_landing[0], m_landing[1], world);
    CurrentDart().Launch(world, m_powerLevel);
}

// ---- the state machine

void GameSequence::Update() {
    // The state runs first, so that the movement and placement in FrameTail already reflect what
    // it decided this frame.
    Step();
    FrameTail();
}

// One state per call, so a new m_state takes effect in the next frame. Roughly, 0 to 11 set up two
// players, 12 to 20 explain the rule and show the title, 21 to 38 run the turns, 39 to 42 the
// awards, 43 to 48 the result, 49 to 61 the prize wheel, and 62 to 69 the replay question, the
// side views and the exit.
void GameSequence::Step() {
    // Taken before the switch, so it describes the player at the start of the frame. State 34 uses
    // it just when the same player goes on throwing.
    const bool human = m_player == 0 || m_twoPlayer != 0;
    switch (m_state) {
    case 0:
        if (!TalkFree()) break;
        RequestTalk(0, 0);
        m_state = 1;
        break;
    case 1:
        if (!TalkEnded()) break;
        // A question that was never asked has no answer: the counter may hold an older one.
        if (m_talkGaveUp == 0 && CScenarioState::GetNamedCounter(0) == 1) {
            // One shared controller.
            ClearAssignedPads();
            SetTwoPlayerSetupFlag(true);
            m_state = 6;
        } else if (ConnectedPadCount() < 2) {
            // Two controllers were asked for but fewer than two are connected: a message follows,
            // and state 9 returns to the question.
            m_state = 8;
        } else {
            // The second person reads the second pad through the game's own listener.
            COwnedSIXAXISListener::Attach(&m_ownListener, kSecondPadSlot, kDartsListenerRow);
            if (m_ownListener != nullptr) m_listeners[1] = m_ownListener;
            ClearAssignedPads();
            SetSecondPadFlag(true);
            SetTwoPlayerSetupFlag(true);
            m_state = 2;
        }
        break;
    // With two pads, state 2 assigns the first person and state 4 the second; state 6 does a
    // single assignment for a shared controller.
    case 2:
    case 4:
    case 6:
        // The talk script reads its parameters as it sets up each step: they are in place before it opens.
        SetTalkParamA(m_state == 4 ? 0 : 1);
        SetTalkParamB(m_state == 4 ? 1 : 0);
        RequestTalk(0, 3);
        StartPadAssignment(m_state == 4 ? 1 : 0);
        m_state = m_state == 6 ? 7 : m_state + 1;
        break;
    case 3:
    case 5:
    case 7:
        if (!PadAssignmentFinished()) break;
        if (m_state == 3) {
            m_state = 4;
            break;
        }
        // The talk parameters and the setup flag are cleared before the next talk opens, which
        // would otherwise still read the assignment's values.
        SetTalkParamA(0);
        SetTalkParamB(0);
        SetTwoPlayerSetupFlag(false);
        SetPadAssignmentDone(true);
        m_state = 10;
        break;
    case 8:
        if (!TalkFree()) break;
        RequestTalk(0, 3);
        m_state = 9;
        break;
    case 9:
        if (TalkEnded()) m_state = 0;
        break;
    case 10:
        if (!TalkFree()) break;
        RequestTalk(0, 1);
        m_state = 11;
        break;
    case 11:
        if (TalkEnded()) m_state = 15;
        break;
    case 12: {
        const int32_t rule = DartsRuleIndex(m_gameType, m_cricketVariant);
        const int32_t explained = kRuleExplainedFlags[rule];
        // A negative flag number means this rule has no explanation. That, an explanation already
        // given or a missing host leads straight to loading.
        if (explained < 0 || CScenarioState::TestNamedFlag(explained, 1) != 0 || m_talkHost == nullptr) {
            m_state = 16;
            break;
        }
        // A rule still to explain waits for the bar's talk host to be free rather than going unexplained.
        if (!m_talkHost->CanStartTalk()) break;
        RequestTalk(kRuleMessages[rule], 0);
        DartsRecordsSetRuleExplained(rule);
        m_state = 13;
        break;
    }
    case 13:
        if (TalkEnded()) m_state = 14;
        break;
    case 14: {
        const int32_t explained = kRuleExplainedFlags[DartsRuleIndex(m_gameType, m_cricketVariant)];
        SetActionPauseFlags(GetActionById(kPauseManagerId), 2);
        // Set after the talk has ended, so that the next game with the same rule passes state 12
        // without it.
        if (explained >= 0) CScenarioState::SetNamedFlag(explained, 1);
        m_state = 16;
        break;
    }
    case 15:
        // Screen and voices are requested here, ahead of the rule talk, so they can load while it
        // runs; state 16 waits for whatever is left.
        CreateGameScreen();
        if (m_sound != nullptr) m_sound->SetupVoices(m_opponent, m_twoPlayer);
        m_state = 12;
        break;
    case 16: {
        // An absent part counts as ready, so a game without a screen or a sound object does not
        // wait here for good.
        const bool loaded = (m_screen == nullptr || m_screen->IsSettled()) &&
                            (m_roulette == nullptr || m_roulette->IsSettled()) &&
                            (m_common == nullptr || m_common->IsSettled());
        if (!loaded || (m_sound != nullptr && !m_sound->AreVoicesReady()) ||
            (m_scoreboard != nullptr && !m_scoreboard->IsReady()))
            break;
        SetupScreens();
        m_state = 19;
        break;
    }
    case 19: {
        if (m_common != nullptr && m_screen != nullptr) {
            m_common->SetPlayerName(0, m_screen->GetPlayerName(0));
            m_common->SetPlayerName(1, m_screen->GetPlayerName(1));
        }
        if (m_common != nullptr) m_common->ShowGameTitle(m_gameType, TitleVariant(), 0, m_solo);
        const bool long_ = m_gameType == kGameZeroOne || m_gameType == kGameCricket;
        PlayCue(!long_ ? 0x277003F : m_solo == 0 ? 0x277003E : 0x277003D);
        // The title stays for 180 frames in the short games, 300 against an opponent and 240 alone
        // in zero-one or cricket.
        m_timer = !long_ ? 180 : m_solo == 0 ? 300 : 240;
        m_state = 20;
        break;
    }
    case 20:
        if (--m_timer <= 0) m_state = 21;
        break;
    case 21: {
        const DartsFigure* figure = m_hactFigure[m_player];
        const int32_t row = HactRowOfFigure(figure != nullptr ? figure->GetKind() : -1);
        // Clearing the mark makes this player's start scene play once per game. The second
        // player's mark stays set until the turn first passes over in state 38.
        m_hactPending[m_player] = 0;
        if (m_twoPlayer != 0) SetBothPauseModes(m_player == 0 ? 1 : 0, m_player == 1 ? 1 : 0);
        if (CActionHActManager* hact = GetHActManager()) {
            if (m_twoPlayer != 0)
                hact->SetPlayOption(m_player == 1 && m_listeners[1] == m_ownListener && m_ownListener != nullptr ? 8 : 0);
            // The start scene plays on the thrower's own model.
            if (figure != nullptr) hact->SetNameSlot(DartsFigure::GetModelName(figure->GetKind()), 0);
        }
        // The throwers are hidden so that the scene's own people do not stand among them; state 27
        // shows the right one again.
        for (DartsFigure* f : m_throwFigure)
            if (f != nullptr) f->SetVisible(0);
        DeleteChild();
        m_child = new HactSequence(m_owner, row);
        m_hactTimer = 0;
        m_timer = 0;
        m_state = 22;
        break;
    }
    case 22: {
        auto* hact = static_cast<HactSequence*>(m_child);
        if (hact != nullptr) hact->Update();
        const bool started = hact != nullptr && hact->IsStarted() != 0;
        // The timer counts the frames since the scene began, so the title is cleared in the first
        // of them and not again. Frames before the start go to m_hactTimer instead.
        if (started && ++m_timer == 1) StartSceneBegins();
        // A scene the heat-action manager refuses never starts; it is given up instead of waiting for ever.
        const bool refused = !started && ++m_hactTimer > kHactStartTimeout;
        if (hact == nullptr || hact->IsFinished() != 0 || refused) {
            // A scene that never played still takes the title and its names off the screen.
            if (m_timer == 0) StartSceneBegins();
            DeleteChild();
            if (m_screen != nullptr) m_screen->Resume();
            // After the first player's scene the inning is announced; the second player's falls
            // within an inning and goes straight to the throw.
            m_state = m_player == 0 ? 23 : 27;
        }
        break;
    }
    case 23:
        // Cricket variant 1 reveals its targets one after another; for the others the board is
        // complete at once.
        if (m_gameType == kGameCricket && m_cricketVariant == 1) {
            m_timer = 0;
            m_state = 24;
            break;
        }
        if (m_gameType == kGameCricket && m_scoreboard != nullptr)
            m_scoreboard->ShowCricketBoard(m_player, m_marks, m_targets, m_hidden, kCricketTargets);
        m_state = 25;
        break;
    case 24:
        // The random targets appear on the scoreboard one by one.
        if (m_timer % 15 == 0 && m_timer / 15 < kCricketTargets) {
            // The first target appears at timer 0, the second at 15, the third at 30, and so on.
            // The last one gets a cue of its own, and the state runs on to 105.
            const int32_t shown = m_timer / 15 + 1;
            if (m_scoreboard != nullptr)
                m_scoreboard->ShowCricketBoard(m_player, m_marks, m_targets, m_hidden, shown);
            PlayCue(shown == kCricketTargets ? 0x277000B : 0x2770017);
        }
        if (++m_timer >= 105) m_state = 25;
        break;
    case 25: {
        SetCameraMode(2);
        if (m_gameType == kGameZeroOne && m_inning > 4 && m_screen != nullptr) {
            // The screen has five rows. In the seventh inning m_inning is 6, so the scroll is 2,
            // rows 0 to 3 show innings 2 to 5 counted from 0, and row 4 is emptied for the one
            // about to be played.
            m_inningScroll = m_inning - 4;
            m_screen->SetInningLabels(m_inningScroll);
            for (int32_t p = 0; p < m_players; ++p) {
                for (int32_t row = 0; row < 4; ++row) {
                    const int32_t inning = m_inningScroll + row;
                    if (inning < kMaxInnings) m_screen->SetInningScore(p, row, m_inningScores[p][inning]);
                }
                m_screen->ClearInningScore(p, 4);
            }
        }
        const bool last = m_inning == m_innings - 1;
        if (m_common != nullptr) {
            m_common->ShowInningBanner(m_inning + 1, last ? 1 : 0);
            m_common->PlayPopup(11, 0);
        }
        PlayCue(last ? 0x277001D : 0x277001E);
        for (DartsFigure* f : m_throwFigure)
            if (f != nullptr) f->SetVisible(0);
        m_state = 26;
        break;
    }
    case 26:
        if (m_common == nullptr || m_common->IsPopupFinished(11)) {
            if (m_common != nullptr) m_common->HidePopup(11);
            m_state = 27;
        }
        break;
    case 27: {
        // The other thrower is hidden first, since both stand at the same spot in front of the
        // board.
        if (m_solo == 0 && m_throwFigure[1 - m_player] != nullptr) m_throwFigure[1 - m_player]->SetVisible(0);
        if (m_throwFigure[m_player] != nullptr) {
            m_throwFigure[m_player]->SetVisible(1);
            m_throwFigure[m_player]->PlayMotion(3);
        }
        PlayCue(0x277002D);
        m_cameraEffectOn = m_player == 0 ? 1 : 0;
        if (m_twoPlayer != 0) {
            // The pause settings follow the person now throwing.
            SetBothPauseModes(m_player == 0 ? 1 : 0, m_player == 1 ? 1 : 0);
            if (m_screen != nullptr) m_screen->ShowThrowPrompt(m_player);
        }
        m_state = human ? 28 : 30;
        break;
    }
    case 28:
        BeginHumanThrow();
        m_state = 29;
        break;
    case 29:
        if (m_viewCooldown > 0) --m_viewCooldown;
        // The rule pictures and the score detail are not offered in bull hunter or at the prize roulette.
        if (m_throwStarted == 0 && m_gameType != kGameBullHunter && m_rouletteMode == 0) {
            if (Pressed(m_player, kPadRulePictures) != 0) {
                // The opening press must not also close the view. The 30 frames run down in the
                // view state, and the same button closes it once they are over.
                m_viewCooldown = 30;
                m_inRuleView = 1;
                m_state = 64;
                break;
            }
            if (Pressed(m_player, kPadScoreDetail) != 0 && m_twoPlayer == 0) {
                m_viewCooldown = 30;
                m_inRuleView = 1;
                m_state = 66;
                break;
            }
        }
        UpdateAim();
        // The aim is updated first, so a launch uses this frame's aim point. In wheel mode the
        // throw takes the separate route through state 54.
        if (DetectThrow()) m_state = m_rouletteMode != 0 ? 54 : 32;
        break;
    case 30:
        BeginCpuThrow();
        m_timer = 0;
        m_state = 31;
        break;
    case 31:
        EaseAim(m_cpuTarget);
        ++m_timer;
        // The arm motion starts on one exact frame, and the launch follows after a wait chosen for
        // that power. Both counts run on the same timer.
        if (m_timer == kCpuAimFrames && m_throwFigure[m_player] != nullptr)
            m_throwFigure[m_player]->PlayMotion(11 + m_powerLevel);
        if (m_timer >= kCpuAimFrames + kCpuLaunchWait[m_powerLevel]) m_state = 32;
        break;
    case 32:
        LaunchDart();
        m_flightTimer = 0;
        m_state = 33;
        break;
    case 33: {
        ++m_flightTimer;
        DartsDart& dart = CurrentDart();
        // Clearing m_dartFlying makes the score count once, although the dart stays stuck in the
        // frames that follow.
        if (m_dartFlying != 0 && (dart.m_landedNow != 0 || dart.m_stuck != 0)) {
            m_dartFlying = 0;
            ScoreDart(ClassifyLanding(m_landing));
            // The dart goes in with the thud of its throw's power, after the cue of what it scored.
            PlayCue(kHitCues[m_powerLevel >= 0 && m_powerLevel <= 2 ? m_powerLevel : 1]);
        }
        // Waits for the landing and for at least 60 frames since the launch, so that a fast dart
        // does not cut the moment short.
        if (m_dartFlying != 0 || m_flightTimer <= 59) break;
        if (m_common != nullptr) m_common->HidePopup(8);
        m_award = -1;
        // Awards are judged on a whole turn, so just after the third dart, and before AdvanceTurn
        // moves on from it.
        if (m_dart == 2) m_award = DetectAward(*this);
        if (m_award >= 0 && m_hactFigure[m_player] != nullptr) {
            // Awards 0 to 6 have a cut-in sequence; higher ones are shown on the game screen and
            // scoreboard. A player without a heat-action figure gets neither, just the voice.
            m_state = m_award <= 6 ? 39 : 41;
            break;
        }
        if (m_sound != nullptr) m_sound->PlayAwardVoice(m_player, m_award, m_solo, m_twoPlayer, m_opponent);
        m_state = 34;
        break;
    }
    case 34: {
        // Either the game is over, or the turn passed on, or the same player throws the next dart
        // at once.
        const TurnStep step = AdvanceTurn();
        if (step == TurnStep::kGameOver) {
            m_state = 43;
        } else if (step == TurnStep::kChanged) {
            m_state = 35;
        } else {
            m_state = human ? 28 : 30;
        }
        break;
    }
    case 35:
        if (m_gameType == kGameBullHunter) {
            // Already past the limit of 120, so bull hunter leaves state 36 in its first frame and
            // shows no popup.
            m_timer = 122;
        } else {
            if (m_common != nullptr) m_common->PlayPopup(10, 1);
            m_timer = 0;
        }
        m_state = 36;
        break;
    case 36:
        EaseAim(m_swayCentre);
        // Ends by itself after 120 frames or earlier on a confirm, while the aim drifts back to
        // the sway centre.
        if (++m_timer > 120 || Confirm()) {
            if (m_common != nullptr) m_common->HidePopup(10);
            m_state = 37;
        }
        break;
    case 37:
        PlayCue(0x277002C);
        if (m_common != nullptr) m_common->PlayPopup(9, 1);
        if (m_scoreboard != nullptr) {
            m_scoreboard->ShowPage(m_player == 0 ? 223 : 224);
            if (m_gameType == kGameCricket) {
                m_scoreboard->ResetText();
                m_scoreboard->ShowCricketBoard(m_player, m_marks, m_targets, m_hidden, kCricketTargets);
            }
        }
        m_timer = 0;
        m_state = 38;
        break;
    case 38:
        EaseAim(m_swayCentre);
        ++m_timer;
        // A confirm counts from frame 62 on, so the press that closed the previous popup cannot
        // skip this one as well; without one it ends at frame 182.
        if (m_timer > 181 || (m_timer > 61 && Confirm())) {
            if (m_screen != nullptr) {
                if (m_gameType == kGameCricket) {
                    m_screen->SetDartsLeft(m_player, 3 - m_dart);
                    m_screen->ClearCricketTurn();
                } else if (m_gameType != kGameBullHunter) {
                    m_screen->SetScore(m_player, m_scores[m_player]);
                    m_screen->SetDartsLeft(m_player, 3 - m_dart);
                }
            }
            if (m_common != nullptr) m_common->HidePopup(9);
            // The stuck darts stay on the board until this moment, and the next turn then starts
            // with an empty one.
            ResetDarts();
            // Read before the flags are cleared in the next line, since it decides below whether
            // the inning is announced.
            const bool inning = m_inningChanged != 0;
            m_inningChanged = m_turnChanged = 0;
            // A player's first turn begins with the start scene, provided there is a figure for
            // it. This is how the second player's scene comes to play.
            if (m_hactPending[m_player] != 0 && m_hactFigure[m_player] != nullptr)
                m_state = 21;
            else
                m_state = inning ? 25 : 27;
        }
        break;
    case 39:
        DeleteChild();
        m_child = new AwardSequence(m_owner, m_award, m_hactFigure[m_player], m_listeners[m_player], m_landing,
                                    m_lastHitCue, CurrentDart().m_mesh,
                                    m_award >= 0 && m_award < kDartsAwardKinds ? m_awardCounts[m_player][m_award] : 0);
        m_timer = 0;
        m_state = 40;
        break;
    case 40:
        // The current things are hidden in the first frame of the cut-in, and the lines after its
        // end bring them back.
        if (m_timer++ == 0) {
            CurrentDart().m_visible = 0;
            if (m_throwFigure[m_player] != nullptr) m_throwFigure[m_player]->SetVisible(0);
            if (m_screen != nullptr) m_screen->Suspend();
            m_cameraEffectOn = 0;
        }
        if (m_child != nullptr) m_child->Update();
        if (m_child == nullptr || m_child->IsFinished() != 0) {
            DeleteChild();
            if (m_screen != nullptr) m_screen->Resume();
            if (m_sound != nullptr) m_sound->PlayAwardVoice(m_player, m_award, m_solo, m_twoPlayer, m_opponent);
            if (m_twoPlayer == 0 && m_player == 0 && m_awardCounts[0][5] > 0) UnlockTrophy(28);
            // The aim was not eased during the cut-in, so it is put straight onto the sway centre.
            m_aimPoint[0] = m_swayCentre[0];
            m_aimPoint[1] = m_swayCentre[1];
            m_award = -1;
            // Done before state 34, because AdvanceTurn may make another dart the current one and
            // leave this one hidden.
            CurrentDart().m_visible = 1;
            m_state = 34;
        }
        break;
    case 41:
        if (m_screen != nullptr && m_award >= 0)
            m_screen->ShowMarksAward(m_player, m_awardCounts[m_player][m_award], 20);
        m_timer = 0;
        m_state = 42;
        break;
    case 42: {
        EaseAim(m_swayCentre);
        if (m_timer == 0 || m_timer == 20 || m_timer == 40) {
            // Frames 0, 20 and 40 show darts 0, 1 and 2 of the turn. m_inning still names the
            // inning just thrown, as AdvanceTurn has not run yet.
            const int32_t d = m_timer / 20;
            const DartsThrow& t = m_inning < kMaxInnings ? m_throws[m_player][m_inning][d] : DartsThrow{};
            // A first hit on a hidden target counts one mark more than its ring; the board counts to three.
            const int32_t marks = t.counted != 0 ? (t.multiplier > 3 ? 3 : t.multiplier) : 0;
            if (m_scoreboard != nullptr) m_scoreboard->ShowMarksCount(marks);
            PlayCue(d == 2 ? 0x277000A : 0x2770009);
        }
        if (++m_timer > 60 || Confirm()) {
            if (m_sound != nullptr) m_sound->PlayAwardVoice(m_player, m_award, m_solo, m_twoPlayer, m_opponent);
            m_aimPoint[0] = m_swayCentre[0];
            m_aimPoint[1] = m_swayCentre[1];
            m_award = -1;
            CurrentDart().m_visible = 1;
            if (m_scoreboard != nullptr) m_scoreboard->ShowBaseFrame();
            if (m_screen != nullptr) m_screen->HideMarksAward();
            m_state = 34;
        }
        break;
    }
    case 43:
        if (m_solo != 0) {
            if (m_common != nullptr) m_common->PlayPopup(m_gameType == kGameBullHunter ? 5 : m_gameWon != 0 ? 3 : 6, 0);
        } else {
            UpdateStandings();
            if (m_twoPlayer != 0 && m_listeners[1] == m_ownListener && m_ownListener != nullptr) SetBothPauseModes(1, 1);
            if (m_twoPlayer != 0 && m_common != nullptr) {
                // Standing 2 is a draw and has its own popup; 0 and 1 name the winning player.
                if (m_standing == 2)
                    m_common->PlayPopup(12, 0);
                else
                    m_common->ShowWinner(m_standing, 0);
            }
        }
        m_timer = 0;
        // Against the CPU the result follows at once.
        m_state = m_solo == 0 && m_twoPlayer == 0 ? 45 : 44;
        break;
    case 44:
        m_aimPoint[0] = m_swayCentre[0];
        m_aimPoint[1] = m_swayCentre[1];
        if (m_timer == 119)
            for (DartsFigure* f : m_throwFigure)
                if (f != nullptr) f->SetVisible(0);
        if (m_timer >= 120 && Confirm()) {
            if (m_common != nullptr) m_common->HideAllPopups();
            // Bull hunter ends here, without the result page and without the records of state 45.
            m_state = m_gameType == kGameBullHunter ? 68 : 45;
        }
        ++m_timer;
        break;
    case 45:
        if (m_screen != nullptr) {
            m_screen->Suspend();
            m_screen->ShowResult(GetResult());
        }
        // This state lasts a single frame, so the game is entered in the records once.
        RecordGameEnd();
        PlayCue(0x2770011);
        m_timer = 0;
        m_state = 46;
        break;
    case 46:
        // The result voice comes at frame 60 and is left out for a draw. Confirming earlier skips
        // it.
        if (m_timer == 60 && m_standing != 2 && m_sound != nullptr)
            m_sound->PlayVoice(m_standing == 0 ? 2 : 1, 1, m_opponent, m_twoPlayer);
        // The counter stops at 600, well beyond 60, so the voice cannot come again however long
        // the page stays open.
        if (m_timer < 600) ++m_timer;
        if (Confirm()) {
            PlayCue(m_twoPlayer != 0 ? 0x10004 : 0x10003);
            m_state = m_twoPlayer != 0 ? 62 : 47;
        }
        break;
    case 47:
        if (auto* card = dynamic_cast<CActionItemDartsWindow*>(CreateAction(kDartsCardActionId, nullptr)))
            card->SetMode(1);
        m_state = 48;
        break;
    case 48:
        // The card window is an action of its own, so its disappearance is the sign that the
        // player closed it.
        if (GetActionById(kDartsCardActionId) != nullptr) break;
        PlayCue(0x10004);
        // The wheel is for a win over a hostess: a solo game, an opponent without a scene row or
        // any standing but 0 goes to the exit.
        m_state = m_solo != 0 || m_hactIndex == kNoHact || m_standing != 0 ? 68 : 49;
        break;
    case 49:
        FadeScreenOut(60);
        m_timer = 0;
        m_state = 50;
        break;
    case 50:
        // The timer stays at 60 afterwards, so the clean-up behind the dark screen runs once while
        // the talk below may wait several frames for its host.
        if (m_timer < 60) {
            if (++m_timer == 60) {
                if (m_screen != nullptr) m_screen->ClearResult();
                for (DartsFigure* f : m_throwFigure)
                    if (f != nullptr) f->SetVisible(0);
            }
            break;
        }
        if (m_talkHost != nullptr && !m_talkHost->CanStartTalk()) break;
        CScenarioState::SetNamedFlag(438, 0);
        m_talkPartner = 0;
        if (!DartsRecordsPrizeTalked()) {
            // Tells the talk which hostess it is about, so it is set before the request. Row 7
            // gives 1004 + 7 - 5 = 1006, and rows outside 5 to 9 give 1003.
            CScenarioState::SetNamedFlag(m_hactIndex >= 5 && m_hactIndex <= 9 ? 1004 + m_hactIndex - 5 : 1003, 1);
            m_talkPartner = kPrizeFirstTalkPartner;
            RequestTalkWith(kPrizeFirstTalkPartner, 0);
            DartsRecordsSetPrizeTalked();
        } else {
            RequestTalkWith(kPrizeRepeatTalkPartner, 0);
        }
        m_state = 51;
        break;
    case 51:
        if (m_talkPartner != 0 && g_pEntityManager != nullptr) {
            auto* partner = dynamic_cast<Human*>(g_pEntityManager->FindById(uint32_t(m_talkPartner)));
            // The picture stays dark until the partner's model can be drawn, so she does not pop
            // in. After the first time m_talkPartner is 0 and nothing is waited for.
            if (partner != nullptr && !partner->IsDrawReady()) break;
        }
        FadeScreenIn(60);
        m_state = 52;
        break;
    case 52:
        if (TalkEnded()) m_state = 53;
        break;
    case 53:
        StartRoulette();
        // From here the normal human states 28 and 29 run, and m_rouletteMode sends the throw to
        // 54.
        m_state = 28;
        break;
    case 54: {
        PlayCue(0x2770000);
        // Always on the wheel: an aim farther out is drawn back to the landing radius, with no power offset.
        m_landing[0] = m_aimPoint[0];
        m_landing[1] = m_aimPoint[1];
        const float r = std::sqrt(m_landing[0] * m_landing[0] + m_landing[1] * m_landing[1]);
        // An aim at twice the radius, say (2R, 0), lands at (R, 0); direction is kept and just the
        // distance is cut.
        if (r > kRouletteLandingRadius) {
            m_landing[0] *= kRouletteLandingRadius / r;
            m_landing[1] *= kRouletteLandingRadius / r;
        }
        float world[4] = {m_landing[0], m_landing[1], 0.0f, 1.0f};
        if (m_owner != nullptr) m_owner->BoardToWorld(m_landing[0], m_landing[1], world);
        DartsDart& dart = CurrentDart();
        dart.m_onRoulette = 1;
        // The wheel's frame is given to the dart before the launch, and m_onRoulette makes
        // FrameTail renew it every frame.
        dart.m_parent = WheelFrame();
        dart.Launch(world, 1);
        m_dartFlying = 1;
        m_state = 55;
        break;
    }
    case 55: {
        DartsDart& dart = CurrentDart();
        dart.m_parent = WheelFrame();
        if (m_dartFlying != 0 && (dart.m_landedNow != 0 || dart.m_stuck != 0)) {
            m_dartFlying = 0;
            PlayCue(0x2770003);
            // The wheel begins to slow in this same frame, since FrameTail runs after this state.
            m_rouletteSpin = 2;
            // The prize is read where the dart went in, in the wheel's own frame at that moment.
            float wheel[4];
            // Undoing the wheel's frame turns the world target into wheel coordinates. The dart
            // then turns along with the wheel, so the prize read here still holds when it stops.
            dart.m_parent.Inverse().Transform(dart.m_target, wheel);
            m_prize = RoulettePrizeAt(m_rouletteKind, wheel[0], wheel[1], kPrizeNone);
        }
        // From full speed 512, losing 32 a frame, the wheel needs 16 frames to stop, and the game
        // waits for that.
        if (m_dartFlying == 0 && m_rouletteSpin == 2 && m_rouletteSpeed == 0) {
            if (m_throwFigure[0] != nullptr) m_throwFigure[0]->SetVisible(0);
            if (m_roulette != nullptr) m_roulette->Hide();
            m_state = 56;
        }
        break;
    }
    case 56:
        if (m_talkHost != nullptr && !m_talkHost->CanStartTalk()) break;
        // A prize outside 0 to 4 is spoken of as no prize, which keeps the index within the table.
        RequestTalk(int32_t(kPrizeTalkIds[m_prize >= 0 && m_prize <= 4 ? m_prize : kPrizeNone]), 0);
        m_state = 57;
        break;
    case 57:
        if (TalkEnded()) m_state = m_prize == kPrizeTop ? 60 : 58;
        break;
    case 58:
        SetCameraMode(1);
        m_state = 59;
        break;
    case 59: m_state = 68; break;
    case 60:
        DeleteChild();
        m_child = new HactSequence(m_owner, HactRewardRow(m_hactIndex));
        for (DartsFigure* f : m_throwFigure)
            if (f != nullptr) f->SetVisible(0);
        m_timer = 0;
        m_state = 61;
        break;
    case 61: {
        auto* hact = static_cast<HactSequence*>(m_child);
        if (hact != nullptr) hact->Update();
        const bool started = hact != nullptr && hact->IsStarted() != 0;
        // The wheel is taken away in the scene's second running frame, when the scene already has
        // the picture.
        if (started && ++m_timer == 2) EndRoulette();
        if (hact == nullptr || hact->IsFinished() != 0) {
            DeleteChild();
            // Covers a scene that ended before its second frame, so the board frame is put back in
            // every case.
            if (m_rouletteMode != 0) EndRoulette();
            FadeScreenOut(1);
            if (m_sound != nullptr) m_sound->StopAmbience(120);
            m_timer = 0;
            m_state = 69;
        }
        break;
    }
    case 62:
        if (!TalkFree()) break;
        SetCameraMode(6);
        RequestTalk(0, 2);
        m_timer = 0;
        m_state = 63;
        break;
    case 63:
        if (m_timer++ == 0 && m_screen != nullptr) m_screen->Suspend();
        if (!TalkEnded()) break;
        // Answer 1 plays again and leaves flag 623 set, so the next game's ChooseGame starts with
        // two players once more. Any other answer, or a talk given up, clears it and leaves.
        if (m_talkGaveUp == 0 && CScenarioState::GetNamedCounter(0) == 1) {
            m_next = kNextGame;
            m_finished = 1;
        } else {
            m_next = kNextLeave;
            CScenarioState::SetNamedFlag(623, 0);
            m_state = 68;
        }
        break;
    case 64:
        DeleteChild();
        m_child = new RuleSequence(m_gameType, m_cricketVariant, false);
        if (m_screen != nullptr) m_screen->Suspend();
        m_state = 65;
        break;
    case 65: {
        if (m_viewCooldown > 0) --m_viewCooldown;
        auto* rules = static_cast<RuleSequence*>(m_child);
        // Cancel closes the view at once, while the button that opened it has to wait for the
        // cooldown.
        const bool close = (m_viewCooldown == 0 && Pressed(m_player, kPadRulePictures) != 0) || Cancel();
        if (rules == nullptr || !rules->IsRuleViewOpen() || close) {
            DeleteChild();
            if (m_screen != nullptr) m_screen->Resume();
            m_inRuleView = 0;
            // Returns to 29 and not 28, so the dart in the hand and the sway centre stay as they
            // were before the view.
            m_state = 29;
            break;
        }
        if (Pressed(m_player, kPadPageBack) != 0) rules->TurnBack();
        if (Pressed(m_player, kPadPageForward) != 0) rules->TurnForward();
        break;
    }
    case 66:
        if (m_screen != nullptr) {
            m_screen->ShowTurnChange(m_player);
            if (m_solo == 0) m_screen->ShowLeaderMark(&m_standing, 0);
        }
        m_state = 67;
        break;
    case 67:
        if (m_viewCooldown > 0) --m_viewCooldown;
        if ((m_viewCooldown == 0 && Pressed(m_player, kPadScoreDetail) != 0) || Cancel()) {
            if (m_screen != nullptr) {
                m_screen->ShowTurnBoard();
                if (m_solo == 0) m_screen->ShowLeaderMark(&m_standing, 1);
            }
            m_inRuleView = 0;
            m_state = 29;
        }
        break;
    case 68:
        // Bull hunter leaves without a fade, and state 69 ends it in its first frame; the other
        // games run on for 60 frames there.
        if (m_gameType == kGameBullHunter) {
            if (m_screen != nullptr) m_screen->Suspend();
            if (m_sound != nullptr) m_sound->StopAmbience(60);
        } else {
            FadeScreenOut(120);
            if (m_sound != nullptr) m_sound->StopAmbience(120);
        }
        m_timer = 0;
        m_state = 69;
        break;
    case 69:
        if (m_gameType == kGameBullHunter || ++m_timer >= 60) m_finished = 1;
        break;
    // A state number without a case of its own leads to the exit, so the game cannot get stuck in
    // it.
    default: m_state = 68; break;
    }
}

void GameSequence::FrameTail() {
    // From rest the wheel gains 32 a frame and reaches its limit of 512 after 16 frames. It slows
    // at the same rate, and the clamps keep it from overshooting either end.
    if (m_rouletteSpin == 1) m_rouletteSpeed = m_rouletteSpeed + 32 > 512 ? 512 : m_rouletteSpeed + 32;
    if (m_rouletteSpin == 2) m_rouletteSpeed = m_rouletteSpeed - 32 < 0 ? 0 : m_rouletteSpeed - 32;
    m_rouletteAngle += m_rouletteSpeed;
    // A dart on the wheel follows the wheel as it stands this frame, the frame it is drawn in.
    for (auto& player : m_darts)
        for (DartsDart& d : player)
            if (d.m_onRoulette != 0) d.m_parent = WheelFrame();
    if (DartsFigure* figure = m_throwFigure[m_player]) {
        const float* offset = figure->IsFemale() ? kFigureOffsetFemale : kFigureOffsetMale;
        // The thrower leans with the aim: an aim 0.2 to the right moves the figure 0.081 along the
        // board.
        const float local[4] = {m_aimPoint[0] * 0.405f + offset[0], m_aimPoint[1] * 0.405f + offset[1], offset[2], 1.0f};
        float world[4] = {local[0], local[1], local[2], 1.0f};
        if (m_owner != nullptr) m_owner->m_boardFrame.Transform(local, world);
        figure->SetPosition(world);
        // Half a turn from the board's angle, so the thrower faces it. At the wheel the board
        // angle is 0, and SetAngle wraps the result to 0x8000.
        figure->SetAngle((m_owner != nullptr ? m_owner->m_boardAngle : kDartsBoardAngle) - 0x8000);
    }
    // The manager gets copies of the centre and the aim each frame, after the state has moved
    // them.
    if (m_owner != nullptr)
        for (int32_t i = 0; i < 4; ++i) {
            m_owner->m_aimCentre[i] = m_swayCentre[i];
            m_owner->m_aimPoint[i] = m_aimPoint[i];
        }
    // Figures go before darts, because a held dart is placed by its holder's hand and would
    // otherwise trail one frame behind.
    for (int32_t p = 0; p < 2; ++p) {
        if (m_hactFigure[p] != nullptr) m_hactFigure[p]->Update();
        if (m_throwFigure[p] != nullptr) m_throwFigure[p]->Update();
    }
    for (auto& player : m_darts)
        for (DartsDart& d : player) d.Update();
    if (m_screen != nullptr) m_screen->Update();
    if (m_roulette != nullptr) m_roulette->Update();
    PlaceScreenParticle();
    FollowOverlay();
}

void GameSequence::PlaceScreenParticle() {
    CPtcInstance* particle = m_screenParticle.get();
    if (particle == nullptr) return;
    const bool shown = m_cameraEffectOn != 0 && CScenarioState::TestNamedFlag(kDartsScreenParticleFlag, 1) != 0;
    // On the view line, far enough in front of the eye to fill the view at any field of view.
    if (CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr) {
        const float s = std::sin(camera->GetFov() * 0.5f);
        // The narrower the view, the farther away it is placed. At a field of view of 60 degrees
        // the sine of the half angle is 0.5 and the distance 0.25; a sine of 0 or less uses 0.125
        // and avoids the division.
        const float distance = s > 0.0f ? 0.125f / s : 0.125f;
        const EntityVec4 d = camera->GetViewDirection();
        const float* eye = camera->GetEye();
        const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, eye[0] + d.x * distance, eye[1] + d.y * distance,
                                  eye[2] + d.z * distance, 1};
        particle->SetMatrix(matrix);
    }
    particle->SetFactor(0.5f, 1);
    // The particle is placed even while hidden, so it is already in position when it appears.
    particle->SetVisible(shown ? 1 : 0);
}

int32_t GameSequence::TitleVariant() const {
    return m_gameType == kGameZeroOne ? m_zeroOneVariant : m_gameType == kGameCricket ? m_cricketVariant : 0;
}

// Runs last in the frame, so the switch below sees the state that Step has just reached.
// m_screenHidden remembers that the screen was suspended, which makes both the hiding and the
// return happen once.
void GameSequence::FollowOverlay() {
    if (m_common == nullptr) return;
    if (HasOverlay()) {
        // A window owns the screen: the common screen goes away once and draws no texts.
        if (m_screenHidden == 0) m_common->Suspend();
        m_screenHidden = 1;
        return;
    }
    if (m_screenHidden == 0) return;
    // Only what the current state shows comes back.
    switch (m_state) {
    case 20: m_common->ShowGameTitle(m_gameType, TitleVariant(), 1, m_solo); break;
    case 26: m_common->ShowObject(15, 0); break;
    case 36: m_common->ShowObject(14, 0); break;
    case 38: m_common->ShowObject(13, 0); break;
    default: break;
    }
    m_screenHidden = 0;
}

void GameSequence::Draw3D() {
    for (auto& player : m_darts)
        for (const DartsDart& d : player) d.Draw();
    // The kind indexes the mesh array, so it is checked here; the mesh is drawn while the mode is
    // on, including the slowing down after the hit.
    if (m_rouletteMode != 0 && m_owner != nullptr && m_rouletteKind >= 0 && m_rouletteKind < kRouletteKinds)
        // The quarter turn lays the mesh's face on the board, its own axis pointing into the board; turning
        // it by the angle about that axis is the wheel's frame, the one its dart sticks to and its prize is
        // read in.
        DrawMeshAt(m_owner->m_rouletteMeshes[m_rouletteKind], DartsMatrix::RotationY(0x4000).Then(WheelFrame()));
    if (m_child != nullptr) m_child->Draw3D();
    if (m_roulette != nullptr) m_roulette->DrawLabels();
}

void GameSequence::Draw2D() {
    if (m_screen != nullptr) m_screen->DrawTexts();
    // The game screen's texts are drawn regardless, but the common screen's stay off while a
    // window covers it.
    if (m_common != nullptr && m_screenHidden == 0) m_common->DrawTexts();
}

}  // namespace MGDarts
