// The round phases of the manager: the holes in turn with the score card between them, the mode's final
// card, and the end of the game that records the results and finishes the mission.
#include "src/minigame/19Golf/golf_manager.h"

#include "engine/gs/target_packets.h"
#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/minigame/minigame_pads.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"

#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mng_golf {
namespace {

// The three cues go through RoundCue. FinishHole plays the first at each recorded hole; the Good
// and Other pair is chosen by the result in EndNearestPin and ReportPlacingOutcome, while
// ReportHeadToHeadOutcome uses the Good one whatever the outcome.
constexpr uint32_t kRoundCueHoleRecorded = 0x278001A;
constexpr uint32_t kRoundCueGood = 0x2780016;
constexpr uint32_t kRoundCueOther = 0x2780017;
constexpr int32_t kRoundFlagFirstPlace = 483;  // 483-485: first to third place
constexpr int32_t kRoundFlagUnderPar = 469;
constexpr int32_t kRoundFlagFiveUnder = 470;
constexpr int32_t kRoundFlagChallengeWon = 1393;
constexpr int32_t kRoundTwoPlayerBit = 972;
constexpr int32_t kRoundLowestTotal = -30;
constexpr int32_t kRoundLowTotalTaken = -27;
constexpr float kRoundDistanceCap = 999.9f;
constexpr int32_t kRoundPointsCap = 9999;
// Equals the 120 frames QuitRound gives its closing fade, so UpdateFinish records nothing until
// that fade has had its time. Change the two together.
constexpr uint32_t kRoundFinishFrames = 120;
constexpr int32_t kRoundSetupTalk = 0x1EE0468;
constexpr int32_t kRoundSetupTalkList = 17;

void RoundCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 18); }

void RoundSetFlag(int32_t n, int32_t on) { CScenarioState::SetNamedFlag(n, on); }

bool RoundFlag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

float RoundClampDistance(float v) { return v < 0.0f ? 0.0f : (v > kRoundDistanceCap ? kRoundDistanceCap : v); }

void RoundFade(int32_t level, float frames) { CMissionCommand(GetCurrentMission()).FadeScreen(level, frames, 0, 0); }

}  // namespace

// Gives the score relative to par: 5 strokes on a par 4 hole give 1, 3 strokes give -1. The table
// is read only for holes 0 to 9; a higher number gives 0 instead of reading past it.
int32_t CGolfManager::StrokesToPar(int32_t strokes, uint32_t hole) { return hole < 10 ? strokes - kHolePar[hole] : 0; }

// The card of the mode between holes (the nearest pin keeps the card it has).
void CGolfManager::SelectModeCard() {
    if (m_score == nullptr) return;
    m_score->ShowModeCard(m_mode, false);
    if (m_mode == kGolfModeVersus) m_score->m_opponentIndex = m_play != nullptr ? m_play->m_partnerCharacter : 0;
}

// Waits 60 calls with the course idling and sets the hole up on the 61st. That matches the
// 60-frame fade which UpdateStartMatch and ToggleScoreCard start before they switch here.
void CGolfManager::UpdateNextHole() {
    ++m_frames;
    if (m_play != nullptr) m_play->UpdateIdle();
    if (m_frames <= 60) return;
    if (m_play != nullptr) m_play->SetupHole();
    if (m_score != nullptr) {
        m_score->HideAll();
        m_score->ShowCardView(m_mode);
    }
    // ToggleScoreCard comes back to this phase without clearing the counter, so it has to be left
    // at zero here for the next wait to last its full 60 frames.
    m_frames = 0;
    m_drawHandler = &CGolfManager::DrawRound;
    m_updateHandler = &CGolfManager::UpdateRound;
}

void CGolfManager::UpdateRound() {
    if (m_score != nullptr) m_score->HideAll();
    if (m_play != nullptr) m_play->Update();
}

// The stricter of the two talk tests: a talk may start and none is running. The set-up phases use
// it to wait until their last request has been answered or closed. Without a talk action it is
// false, so those phases keep waiting.
bool CGolfManager::IsTalkFree() {
    const CCCC* talk = g_pActionManager != nullptr ? dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)) : nullptr;
    return talk != nullptr && talk->CanStartTalk() && !talk->IsTalkBusy();
}

// The same talk number is the handle RoundCancelSetupTalk cancels by, so the two must stay in
// step. The variant picks the text: 0 asks for the number of players, 1 is used for the notices.
// With no talk action the request is dropped.
void CGolfManager::RequestSetupTalk(int32_t variant) {
    if (CCCC* talk = g_pActionManager != nullptr ? dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)) : nullptr)
        talk->RequestTalk(kRoundSetupTalk, uint16_t(variant), kRoundSetupTalkList, kRoundSetupTalk, 1);
}

// Weaker than IsTalkFree, as it does not look at whether a talk is still busy. It guards the two
// phases that only need to start a talk, not to see an earlier one end.
static bool RoundTalkCanStart() {
    const CCCC* talk = g_pActionManager != nullptr ? dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)) : nullptr;
    return talk != nullptr && talk->CanStartTalk();
}

static void RoundCancelSetupTalk() {
    if (CCCC* talk = g_pActionManager != nullptr ? dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)) : nullptr)
        talk->CancelTalk(kRoundSetupTalk);
}

// True once the message window exists, is open and is steady. The pad claims wait for this, so a
// claim does not begin before its prompt can be read.
static bool RoundTalkWindowShown() {
    const auto* window = g_pActionManager != nullptr ? dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId)) : nullptr;
    return window != nullptr && window->IsOpen() != 0 && IsTalkWindowSteady();
}

// Every set-up frame clears the screen and keeps the course still.
static void RoundSetupFrame(CGolfPlay* play) {
    vqd::gs_clear(7, 0);
    if (play != nullptr) play->UpdateIdle();
}

// First step of the set-up chain, in which each phase hands over by replacing m_updateHandler:
// ask, read the answer, then claim pad 1, start the match and go to UpdateNextHole. Two players
// add UpdateWaitPad1 and UpdateClaimPad2 in between; too few pads lead through UpdateAskAgain and
// UpdateWaitAskAgain back here.
void CGolfManager::UpdateAskPlayers() {
    RoundSetupFrame(m_play);
    if (!RoundTalkCanStart()) return;
    RequestSetupTalk(0);
    m_updateHandler = &CGolfManager::UpdateReadAnswer;
}

void CGolfManager::UpdateReadAnswer() {
    RoundSetupFrame(m_play);
    if (!IsTalkFree()) return;
    // The counter is read only after IsTalkFree has passed, because before that the talk may still
    // be waiting for its answer.
    const int32_t answer = CScenarioState::GetCounter(0);
    // Two players need two connected pads. This return comes before m_players or the rival is
    // changed, so the question can be asked again from the same state.
    if (answer == 2 && ConnectedPadCount() < 2) {
        m_updateHandler = &CGolfManager::UpdateAskAgain;
        return;
    }
    // Any answer but 2 is one player.
    m_players = answer == 2 ? 2 : 1;
    // The raw answer is passed on here, not the 1 or 2 kept in m_players.
    if (m_play != nullptr) m_play->SetRivalController(answer);
    if (m_players == 2) {
        SetSecondPadFlag(true);
        m_listener2 = m_play != nullptr ? m_play->m_listener2 : nullptr;
    }
    // UpdateClaimPad1 takes both fields as its own step markers and must find them at zero, or it
    // would skip its talk request.
    m_padClaimStarted = 0;
    m_frames = 0;
    m_updateHandler = &CGolfManager::UpdateClaimPad1;
}

void CGolfManager::UpdateAskAgain() {
    RoundSetupFrame(m_play);
    if (!RoundTalkCanStart()) return;
    RequestSetupTalk(1);
    m_updateHandler = &CGolfManager::UpdateWaitAskAgain;
}

// Goes back to the question itself, not to the answer, so the pads are counted again after the
// player has had a chance to connect one.
void CGolfManager::UpdateWaitAskAgain() {
    RoundSetupFrame(m_play);
    if (IsTalkFree()) m_updateHandler = &CGolfManager::UpdateAskPlayers;
}

// m_frames is a marker here, not a clock: 0 means the prompt has not been requested, 1 that it
// has. Calls made while the window is still opening therefore do not request it again.
void CGolfManager::UpdateClaimPad1() {
    RoundSetupFrame(m_play);
    if (m_frames == 0) {
        if (!IsTalkFree()) return;
        SetTalkParamA(1);
        SetTalkParamB(0);
        RequestSetupTalk(1);
        SetTwoPlayerSetupFlag(true);
        // Done once, ahead of the first claim. UpdateClaimPad2 does not repeat it, since by then
        // player one has already been through a claim.
        ClearAssignedPads();
        m_frames = 1;
    }
    if (m_padClaimStarted == 0 && RoundTalkWindowShown()) {
        StartPadAssignment(0);
        m_padClaimStarted = 1;
    }
    // Reached with 0 only while the prompt is not yet steady. Once the claim has started, the same
    // call carries on, clears both markers for the next phase and picks the path for one or two
    // players.
    if (m_padClaimStarted == 0) return;
    m_padClaimStarted = 0;
    m_frames = 0;
    m_updateHandler = m_players == 2 ? &CGolfManager::UpdateWaitPad1 : &CGolfManager::UpdateStartMatch;
}

// Player one's claim must finish before player two's starts. The prompt is cancelled because
// UpdateClaimPad2 waits for IsTalkFree before it requests its own.
void CGolfManager::UpdateWaitPad1() {
    RoundSetupFrame(m_play);
    if (!PadAssignmentFinished()) return;
    RoundCancelSetupTalk();
    m_updateHandler = &CGolfManager::UpdateClaimPad2;
}

// Works like the first claim, with m_frames again marking the request as made, but with the two
// talk parameters swapped from 1 and 0 to 0 and 1.
void CGolfManager::UpdateClaimPad2() {
    RoundSetupFrame(m_play);
    if (m_frames == 0) {
        if (!IsTalkFree()) return;
        SetTalkParamA(0);
        SetTalkParamB(1);
        RequestSetupTalk(1);
        m_frames = 1;
    }
    if (!RoundTalkWindowShown()) return;
    StartPadAssignment(1);
    m_frames = 0;
    m_updateHandler = &CGolfManager::UpdateStartMatch;
}

// Waits for the last claim started: pad 1's with two players, pad 0's with one. Only then are the
// talk parameters and the set-up flag put back and the fade started. The counter is zeroed so that
// UpdateNextHole waits out the whole fade.
void CGolfManager::UpdateStartMatch() {
    RoundSetupFrame(m_play);
    if (!PadAssignmentFinished()) return;
    SetTalkParamA(0);
    SetTalkParamB(0);
    SetTwoPlayerSetupFlag(false);
    SetPadAssignmentDone(true);
    RoundFade(1, 60.0f);
    if (m_play != nullptr) m_play->SetStageFlag(0);
    RoundCancelSetupTalk();
    m_frames = 0;
    m_updateHandler = &CGolfManager::UpdateNextHole;
}

void CGolfManager::DrawRound() {
    if (m_play != nullptr) m_play->Draw();
}

// The order of the tests matters. With the delay run out the HUD is hidden; during the delay a
// card opened from the round still gets the world aids, and the nearest-pin result still gets its
// rings, which is why the score's draw handler is compared.
void CGolfManager::DrawCard() {
    if (m_play == nullptr) return;
    if (m_cardDelay == 0)
        m_play->HideHud();
    else if (m_menuOpen == 1)
        m_play->DrawWorldAids();
    else if (m_score != nullptr && m_score->m_drawHandler == &CGolfScore::DrawChallengeResult)
        m_play->DrawPracticeRings();
}

// While m_cardDelay is above zero a call only counts down and the score is not updated. With a
// delay of 1 the score's first update comes on the second call.
void CGolfManager::UpdateCard() {
    if (m_cardDelay != 0)
        --m_cardDelay;
    else if (m_score != nullptr)
        m_score->Update();
    // The card's update may have ended the game or gone back to the round.
    if (m_play == nullptr || m_updateHandler != &CGolfManager::UpdateCard) return;
    m_play->ShowGolfersAfterCard();
    if (m_play->m_teammate != nullptr) m_play->m_teammate->RefreshIdle();
    // m_golfersHeld is set by the phases that pose or freeze the golfers for a result; idling them
    // here as well would go on stepping them.
    if (m_golfersHeld == 0) m_play->UpdateIdle();
}

// The hole is recorded under m_hole before that number moves on, so everything that refers to the
// hole just played must stay above the advance. The two match modes record both sides, the others
// a single score together with the mode.
void CGolfManager::FinishHole() {
    m_menuOpen = 0;
    RoundCue(kRoundCueHoleRecorded);
    if (m_score != nullptr && m_play != nullptr) {
        const int32_t g1 = m_play->m_golfer1 != nullptr ? m_play->m_golfer1->m_stroke : 0;
        if (m_mode == kGolfModeVersus)
            m_score->RecordMatchHole(int32_t(m_hole), StrokesToPar(g1, m_hole), StrokesToPar(m_play->GetPartnerStrokes(), m_hole));
        else if (m_mode == kGolfModeTwoPlayer)
            m_score->RecordMatchHole(int32_t(m_hole), StrokesToPar(g1, m_hole),
                                     StrokesToPar(m_play->m_golfer2 != nullptr ? m_play->m_golfer2->m_stroke : 0, m_hole));
        else
            m_score->RecordHole(int32_t(m_hole), StrokesToPar(g1, m_hole), m_mode);
    }
    // Must be set before m_hole is advanced below, since the card shows results up to the hole
    // just finished.
    if (m_score != nullptr) m_score->m_lastHole = int32_t(m_hole);
    bool last = false;
    if (m_hole < 9) {
        if (m_mode == kGolfModeTwoPlayer && m_hole == 3) {
            // The two-player match ends after hole 3; its golfers keep being stepped under the final card.
            last = true;
            m_golfersHeld = 0;
        } else {
            ++m_hole;
            // Doubles leaves out holes 2, 5 and 8 by stepping twice. From hole 1 the order is 1,
            // 3, 4, 6, 7, 9: after 4 the first step gives 5, the second 6.
            if (m_mode == kGolfModeDoubles && (m_hole == 2 || m_hole == 5 || m_hole == 8)) ++m_hole;
        }
    } else {
        // After hole 9 the number is not advanced and the golfers are held. Only the competition
        // asks for its final card at this point.
        m_golfersHeld = 1;
        last = m_mode == kGolfModeCompetition;
    }
    if (m_score != nullptr) {
        m_score->ShowHoleView(m_mode, last);
        m_score->m_frameCount = 0;
    }
    m_updateHandler = &CGolfManager::UpdateCard;
    m_drawHandler = &CGolfManager::DrawCard;
    m_cardDelay = 1;
    // Repeats the golfer steps of UpdateCard for the current frame, as that handler first runs on
    // the next update.
    if (m_play != nullptr) {
        m_play->ShowGolfersAfterCard();
        if (m_play->m_teammate != nullptr) m_play->m_teammate->RefreshIdle();
        if (m_golfersHeld == 0) m_play->UpdateIdle();
    }
    if (m_score != nullptr) m_score->ResetAll();
}

// The versus ends after hole 3 as a match: recorded on both sides, the final versus card at once. The
// opponent's own ending comes here too.
void CGolfManager::EndRoundAfterHole() {
    // Uses the current golfer's strokes where FinishHole uses m_golfer1's. The hole is recorded
    // before ShowFinalCard, so the final card already includes it.
    m_menuOpen = 0;
    if (m_score != nullptr) {
        const int32_t mine = m_play != nullptr && m_play->m_currentGolfer != nullptr ? m_play->m_currentGolfer->m_stroke : 0;
        const int32_t hers = m_play != nullptr ? m_play->GetPartnerStrokes() : 0;
        m_score->RecordMatchHole(int32_t(m_hole), StrokesToPar(mine, m_hole), StrokesToPar(hers, m_hole));
    }
    ShowFinalCard(kGolfModeVersus);
}

// The last hole recorded, the final card shown at once over a held round.
void CGolfManager::ShowFinalCard(int32_t mode) {
    if (m_score != nullptr) {
        m_score->m_lastHole = int32_t(m_hole);
        m_score->ShowHoleView(mode, true);
        m_score->m_frameCount = 0;
    }
    m_updateHandler = &CGolfManager::UpdateCard;
    m_drawHandler = &CGolfManager::DrawCard;
    m_cardDelay = 0;
    if (m_score != nullptr) m_score->ResetAll();
    m_golfersHeld = 1;
}

// Records the last hole for one side and always passes the doubles mode, whatever m_mode holds.
void CGolfManager::EndRound() {
    m_menuOpen = 0;
    if (m_score != nullptr) {
        const int32_t mine = m_play != nullptr && m_play->m_currentGolfer != nullptr ? m_play->m_currentGolfer->m_stroke : 0;
        m_score->RecordHole(int32_t(m_hole), StrokesToPar(mine, m_hole), kGolfModeDoubles);
    }
    ShowFinalCard(kGolfModeDoubles);
}

void CGolfManager::EndNearestPin() {
    m_golfersHeld = 1;
    const int32_t points = m_score != nullptr ? m_score->GetChallengeTotal() : 0;
    // Four reactions by points: below 300, 300 to 549, 550 to 749, and 750 up. 560 points give
    // reaction 3, so the Good cue plays and, with a mission partner, the third entry of lines.
    const int32_t reaction = points < 300 ? 1 : (points < 550 ? 2 : (points < 750 ? 3 : 4));
    RoundCue(reaction <= 2 ? kRoundCueOther : kRoundCueGood);
    if (m_partnerKind == kGolfPartnerMission) {
        const uint32_t lines[4] = {0x2E40006, 0x2E40003, 0x2E40002, 0x2E40000};
        RoundCue(lines[reaction - 1]);
    }
    if (m_play != nullptr) m_play->PoseRoundResult(2, reaction);
    // The handlers are set directly, without ShowHoleView. DrawCard recognises this very draw
    // handler and keeps the practice rings for the one delay frame.
    if (m_score != nullptr) {
        m_score->m_updateHandler = &CGolfScore::UpdateResult;
        m_score->m_drawHandler = &CGolfScore::DrawChallengeResult;
        m_score->m_frameCount = 0;
    }
    m_drawHandler = &CGolfManager::DrawCard;
    m_updateHandler = &CGolfManager::UpdateCard;
    if (m_score != nullptr) m_score->ResetAll();
    m_cardDelay = 1;
}

// Opens the card over a hole in play. The first two UpdateCard calls only count down, and
// m_menuOpen lets DrawCard keep the world aids until then. It also tells ToggleScoreCard to return
// to the same hole.
void CGolfManager::OpenScoreCard() {
    m_menuOpen = 1;
    m_cardDelay = 2;
    if (m_score != nullptr) {
        m_score->m_updateHandler = &CGolfScore::UpdateInPlayCard;
        m_score->m_frameCount = 0;
    }
    m_updateHandler = &CGolfManager::UpdateCard;
    m_drawHandler = &CGolfManager::DrawCard;
    if (m_score != nullptr) m_score->ResetAll();
    if (m_play != nullptr) m_play->UpdateIdle();
}

// Three ways to leave the card. One opened during play resumes the same hole; the nearest pin sets
// up its next shot without a fade; the other modes fade and go through UpdateNextHole to set up
// the next hole.
void CGolfManager::ToggleScoreCard() {
    if (m_menuOpen == 1) {
        if (m_score != nullptr) m_score->HideAll();
        SelectModeCard();
        m_updateHandler = &CGolfManager::UpdateResume;
        if (m_play != nullptr) m_play->m_subFrames = 0;
    } else if (m_mode == kGolfModeNearestPin) {
        if (m_score != nullptr) m_score->HideAll();
        m_updateHandler = &CGolfManager::UpdateResume;
        if (m_play != nullptr) {
            m_play->SetupPracticeShot();
            m_play->m_subFrames = 0;
            m_play->Update();
        }
    } else {
        RoundFade(1, 60.0f);
        m_updateHandler = &CGolfManager::UpdateNextHole;
    }
}

// Lasts a single frame: the golfer is brought back to address before UpdateRound takes over on the
// next update.
void CGolfManager::UpdateResume() {
    if (m_play != nullptr) m_play->UpdateReturnToAddress();
    if (m_score != nullptr) m_score->HideAll();
    if (m_play != nullptr) m_play->UpdateIdle();
    m_frames = 0;
    m_updateHandler = &CGolfManager::UpdateRound;
}

// Maps the rank to a pose: first gives 4, second and third 3, fourth to sixth 2. Anything else
// gives 1, including the 0 used when there is no score. Only first place gets the Good cue.
void CGolfManager::ReportPlacingOutcome() {
    const int32_t rank = m_score != nullptr ? m_score->PlayerRank() : 0;
    int32_t reaction = 1;
    if (rank == 1)
        reaction = 4;
    else if (rank >= 2 && rank <= 3)
        reaction = 3;
    else if (rank >= 4 && rank <= 6)
        reaction = 2;
    RoundCue(rank == 1 ? kRoundCueGood : kRoundCueOther);
    if (m_play != nullptr) m_play->PoseRoundResult(1, reaction);
    m_golfersHeld = 1;
}

void CGolfManager::ReportHeadToHeadOutcome() {
    RoundCue(kRoundCueGood);
    const int32_t mine = m_score != nullptr ? m_score->PlayerRank() : 0;
    const int32_t hers = m_score != nullptr ? m_score->OpponentRank() : 0;
    // Equal ranks are a draw and give 2; otherwise first place gives 4 and second 1. Without a
    // score both ranks are 0, which counts as a draw.
    const int32_t reaction = mine == hers ? 2 : (mine == 1 ? 4 : 1);
    if (m_play != nullptr) m_play->PoseRoundResult(3, reaction);
    m_golfersHeld = 1;
}

// Starts the closing fade and clears the counter that UpdateFinish measures it with. Nothing is
// recorded yet.
void CGolfManager::QuitRound() {
    if (m_play != nullptr) {
        m_play->HideHud();
        if (m_play->m_teammate != nullptr) m_play->m_teammate->RefreshIdle();
    }
    if (m_score != nullptr) m_score->HideAll();
    RoundFade(1, 120.0f);
    snd_stream::Stop(m_ambience, 60);
    m_frames = 0;
    m_updateHandler = &CGolfManager::UpdateFinish;
}

// Does nothing but refresh the teammate for 120 calls, then on the 121st writes flags and records
// and ends the mission. Doubles has no case of its own in the switch and leaves no record there.
void CGolfManager::UpdateFinish() {
    if (m_play != nullptr && m_play->m_teammate != nullptr) m_play->m_teammate->RefreshIdle();
    if (++m_frames <= kRoundFinishFrames) return;
    RoundSetFlag(kGolfFlagFinished, 1);
    int32_t total = GetScoreTotal();
    // A total below -30 is taken as -27, so -31 becomes -27 while -30 passes unchanged.
    if (total < kRoundLowestTotal) total = kRoundLowTotalTaken;
    const int32_t rawPoints = m_score != nullptr ? m_score->GetChallengeTotal() : 0;
    const int32_t points = rawPoints < 0 ? 0 : (rawPoints > kRoundPointsCap ? kRoundPointsCap : rawPoints);
    GolfSaveBlock save = GetGolfSaveBlock();
    const int32_t holder = GetCurrentProtagonist();
    switch (m_mode) {
    case kGolfModeCompetition: {
        const int32_t rank = m_score != nullptr ? m_score->PlayerRank() : 0;
        if (rank >= 1 && rank <= 3) RoundSetFlag(kRoundFlagFirstPlace + rank - 1, 1);
        // Level par counts too: a total of 0 sets the first flag, and -5 or lower sets both.
        if (total < 1) RoundSetFlag(kRoundFlagUnderPar, 1);
        if (total < -4) RoundSetFlag(kRoundFlagFiveUnder, 1);
        // Lower is better, and an equal total leaves the earlier record and its holder in place.
        if (total < save.BestScore()) save.SetBestScore(total, holder);
        if (m_score != nullptr) {
            const struct {
                int32_t record;
                float value;
            } distances[] = {{kGolfLongestDrive, m_score->m_longestDrive},
                             {kGolfLongestPutt, m_score->m_longestPutt},
                             {kGolfLongestChipIn, m_score->m_longestChipIn}};
            // Only a strictly longer distance replaces a record, and the stored value is capped at
            // 999.9.
            for (const auto& d : distances)
                if (d.value > save.DistanceRecord(d.record)) save.SetDistanceRecord(d.record, RoundClampDistance(d.value), holder);
        }
        break;
    }
    case kGolfModeNearestPin:
        // The marker for no record is tested apart, so a first result of 0 points is still stored.
        if (save.BestPoints() == kGolfNoBestPoints || points > save.BestPoints()) save.SetBestPoints(points, holder);
        break;
    case kGolfModeVersus:
        // The versus round turned the select-pause menu off at each hole; the game after it finds it on again.
        ResetSelectPauseOptions();
        break;
    case kGolfModeTwoPlayer: SetMinigameCompletionBit(kRoundTwoPlayerBit); break;
    default: break;
    }
    // The competition flag is tested first and without regard to the mode, so it decides when both
    // story flags are set. Here +2 wins and +3 does not; the nearest pin needs 500 points. Winning
    // clears the challenge flag, losing sets it.
    if (RoundFlag(kGolfFlagStoryCompetition)) {
        if (total >= 3) {
            RoundSetFlag(kGolfFlagStoryChallenge, 1);
        } else {
            RoundSetFlag(kRoundFlagChallengeWon, 1);
            RoundSetFlag(kGolfFlagStoryChallenge, 0);
        }
    } else if (RoundFlag(kGolfFlagStoryNearestPin) && m_mode == kGolfModeNearestPin) {
        if (points >= 500) {
            RoundSetFlag(kRoundFlagChallengeWon, 1);
            RoundSetFlag(kGolfFlagStoryChallenge, 0);
        } else {
            RoundSetFlag(kGolfFlagStoryChallenge, 1);
        }
    }
    // Comes after the flags and records, so whatever follows the mission's end finds them written.
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    // The handler is still UpdateFinish, so a counter left above 120 would run the recording again
    // on the next call.
    m_frames = 0;
}

}  // namespace mng_golf
