#include "src/minigame/07Bowling/bowling_manager.h"

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/minigame/07Bowling/bowling_sound.h"
#include "src/minigame/minigame_pads.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"

namespace mng_bowling {

namespace {

constexpr int32_t kPinActionFrames = 380;
constexpr int32_t kPinSettleFrames = 100;
constexpr int32_t kThrowResultFrames = 260;
constexpr float kRollToPinsX = 16.5f;

// Story flags: the opponent was ahead at the end of a match; set on every visit; the game was left.
constexpr int32_t kOpponentAheadFlag = 520;
constexpr int32_t kBowlingVisitFlag = 571;
constexpr int32_t kBowlingLeftFlag = 517;
// Story flags: the practice question came up; the story has settled the practice throw itself.
constexpr int32_t kPracticeAskedFlag = 503;
constexpr int32_t kStoryPracticeFlag = 3;

// The variants of the bowling talk.
constexpr int32_t kTalkPlayers = 0;
constexpr int32_t kTalkFrames = 1;
constexpr int32_t kTalkAnotherGame = 2;
constexpr int32_t kTalkPad = 3;
constexpr int32_t kTalkPractice = 4;

// The steps of the player set-up; each pad assignment waits in the step after its own.
constexpr int32_t kSetupPlayers = 0;
constexpr int32_t kSetupPadMissing = 1;
constexpr int32_t kSetupAnotherGame = 2;
constexpr int32_t kSetupFrames = 3;
constexpr int32_t kSetupFirstOfTwo = 4;
constexpr int32_t kSetupSecondOfTwo = 6;
constexpr int32_t kSetupOnly = 8;

// Frames scaled by the action manager's frame step (1 when the step is 0).
int32_t ByFrameStep(int32_t frames) {
    const int32_t step = int32_t(g_FrameRateRatioInverse + 0.5f);
    return frames / (step != 0 ? step : 1);
}

}  // namespace

CBowlingSeqMng::CBowlingSeqMng(CBowlingManager* manager) : CUnifyType<CBowlingManager>(manager) {
    struct Row {
        Handler enter, update;
    };
    const Row rows[Seq_Count] = {
        {&Call<&CBowlingSeqMng::Nothing>, &Call<&CBowlingSeqMng::Nothing>},
        {&Call<&CBowlingSeqMng::EnterDebugMenu>, &Call<&CBowlingSeqMng::UpdateDebugMenu>},
        {&Call<&CBowlingSeqMng::Nothing>, &Call<&CBowlingSeqMng::UpdateReadStory>},
        {&Call<&CBowlingSeqMng::EnterLoad>, &Call<&CBowlingSeqMng::UpdateLoad>},
        {&Call<&CBowlingSeqMng::EnterStart>, &Call<&CBowlingSeqMng::UpdateStart>},
        {&Call<&CBowlingSeqMng::Nothing>, &Call<&CBowlingSeqMng::UpdatePracticeAsk>},
        {&Call<&CBowlingSeqMng::EnterPlayerSetup>, &Call<&CBowlingSeqMng::UpdatePlayerSetup>},
        {&Call<&CBowlingSeqMng::Nothing>, &Call<&CBowlingSeqMng::UpdateGameStart>},
        {&Call<&CBowlingSeqMng::EnterSplitSelect>, &Call<&CBowlingSeqMng::UpdateSplitSelect>},
        {&Call<&CBowlingSeqMng::Nothing>, &Call<&CBowlingSeqMng::UpdateSplitSet>},
        {&Call<&CBowlingSeqMng::EnterStance>, &Call<&CBowlingSeqMng::UpdateStance>},
        {&Call<&CBowlingSeqMng::EnterAim>, &Call<&CBowlingSeqMng::UpdateAim>},
        {&Call<&CBowlingSeqMng::Nothing>, &Call<&CBowlingSeqMng::Nothing>},
        {&Call<&CBowlingSeqMng::EnterRoll>, &Call<&CBowlingSeqMng::UpdateRoll>},
        {&Call<&CBowlingSeqMng::EnterPinAction>, &Call<&CBowlingSeqMng::UpdatePinAction>},
        {&Call<&CBowlingSeqMng::EnterThrowResult>, &Call<&CBowlingSeqMng::UpdateThrowResult>},
        {&Call<&CBowlingSeqMng::EnterGameOver>, &Call<&CBowlingSeqMng::UpdateGameOver>},
        {&Call<&CBowlingSeqMng::EnterMatchResult>, &Call<&CBowlingSeqMng::UpdateMatchResult>},
        {&Call<&CBowlingSeqMng::EnterScoreResult>, &Call<&CBowlingSeqMng::UpdateScoreResult>},
        {&Call<&CBowlingSeqMng::EnterExit>, &Call<&CBowlingSeqMng::UpdateExit>},
        {&Call<&CBowlingSeqMng::EnterRestart>, &Call<&CBowlingSeqMng::UpdateRestart>},
        {&Call<&CBowlingSeqMng::EnterHeatAction>, &Call<&CBowlingSeqMng::UpdateHeatAction>},
    };
    for (int32_t i = 0; i < Seq_Count; ++i) {
        enter[i] = rows[i].enter;
        update[i] = rows[i].update;
    }
}

void CBowlingSeqMng::Start() {
    CBowlingManager* m = m_manager;
    m->frameCounter = 0;
    m->throwIndex = 0;
    if (m->resources != nullptr) m->Score().Reset();
    seq = CBowlingSeqData{};
    seq.next = Seq_ReadStory;
}

void CBowlingSeqMng::Step() {
    if (seq.next != 0) {
        seq.current = seq.next;
        seq.next = 0;
    }
    const int32_t current = seq.current;
    if (current <= 0 || current >= Seq_Count) return;
    if (seq.enterPending != 0) {
        enter[current](*this);
        seq.enterPending = 0;
    }
    update[current](*this);
}

void CBowlingSeqMng::ChangeTo(int32_t n) {
    seq.current = Seq_Count;
    seq.next = n;
    seq.step = 0;
    seq.value = 0;
    seq.enterPending = 1;
    seq.done = 0;
    seq.firstFrame = 1;
    seq.switched = 0;
    seq.counter = 0;
    seq.timer = 0;
}

void CBowlingSeqMng::RestartGame() {
    CBowlingManager* m = m_manager;
    m->frameCounter = 0;
    m->throwIndex = 0;
    m->Score().Reset();
    m->resources->bowlers.SetAllIdle();
    if (m->gameMode != 3) {
        m->SetFrameCount(m->framesPerGame);
        ChangeTo(Seq_Stance);
    } else {
        ChangeTo(Seq_PlayerSetup);
    }
}

// The developer menu is not part of the game proper: it picks the mode, the characters and the frame
// count, then goes on to the load.
void CBowlingSeqMng::EnterDebugMenu() {
    menuStep = 0;
    if (m_manager->resources != nullptr) m_manager->resources->menu.ShowPage(BowlingDebugMenu::kModes);
}

void CBowlingSeqMng::UpdateDebugMenu() {
    CBowlingManager* m = m_manager;
    if (m->resources == nullptr) return;
    BowlingDebugMenu& menu = m->resources->menu;
    bool finished = false;
    const auto go = [&](int32_t step, int32_t page) {
        menuStep = step;
        menu.ShowPage(page);
    };
    if (m->DecidePressed()) {
        switch (menuStep) {
            case 0:
                m->gameMode = menu.cursor;
                if (m->gameMode == 3) {
                    // Two players: the two pad bowlers, no character pages.
                    m->playerCharacter = 4;
                    m->opponentCharacter = 5;
                    go(3, BowlingDebugMenu::kFrameCounts);
                } else {
                    go(1, BowlingDebugMenu::kPlayers);
                }
                break;
            case 1:
                m->playerCharacter = menu.cursor;
                if (m->gameMode == 0) {
                    go(3, BowlingDebugMenu::kFrameCounts);
                } else if (m->gameMode == 1) {
                    go(2, BowlingDebugMenu::kOpponents);
                } else {
                    finished = true;
                }
                break;
            case 2:
                m->opponentCharacter = menu.cursor + 6;
                go(3, BowlingDebugMenu::kFrameCounts);
                break;
            case 3:
                m->framesPerGame = menu.cursor == 0 ? 3 : 10;
                finished = true;
                break;
            default:
                break;
        }
    } else if (m->CancelPressed()) {
        if (menuStep == 1) {
            m->playerCharacter = 19;
            go(0, BowlingDebugMenu::kModes);
        } else if (menuStep == 2) {
            m->opponentCharacter = 19;
            go(1, BowlingDebugMenu::kPlayers);
        }
    } else {
        menu.MoveCursor(m->input);
    }
    if (!finished) return;
    menu.ShowPage(BowlingDebugMenu::kHidden);
    ChangeTo(Seq_Load);
}

void CBowlingSeqMng::UpdateReadStory() {
    m_manager->ReadStoryMatch();
    m_manager->ReadGameMode();
    m_manager->ReadCharacters();
    // The opponent-ahead result flag starts clear: a game the player wins must not also report the
    // opponent ahead from an earlier game.
    CScenarioState::SetNamedFlag(kOpponentAheadFlag, 0);
    CScenarioState::SetNamedFlag(kBowlingVisitFlag, 1);
    ChangeTo(Seq_Load);
}

void CBowlingSeqMng::EnterLoad() {
    CBowlingManager* m = m_manager;
    m->PlaceBowlers();
    m->currentBowler = m->resources->GetBowler(m->playerBowlerSlot);
    if (CLane* lane = m->PlayerLane(); lane != nullptr && m->currentBowler != nullptr)
        m->currentBall = lane->ballSet.GetBall(m->currentBowler->GetBallKind());
}

void CBowlingSeqMng::UpdateLoad() {
    CBowlingManager* m = m_manager;
    if (seq.done == 0 && m->IsSceneReady() && m->IsFadeOutDone()) seq.done = 1;
    if (seq.done != 0) {
        m->FadeIn(60);
        ChangeTo(Seq_Start);
    }
}

void CBowlingSeqMng::EnterStart() { m_manager->ShowBall(false); }

void CBowlingSeqMng::UpdateStart() {
    CBowlingManager* m = m_manager;
    m->splitAttemptsLeft = 10;
    m->Hud()->ShowChallengeList(10, kSplitLayouts);
    m->SetPins(kFullRack, 0);
    m->currentBowler = m->resources->GetBowler(m->playerBowlerSlot);
    m->waitingBowler = m->resources->GetBowler(m->opponentBowlerSlot);
    ChangeTo(m->gameMode == 3 ? Seq_PracticeAsk : Seq_GameStart);
}

void CBowlingSeqMng::AskBowlingTalkWhileDue(int32_t variant) {
    CBowlingManager* m = m_manager;
    if (m->talkDue != 0 && RequestBowlingTalk(kBowlingTalkId, variant) != 0) m->talkDue = 0;
}

int32_t CBowlingSeqMng::AskBowlingTalk(int32_t variant) {
    if (m_manager->talkDue != 0) {
        AskBowlingTalkWhileDue(variant);
        return 0;
    }
    return BowlingTalkFree() ? TakeBowlingTalkAnswer() : 0;
}

// The practice question: asked once per visit; answer 1 takes a practice throw before the game.
void CBowlingSeqMng::UpdatePracticeAsk() {
    CBowlingManager* m = m_manager;
    CScenarioState::SetNamedFlag(kPracticeAskedFlag, 1);
    if (CScenarioState::TestNamedFlag(kStoryPracticeFlag, 1) == 0) {
        if (m->practiceAnswered != 0) {
            m->practicePending = 0;
        } else {
            const int32_t answer = AskBowlingTalk(kTalkPractice);
            if (answer <= 0) return;
            m->practiceAnswered = 1;
            m->talkDue = 1;
            m->practicePending = answer == 1 ? 1 : 0;
        }
    }
    ChangeTo(m->practicePending != 0 || m->gameMode != 3 ? Seq_GameStart : Seq_PlayerSetup);
}

void CBowlingSeqMng::EnterPlayerSetup() {
    subState = m_manager->twoPlayersSetUp != 0 ? kSetupAnotherGame : kSetupPlayers;
}

// The player set-up talks: how many players, a pad for each, and how many frames; players who set up
// before are asked whether they play another game.
void CBowlingSeqMng::UpdatePlayerSetup() {
    CBowlingManager* m = m_manager;
    switch (subState) {
        case kSetupPlayers: {
            const int32_t n = AskBowlingTalk(kTalkPlayers);
            if (n <= 0) return;
            SetTwoPlayerSetupFlag(true);
            m->talkDue = 1;
            m->playerCount = n;
            const bool possible = ConnectedPadCount() > 1 || n < 2;
            if (n == 2) ClearAssignedPads();
            if (possible && n == 2) {
                SetSecondPadFlag(true);
                UseSecondPadInBothPauses();
                subState = kSetupFirstOfTwo;
            } else if (possible && n == 1) {
                subState = kSetupOnly;
            } else {
                subState = kSetupPadMissing;
            }
            return;
        }
        case kSetupPadMissing:
            if (m->talkDue != 0) {
                AskBowlingTalkWhileDue(kTalkPad);
                return;
            }
            if (!BowlingTalkFree()) return;
            m->talkDue = 1;
            subState = kSetupPlayers;
            return;
        case kSetupAnotherGame: {
            if (m->talkDue != 0) {
                AskBowlingTalkWhileDue(kTalkAnotherGame);
                return;
            }
            if (!BowlingTalkFree()) return;
            m->talkDue = 1;
            const int32_t answer = TakeBowlingTalkAnswer();
            if (answer == 1) subState = kSetupFrames;
            if (answer == 2) ChangeTo(Seq_Exit);
            return;
        }
        case kSetupFrames: {
            const int32_t answer = AskBowlingTalk(kTalkFrames);
            if (answer <= 0) return;
            m->talkDue = 1;
            m->twoPlayersSetUp = 1;
            m->framesPerGame = answer == 1 ? 3 : 10;
            ChangeTo(Seq_GameStart);
            return;
        }
        case kSetupFirstOfTwo:
        case kSetupSecondOfTwo:
        case kSetupOnly: {
            // The pad prompt shows before its assignment starts, so each player is told whose pad is taken.
            const bool second = subState == kSetupSecondOfTwo;
            SetBowlingTalkParams(second ? 0 : 1, second ? 1 : 0);
            AskBowlingTalkWhileDue(kTalkPad);
            if (m->talkDue != 0) return;
            StartPadAssignment(second ? 1 : 0);
            ++subState;
            return;
        }
        case kSetupFirstOfTwo + 1:
            if (!PadAssignmentFinished()) return;
            m->talkDue = 1;
            CancelBowlingTalk(kBowlingTalkId);
            subState = kSetupSecondOfTwo;
            return;
        case kSetupSecondOfTwo + 1:
        case kSetupOnly + 1:
            if (!PadAssignmentFinished()) return;
            SetBowlingTalkParams(0, 0);
            CancelBowlingTalk(kBowlingTalkId);
            m->talkDue = 1;
            subState = kSetupFrames;
            SetTwoPlayerSetupFlag(false);
            SetPadAssignmentDone(true);
            return;
        default:
            return;
    }
}

void CBowlingSeqMng::UpdateGameStart() {
    CBowlingManager* m = m_manager;
    m->ShowBall(false);
    if (CLane* lane = m->PlayerLane(); lane != nullptr && m->currentBowler != nullptr)
        m->currentBall = lane->ballSet.GetBall(m->currentBowler->GetBallKind());
    if (m->practicePending != 0) {
        if (CBowlingHuman* player = m->resources->GetBowler(m->playerBowlerSlot)) {
            player->routine->level = 0;
            player->routine->AimFor(kFullRack);
            player->routine->padControlled = 0;
        }
        ChangeTo(Seq_Stance);
        return;
    }
    m->SetFrameCount(m->framesPerGame);
    ChangeTo(m->gameMode == 2 ? Seq_SplitSelect : Seq_Stance);
}

void CBowlingSeqMng::EnterSplitSelect() {
    CBowlingManager* m = m_manager;
    m->ShowBall(false);
    m->effectCameras->Start(3);
    m->Hud()->ResetChallengeSelector();
    m->splitResults[10] = m->splitResults[11] = 0;
}

// The split choice is made on the HUD's frame selector: a decide press takes the layout under the cursor
// unless it is already cleared, and the game goes on once the selector's decide animation has ended (at
// once when the screen has no selector).
void CBowlingSeqMng::UpdateSplitSelect() {
    CBowlingManager* m = m_manager;
    CBowlingScreen* hud = m->Hud();
    if (seq.done == 0) {
        // The ball-stock counter warns of the last attempt.
        if (hud->IsInAnimation(31, 1) && m->splitAttemptsLeft == 1) hud->Play(31, 14);
        const int32_t moved = m->MoveCursor(m->splitCursor, 0, 9, true);
        hud->ShowFrameSelector(m->splitCursor, 10, m->splitResults);
        if (moved < 0) hud->Play(20, 7);
        if (moved > 0) hud->Play(20, 8);
        if (m->DecidePressed() && m->splitResults[m->splitCursor] == 0) {
            seq.done = 1;
            hud->Play(20, 9);
            if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->PlaySe(2);
        }
    }
    if (seq.done == 0 || (hud->HasObject(20) && !hud->TestFlag4(20))) return;
    hud->CloseChallengeSelector();
    ChangeTo(Seq_SplitSet);
}

void CBowlingSeqMng::UpdateSplitSet() {
    CBowlingManager* m = m_manager;
    m->Score().SetCurrentThrow(0);
    // The layout under the cursor is racked; it becomes the layout in play only once a throw clears it.
    const int32_t chosen = m->splitCursor;
    const uint32_t layout = chosen >= 0 && chosen < 10 ? kSplitLayouts[chosen] : kFullRack;
    m->Score().RecordThrow(0, layout);
    m->SetPins(layout, 0);
    m->throwIndex = 1;
    m->Score().SetCurrentThrow(1);
    ChangeTo(Seq_Stance);
}

void CBowlingSeqMng::EnterStance() {
    CBowlingManager* m = m_manager;
    m->FadeIn(30);
    m->ResetBowlerPose();
    if (CLane* lane = m->PlayerLane()) lane->ShowEndModel(m->throwIndex);
    if (m->currentBowler != nullptr) m->currentBowler->PlaceAtStance(0);
    m->ShowBall(false);
    m->effectCameras->Start(3);
}

void CBowlingSeqMng::UpdateStance() {
    CBowlingManager* m = m_manager;
    CLane* lane = m->PlayerLane();
    if (lane != nullptr && (lane->setter.IsBusy() || lane->rake.IsBusy())) return;
    CBowlingHuman* b = m->currentBowler;
    if (m->practicePending == 0 && b != nullptr && b->heatActionPending != 0 && m->HeatActions() != nullptr &&
        m->HeatActions()->HasHeatAction(b->character)) {
        b->heatActionPending = 0;
        ChangeTo(Seq_HeatAction);
        return;
    }
    ChangeTo(Seq_Aim);
}

void CBowlingSeqMng::EnterAim() {
    CBowlingManager* m = m_manager;
    m->throwControl->Reset();
    m->resources->stage.ResetRolling();
    CLane* lane = m->PlayerLane();
    if (lane != nullptr) lane->pinSet.ResetCueFlag();
    if (m->currentBall != nullptr) m->currentBall->Deactivate();
    if (lane != nullptr) {
        lane->ballSet.ClearInPlay();
        lane->pinSet.ClearInPlay();
    }
    if (CBowlingHuman* b = m->currentBowler) {
        if (m->practicePending != 0) {
            b->routine->level = 0;
            b->routine->AimFor(kFullRack);
        } else if (b->routine->padControlled == 0 && lane != nullptr) {
            b->routine->AimFor(lane->pinSet.standingMask);
        }
    }
    if (m->practicePending == 0) m->ShowScorePanel(0, false);
}

void CBowlingSeqMng::UpdateAim() {
    CBowlingManager* m = m_manager;
    if (!m->throwControl->Step()) return;
    if (m->practicePending == 0) m->ShowScorePanel(2, false);
    ChangeTo(Seq_Roll);
}

void CBowlingSeqMng::EnterRoll() {
    CBowlingManager* m = m_manager;
    m->Hud()->Stop(0, 0);
    if (CLane* lane = m->PlayerLane()) lane->ballSet.PutInPlay(m->currentBall);
    seq.value = 4;
    m->effectCameras->Start(4);
}

void CBowlingSeqMng::UpdateRoll() {
    CBowlingManager* m = m_manager;
    m->Hud()->ShowPower(m->throwControl->GetDisplayValue());
    m->effectCameras->Update(seq.value);
    if (m->currentBall != nullptr && m->currentBall->GetPosition().x > kRollToPinsX) ChangeTo(Seq_PinAction);
}

void CBowlingSeqMng::EnterPinAction() {
    CBowlingManager* m = m_manager;
    seq.timer = ByFrameStep(kPinActionFrames);
    if (CLane* lane = m->PlayerLane()) lane->pinSet.ActivateStandingPins();
    // The view turns to the pins from the mark above the deck.
    if (const CCameraMark* mark = GetCameraMark(4); mark != nullptr && m->Camera() != nullptr)
        m->Camera()->AimFromMark(*mark, 0.03125f, 0.5f);
}

void CBowlingSeqMng::UpdatePinAction() {
    CBowlingManager* m = m_manager;
    CLane* lane = m->PlayerLane();
    --seq.timer;
    if (seq.firstFrame != 0 && m->currentBall != nullptr && m->currentBall->IsActive() == 0 && lane != nullptr) {
        const int32_t fallen = lane->pinSet.CountFallen();
        const int32_t standing = __builtin_popcount(lane->pinSet.standingMask);
        if ((m->currentBall->flags & kBallFlagGutter) || fallen == 0 || fallen == standing) {
            seq.firstFrame = 0;
            seq.timer = ByFrameStep(kPinSettleFrames);
        }
    }
    if (seq.timer > 0) {
        if (lane != nullptr) {
            lane->pinSet.PruneInactive();
            lane->ballSet.PruneInactive();
        }
        return;
    }
    if (m->practicePending != 0) {
        m->SetPins(kFullRack, 0);
        m->practicePending = 0;
        ChangeTo(Seq_Restart);
        return;
    }
    m->EvaluateThrow();
    ChangeTo(Seq_ThrowResult);
}

void CBowlingSeqMng::EnterThrowResult() {
    CBowlingManager* m = m_manager;
    m->Hud()->Stop(0, 0);
    if (m->practicePending == 0) m->ShowScorePanel(1, false);
    seq.timer = ByFrameStep(kThrowResultFrames);
}

void CBowlingSeqMng::UpdateThrowResult() {
    CBowlingManager* m = m_manager;
    CLane* lane = m->PlayerLane();
    if (seq.firstFrame != 0) {
        seq.firstFrame = 0;
        if (m->gameMode == 2) {
            CBowlingScreen* hud = m->Hud();
            hud->PlaceChallengeCursor(0);
            hud->Play(31, 1);
            if (m->splitLayoutInPlay >= 0 && m->splitLayoutInPlay < 10 && m->lastThrowStanding == 0)
                hud->ShowSelectorMark(m->splitLayoutInPlay, 0);
        } else if (m->gameMode == 4) {
            m->SetPins(kFullRack, 0);
            seq.step = m->lastThrowStanding != 0 ? Seq_GameOver : Seq_Stance;
        } else if (m->gameMode != 2) {
            bool over = false;
            seq.step = m->ApplyFrameRules(&over);
            seq.done = over ? 1 : 0;
        }
        return;
    }
    if (m->gameMode == 2 && seq.counter == 0 && seq.timer <= 210 && m->lastThrowStanding != 0) {
        m->Hud()->Play(31, 15);
        --m->splitAttemptsLeft;
        seq.counter = 1;
        m->splitResults[11] = 1;
    }
    if ((m->gameMode == 1 || m->gameMode == 3) && seq.timer < 155 && seq.switched == 0) {
        if (CBowlingHuman* w = m->waitingBowler) {
            w->idle = 0;
            w->PlaceAtStance(2);
            if (m->reactionMotion != 11) w->PlaySlot(m->reactionMotion);
            if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->PlayVoice(w->character, m->reactionVoice);
        }
        m->effectCameras->Start(2);
        seq.switched = 1;
    }
    if (m->DecidePressed()) seq.timer = 0;
    if (lane != nullptr) {
        lane->pinSet.PruneInactive();
        lane->ballSet.PruneInactive();
    }
    --seq.timer;
    if (seq.timer > 0) return;
    m->Hud()->HideAll();
    if (CBowlingHuman* w = m->waitingBowler)
        if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->StopVoice(w->character, m->reactionVoice);
    m->FadeOut(30);
    if (!m->IsFadeOutDone()) return;
    if (seq.done != 0) {
        m->SwitchBowler();
        m->PickNextBowler();
        if (m->waitingBowler != nullptr) m->waitingBowler->idle = 1;
        m->Score().SetCurrentFrame(m->IsGameOver() ? m->frameCounter - 1 : m->frameCounter);
    }
    if (m->gameMode == 2) {
        if (m->splitResults[11] == 0) {
            --m->splitAttemptsLeft;
            m->splitResults[11] = 1;
        }
        if (m->splitLayoutInPlay >= 0 && m->splitLayoutInPlay < 10 && m->lastThrowStanding == 0) {
            m->Hud()->ShowSelectorMark(m->splitLayoutInPlay, 0);
            m->splitResults[m->splitLayoutInPlay] = 1;
        }
        m->splitLayoutInPlay = -1;
        m->FadeIn(30);
        m->ShowScorePanel(2, false);
        m->Hud()->Stop(31, 0);
        const int32_t cleared = m->CountClearedSplits();
        ChangeTo(m->splitAttemptsLeft > 0 && cleared < 10 ? Seq_SplitSelect : Seq_GameOver);
    } else if (m->gameMode == 4) {
        ChangeTo(seq.step);
    } else {
        if (seq.step == Seq_GameOver) {
            if (m->currentBowler != nullptr) m->currentBowler->gameFinished = 1;
            m->SetPins(kFullRack, 0);
        }
        m->ShowScorePanel(2, false);
        ChangeTo(seq.step);
    }
    if (lane != nullptr) {
        if (lane->setter.IsBusy()) lane->setter.Finish();
        if (lane->rake.IsBusy()) lane->rake.Finish();
        lane->pinSet.HideFallenPins();
    }
}

void CBowlingSeqMng::EnterGameOver() {
    CBowlingManager* m = m_manager;
    m->ShowBall(false);
    m->Hud()->Stop(0, 0);
    if (m->gameMode == 0 || m->gameMode == 1 || m->gameMode == 3) {
        m->ShowGameResult();
        if (m->gameMode != 3) m->SaveBestScore();
    }
}

void CBowlingSeqMng::UpdateGameOver() {
    ChangeTo(m_manager->gameMode == 1 || m_manager->gameMode == 3 ? Seq_MatchResult : Seq_ScoreResult);
}

void CBowlingSeqMng::EnterMatchResult() {
    CBowlingManager* m = m_manager;
    m->FadeIn(30);
    m->ShowScorePanel(3, true);
    const int32_t winner = m->Score().GetWinner();
    for (CBowlingHuman* b : m->resources->bowlers) {
        if (b == nullptr) continue;
        b->PlaceAtStance(3);
        b->idle = 0;
        b->hold = 0;
        b->PlaySlot(winner == 2 || winner == b->playerIndex ? 6 : 5);
    }
    m->effectCameras->Start(10);
}

void CBowlingSeqMng::UpdateMatchResult() {
    CBowlingManager* m = m_manager;
    for (CBowlingHuman* b : m->resources->bowlers)
        if (b != nullptr) b->RestartIfFinished();  // the result motions loop
    m->effectCameras->Update(10);
    if (!m->DecidePressed()) return;
    if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->PlaySe(2);
    if (m->practicePending != 0 || m->gameMode == 3) {
        m->practicePending = 0;
        ChangeTo(Seq_Restart);
    } else {
        ChangeTo(Seq_Exit);
    }
}

void CBowlingSeqMng::EnterScoreResult() {
    CBowlingManager* m = m_manager;
    m->FadeIn(30);
    m->ShowBall(false);
    if (m->gameMode == 2) {
        const int32_t cleared = m->CountClearedSplits();
        m->Hud()->ShowChallengeResult(cleared, 10);
        if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) {
            if (cleared == 10) snd->PlaySe(30);
            if (cleared < 5) snd->PlaySe(31);
        }
    } else {
        m->ShowScorePanel(3, true);
    }
    m->effectCameras->Start(10);
}

void CBowlingSeqMng::UpdateScoreResult() {
    CBowlingManager* m = m_manager;
    m->effectCameras->Update(10);
    if (!m->DecidePressed()) return;
    if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->PlaySe(2);
    ChangeTo(Seq_Exit);
}

void CBowlingSeqMng::EnterExit() {
    CBowlingManager* m = m_manager;
    m->FadeOut(60);
    m->SetStoryMatchResult();
    m->SetResultFlags();
    m->Hud()->HideAll();
}

void CBowlingSeqMng::UpdateExit() {
    CBowlingManager* m = m_manager;
    if (!m->IsFadeOutDone()) return;
    CScenarioState::SetNamedFlag(kBowlingLeftFlag, 1);
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    m->minigameEnded = 1;
    seq.current = Seq_Count;
    seq.next = 0;
}

void CBowlingSeqMng::EnterRestart() {
    CBowlingManager* m = m_manager;
    if (m->currentBowler != nullptr) m->currentBowler->routine->padControlled = 1;
    m->resources->bowlers.SetAllIdle();
    m->Hud()->HideAll();
    if (CBowlingHuman* w = m->waitingBowler)
        if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->StopVoice(w->character, m->reactionVoice);
    m->FadeOut(30);
}

void CBowlingSeqMng::UpdateRestart() {
    CBowlingManager* m = m_manager;
    if (seq.done == 0) {
        if (m->IsFadeOutDone()) {
            seq.done = 1;
            m->effectCameras->Start(3);
        }
        return;
    }
    m->FadeIn(30);
    if (m->IsFadeInDone()) RestartGame();
}

void CBowlingSeqMng::EnterHeatAction() {
    CBowlingManager* m = m_manager;
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    CBowlingHActManager* h = m->HeatActions();
    if (CBowlingHuman* b = m->currentBowler; b != nullptr && h != nullptr) {
        // A bowler with a model of its own shows it in the scene instead of the character's.
        h->bowlerName = b->modelName;
        h->Request(b->character, b->hasCustomModel);
    }
}

void CBowlingSeqMng::UpdateHeatAction() {
    CBowlingManager* m = m_manager;
    if (m->HeatActions() != nullptr && m->HeatActions()->IsBusy()) return;
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    m->effectCameras->Start(3);
    ChangeTo(Seq_Aim);
}

}  // namespace mng_bowling
