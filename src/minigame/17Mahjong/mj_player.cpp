/*
 * Gives each seat its behaviour through one of three operation tables, which MjOps picks by the
 * player's kind. Human and computer seats pack a decision into a seat word that MjDecodeSeatWord
 * unpacks at once and passes to the rule functions; passive seats call those functions directly.
 * Draws are queued as words too, and the shared counters seqIssued and seqAccepted tell new words
 * from repeats and skips. The remaining code prepares what a seat decides from: opponent profiles,
 * draw wishes, kan options, menu bits and tile groups.
 */
#include "src/minigame/17Mahjong/mj_player.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "src/minigame/17Mahjong/mj_claims.h"
#include "src/minigame/17Mahjong/mj_com.h"
#include "src/minigame/17Mahjong/mj_hand.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_table_tasks.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_wall.h"
#include "src/wanderer/random15.h"

namespace {
// Strategy profiles A-K.
constexpr MjStrategyTable kProfiles[11] = {
    {{100, 100, 100, 100, 100, 50, 100, 25, 25, 50, 100, 25, 25, 100, 25, 90, 0}, 22, {10, 30, 70}, {0, 0, 0}},
    {{100, 100, 100, 100, 100, 50, 100, 25, 25, 100, 100, 50, 50, 100, 75, 90, 50}, 0, {10, 30, 70}, {1, 3, 7}},
    {{100, 100, 100, 100, 100, 50, 100, 25, 25, 100, 100, 50, 50, 100, 75, 10, 90}, 22, {20, 40, 80}, {0, 0, 0}},
    {{100, 100, 100, 100, 100, 50, 100, 25, 25, 100, 100, 50, 50, 100, 100, 90, 50}, 22, {20, 40, 80}, {0, 0, 0}},
    {{100, 100, 100, 100, 100, 50, 100, 25, 25, 100, 100, 25, 100, 100, 75, 90, 0}, 22, {20, 40, 80}, {0, 0, 0}},
    {{100, 100, 100, 100, 100, 50, 100, 25, 25, 100, 100, 100, 25, 100, 75, 90, 0}, 22, {20, 40, 80}, {0, 0, 0}},
    {{100, 100, 100, 100, 100, 50, 100, 100, 100, 50, 100, 0, 0, 100, 75, 90, 0}, 8, {20, 40, 80}, {0, 0, 0}},
    {{100, 100, 100, 100, 100, 50, 100, 100, 100, 50, 100, 0, 0, 100, 75, 90, 90}, 8, {20, 40, 80}, {0, 0, 0}},
    {{100, 100, 100, 100, 100, 100, 100, 100, 100, 50, 100, 0, 0, 100, 75, 90, 50}, 8, {20, 40, 80}, {0, 0, 0}},
    {{100, 100, 100, 100, 100, 50, 100, 100, 100, 50, 100, 0, 0, 100, 100, 90, 0}, 8, {20, 40, 80}, {0, 0, 0}},
    {{100, 100, 100, 100, 100, 50, 100, 100, 100, 100, 100, 50, 50, 100, 100, 90, 0}, 30, {20, 40, 80}, {0, 0, 0}},
};
// The profile letter (0 = A) of each opponent entry.
constexpr uint8_t kProfileOf[kMjOpponents] = {
    10, 4, 5, 6, 1, 2, 1, 8, 10, 7,   // 0-9
    1, 4, 6, 2, 5, 7, 2, 10, 8, 4,    // 10-19
    5, 7, 4, 3, 5, 6, 1, 2, 9, 10,    // 20-29
    10, 10, 10, 3, 8, 1, 4, 7, 1, 9,  // 30-39
    2, 5, 0, 10, 10, 6, 6, 0, 10, 10, // 40-49
    10, 10,                           // 50-51
};
// Entries run parallel to kProfileOf. The last four repeat the models and the profile of entries
// 29 to 32 and differ in level, 2 instead of 0.
constexpr const char* kModels[kMjOpponents] = {
    "c_em_mahjong_01", "c_em_mahjong_02", "c_em_mahjong_03", "c_em_mahjong_04", "c_em_mahjong_05",
    "c_em_mahjong_06", "c_em_mahjong_07", "c_em_mahjong_08", "c_em_mahjong_09", "c_em_mahjong_10",
    "c_em_mahjong_11", "c_em_mahjong_12", "c_em_mahjong_13", "c_em_mahjong_14", "c_em_mahjong_15",
    "c_em_mahjong_16", "c_em_mahjong_17", "c_em_mahjong_18", "c_em_mahjong_19", "c_em_mahjong_20",
    "c_em_mahjong_21", "c_em_mahjong_22", "c_em_mahjong_23", "c_em_mahjong_24", "c_em_mahjong_25",
    "c_em_mahjong_26", "c_em_mahjong_27", "c_em_mahjong_28", "c_em_mahjong_29", "c_cm_hodan",
    "c_cm_sekimon",    "c_cm_torigai",    "c_cm_minegawa",   "c_em_mahjong_34", "c_em_mahjong_35",
    "c_em_mahjong_36", "c_em_mahjong_37", "c_em_mahjong_38", "c_em_mahjong_39", "c_em_mahjong_40",
    "c_em_mahjong_41", "c_em_mahjong_42", "c_em_mahjong_43", "c_em_mahjong_44", "c_em_mahjong_45",
    "c_em_mahjong_46", "c_em_mahjong_47", "c_em_mahjong_48", "c_cm_hodan",      "c_cm_sekimon",
    "c_cm_torigai",    "c_cm_minegawa",
};

// Entries 0-9 and 48-51 get level 2, 10-19 level 1, 20-32 level 0. Level 3, for 33-47, is no
// strength of its own: MjCpuLevel replaces it with a rule setting.
constexpr int32_t LevelOfEntry(int32_t i) {
    return i < 10 ? 2 : i < 20 ? 1 : i < 33 ? 0 : i < 48 ? 3 : 2;
}

struct OpponentTable {
    MjOpponent rows[kMjOpponents];
    constexpr OpponentTable() : rows{} {
        for (int32_t i = 0; i < kMjOpponents; ++i)
            rows[i] = MjOpponent{i, kModels[i], i + 1, nullptr, &kProfiles[kProfileOf[i]], LevelOfEntry(i)};
    }
};
// Built at compile time, so the rows are ready before any code that runs at start-up.
constexpr OpponentTable kOpponents;

MjTable& PlT() { return g_MjTable; }
// The mask keeps the index within 0 to 3 whatever the seat field holds.
MjSeatTiles& HandOf(const MjPlayer* p) { return g_MjTable.seatTiles[p->seat & 3]; }
MjSeatRound& RoundOf(const MjPlayer* p) { return g_MjTable.seatRound[p->seat & 3]; }

// Encodes a decision with the issued sequence number and decodes it at once on the same record.
void Encode(MjPlayer* p, int32_t code) { MjDecodeSeatWord(p, MjMakeSeatWord(p->seat, PlT().seqIssued, code)); }

// The value lies in 0 to 99, so 100 percent always succeeds and 0 never does. The 16384 possible
// inputs do not divide evenly by 100, which makes remainders 0 to 83 very slightly likelier.
bool Roll(int32_t percent) {
    const int32_t r = Random15() >> 1;
    return (r & 0x3FFF) % 100 < percent;
}

bool PlInRiichi(const MjPlayer* p) {
    // State 2 is a declaration not yet confirmed, and it already counts as riichi here.
    const int32_t r = RoundOf(p).riichiState;
    return r >= 2 && r <= 5;
}

void SelfDrawDeclaration(MjPlayer* p) {
    const bool unrelated = (PlT().rules.options & kMjRuleThirteenUnrelated) != 0 && MjIsThirteenUnrelated();
    // The claim to have won is judged here, not where it was offered or encoded. A hand that
    // passes neither test ends the round as a false win.
    if (!MjCanWinByDraw(p->seat, false) && !unrelated) {
        PlT().falseWin = 2;
        MjDeclareHandEnd(kMjEndFalseWin, p->seat, 4);
    } else {
        MjDeclareHandEnd(kMjEndSelfDraw, p->seat, 4);
    }
}

void KanOption(MjPlayer* p, int32_t k) {
    // The options are searched again so that k refers to the present hand. Closed kans are
    // numbered first: with two closed and one added, k = 2 means added kan 0. A number past both
    // lists declares nothing.
    MjFindKanOptions(p);
    if (k < p->closedKanCount) return MjDeclareClosedKan(p->seat, k);
    if (k - p->closedKanCount < p->addedKanCount) MjDeclareAddedKan(p->seat, k - p->closedKanCount);
}

void NineTerminals(MjPlayer* p) {
    p->flags |= kMjPlayerRevealed;
    MjDeclareHandEnd(kMjEndNineTerminals, p->seat, 4);
}

// ---- the draw (kinds 0 and 1)
void RollSwitches(MjPlayer* p) {
    // Each switch is rolled with its own percentage from the profile; a seat without a profile
    // gets all zeros.
    for (int32_t i = 0; i < kMjCpuSwitches; ++i)
        p->cpuSwitches[i] = p->cpuProfile != nullptr && Roll(p->cpuProfile->strategy->switches[i]) ? 1 : 0;
}

void ChooseWish(MjPlayer* p, int32_t count, int32_t* suit, int32_t* number) {
    *suit = kMjNoPreferenceSuit;
    *number = kMjNoPreferenceNumber;
    // Wishes are for single draws of a computer seat. Tiles of a deal, and draws of other seats,
    // keep the "no preference" values set above.
    if (count > 1 || p->kind != kMjSeatCpu || p->cpuProfile == nullptr) return;
    const MjStrategyTable& s = *p->cpuProfile->strategy;
    const int32_t level = MjCpuLevel(p);
    const MjSeatRound& round = RoundOf(p);
    if (round.firstDrawPending != 0) {
        // One roll decides for the first draw; when it fails the function ends and the riichi
        // branch is not tried.
        if (!Roll(s.firstDraw[level])) return;
        // A profile wish of 0 asks for the same kind as the tile at dead wall position 1, provided
        // that slot holds a valid id; other values go to MjProposeWantedTile.
        if (s.wish == 0) {
            const int32_t id = PlT().deadWall[1];
            if (id >= 0 && id < kMjTileCount) {
                *suit = PlT().tiles[id].suit;
                *number = PlT().tiles[id].number;
            }
            return;
        }
        int32_t ws, wn;
        if (MjProposeWantedTile(p, &HandOf(p), &ws, &wn, s.wish)) {
            *suit = ws;
            *number = wn;
        }
    } else if (round.riichiState == 3) {
        // State 3 is the one MjConfirmRiichi sets, so this wish belongs to draws made while the
        // riichi is still in that state.
        if (!Roll(s.oneShotDraw[level])) return;
        int32_t ws, wn;
        if (MjProposeWantedTile(p, &HandOf(p), &ws, &wn, 31)) {
            *suit = ws;
            *number = wn;
        }
    }
}

void DrawTiles(MjPlayer* p, int32_t count) {
    // More than one tile means a deal, so the computer's switches are rolled anew there and stay
    // put for the single draws that follow.
    if (count > 1) RollSwitches(p);
    int32_t words[14] = {};
    int32_t drawn[14] = {};
    int32_t n = 0;
    bool failed = false;
    const int32_t seqBefore = PlT().seqIssued;
    for (int32_t i = 0; i < count && i < 14; ++i) {
        // Each tile gets its own sequence number, raised before the draw: from 10, three tiles
        // carry 11, 12 and 13.
        PlT().seqIssued += 1;
        int32_t suit, number;
        ChooseWish(p, count, &suit, &number);
        const int32_t id = MjDrawTile(p->seat, suit, number);
        if (id < 0) {
            failed = true;
            break;
        }
        drawn[n] = id;
        words[n++] = MjMakeSeatWord(p->seat, PlT().seqIssued, id);
    }
    // The words are pushed as one batch, so a failed draw halfway through a deal queues none of
    // them.
    if (!failed && n > 0 && MjPushSeatWords(words, n)) return;
    // Nothing is queued: the tiles taken so far go back to the wall instead of vanishing from the game, and
    // the sequence numbers they took are handed back, or every later word would look like a skip and be dropped.
    PlT().seqIssued = seqBefore;
    for (int32_t i = 0; i < n; ++i) {
        PlT().tiles[drawn[i]].place = kMjInWall;
        // Owner 4 lies outside the seats 0 to 3, so the tile belongs to nobody again.
        PlT().tiles[drawn[i]].owner = 4;
    }
}

// ---- kind 0: the human
void HumanClaimPrompt(MjPlayer* p, int32_t offer, int32_t tile) {
    // Must be set before the automatic pass below: that pass is encoded, decoded and handed to
    // HumanAnswer at once, which ignores answers in any other UI state.
    p->uiState = kMjUiClaim;
    const bool ron = (offer & kMjOfferRon) != 0;
    // Automatic play and switched-off calls pass by themselves, but a ron is still put to the
    // player.
    if ((p->autoMode != 0 || p->callsOff != 0) && !ron) return MjOps(p).SendClaimAnswer(p, 0, 0);
    int32_t bits = ron ? kMjMenuRon : 0;
    // With calls off the prompt is here for the ron alone, so the other offers are left out of the
    // menu.
    if (p->callsOff == 0) {
        if (offer & kMjOfferKan) bits |= kMjMenuKan;
        if (offer & kMjOfferPon) bits |= kMjMenuPon;
        if (offer & kMjOfferChi) bits |= kMjMenuChi;
    }
    p->menuBits = bits | kMjMenuPass;
    p->menuScratch = 0;
    // The earlier blink is ended first, so that the table's pointer does not lose track of a task
    // still running.
    if (PlT().claimPromptTask != nullptr) MjTaskKill(PlT().claimPromptTask);
    PlT().claimPromptTask = MjStartBlinkTask(tile, MjSecondsToFrames(0.25f), 99999, 1, 1);
}

void SendAnswerEncoded(MjPlayer* p, int32_t answer, int32_t option) {
    static constexpr int32_t kCodes[5] = {232, 233, 236, 237, 238};
    if (answer < 0 || answer > 4) return;
    // Only a chi has variants: answer 1 with option 2 gives 235. The decoder turns 233-235 back
    // into the option and 236-238 into answers 2 to 4.
    Encode(p, kCodes[answer] + (answer == 1 ? option : 0));
}

void HumanAnswer(MjPlayer* p, int32_t answer, int32_t option) {
    // An answer that comes after the menu has closed is dropped, so one claim is not answered
    // twice.
    if (p->uiState != kMjUiClaim) return;
    MjHumanCloseMenu(p);
    MjAnswerClaim(p->seat, answer, option);
}

void CpuAnswer(MjPlayer* p, int32_t answer, int32_t option) { MjAnswerClaim(p->seat, answer, option); }
void PassiveSendAnswer(MjPlayer* p, int32_t answer, int32_t option) { MjOps(p).AnswerClaim(p, answer, option); }

void EncodeSelfDraw(MjPlayer* p) { Encode(p, 228); }
void EncodeNineTerminals(MjPlayer* p) { Encode(p, 229); }
// 252 acknowledges the result, 253 also carries the request to end.
void EncodeAck(MjPlayer* p, int32_t endRequest) { Encode(p, 252 + (endRequest != 0 ? 1 : 0)); }
void PassiveAck(MjPlayer* p, int32_t endRequest) { MjAcknowledgeResult(p->seat, endRequest != 0 ? 1 : 0); }
// The mask keeps the code within 224 to 227, the range the decoder reads as a kan.
void EncodeKan(MjPlayer* p, int32_t option) { Encode(p, 224 + (option & 3)); }
void EncodeDiscard(MjPlayer* p, int32_t i) {
    if (i < 0 || i > 14) return;
    // The riichi declaration travels in the code itself: index 13 gives 205, or 221 while riichi
    // is being declared. The index limit of 14 keeps both ranges apart.
    Encode(p, (RoundOf(p).riichiState == 2 ? 208 : 192) + i);
}
void PassiveSendDiscard(MjPlayer* p, int32_t i) { MjOps(p).Discard(p, i); }

void HumanDiscard(MjPlayer* p, int32_t i) {
    if (p->autoMode == 0) {
        // From the declaring discard on, the seat gets no more call prompts except for ron.
        if (PlInRiichi(p)) {
            p->callsOff = 1;
        } else {
            // The hand without tile i is tested on the scratch seat, so the real hand stays
            // untouched until MjDiscard. The scratch discards are emptied so that none from
            // earlier use enter the test.
            MjSeatTiles* scratch = &PlT().seatTiles[kMjScratchSeat];
            MjListCopy(&scratch->hand, &HandOf(p).hand);
            MjListCopy(&scratch->melds, &HandOf(p).melds);
            scratch->discards.count = 0;
            if (i >= 0 && i < scratch->hand.count) MjListRemoveAt(&scratch->hand, i);
            p->readyAfterDiscard = MjIsReady(p->seat, scratch) ? 1 : 0;
        }
    }
    // Comes after the ready test, because closing the menu reads readyAfterDiscard to decide
    // whether automatic play is offered.
    MjHumanCloseMenu(p);
    MjDiscard(p->seat, i);
}
void CpuDiscard(MjPlayer* p, int32_t i) { MjDiscard(p->seat, i); }

void HumanReset(MjPlayer* p) {
    p->flags &= ~kMjPlayerHandFlags;
    p->turnAction = p->autoMode = p->menuBits = p->selectMode = p->callsOff = 0;
    p->readyAfterDiscard = p->menuScratch = p->cursorTarget = 0;
    // Runs last: it derives the menu bits from the automatic mode and the ready flag, which have
    // to be cleared by then.
    MjHumanCloseMenu(p);
}
void Reset(MjPlayer* p) {
    p->flags &= ~kMjPlayerHandFlags;
    p->turnAction = 0;
    p->menuBits = 0;
}

bool AutoDiscardWaits(const MjPlayer* p) {
    // Riichi alone does not hold up the automatic discard. Under the rule option the self-draw
    // entry is offered without testing the hand, so 0x40 is masked as well and the win is tested
    // directly below.
    const int32_t others = (PlT().rules.options & kMjRuleRonIgnoresFuriten) != 0 ? ~(kMjMenuRiichi | 0x40) : ~kMjMenuRiichi;
    if ((p->menuBits & others) != 0) return true;
    return (PlT().rules.options & kMjRuleRonIgnoresFuriten) != 0 && MjCanWinByDraw(p->seat, false);
}

void HumanTurnPrompt(MjPlayer* p, int32_t afterDraw) {
    // From the declaration on the seat discards by itself; the task started below waits if the
    // menu offers something besides riichi.
    if (RoundOf(p).riichiState >= 2) p->autoMode = 1;
    if (p->autoMode != 0) {
        MjHumanTurnAnalysis(p);
        p->uiState = kMjUiOwnTurn;
        p->cursor = p->cursorOption = -1;
        MjMoveCursor(p->seat, 4, ~0u);
        if (!AutoDiscardWaits(p)) MjStartAutoDiscardTask(p);
        return;
    }
    p->readyAfterDiscard = 0;
    p->uiState = kMjUiOwnTurn;
    p->cursor = p->cursorOption = -1;
    MjHumanTurnAnalysis(p);
    if (afterDraw != 0 || PlT().rinshanPending != 0) {
        // Used up here, so that the next prompt without a draw places the cursor the normal way.
        PlT().rinshanPending = 0;
        MjMoveCursor(p->seat, 4, ~0u);
    } else {
        MjMoveCursor(p->seat, 0, ~0u);
    }
    if (RoundOf(p).riichiState < 2 && afterDraw != 0) {
        MjPlayAtSeat(kMjCueTurn, p->seat);
        MjRandomComment(PlT().soundPlayer, p->seat);
    }
}

void PassiveTurnPrompt(MjPlayer* p, int32_t) {
    // A passive seat gets no menu on its turn; the one thing kept up to date is its furiten mark.
    if (MjCanWinByDraw(p->seat, true)) RoundOf(p).furiten = 1;
}

void HumanWithdrawn(MjPlayer* p) {
    if (p->uiState != kMjUiOwnTurn && p->uiState != kMjUiClaim) return;
    p->selectMode = 0;
    // An open claim is answered with a pass instead of just being closed, so the table still
    // receives an answer from this seat.
    if (p->uiState == kMjUiClaim) return MjOps(p).SendClaimAnswer(p, 0, 0);
    p->cursorTarget = 0;
}

// The choice to end is offered just to the seat the result belongs to.
void HumanResultShown(MjPlayer* p, int32_t isResultSeat) { p->menuBits = isResultSeat != 0 ? kMjMenuResultMayEnd : kMjMenuResult; }
void CpuResultShown(MjPlayer* p, int32_t) {
    p->menuBits = kMjMenuConfirmed;
    // The computer confirms at once; the menu bits are set first because the word is decoded
    // within this call.
    MjOps(p).SendAcknowledge(p, 0);
}
void PassiveResultShown(MjPlayer* p, int32_t) { p->menuBits = kMjMenuConfirmed; }
void HumanAcknowledged(MjPlayer* p) {
    p->menuBits = kMjMenuConfirmed;
    p->turnAction = kMjTurnConfirmed;
}
void Acknowledged(MjPlayer* p) { p->turnAction = kMjTurnConfirmed; }

int32_t SpareZero(MjPlayer*) { return 0; }
int32_t SpareOne(MjPlayer*) { return 1; }
void Nothing(MjPlayer*) {}
void NothingCount(MjPlayer*, int32_t) {}
void NothingPrompt(MjPlayer*, int32_t, int32_t) {}

void CpuClaimPrompt(MjPlayer* p, int32_t offer, int32_t tile) { MjCpuOnDiscard(p, offer, tile); }
void CpuTurnPrompt(MjPlayer* p, int32_t afterDraw) {
    // A computer seat now and then comments on its draw, unless it is in riichi.
    if (afterDraw != 0 && RoundOf(p).riichiState < 2) MjRandomComment(PlT().soundPlayer, p->seat);
    MjCpuOnTurn(p, true);
}

// Slots are filled by position and must follow the field order of MjSeatOps. Human and computer
// seats share the encoders and DrawTiles and differ in prompts, answers, discards and resets.
constexpr MjSeatOps kHumanOps = {HumanClaimPrompt, SendAnswerEncoded, HumanAnswer,     EncodeSelfDraw,
                                 EncodeNineTerminals, EncodeAck,    EncodeKan,       EncodeDiscard,
                                 HumanDiscard,     HumanReset,        HumanTurnPrompt, HumanWithdrawn,
                                 HumanResultShown, HumanAcknowledged, SpareZero,       DrawTiles};
constexpr MjSeatOps kCpuOps = {CpuClaimPrompt, SendAnswerEncoded, CpuAnswer,      EncodeSelfDraw,
                               EncodeNineTerminals, EncodeAck,  EncodeKan,      EncodeDiscard,
                               CpuDiscard,     Reset,             CpuTurnPrompt,  Nothing,
                               CpuResultShown, Acknowledged,      SpareOne,       DrawTiles};
// No slot here encodes a word: sending goes straight to the rule functions or to the matching
// receiving slot. The draw slot does nothing, so this seat takes no tiles from the wall by itself.
constexpr MjSeatOps kPassiveOps = {NothingPrompt,      PassiveSendAnswer, CpuAnswer,        SelfDrawDeclaration,
                                   NineTerminals,      PassiveAck,        KanOption,        PassiveSendDiscard,
                                   CpuDiscard,         Reset,             PassiveTurnPrompt, Nothing,
                                   PassiveResultShown, Acknowledged,      SpareZero,        NothingCount};

// Sets just the common non-zero starting values, so the record should come fresh from
// MjAllocPlayer; anything else in a reused one stays.
void FillCommon(MjPlayer* r, int32_t kind, int32_t seat) {
    r->kind = kind;
    r->seat = seat;
    r->points = 25000;
    r->shownPoints = kMjPointsNotShown;
    r->nextSeat = kMjNoSeat;
    r->riichiCandidates = -1;
    r->actionState = kMjActionIdle;
    r->cursor = r->cursorOption = -1;
}

// Hand indexes of the seat already used by an earlier option.
bool Taken(uint32_t used, int32_t i) { return (used >> i & 1u) != 0; }
}  // namespace

// An array can't be initialised from another array, hence the list row by row. A larger
// kMjOpponents needs more rows here, since missing ones would be zero-filled without an error.
const MjOpponent MjOpponentTable[kMjOpponents] = {
#define MJ_ROW(i) kOpponents.rows[i]
    MJ_ROW(0),  MJ_ROW(1),  MJ_ROW(2),  MJ_ROW(3),  MJ_ROW(4),  MJ_ROW(5),  MJ_ROW(6),  MJ_ROW(7),  MJ_ROW(8),
    MJ_ROW(9),  MJ_ROW(10), MJ_ROW(11), MJ_ROW(12), MJ_ROW(13), MJ_ROW(14), MJ_ROW(15), MJ_ROW(16), MJ_ROW(17),
    MJ_ROW(18), MJ_ROW(19), MJ_ROW(20), MJ_ROW(21), MJ_ROW(22), MJ_ROW(23), MJ_ROW(24), MJ_ROW(25), MJ_ROW(26),
    MJ_ROW(27), MJ_ROW(28), MJ_ROW(29), MJ_ROW(30), MJ_ROW(31), MJ_ROW(32), MJ_ROW(33), MJ_ROW(34), MJ_ROW(35),
    MJ_ROW(36), MJ_ROW(37), MJ_ROW(38), MJ_ROW(39), MJ_ROW(40), MJ_ROW(41), MJ_ROW(42), MJ_ROW(43), MJ_ROW(44),
    MJ_ROW(45), MJ_ROW(46), MJ_ROW(47), MJ_ROW(48), MJ_ROW(49), MJ_ROW(50), MJ_ROW(51),
#undef MJ_ROW
};

// Indexed by the player's kind, so the order must match the kMjSeat values.
const MjSeatOps* const MjSeatOpsByKind[3] = {&kHumanOps, &kCpuOps, &kPassiveOps};

const MjSeatOps& MjOps(const MjPlayer* player) {
    const int32_t k = player->kind;
    // An unknown kind is treated as passive instead of reading past the table.
    return *MjSeatOpsByKind[k >= 0 && k < 3 ? k : kMjSeatPassive];
}

MjPlayer* MjAllocPlayer() { return new MjPlayer{}; }
void MjFreePlayer(MjPlayer* player) { delete player; }

void MjDeletePlayers() {
    // Taken by reference, so each seat slot itself becomes null; an empty slot passes through
    // delete unchanged.
    for (MjPlayer*& p : g_MjTable.players) {
        MjFreePlayer(p);
        p = nullptr;
    }
}

MjPlayer* MjSeatPlayer(int32_t seat) { return seat >= 0 && seat < kMjSeats ? g_MjTable.players[seat] : nullptr; }

void MjCreateHumanPlayer(MjPlayer* r, int32_t seat) {
    FillCommon(r, kMjSeatHuman, seat);
    // The pass flag, set for all three kinds, lets MjPromptClaim answer an empty offer without a
    // prompt.
    r->flags = kMjPlayerIsHuman | kMjPlayerPassEmptyPrompt;
    r->uiState = kMjUiClosed;
}

void MjCreateCpuPlayer(MjPlayer* r, int32_t seat, const MjOpponent* profile) {
    FillCommon(r, kMjSeatCpu, seat);
    r->flags = kMjPlayerPassEmptyPrompt;
    r->cpuProfile = profile;
}

void MjCreatePassivePlayer(MjPlayer* r, int32_t seat) {
    FillCommon(r, kMjSeatPassive, seat);
    r->flags = kMjPlayerPassEmptyPrompt;
}

// Copies the listed fields and no others: the computer profile and switches, the UI state, the
// cursor and the automatic mode of dst stay as they were.
void MjCopyPlayerState(MjPlayer* dst, const MjPlayer* src) {
    dst->kind = src->kind;
    dst->flags = src->flags;
    dst->seat = src->seat;
    dst->points = src->points;
    // shownPoints .. riichiCandidates
    dst->shownPoints = src->shownPoints;
    dst->handCountAtTurn = src->handCountAtTurn;
    dst->actionState = src->actionState;
    dst->tablePosition = src->tablePosition;
    dst->nextSeat = src->nextSeat;
    dst->menuBits = src->menuBits;
    dst->riichiCandidates = src->riichiCandidates;
    dst->chiCount = src->chiCount;
    std::memcpy(dst->chiOptions, src->chiOptions, sizeof(dst->chiOptions));
    std::memcpy(dst->closedKanOptions, src->closedKanOptions, sizeof(dst->closedKanOptions));
    dst->closedKanCount = src->closedKanCount;
    std::memcpy(dst->addedKanOptions, src->addedKanOptions, sizeof(dst->addedKanOptions));
    dst->addedKanCount = src->addedKanCount;
    dst->turnAction = src->turnAction;
}

bool MjDeadWallWord(int32_t word) {
    // During set-up the sequence number doubles as a position: words numbered below the dead
    // wall's size belong to it.
    return g_MjTable.step == kMjStepSetUp && ((word >> 8) & 0x3F) < kMjDeadWallSize;
}

void MjDecodeSeatWord(MjPlayer* p, int32_t word) {
    if (p == nullptr) return;
    MjTable& t = PlT();
    // The low byte is the code and the next six bits the sequence number: 0x05C3 is number 5 with
    // code 195, a discard of hand index 3.
    const int32_t code = word & 0xFF;
    const int32_t seq = (word >> 8) & 0x3F;
    // Codes from 240 up, the acknowledgements among them, skip the sequence check and leave the
    // counters alone.
    if (code < 240) {
        // A decision reuses the number of the word before it, because Encode does not raise the
        // counter, so an equal number is valid for anything but a draw.
        if (seq == (t.seqAccepted & 0x3F)) {
            if (code <= 135) return;  // a repeated draw
        } else if (seq == ((t.seqAccepted + 1) & 0x3F)) {
            // The comparison wraps at 64, so number 0 is accepted after 63, while the counter
            // itself keeps growing.
            t.seqAccepted += 1;
        } else {
            return;
        }
        // The next number given out follows the last one accepted.
        t.seqIssued = t.seqAccepted;
    }
    const MjSeatOps& ops = MjOps(p);
    if (code <= 135) {
        MjPushReceiveTile(p->seat, code);
    } else if (code >= 192 && code <= 206) {
        ops.Discard(p, code - 192);
    } else if (code >= 208 && code <= 222) {
        // The code carries the declaration, so the state is set even if this seat had not entered
        // it before.
        if (RoundOf(p).riichiState != 2) RoundOf(p).riichiState = 2;
        ops.Discard(p, code - 208);
    } else if (code >= 224 && code <= 227) {
        // Kan, self-draw and nine terminals are called directly and not through ops: for human and
        // computer seats those slots encode a word again, which would lead back here without end.
        KanOption(p, code - 224);
    } else if (code == 228) {
        SelfDrawDeclaration(p);
    } else if (code == 229) {
        NineTerminals(p);
    } else if (code == 232) {
        ops.AnswerClaim(p, 0, 0);
    } else if (code >= 233 && code <= 235) {
        ops.AnswerClaim(p, 1, code - 233);
    } else if (code >= 236 && code <= 238) {
        ops.AnswerClaim(p, code - 234, 0);
    } else if (code == 252 || code == 253) {
        MjAcknowledgeResult(p->seat, code - 252);
    }
}

void MjPromptClaim(MjPlayer* p, int32_t offer, int32_t tile) {
    // Goes straight to MjAnswerClaim, so no prompt opens and the UI state is not touched.
    if ((p->flags & kMjPlayerPassEmptyPrompt) != 0 && offer == 0) return MjAnswerClaim(p->seat, 0, 0);
    MjOps(p).OnClaimPrompt(p, offer, tile);
}

bool MjConfirmRiichi(MjPlayer* p) {
    MjSeatRound& round = RoundOf(p);
    // Accepts state 2 alone, so the stake is paid once: 25000 points become 24000 and one stick
    // goes to the table, while a second call changes nothing.
    if (round.riichiState != 2) return false;
    round.riichiState = 3;
    p->points -= 1000;
    PlT().riichiSticks += 1;
    return true;
}

bool MjCanDeclareRiichi(const MjPlayer* p) {
    const int32_t r = RoundOf(p).riichiState;
    // State 2 is allowed so that the menu entry remains while declaring and can take the
    // declaration back. Exactly 1000 points and four tiles in the wall are enough.
    return (r == 0 || r == 2) && p->points >= 1000 && PlT().wallLeft >= 4;
}

void MjSetRiichiDeclared(MjPlayer* p) { RoundOf(p).riichiState = 2; }
void MjCancelRiichiDeclaration(MjPlayer* p) {
    // Works on an unconfirmed declaration; after MjConfirmRiichi the stake is paid and the state
    // stays.
    if (RoundOf(p).riichiState == 2) RoundOf(p).riichiState = 0;
}

int32_t MjCpuLevel(const MjPlayer* p) {
    if (p->cpuProfile == nullptr) return 0;
    const int32_t level = p->cpuProfile->level;
    if (level != 3) return level;
    const int32_t v = MjRuleSetting(PlT().ruleOptions, 4);
    // The setting counts as a level when it is 0 to 2; other values fall back to 0, which keeps
    // indexing by level within three entries.
    return v >= 0 && v <= 2 ? v : 0;
}

bool MjFindKanOptions(MjPlayer* p) {
    // Both counts are cleared before the early return, so a refusal leaves no old options behind.
    // The options store hand indexes and go stale as soon as the hand changes.
    p->closedKanCount = 0;
    p->addedKanCount = 0;
    const MjSeatTiles& s = HandOf(p);
    if (PlT().wallLeft <= 0 || (p->flags & kMjPlayerJustCalled) != 0 || !MjKanAllowed()) return false;
    const int32_t n = s.hand.count;
    const bool riichi = PlInRiichi(p);
    uint32_t used = 0;
    // A set of four needs three tiles after its first, so with 14 tiles the last start is index
    // 10.
    for (int32_t i = 0; i < n - 3 && p->closedKanCount < 3; ++i) {
        if (Taken(used, i)) continue;
        int32_t found[4] = {i, 0, 0, 0};
        int32_t k = 1;
        for (int32_t j = i + 1; j < n && k < 4; ++j)
            if (!Taken(used, j) && MjSameKind(s.hand.entries[i] & 0xFF, s.hand.entries[j] & 0xFF)) found[k++] = j;
        // Tiles are marked as used only for a complete set; a shorter run leaves the mask as it
        // was.
        if (k < 4) continue;
        // Indexes are found in rising order, so found[3] is the highest. In riichi it must be the
        // last tile in the hand, which lets at most one set through and is why the wait test below
        // looks at option 0 alone.
        if (riichi && found[3] != n - 1) continue;
        for (int32_t q = 0; q < 4; ++q) {
            used |= 1u << found[q];
            p->closedKanOptions[p->closedKanCount][q] = found[q];
        }
        p->closedKanCount += 1;
    }
    // A kan that would change a riichi wait is not offered at all.
    if (riichi && p->closedKanCount > 0 && MjClosedKanChangesWait(p->seat, p->closedKanOptions[0])) p->closedKanCount = 0;
    if (RoundOf(p).riichiState == 1) {
        // Starts from the tiles in closed sets, so no tile is offered for both kinds of kan.
        uint32_t usedHand = used;
        for (int32_t m = 0; m < s.melds.count && p->addedKanCount < 3;) {
            const int32_t id = s.melds.entries[m] & 0xFF;
            const int32_t kind = PlT().tiles[id].meldKind;
            // The step to the next meld: kinds 1 and 2 take three entries, 3 and 4 take four,
            // others one. It keeps m on a meld's first entry.
            const int32_t size = kind == 1 || kind == 2 ? 3 : kind == 3 || kind == 4 ? 4 : 1;
            if (kind == 1) {
                for (int32_t i = 0; i < n; ++i)
                    if (!Taken(usedHand, i) && MjSameKind(s.hand.entries[i] & 0xFF, id)) {
                        usedHand |= 1u << i;
                        // An added kan is stored as a pair: the hand index of the fourth tile,
                        // then the index where the triplet starts in the melds.
                        p->addedKanOptions[p->addedKanCount][0] = i;
                        p->addedKanOptions[p->addedKanCount][1] = m;
                        p->addedKanCount += 1;
                        break;
                    }
            }
            m += size;
        }
    }
    return p->closedKanCount + p->addedKanCount > 0;
}

void MjHumanCloseMenu(MjPlayer* p) {
    p->uiState = kMjUiClosed;
    p->cursorTarget = 0;
    p->cursor = p->cursorOption = -1;
    p->selectMode = 0;
    // The closed menu still shows the automatic play entry: as switched on, or as an offer in
    // riichi or after a discard that left the hand ready.
    if (p->autoMode != 0)
        p->menuBits = kMjMenuAutoOn;
    else if (PlInRiichi(p) || p->readyAfterDiscard != 0)
        p->menuBits = kMjMenuAutoOffered;
    else
        p->menuBits = 0;
}

void MjHumanTurnAnalysis(MjPlayer* p) {
    const int32_t seat = p->seat;
    if (MjCanWinByDraw(seat, true)) RoundOf(p).furiten = 1;
    // Under this rule option self-draw is offered without looking at the hand. SelfDrawDeclaration
    // judges the claim later and may end the hand as a false win.
    bool canWin = (PlT().rules.options & kMjRuleRonIgnoresFuriten) != 0 || MjCanWinByDraw(seat, false);
    canWin = canWin && (p->flags & kMjPlayerJustCalled) == 0;
    if (MjCanDeclareRiichi(p)) {
        // Assigned, not added, which clears the old menu; the bits below have to come after it.
        p->menuBits = kMjMenuRiichi;
        p->riichiCandidates = -1;
    } else {
        p->menuBits = 0;
    }
    // While riichi is being declared the menu offers nothing but that entry, with which choice 4
    // takes the declaration back.
    if (RoundOf(p).riichiState == 2) return;
    if (canWin) p->menuBits |= kMjMenuSelfDraw;
    // This special hand counts in the first go-around alone and can add the self-draw entry even
    // where canWin is false.
    if (RoundOf(p).firstGoAround != 0 && (PlT().rules.options & kMjRuleThirteenUnrelated) != 0) {
        MjDecomposeStandard(seat, &HandOf(p));
        if (MjIsThirteenUnrelated()) p->menuBits |= kMjMenuSelfDraw;
    }
    const int32_t r = RoundOf(p).riichiState;
    if (r >= 3 && r <= 5 && !canWin && p->autoMode == 0) p->menuBits |= kMjMenuAutoOffered;
    // The call also fills the option lists that choice 3 in MjHumanChoose counts.
    if (MjFindKanOptions(p)) p->menuBits |= kMjMenuKan;
}

void MjHumanChoose(MjPlayer* p, int32_t choice) {
    const MjSeatOps& ops = MjOps(p);
    // The same choice numbers mean different things in a claim and on the own turn. Each case here
    // returns, so a claim never reaches the code below.
    if (p->uiState == kMjUiClaim) {
        switch (choice) {
            case 0: return ops.SendClaimAnswer(p, 0, 0);
            case 1:
                // With several possible sequences the player picks one first, and MjSendChiOption
                // sends it; a single one goes out as option 0.
                if (p->chiCount >= 2) {
                    p->selectMode = 1;
                    p->cursor = p->cursorOption = -1;
                    MjMoveCursor(p->seat, 1, ~0u);
                    return;
                }
                return ops.SendClaimAnswer(p, 1, 0);
            case 2: return ops.SendClaimAnswer(p, 2, 0);
            case 3: return ops.SendClaimAnswer(p, 3, 0);
            // Menu choice 5 becomes answer 4, since the answers run from 0 to 4 without a gap.
            case 5: return ops.SendClaimAnswer(p, 4, 0);
            default: return;
        }
    }
    p->cursorTarget = 0;
    MjSeatRound& round = RoundOf(p);
    switch (choice) {
        case 3:
            // Closed and added kans share one list of options, so one of each already calls for a
            // selection.
            if (p->closedKanCount + p->addedKanCount > 1) {
                p->selectMode = 2;
                p->cursor = p->cursorOption = -1;
                MjMoveCursor(p->seat, 1, ~0u);
                return;
            }
            return ops.DeclareKan(p, 0);
        case 4:
            // Choosing riichi again before the discard takes it back. The analysis runs anew each
            // time because the menu differs between the two states; in other states the choice
            // does nothing.
            if (round.riichiState == 0) {
                round.riichiState = 2;
                p->readyAfterDiscard = 0;
                MjHumanTurnAnalysis(p);
                MjStartStickTask(p->seat, 0);
            } else if (round.riichiState == 2) {
                round.riichiState = 0;
                p->readyAfterDiscard = 0;
                MjHumanTurnAnalysis(p);
            }
            return;
        case 6: return ops.DeclareSelfDraw(p);
        case 9: return ops.DeclareNineTerminals(p);
        case 14:
            p->autoMode = 1;
            p->menuBits = kMjMenuAutoOn;
            if (p->uiState == kMjUiOwnTurn) {
                p->readyAfterDiscard = 0;
                MjHumanTurnAnalysis(p);
                // Switching on during the own turn discards the last tile at once, index 13 of 14.
                // HumanDiscard then closes the menu, which restores the automatic bit the analysis
                // overwrote.
                ops.SendDiscard(p, HandOf(p).hand.count - 1);
            }
            return;
        case 15:
            // Cleared first, because MjHumanCloseMenu derives the menu bits from it.
            p->autoMode = 0;
            MjHumanCloseMenu(p);
            return;
        default: return;
    }
}

void MjSendAcknowledgeOf(MjPlayer* p, int32_t endRequest) { MjOps(p).SendAcknowledge(p, endRequest); }
void MjSendChiOption(MjPlayer* p, int32_t option) { MjOps(p).SendClaimAnswer(p, 1, option); }
void MjSendKanOption(MjPlayer* p, int32_t option) {
    // The selection ends before the word is sent, as sending carries out the kan within the same
    // call.
    p->selectMode = 0;
    MjOps(p).DeclareKan(p, option);
}

void MjListGroups(int32_t seat, MjGroup* out, int32_t* count) {
    *count = 0;
    // An invalid seat yields an empty list, as the count is already zero.
    if (seat < 0 || seat >= kMjSeats) return;
    const MjSeatTiles& s = g_MjTable.seatTiles[seat];
    // Splits the hand by the tags of MjTagOf, which takes just a hand index, so the tags must have
    // been made for this seat's hand beforehand. Melds follow after the hand groups.
    const int32_t n = s.hand.count < 14 ? s.hand.count : 14;
    uint32_t grouped = 0;
    auto tileAt = [&](int32_t i) { return s.hand.entries[i] & 0xFF; };
    // Looks for a free tile of the given tag and kind after position from, and returns -1 if there
    // is none.
    auto find = [&](int32_t from, int32_t tag, int32_t suit, int32_t number) {
        for (int32_t j = from + 1; j < n; ++j) {
            if (Taken(grouped, j) || MjTagOf(j) != tag) continue;
            const MjTile& t = PlT().tiles[tileAt(j)];
            if (t.suit == suit && t.number == number) return j;
        }
        return -1;
    };
    for (int32_t i = 0; i < n && *count < kMjMaxGroups; ++i) {
        if (Taken(grouped, i)) continue;
        const MjTile& t = PlT().tiles[tileAt(i)];
        const int32_t tag = MjTagOf(i);
        int32_t idx[4] = {i, -1, -1, -1};
        int32_t size = 1;
        bool ok = true;
        auto add = [&](int32_t j) {
            if (j < 0) ok = false;
            else idx[size++] = j, grouped |= 1u << j;
        };
        // The first tile stays marked even if its group fails, so it is skipped from then on and
        // not tried again.
        grouped |= 1u << i;
        switch (tag) {
            case kMjTagIsolated: break;
            case kMjTagTwoSided:
            case kMjTagEdge:
                // Numbers end at 8, so a tile numbered 8 has no upper neighbour and its group
                // fails without a search.
                if (t.number <= 7) add(find(i, tag, t.suit, t.number + 1)); else ok = false;
                break;
            case kMjTagGap:
                // The partner stands two higher: 6 looks for 8, and 7 would run past the end.
                if (t.number <= 6) add(find(i, tag, t.suit, t.number + 2)); else ok = false;
                break;
            case kMjTagPair: add(find(i, tag, t.suit, t.number)); break;
            case kMjTagTriplet:
                add(find(i, tag, t.suit, t.number));
                // The second copy is already marked as taken, so the same search now finds the
                // third.
                if (ok) add(find(i, tag, t.suit, t.number));
                break;
            case kMjTagSeqLow:
                // A sequence is built from its low tile and searched forwards, so that tile must
                // stand before the other two. A middle or high tile met on its own falls to the
                // default case.
                add(find(i, kMjTagSeqMid, t.suit, t.number + 1));
                if (ok) add(find(i, kMjTagSeqHigh, t.suit, t.number + 2));
                break;
            default: ok = false; break;
        }
        if (!ok) {
            // The tile is dropped; partners found so far go back to the pool.
            for (int32_t q = 1; q < size; ++q) grouped &= ~(1u << idx[q]);
            continue;
        }
        // The output slot is taken only now, so failed groups leave no holes in the list.
        MjGroup& g = out[(*count)++];
        g = MjGroup{};
        g.size = size;
        for (int32_t q = 0; q < size; ++q) {
            g.indexes[q] = idx[q];
            g.tiles[q] = tileAt(idx[q]);
            // The group collects the attributes of all its tiles, so a bit is set if at least one
            // tile has it.
            g.attr |= PlT().tiles[g.tiles[q]].attr;
        }
    }
    for (int32_t m = 0; m < s.melds.count && *count < kMjMaxGroups;) {
        const int32_t id = s.melds.entries[m] & 0xFF;
        const int32_t kind = PlT().tiles[id].meldKind;
        const int32_t size = kind == 1 || kind == 2 ? 3 : kind == 3 || kind == 4 ? 4 : 1;
        MjGroup& g = out[(*count)++];
        g = MjGroup{};
        g.fromMelds = 1;
        // Stops at the end of the list, so a cut-off meld gives a smaller group, and size counts
        // the tiles really read.
        for (int32_t q = 0; q < size && m + q < s.melds.count; ++q) {
            g.indexes[g.size] = m + q;
            g.tiles[g.size] = s.melds.entries[m + q] & 0xFF;
            g.attr |= PlT().tiles[g.tiles[g.size]].attr;
            g.size += 1;
        }
        if (kind == 2)
            for (int32_t a = 0; a < g.size; ++a)
                for (int32_t b = a + 1; b < g.size; ++b)
                    if (PlT().tiles[g.tiles[b]].number < PlT().tiles[g.tiles[a]].number) {
                        // Sorts a kind 2 meld by number: 5, 3, 4 becomes 3, 5, 4 and then 3, 4, 5.
                        // Tiles and indexes are swapped together so that each index still belongs
                        // to its tile.
                        std::swap(g.tiles[a], g.tiles[b]);
                        std::swap(g.indexes[a], g.indexes[b]);
                    }
        m += size;
    }
}
