// The bowling game's set-up from the story state, the evaluation of each throw once the pins have
// settled, the frame bookkeeping, and the records, story flags and trophy written at the end.
#include "src/minigame/07Bowling/bowling_helpers.h"
#include "src/minigame/07Bowling/bowling_manager.h"
#include "src/minigame/07Bowling/bowling_sound.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"

namespace mng_bowling {

namespace {

bool Named(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
void SetNamed(int32_t n, int32_t value) { CScenarioState::SetNamedFlag(n, value); }

void PlaySe(int32_t se) {
    if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->PlaySe(se);
}

// A total after the last frame, or -1 while it cannot be computed.
int32_t FinalTotal(const CBowlingScore& score, int32_t framesPerGame) {
    // Frame indices start at 0, so a ten-frame game reads index 9. Anything outside 0-300 becomes
    // -1, the one value callers need to test for.
    const int32_t total = score.GetFrameTotal(0, framesPerGame - 1);
    return total >= 0 && total <= 300 ? total : -1;
}

}  // namespace

// With none of the flags set, storyMatch and its variant stay as they were. The loop does not stop
// at a hit, so the last one wins: with 1363 and 1391 both set the variant is 2.
void CBowlingManager::ReadStoryMatch() {
    const int32_t variants[3][2] = {{1363, 0}, {1364, 1}, {1391, 2}};
    for (const auto& v : variants)
        if (Named(v[0])) {
            storyMatch = 1;
            storyMatchVariant = v[1];
        }
    // The match starts out recorded as not won. SetStoryMatchResult turns both flags round on a
    // win, so a lost or drawn match needs no write of its own.
    if (storyMatch != 0) {
        SetNamed(1393, 0);
        SetNamed(1394, 1);
    }
}

// ReadStoryMatch has to run first, because storyMatch takes part in choosing mode 1. Without flag
// 536 or 537 framesPerGame keeps its value.
void CBowlingManager::ReadGameMode() {
    if (Named(536)) {
        framesPerGame = 3;
    } else if (Named(537)) {
        framesPerGame = 10;
    }
    // The order of the tests is the priority when several flags are set: 504 together with 505
    // gives mode 0. If none applies, gameMode is left alone.
    if (Named(506)) {
        gameMode = 2;
    } else if (Named(626)) {
        gameMode = 3;
    } else if (Named(504)) {
        gameMode = 0;
    } else if (Named(505) || storyMatch != 0) {
        gameMode = 1;
    } else if (Named(1050)) {
        gameMode = 4;
    }
    if (Named(2) || Named(3)) {
        practicePending = 0;
    } else if (gameMode == 0 || gameMode == 1 || gameMode == 3) {
        if (g_pSaveData != nullptr && g_pSaveData->TakeBowlingFirstPractice()) practicePending = 1;
    }
}

void CBowlingManager::ReadCharacters() {
    // Anything but 0-3 becomes 19, the number PlaceBowlers takes as no bowler.
    auto protagonist = [](int32_t c) { return c >= 0 && c <= 3 ? c : 19; };
    if (gameMode == 3) {
        playerCharacter = protagonist(GetPlayerSlotChoice(0));
        opponentCharacter = protagonist(GetPlayerSlotChoice(1));
        return;
    }
    playerCharacter = protagonist(GetCurrentProtagonist());
    if (gameMode != 1) return;
    static constexpr int32_t kOpponents[][2] = {{534, 7},  {535, 6},  {524, 13}, {525, 9},  {526, 10}, {527, 11},
                                                {528, 14}, {529, 12}, {530, 15}, {531, 16}, {532, 17}, {533, 18}};
    // The first match in table order decides, and a story match counts as flag 535, giving
    // opponent 6 unless 534 is set. Without a match opponentCharacter stays unchanged.
    for (const auto& o : kOpponents)
        if (Named(o[0]) || (o[0] == 535 && storyMatch != 0)) {
            opponentCharacter = o[1];
            return;
        }
}

// The player goes in before the opponent, so on an empty list the player gets playerIndex 0 and
// the opponent 1. The trophy test in EvaluateThrow and the target pin in ApplyFrameRules rely on
// that index.
void CBowlingManager::PlaceBowlers() {
    if (resources == nullptr) return;
    CBowlingHumanList& list = resources->bowlers;
    const bool twoPlayers = gameMode == 3;
    if (playerCharacter != 19) {
        const int32_t at = list.AddBowler(playerCharacter, twoPlayers ? GetPlayerModelName(0) : nullptr);
        playerBowlerSlot = at;
        if (CBowlingHuman* b = list.Get(at)) {
            if (twoPlayers) b->nameIndex = 4;
            b->PlaySlot(0);
            b->routine->padControlled = 1;
            b->isPlayer = 1;
        }
    }
    if (opponentCharacter != 19) {
        const int32_t at = list.AddBowler(opponentCharacter, twoPlayers ? GetPlayerModelName(1) : nullptr);
        opponentBowlerSlot = at;
        if (CBowlingHuman* b = list.Get(at)) {
            b->PlaySlot(0);
            if (twoPlayers) {
                b->nameIndex = 5;
                b->isPlayer = 1;
                b->routine->padControlled = 1;
            } else {
                b->routine->padControlled = 0;
                b->routine->styles = ThrowStyles() != nullptr ? ThrowStyles()->GetSet(b->styleLevel) : nullptr;
            }
            if (opponentCharacter >= 9 && opponentCharacter <= 18) hostessOpponent = 1;
            if (opponentCharacter == 6) b->routine->level = storyMatchVariant == 0 ? 1 : storyMatchVariant == 1 ? 2 : 3;
        }
    }
}

// Turns the state of the pins into a score entry, then into the bowler's pose, voice, sound and
// banner. It must run before ApplyFrameRules, which reads the result code and standing mask of
// this throw.
void CBowlingManager::EvaluateThrow() {
    CLane* lane = PlayerLane();
    if (lane == nullptr) return;
    reactionMotion = kBowlerNoSlot;
    reactionVoice = 7;
    const int32_t knocked = lane->pinSet.UpdateFallenMask(resources->stage.GetShape(kStageShapeDeck)->quad);
    lastThrowStanding = lane->pinSet.standingMask;
    CBowlingScore& score = Score();
    // RecordThrow is given neither frame nor throw, so both cursors have to be set before it.
    score.SetCurrentFrame(frameCounter);
    score.SetCurrentThrow(throwIndex);
    score.RecordThrow(knocked, lastThrowStanding);
    CBowlingScreen* hud = Hud();
    hud->ShowPinIndicator(lastThrowStanding);

    if (effectCameras != nullptr) effectCameras->Start(1);
    // Slot 3 stays for a cleared deck. In the scored modes a miss takes slot 4 and a partial hit
    // slot 2, while in modes 2 and 4 any pin left standing counts as a miss. An object of -1 shows
    // no banner.
    int32_t slot = 3, voice = 3, object = -1, run = 0;
    const bool clear = lastThrowStanding == 0;
    if (gameMode == 2) {
        if (!clear) {
            // Entry 10 takes the latest result and lies outside the ten entries that
            // CountClearedSplits counts.
            splitResults[10] = 0;
            PlaySe(27);
            slot = 4;
        } else {
            splitResults[10] = 1;
            splitLayoutInPlay = splitCursor;
            PlaySe(28);
            voice = 1;
            object = 26;
        }
    } else if (gameMode == 4) {
        if (!clear) {
            // The mask is kept, not the number of pins: pins 0 and 9 left standing are stored as
            // 513.
            rankingPins = int32_t(lastThrowStanding);
            PlaySe(27);
            slot = 4;
        } else {
            ++rankingRun;
            PlaySe(28);
            voice = 1;
            object = 24;
        }
    } else if (gameMode == 0 || gameMode == 1 || gameMode == 3) {
        const int32_t code = score.GetCurrentResultCode();
        if (code == 0) {
            PlaySe(27);
            slot = 4;
            reactionMotion = 7;
            reactionVoice = 6;
        } else if (code == kScoreSpare) {
            PlaySe(29);
            voice = 2;
            object = 25;
            reactionMotion = 9;
            reactionVoice = 5;
        } else if (code == kScoreStrike) {
            run = score.CountStrikeRun();
            if (run == 3 && currentBowler != nullptr && currentBowler->playerIndex == 0 && gameMode != 3)
                UnlockTrophy(30);
            PlaySe(28);
            voice = 1;
            // A perfect game has two strikes more than it has frames, as the last frame allows
            // three throws: 12 in ten frames, 5 in three.
            object = run == framesPerGame + 2 ? 38 : 24;
            reactionMotion = 8;
            reactionVoice = 5;
        } else {
            slot = 2;
            voice = 4;
            reactionMotion = 7;
            reactionVoice = 6;
        }
    }
    if (currentBowler != nullptr) {
        if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->PlayVoice(currentBowler->character, voice);
        currentBowler->PlaceAtStance(1);
        currentBowler->PlaySlot(slot);
    }
    hud->ShowStrikeCount(run);
    if (object >= 0) hud->Show(object, 1);  // unhidden, then its banner animation
}

// frameCounter counts from 0: in a ten-frame game this holds at 9 and IsGameOver from 10 on. Mode
// 2 is not ended by the frame count.
bool CBowlingManager::IsLastFrame() const { return frameCounter + 1 == framesPerGame && gameMode != 2; }

bool CBowlingManager::IsGameOver() const { return frameCounter >= framesPerGame && gameMode != 2; }

int32_t CBowlingManager::CountClearedSplits() const {
    int32_t n = 0;
    for (int32_t i = 0; i < 10; ++i) n += splitResults[i] == 1 ? 1 : 0;
    return n;
}

// Pins missing from the rack become 10, the list is shuffled and the first entry other than 10 is
// chosen. Mask 5 gives 0, 10, 2, 10 and so on, hence pin 0 or 2. An empty mask leaves targetPin as
// it is.
void CBowlingManager::PickTargetPin() {
    CLane* lane = PlayerLane();
    if (lane == nullptr) return;
    int32_t list[10];
    for (int32_t i = 0; i < 10; ++i) list[i] = (lane->setter.pinMask & (1u << i)) != 0 ? i : 10;
    ShuffleInts(list, 10, 100);
    for (int32_t pin : list)
        if (pin != 10) {
            targetPin = pin;
            if (CBowlingPin* p = lane->pinSet.pins[pin]) p->SetModel(10);
            return;
        }
}

// Needs the standing mask of the throw just evaluated. The final 10 means no target, so a second
// call does nothing.
void CBowlingManager::ResolveTargetPin() {
    CLane* lane = PlayerLane();
    if (lane == nullptr || targetPin < 0 || targetPin > 9) return;
    if ((lane->pinSet.standingMask & (1u << targetPin)) == 0) targetPinHit = 1;
    if (CBowlingPin* p = lane->pinSet.pins[targetPin]) p->SetModel(0);
    targetPin = 10;
}

// Decides whether the bowler goes on, requests the next pins and returns the next sequence. Until
// it is raised near the end, throwIndex still names the throw just rolled.
int32_t CBowlingManager::ApplyFrameRules(bool* frameOver) {
    CLane* lane = PlayerLane();
    const uint32_t standing = lane != nullptr ? lane->pinSet.standingMask : 0;
    CBowlingScore& score = Score();
    const int32_t player = score.GetCurrentPlayer();
    const int32_t t = throwIndex;
    const int32_t c0 = score.GetResultCode(player, frameCounter, 0);
    const int32_t c1 = score.GetResultCode(player, frameCounter, 1);
    const bool playerBowls = hostessOpponent != 0 && currentBowler != nullptr && currentBowler->playerIndex == 0;
    bool over = false;
    if (!IsLastFrame()) {
        if (t != 0 || c0 == kScoreStrike) {
            over = true;
        } else {
            SetPins(standing, 1);
        }
    } else if (t == 0) {
        if (c0 == kScoreStrike) {
            SetPins(kFullRack, 0);
        } else {
            SetPins(standing, 1);
        }
    } else if (t == 1) {
        // A third throw in the last frame needs a strike or a spare, so 4 and 3 end it. After a
        // strike and a 6 the four remaining pins stay; after two strikes or a spare a full rack
        // comes.
        if (c0 != kScoreStrike && c1 != kScoreStrike && c1 != kScoreSpare) {
            over = true;
        } else if (c1 == kScoreStrike || c1 == kScoreSpare) {
            SetPins(kFullRack, 0);
            if (playerBowls) PickTargetPin();
        } else {
            SetPins(standing, 1);
        }
    } else {
        over = true;
        if (playerBowls) ResolveTargetPin();
    }
    ++throwIndex;
    score.SetCurrentThrow(throwIndex);
    *frameOver = over;
    if (!over) return Seq_Stance;
    // The frame advances only after the last bowler in the list: of two bowlers, index 1 does it
    // (1 + 1 == 2) and index 0 does not.
    if (currentBowler != nullptr && resources != nullptr &&
        uint32_t(currentBowler->playerIndex + 1) == resources->bowlers.Count())
        ++frameCounter;
    if (IsGameOver()) return Seq_GameOver;
    SetPins(kFullRack, 0);
    return Seq_Stance;
}

void CBowlingManager::ShowGameResult() {
    CBowlingScreen* hud = Hud();
    if (hud == nullptr || (gameMode != 1 && gameMode != 3)) return;
    const int32_t winner = Score().GetWinner();
    if (winner == 2) {
        hud->Show(35, 1);
    } else if (gameMode == 1) {
        hud->Show(winner == 0 ? 27 : 28, 1);
        PlaySe(winner == 0 ? 30 : 31);
    } else {
        // Both bowlers are pad-controlled in mode 3, so either winner gets the sound that mode 1
        // keeps for the player's win.
        hud->Show(winner == 0 ? 33 : 34, 1);
        PlaySe(30);
    }
}

void CBowlingManager::SaveBestScore() {
    const int32_t total = FinalTotal(Score(), framesPerGame);
    // A sheet whose last total cannot be computed records nothing.
    if (g_pSaveData == nullptr || total < 0) return;
    g_pSaveData->RecordBowlingTotal(framesPerGame, total);
}

void CBowlingManager::SetStoryMatchResult() {
    if (storyMatch == 0 || Score().GetWinner() != 0) return;
    SetNamed(1393, 1);
    SetNamed(1394, 0);
}

void CBowlingManager::SetResultFlags() {
    switch (gameMode) {
    case 0: {
        const int32_t total = FinalTotal(Score(), framesPerGame);
        // A total of 300 sets 502 and not 500 as well; 150-299 sets 500. A lower total, or the -1
        // of an incomplete sheet, sets nothing.
        if (total == 300) {
            SetNamed(502, 1);
        } else if (total >= 150) {
            SetNamed(500, 1);
        }
        break;
    }
    case 1: {
        const int32_t winner = Score().GetWinner();
        // The two flag groups are ordered differently: a win by bowler 1 is 520 and a draw 519,
        // but 105 and 106 in the hostess group.
        SetNamed(winner == 0 ? 518 : winner == 1 ? 520 : 519, 1);
        if (hostessOpponent != 0) SetNamed(winner == 0 ? 104 : winner == 1 ? 105 : 106, 1);
        if (targetPinHit != 0) SetNamed(523, 1);
        break;
    }
    case 2: {
        const int32_t n = CountClearedSplits();
        // One to ten cleared layouts set flags 507 to 516. Zero is left out because 506 itself is
        // the flag by which ReadGameMode selects mode 2.
        if (n >= 1 && n <= 10) SetNamed(506 + n, 1);
        break;
    }
    case 3:
        if (g_pSystemData != nullptr) g_pSystemData->SetMinigameCompletionBit(973);
        break;
    default: break;
    }
}

}  // namespace mng_bowling
