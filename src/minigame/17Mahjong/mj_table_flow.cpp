/*
 * Runs a mahjong table from the start of a match to its final standings, with g_MjTable as the
 * state shared by the whole flow. Requests wait in the table's event ring; MjPumpEvent takes one
 * per call and passes it to a command, a seat word or a turn prompt, and handlers queue the
 * command that should follow. A hand ends in a settlement that fills the point changes and result
 * fields, then MjOpenResult moves the table to the result phase. Once the seats have acknowledged
 * the result, MjFinishHand carries points, sticks and round number over and either queues the next
 * hand or ends the match.
 */
#include "src/minigame/17Mahjong/mj_table_flow.h"

#include <cstdio>

#include "src/minigame/17Mahjong/mj_claims.h"
#include "src/minigame/17Mahjong/mj_hand.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_result.h"
#include "src/minigame/17Mahjong/mj_score.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_tasks.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_tile_draw.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/minigame/17Mahjong/mj_wall.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/wanderer/random15.h"

namespace {
constexpr uint32_t kRuleDealerStaysOnDraw = 0x40;
constexpr uint32_t kRuleCountersOnReplay = 0x80;
constexpr uint32_t kRulePlacementBonus = 0x100;
// Indexed by final rank minus one. The four entries add up to zero, so the bonus moves points
// between seats without creating any.
constexpr int32_t kFinalPlacementBonus[4] = {25000, 0, -10000, -15000};

MjTable& FlT() { return g_MjTable; }

// Adding the capacity before the modulo keeps the result from going negative once the write index
// has wrapped: write at 1 and read at capacity - 2 gives 3 queued events.
int32_t Queued() { return (FlT().eventWrite - FlT().eventRead + kMjEventCapacity) % kMjEventCapacity; }

// The ring keeps one slot unused so that a full ring is told from an empty one and nothing is overwritten.
bool Room(int32_t n) { return n >= 0 && Queued() + n < kMjEventCapacity; }

void ReportFull(const char* what, int32_t n) {
    ++g_MjRefusals;
    std::fprintf(stderr, "mahjong: %s (%d events) refused: the table's event ring is full\n", what, n);
}

// Does no room check of its own. Callers must have passed Room first, or the write index could
// catch up with the read index and a full ring would look empty.
void PushBack(const MjEvent& e) {
    MjTable& t = FlT();
    t.eventQueue[t.eventWrite] = e;
    t.eventWrite = t.eventWrite == kMjEventCapacity - 1 ? 0 : t.eventWrite + 1;
}

// Needs a non-empty ring. The event is copied out before the read index moves, so a handler may
// push into the freed slot while it still works on its own copy.
MjEvent Pop() {
    MjTable& t = FlT();
    const MjEvent e = t.eventQueue[t.eventRead];
    t.eventRead = t.eventRead == kMjEventCapacity - 1 ? 0 : t.eventRead + 1;
    return e;
}

bool IsDealer(int32_t seat) { return seat == FlT().dealerSeat; }

// Follows the order that MjRotateSeats stored in the players. A seat without a player, or with an
// index out of range, falls back to plain numeric order, where 3 wraps to 0.
int32_t NextSeatOf(int32_t seat) {
    const MjPlayer* p = MjSeatPlayer(seat);
    return p != nullptr && p->nextSeat >= 0 && p->nextSeat < kMjSeats ? p->nextSeat : (seat + 1) & 3;
}

void ForEachPlayer(void (*fn)(MjPlayer*, int32_t), int32_t arg) {
    for (MjPlayer* p : FlT().players)
        if (p != nullptr) fn(p, arg);
}

void SetTurnAction(MjPlayer* p, int32_t v) { p->turnAction = v; }

// Leaves falseWin, handOutcome and the sticks alone. MjSettlePenalty depends on this: the failed
// win sets falseWin first, and the penalty reads it after this reset.
void ResetResult() {
    MjTable& t = FlT();
    for (int32_t& d : t.pointDelta) d = 0;
    t.resultKind = 0;
    t.winnerSeat = kMjNoSeat;
    t.winShown = 0;
    t.winningTile = -1;
    t.limitOrAbort = 0;
    t.abortive = 0;
    t.dealerReady = 0;
    t.drawPenalty = 0;
    t.fewConcealed = 0;
    t.winSevenPairs = 0;
}

// The evaluation of a complete hand: han and fu of the best reading.
struct HanFu {
    int32_t han, fu;
};
// The order matters: the tiles are split first, then evaluated, and the han and fu calls
// afterwards take no tiles, so they work on what those two steps left behind. The braces evaluate
// han before fu.
HanFu Evaluate(int32_t seat, MjSeatTiles* lists, bool onDiscard) {
    MjDecomposeStandard(seat, lists);
    const int32_t index = MjEvaluateWin(onDiscard, 0);
    return {MjHanCapped(false), MjComputeFu(index, onDiscard)};
}

// The limit rank the result screen names (0 none, 1 mangan ... 5 limit hand) for the hand just evaluated and
// the points it scores before the sticks, and the fu it shows: rounded up to tens but for seven pairs.
void RecordLimitRank(const HanFu& hf, int32_t points) {
    // Only the returned rank is kept; the formatted text is dropped with this buffer.
    char line[32];
    const int32_t rank = MjFormatHanFu(line, hf.han, hf.fu, points);
    FlT().limitOrAbort = rank;
    FlT().winFu = rank == 5 ? hf.fu : FlT().analysis.fuShown;
}

// Builds a trial hand in the shared scratch seat, so that a discard can be judged as part of the
// hand without changing the seat's real tiles. The result points into the table and is overwritten
// by the next call.
MjSeatTiles* ScratchWithTile(int32_t seat, int32_t tile) {
    MjSeatTiles* scratch = &FlT().seatTiles[kMjScratchSeat];
    MjListCopy(&scratch->hand, &FlT().seatTiles[seat].hand);
    MjListCopy(&scratch->melds, &FlT().seatTiles[seat].melds);
    scratch->discards.count = 0;
    MjListPush(&scratch->hand, tile & 0xFF);
    return scratch;
}

void LayOpen(int32_t seat) {
    if (MjPlayer* p = MjSeatPlayer(seat)) p->flags |= kMjPlayerRevealed;
}

int32_t SettingLength() { return MjRuleSetting(FlT().ruleOptions, 0); }

void SeatWord(int32_t word) {
    MjTable& t = FlT();
    if (t.phase < kMjPhasePrepare || t.phase > kMjPhaseMatchOver) return;
    // Counts off what MjPushSeatWords added. This comes before the step check, so a word ignored
    // because no hand is waiting or running is still taken off the tally.
    t.inputEvents -= 1;
    if (t.step < kMjStepWaitHand) return;
    // Bits 8 to 13 give the position and the low byte the tile: a dead wall word of 0x0523 sets
    // position 5 to tile 0x23.
    if (MjDeadWallWord(word)) return MjSetDeadWallTile((word >> 8) & 0x3F, word & 0xFF);
    MjDecodeSeatWord(MjSeatPlayer(MjWordSeat(word)), word);
}

void TurnPrompt(int32_t seat, int32_t afterDraw) {
    if (MjPlayer* p = MjSeatPlayer(seat)) MjOps(p).OnTurnPrompt(p, afterDraw);
}

void EndMatchTasks() {
    static constexpr int32_t kSlots[] = {kMjSlotRoundInfo, kMjSlotHand, 13, 14, 15, 16, 17};
    for (int32_t slot : kSlots) {
        if (FlT().tasks[slot] != nullptr) MjTaskKill(FlT().tasks[slot]);
        // Clearing the slot lets later code that creates a task only in an empty slot, such as
        // MjStartHand for the hand task, make a new one.
        FlT().tasks[slot] = nullptr;
    }
}

void CreateRoundTasks() {
    MjTable& t = FlT();
    void* parent = MjTableTaskParent();
    if (parent == nullptr) return;
    // The old task is killed before its slot is reused, since overwriting the pointer would leave
    // the old one running with nothing to reach it by.
    if (t.tasks[kMjSlotRoundInfo] != nullptr) MjTaskKill(t.tasks[kMjSlotRoundInfo]);
    t.tasks[kMjSlotRoundInfo] = MjCreateTableTask(parent, MjTaskWord(kMjTaskRoundInfo), t.roundIndex & 0xFF);
    for (int32_t s = 0; s < kMjSeats; ++s) {
        if (t.tasks[kMjSlotSeatBase + s] != nullptr) MjTaskKill(t.tasks[kMjSlotSeatBase + s]);
        t.tasks[kMjSlotSeatBase + s] = MjCreateTableTask(parent, MjTaskWord(kMjTaskSeatPlaceholder), s);
    }
}

void Banner(int32_t kind, int32_t variant, int32_t tile, int32_t seat) {
    MjStartBanner(MjTaskWord(kind, variant, tile), seat);
}

bool AnySeatPenalised() { return FlT().drawPenalty != 0; }

// The dealer won the hand: by ron, by self-draw or by the mangan at the draw. The dealer then keeps the seat,
// and in the last round may be the one to end the match.
bool DealerWonTheHand() {
    const MjTable& t = FlT();
    // Kind 5, the penalty, is left out on purpose of the test: there winnerSeat holds the seat
    // that pays, not one that won.
    const bool win = t.resultKind == 1 || t.resultKind == 2 || t.resultKind == 4;
    return win && t.winnerSeat == t.dealerSeat;
}
}  // namespace

// ---- queue
bool MjPushCommand(int32_t command, int32_t a, int32_t b) {
    if (!Room(1)) {
        ReportFull("command", 1);
        return false;
    }
    PushBack(MjEvent{kMjEventCommand, {command, a, b}});
    return true;
}

bool MjPushSeatWords(const int32_t* words, int32_t n) {
    if (n < 1 || n > kMjEventCapacity) return false;
    // The batch goes in whole or not at all, so a run of words that belong together is never cut
    // in the middle.
    if (!Room(n)) {
        ReportFull("seat words", n);
        return false;
    }
    for (int32_t i = 0; i < n; ++i) PushBack(MjEvent{kMjEventSeatWord, {words[i] & 0xFFFF, 0, 0}});
    FlT().inputEvents += n;
    return true;
}

bool MjPushReceiveTile(int32_t seat, int32_t tile) { return MjPushCommand(kMjCommandReceiveTile, seat, tile); }

// Steps the read index back and writes there, so the prompt is the next event handled, ahead of
// whatever is already waiting.
bool MjPushTurnPromptFront(int32_t seat, int32_t afterDraw) {
    if (!Room(1)) {
        ReportFull("turn prompt", 1);
        return false;
    }
    MjTable& t = FlT();
    t.eventRead = t.eventRead == 0 ? kMjEventCapacity - 1 : t.eventRead - 1;
    t.eventQueue[t.eventRead] = MjEvent{kMjEventTurnPrompt, {seat, afterDraw, 0}};
    return true;
}

int32_t MjEventsQueued() { return Queued(); }

// Handles at most one event. A result of 1 means more are waiting; 0 means either that the ring is
// empty or that the table is held up, so a caller can't take 0 as proof that nothing is queued.
int32_t MjPumpEvent() {
    MjTable& t = FlT();
    // Once play is past preparation, a seat that is still busy holds up the whole ring.
    // MjReceiveTile and MjCountScores are among the places that set a seat back to idle.
    if (t.phase > kMjPhasePrepare)
        for (const MjPlayer* p : t.players)
            if (p != nullptr && p->actionState != kMjActionIdle) return 0;
    if (Queued() == 0 || MjTicketsBusy()) return 0;
    // The event leaves the ring before it is handled, because a handler may push to the front or,
    // in MjResetMatch, set both indices to zero.
    const MjEvent e = Pop();
    switch (e.kind) {
        case kMjEventCommand: MjCommand(e.args[0], e.args[1], e.args[2]); break;
        case kMjEventSeatWord: SeatWord(e.args[0]); break;
        case kMjEventTurnPrompt: TurnPrompt(e.args[0], e.args[1]); break;
        default: break;
    }
    return Queued() > 0 ? 1 : 0;
}

// Each hand command is checked against the step it belongs to and silently dropped when it arrives
// at another time, so a leftover draw or start command can't disturb a table that has moved on.
void MjCommand(int32_t command, int32_t a, int32_t b) {
    MjTable& t = FlT();
    const bool drawing = t.phase == kMjPhaseHand && t.step == kMjStepDrawing;
    switch (command) {
        case kMjCommandResetMatch:
            t.step = kMjStepReset;
            return MjResetMatch(a, b != 0);
        case kMjCommandSeatPlayers:
            if (t.phase != kMjPhaseNone) MjSeatPlayers(a);
            return;
        case kMjCommandStartHand:
            if (t.step == kMjStepWaitHand) MjStartHand();
            return;
        case kMjCommandRevealDora:
            if (t.step == kMjStepSetUp) MjRevealDoraIndicator();
            return;
        case kMjCommandReceiveTile:
            if (drawing) MjReceiveTile(a, b);
            return;
        case kMjCommandAdvanceTurn:
            if (drawing) MjAdvanceTurn();
            return;
        case kMjCommandMatchOver: t.phase = kMjPhaseMatchOver; return;
        default: return;
    }
}

// ---- match
void MjStartMatch() {
    MjTable& t = FlT();
    t.roundNumber = 1;
    // The match's points live in savedPoints between hands; MjStartHand copies them into the
    // players.
    for (auto& s : t.savedPoints) s[0] = 25000;
    const int32_t x = Random15();
    t.step = kMjStepPrepared;
    t.roundIndex = t.counterSticks = 0;
    t.riichiSticks = t.riichiSticksShown = 0;
    t.carriedSticks = t.carriedCounters = 0;
    t.handsPlayed = 0;
    t.bonusApplied = 0;
    t.knockedOut = 0;
    for (int32_t s = 0; s < kMjSeats; ++s) t.isHumanSeat[s] = s == t.humanSeat ? 1 : 0;
    // The random value travels as the command's argument and picks the first dealer: 13 becomes 6,
    // which MjSeatPlayers reduces to position 2.
    MjPushCommand(kMjCommandSeatPlayers, x >> 1, 0);
}

void MjPrepareMatch() {
    MjTable& t = FlT();
    // While this is set, results are neither prompted nor finished. MjRefreshSeats clears it once
    // the seats have their playing objects.
    t.preparing = 1;
    t.roundIndex = t.counterSticks = 0;
    t.riichiSticks = t.riichiSticksShown = 0;
    MjApplyRuleSettings();
    MjDeletePlayers();
    for (int32_t& s : t.seatOrder) s = kMjNoSeat;
    t.step = kMjStepPrepared;
    if (t.phase != kMjPhasePrepare) {
        t.wallLeft = 0;
        t.phase = kMjPhasePrepare;
    }
}

void MjResetMatch(int32_t on, bool keep) {
    MjTable& t = FlT();
    t.step = kMjStepReset;
    // With keep set, events already queued survive the reset and are handled afterwards; otherwise
    // equal indices make the ring empty and the count of seat words starts over with it.
    if (!keep) {
        t.eventRead = t.eventWrite = 0;
        t.inputEvents = 0;
    }
    t.seqAccepted = t.seqIssued = 0;
    t.claimPending = 0;
    t.discarderSeat = kMjNoSeat;
    ResetResult();
    if (on != 0) MjPrepareMatch();
    else MjSetPhase(kMjPhaseIdle);
}

void MjSeatPlayers(int32_t a) {
    MjTable& t = FlT();
    // The round number counts from 1 and the index from 0. Numbers outside 1 to 32 start at index
    // 0.
    t.roundIndex = t.roundNumber >= 1 && t.roundNumber <= 32 ? t.roundNumber - 1 : 0;
    t.riichiSticks = t.carriedSticks;
    t.counterSticks = t.carriedCounters;
    MjApplyRuleSettings();
    MjChooseOpponents();
    // Must follow MjChooseOpponents, which this step relies on for the characters. Characters 29
    // to 32 get 0 here and with it a human player below; the others get a passive one.
    for (MjSeatInfo& info : t.seatInfo) info.hasModel = info.character >= 29 && info.character <= 32 ? 0 : 1;
    MjReleaseSeatVoices(t.soundPlayer);
    for (int32_t s = 0; s < kMjSeats; ++s) MjAttachSeatVoice(t.soundPlayer, s, t.seatInfo[s].character);
    MjDeletePlayers();
    for (int32_t s = 0; s < kMjSeats; ++s) {
        MjPlayer* p = MjAllocPlayer();
        // The passive player only holds the seat. MjRefreshSeats replaces it with a CPU player
        // when the first hand is set up.
        if (t.seatInfo[s].hasModel != 0) MjCreatePassivePlayer(p, s);
        else MjCreateHumanPlayer(p, s);
        t.players[s] = p;
    }
    t.humanSeat = 0;
    for (int32_t s = 0; s < kMjSeats; ++s) t.seatOrder[s] = s;
    // The double modulo also maps negative arguments into 0 to 3: -1 gives 3.
    t.dealerSeat = t.firstDealerSeat = t.seatOrder[((a % 4) + 4) % 4];
    // Comes after the players are stored, because it writes each one's table position and next
    // seat, and the dealer search in MjStartHand walks along those.
    MjRotateSeats(t.humanSeat);
    t.step = kMjStepWaitHand;
    MjPushCommand(kMjCommandStartHand, 0, 0);
    // This mark makes the first MjCountScores show the points at once instead of counting up to
    // them.
    for (MjPlayer* p : t.players) p->shownPoints = kMjPointsNotShown;
}

// Turns the order until seat h is at the front: 0 1 2 3 with h = 2 becomes 2 3 0 1, so seat 2 gets
// position 0 and seat 1 is followed by seat 2. If h isn't in the order, four turns bring it back
// to where it began and the loop ends.
void MjRotateSeats(int32_t h) {
    MjTable& t = FlT();
    for (int32_t turn = 0; turn < kMjSeats && t.seatOrder[0] != h; ++turn) {
        const int32_t first = t.seatOrder[0];
        for (int32_t i = 0; i < 3; ++i) t.seatOrder[i] = t.seatOrder[i + 1];
        t.seatOrder[3] = first;
    }
    for (int32_t pos = 0; pos < kMjSeats; ++pos) {
        MjPlayer* p = MjSeatPlayer(t.seatOrder[pos]);
        if (p == nullptr) continue;
        p->tablePosition = pos;
        p->nextSeat = t.seatOrder[(pos + 1) & 3];
    }
}

// ---- hand
void MjStartHand() {
    MjTable& t = FlT();
    t.riichiSticks = t.carriedSticks;
    t.counterSticks = t.carriedCounters;
    const int32_t wanted = t.roundNumber - 1;
    // An index of 32 or more is compared in folded form: 35 counts as 19, so it stays as it is
    // when round number 20 is due. Both leave 3 modulo 4, so the dealer comes out the same.
    const int32_t current = t.roundIndex >= 32 ? ((t.roundIndex & 15) | 16) : t.roundIndex;
    if (current != wanted) t.roundIndex = wanted;
    int32_t dealer = t.firstDealerSeat;
    // The dealer is worked out anew for each hand from the first dealer: index 6 means two seats
    // further on. A dealer seat set elsewhere therefore lasts only if it agrees with the round
    // index.
    for (int32_t i = 0; i < (t.roundIndex % 4 + 4) % 4; ++i) dealer = NextSeatOf(dealer);
    t.dealerSeat = dealer;
    if (t.phase != kMjPhaseHand) t.wallLeft = 0;
    t.phase = kMjPhaseHand;
    t.afterKanDraw = 0;
    // With this setting on, a win needs two han from the fifth counter on.
    t.minHan = MjRuleSetting(t.ruleOptions, 2) != 0 && t.counterSticks >= 5 ? 2 : 1;
    t.claimPending = 0;
    for (int32_t s = 0; s < kMjSeats; ++s) t.claimOffer[s] = t.claimAnswer[s] = t.claimOption[s] = 0;
    t.discarderSeat = kMjNoSeat;
    t.lastTile = -1;
    t.falseWin = 0;
    t.askStopMatch = 0;
    // Lets MjFinishHand run once for this hand.
    t.finishGuard = 0;
    // One bit per seat. The hand can't finish until MjAcknowledgeResult has cleared all four.
    t.resultAckPending = 0xF;
    t.endRequested = 0;
    ResetResult();
    // Every hand starts on a cleared table: the last hand's rivers, melds, highlight copies and sticks go.
    MjTileSlotsReset();
    MjResetTileTable();
    for (MjSeatTiles& s : t.seatTiles) MjSeatTilesClear(&s);
    for (int32_t& d : t.deadWall) d = -1;
    // The opening hands take 4 x 13 = 52 of these, which leaves 70. The tests against 70 and 71 in
    // MjAdvanceTurn and MjReceiveTile depend on this number.
    t.wallLeft = 122;
    if (t.tasks[kMjSlotHand] == nullptr && MjTableTaskParent() != nullptr)
        t.tasks[kMjSlotHand] = MjCreateTableTask(MjTableTaskParent(), MjTaskWord(kMjTaskHandPlaceholder), 0);
    t.doraShown = t.kanCount = t.robbingKong = 0;
    t.rinshanPending = 0;
    t.drawPending = 0;
    for (int32_t s = 0; s < kMjSeats; ++s) {
        MjSeatRound& r = t.seatRound[s];
        r = MjSeatRound{0, 1, 1, 1, 0, 2};
        // The dealer gets 0, the seat after it 1 and the seat before it 3; the seat opposite
        // matches no test and keeps the value from the record above.
        if (s == dealer) r.seatWind = 0;
        else if (s == NextSeatOf(dealer)) r.seatWind = 1;
        else if (NextSeatOf(s) == dealer) r.seatWind = 3;
        MjPlayer* p = MjSeatPlayer(s);
        if (p == nullptr) continue;
        MjOps(p).ResetForHand(p);
        p->points = t.savedPoints[s][0];
        p->handCountAtTurn = 0;
    }
    t.turnSeat = dealer;
    t.nextDrawSeat = dealer;
    t.step = kMjStepSetUp;
    // A request to MjRefreshSeats, called next, which finds this mark and has the dead wall set
    // aside.
    if (MjPlayer* p = MjSeatPlayer(0)) p->turnAction = kMjTurnSetDeadWall;
    MjRefreshSeats();
}

// Puts a fresh CPU player in each occupied seat that has a model, then repeats the prompt for
// whatever each seat was in the middle of, so that a new player object still gets to act.
void MjRefreshSeats() {
    MjTable& t = FlT();
    t.preparing = 0;
    for (int32_t s = 0; s < kMjSeats; ++s) {
        MjPlayer* old = t.players[s];
        if (old == nullptr || t.seatInfo[s].hasModel == 0) continue;
        const int32_t character = t.seatInfo[s].character;
        const MjOpponent* profile = character >= 0 && character < kMjOpponents ? &MjOpponentTable[character] : nullptr;
        MjPlayer* cpu = MjAllocPlayer();
        MjCreateCpuPlayer(cpu, s, profile);
        MjCopyPlayerState(cpu, old);
        // Set after the copy, so the seat ends up as a CPU seat with this profile whatever the
        // copied state held. The old player may be freed only once its state has been taken over.
        cpu->kind = kMjSeatCpu;
        cpu->cpuProfile = profile;
        MjFreePlayer(old);
        t.players[s] = cpu;
    }
    bool setAside = false;
    for (MjPlayer* p : t.players) {
        if (p == nullptr) continue;
        const MjSeatOps& ops = MjOps(p);
        switch (p->turnAction) {
            case kMjTurnDraw:
            case kMjTurnKanDraw: ops.DrawTiles(p, MjDrawCountForTurn(t.seatTiles[p->seat].hand.count)); break;
            case kMjTurnAfterDraw: ops.OnTurnPrompt(p, 1); break;
            case kMjTurnAfterCall: ops.OnTurnPrompt(p, 0); break;
            case kMjTurnClaim: ops.OnClaimPrompt(p, t.claimOffer[p->seat] & 0xF, t.lastTile); break;
            case kMjTurnSetDeadWall: setAside = true; break;
            default: break;
        }
    }
    // Done once after the loop, however many seats carried the mark.
    if (setAside) MjSetAsideDeadWall();
    for (int32_t s = 0; s < kMjSeats; ++s) t.isHumanSeat[s] = s == t.humanSeat ? 1 : 0;
    MjApplyRuleSettings();
}

void MjAdvanceTurn() {
    MjTable& t = FlT();
    if (t.wallLeft > 0) {
        t.turnSeat = t.nextDrawSeat;
        MjPlayer* p = MjSeatPlayer(t.turnSeat);
        if (p == nullptr) return;
        // Without this, MjBeginTurn would take the coming draw for a turn won by a call.
        p->flags &= ~kMjPlayerJustCalled;
        ForEachPlayer(SetTurnAction, kMjTurnNone);
        p->turnAction = kMjTurnDraw;
        if (p->kind == kMjSeatPassive) return;
        const int32_t handCount = t.seatTiles[p->seat].hand.count;
        // Still dealing: each seat is filled to 13 in one go. The wall reads 122, 109, 96 and 83
        // at the four deals, and at 70 the single draws begin.
        if (t.wallLeft >= 71) {
            MjOps(p).DrawTiles(p, 13 - handCount);
        } else {
            t.drawPending = 1;
            MjOps(p).DrawTiles(p, 1);
        }
        return;
    }
    if (!MjHandEndable()) return;
    // The wall is dry: a seat whose whole river is terminals and honours is paid a mangan, else the draw.
    int32_t first = -1, count = 0;
    // The search runs in turn order from the dealer, so with two qualifying seats the one nearer
    // to the dealer is paid. With three or four the hand is settled as a plain draw.
    int32_t seat = t.dealerSeat;
    for (int32_t i = 0; i < kMjSeats; ++i, seat = NextSeatOf(seat)) {
        if (!MjAllDiscardsTerminalOrHonour(seat)) continue;
        if (first < 0) first = seat;
        ++count;
    }
    if (count == 1 || count == 2) {
        MjSettleSelfDraw(first, true);
        LayOpen(first);
        Banner(kMjBannerSelfDraw, 0, 0, first);
        return;
    }
    MjSettleExhaustiveDraw(6);
    // The banner is chosen after the settlement, which is what sets drawPenalty.
    Banner(AnySeatPenalised() ? kMjBannerPenaltyDraw : kMjBannerDraw, 0, 0, t.dealerSeat);
}

void MjReceiveTile(int32_t seat, int32_t tile) {
    MjTable& t = FlT();
    MjPlayer* p = MjSeatPlayer(seat);
    if (p == nullptr || tile < 0 || tile >= kMjTileCount) return;
    t.tiles[tile].place = kMjInHand;
    t.tiles[tile].owner = seat;
    MjTileList& hand = t.seatTiles[seat].hand;
    if (hand.count < 14) MjListPush(&hand, tile);
    t.wallLeft -= 1;
    // Frees the pump, which waits while any seat is busy.
    p->actionState = kMjActionIdle;
    if (t.wallLeft < 70) {
        // A hand about to discard leaves 2 when divided by 3: 14 tiles, or 11 after one meld, 8
        // after two. Any other count means more tiles are due.
        if (hand.count % 3 != 2) return;
        t.step = kMjStepDiscard;
        if (p->turnAction == kMjTurnAfterCall) {
            MjStartDrawTask(tile, seat);
            MjStartRaiseTask(seat, hand.count - 1, 10);
        } else if (p->kind == kMjSeatCpu) {
            MjStartDrawTask(tile, seat);
        }
        return MjBeginTurn(seat);
    }
    // True for exactly one tile of the hand, the last one of the opening deal.
    if (t.wallLeft == 70) MjStartOpeningTask();
    p->handCountAtTurn = 13;
    if (hand.count == 13) {
        MjListSort(&hand);
        // Passes the deal on. After the fourth full hand the next seat is the dealer again, who
        // then makes the first single draw.
        t.turnSeat = t.nextDrawSeat;
        t.nextDrawSeat = NextSeatOf(t.turnSeat);
        MjPushCommand(kMjCommandAdvanceTurn, 0, 0);
    }
}

void MjBeginTurn(int32_t seat) {
    MjTable& t = FlT();
    MjPlayer* p = MjSeatPlayer(seat);
    if (p == nullptr || t.phase != kMjPhaseHand || (t.step != kMjStepDrawing && t.step != kMjStepDiscard)) return;
    // Worked out before nextDrawSeat moves on below. A seat that called a tile gets 0 even when it
    // was next to draw.
    const int32_t afterDraw = seat == t.nextDrawSeat && (p->flags & kMjPlayerJustCalled) == 0 ? 1 : 0;
    t.turnSeat = seat;
    t.nextDrawSeat = NextSeatOf(seat);
    // A seat's own turn lifts its furiten, but from riichi state 2 upwards it stays for the rest
    // of the hand.
    if (t.seatRound[seat].riichiState < 2) t.seatRound[seat].furiten = 0;
    ForEachPlayer(SetTurnAction, kMjTurnNone);
    p->turnAction = afterDraw != 0 ? kMjTurnAfterDraw : kMjTurnAfterCall;
    t.drawPending = 1;
    // Goes to the front so that the seat is asked before older queued events change the table.
    MjPushTurnPromptFront(seat, afterDraw);
}

// Also keeps a hand from ending twice: MjOpenResult moves the step to waiting, so a later
// declaration does nothing.
bool MjHandEndable() {
    const MjTable& t = FlT();
    return t.phase != kMjPhaseIdle && (t.step == kMjStepDrawing || t.step == kMjStepDiscard);
}

void MjDeclareHandEnd(int32_t how, int32_t seat, int32_t other) {
    MjTable& t = FlT();
    if (!MjHandEndable()) return;
    switch (how) {
        case kMjEndSelfDraw:
            MjSettleSelfDraw(seat, other != 4);
            // Kind 5 means the win was refused and a nested call has already settled the penalty
            // and started its banner, so the hand must not be laid open as a win.
            if (t.resultKind != 5) {
                LayOpen(seat);
                Banner(kMjBannerSelfDraw, 0, 0, seat);
            }
            return;
        case kMjEndRon: {
            MjSettleRon(seat, other, t.lastTile);
            if (t.resultKind == 5) return;
            LayOpen(seat);
            const MjTileList& hand = t.seatTiles[seat].hand;
            const int32_t tile = t.robbingKong != 0 && hand.count > 0 ? MjListLast(&hand) : t.lastTile;
            Banner(kMjBannerRon, 0, tile, seat);
            return;
        }
        case kMjEndFalseWin:
            MjSettlePenalty(seat);
            Banner(kMjBannerPenaltyDraw, 0, 0, seat);
            return;
        case kMjEndExhaustive:
            MjSettleExhaustiveDraw(6);
            Banner(AnySeatPenalised() ? kMjBannerPenaltyDraw : kMjBannerDraw, 0, 0, seat);
            return;
        case kMjEndFourKans:
            MjSettleAbortiveDraw(7, 0);
            Banner(kMjTaskAbortive, 4, 0, seat);
            return;
        case kMjEndFourRiichi:
            // Settled like an exhausted wall so that the riichi hands are checked: one that isn't
            // ready turns the abort into a penalty, with the banner to match.
            MjSettleExhaustiveDraw(8);
            if (AnySeatPenalised()) Banner(kMjBannerPenaltyDraw, 0, 0, seat);
            else Banner(kMjTaskAbortive, 5, 0, seat);
            return;
        case kMjEndThreeRons:
            MjSettleAbortiveDraw(9, 1);
            Banner(kMjTaskAbortive, 6, 0, seat);
            return;
        case kMjEndFourWinds:
            MjSettleAbortiveDraw(10, 0);
            Banner(kMjTaskAbortive, 7, 0, seat);
            return;
        case kMjEndNineTerminals:
            MjSettleAbortiveDraw(11, 0);
            Banner(kMjTaskAbortive, 8, 0, seat);
            return;
        default: return;
    }
}

// ---- payments
void MjSettleRon(int32_t winner, int32_t discarder, int32_t tile) {
    MjTable& t = FlT();
    ResetResult();
    if (winner < 0 || winner >= kMjSeats || discarder < 0 || discarder >= kMjSeats) return;
    MjApplyUraDora(winner);
    bool ok = MjCanWinOnDiscard(winner, tile, false, t.robbingKong == kMjRobClosedKan) && t.seatRound[winner].furiten == 0;
    HanFu hf{0, 0};
    if (ok) {
        hf = Evaluate(winner, ScratchWithTile(winner, tile), true);
        ok = MjHanCapped(true) >= t.minHan;
    }
    if (!ok) {
        // Must be set before the nested declaration, where MjSettlePenalty uses it to pick the
        // outcome shown.
        t.falseWin = 1;
        return MjDeclareHandEnd(kMjEndFalseWin, winner, 4);
    }
    const int32_t h = MjComputePayment(hf.han, hf.fu, IsDealer(winner) ? kMjDealerRon : kMjNonDealerRon);
    t.winSevenPairs = g_MjEval.sevenPairs != 0 ? 1 : 0;
    // With a hand of 8000, two counters and one riichi stick the winner gets 8000 + 600 + 1000 =
    // 9600 and the discarder loses 8600; the stick was paid earlier by the seat that declared.
    t.pointDelta[winner] = h + 300 * t.counterSticks + 1000 * t.riichiSticks;
    t.pointDelta[discarder] = -(h + 300 * t.counterSticks);
    // The sticks are in the winner's share now; left standing, they would be carried into the next
    // hand and paid twice.
    t.riichiSticks = 0;
    RecordLimitRank(hf, h);
    t.winningTile = tile;
    t.resultKind = 1;
    t.winnerSeat = winner;
    t.winShown = 1;
    t.discarderSeat = discarder;
    // The winning tile is only in the scratch hand, so a seat with four melds counts 1 here.
    t.fewConcealed = t.seatTiles[winner].hand.count < 3 ? 1 : 0;
    MjOpenResult(1);
}

void MjSettleSelfDraw(int32_t seat, bool fixedMangan) {
    MjTable& t = FlT();
    ResetResult();
    if (seat < 0 || seat >= kMjSeats) return;
    // The fixed mangan at the draw uses these values and skips the check of the hand; a real
    // self-draw replaces them below.
    HanFu hf{5, 20};
    if (!fixedMangan) {
        MjApplyUraDora(seat);
        const bool win = MjCanWinByDraw(seat, false);
        // The split has to come before the test for thirteen unrelated tiles, which takes no
        // arguments and so depends on what was worked out here.
        MjDecomposeStandard(seat, &t.seatTiles[seat]);
        const bool unrelated = (t.rules.options & kMjRuleThirteenUnrelated) != 0 && MjIsThirteenUnrelated();
        if (win || unrelated) hf = Evaluate(seat, &t.seatTiles[seat], false);
        t.winSevenPairs = g_MjEval.sevenPairs != 0 ? 1 : 0;
        if ((!win && !unrelated) || MjHanCapped(true) < t.minHan) {
            t.falseWin = 2;
            return MjDeclareHandEnd(kMjEndFalseWin, seat, 4);
        }
    }
    int32_t sum = 0, hand = 0;
    for (int32_t i = 0; i < kMjSeats; ++i) {
        if (i == seat) continue;
        const int32_t type = IsDealer(seat) ? kMjDealerSelfDrawEach : IsDealer(i) ? kMjSelfDrawDealerPays : kMjSelfDrawNonDealerPays;
        const int32_t points = MjComputePayment(hf.han, hf.fu, type);
        // Each of the three pays 100 per counter, which makes the same 300 as on a discard. If the
        // dealer owes 4000 and the others 2000, two counters make it 4200 + 2200 + 2200 = 8600.
        const int32_t pay = points + 100 * t.counterSticks;
        t.pointDelta[i] = -pay;
        sum += pay;
        // Kept apart from the sum because the limit rank is judged on the points without counters.
        hand += points;
    }
    // The payments already hold the counters; only the riichi sticks come on top.
    t.pointDelta[seat] = sum + 1000 * t.riichiSticks;
    t.riichiSticks = 0;
    t.resultKind = fixedMangan ? 4 : 2;
    t.winnerSeat = seat;
    t.winningTile = MjListLast(&t.seatTiles[seat].hand);
    if (fixedMangan) {
        // A mangan at the draw is named as one.
        t.winFu = hf.fu;
        t.limitOrAbort = 1;
    } else {
        RecordLimitRank(hf, hand);
    }
    MjOpenResult(1);
}

// The offender pays the other three: 12000 as dealer, otherwise 4000 to the dealer and 2000 to
// each of the others, 8000 together. Counters and riichi sticks aren't touched.
void MjSettlePenalty(int32_t seat) {
    MjTable& t = FlT();
    ResetResult();
    if (seat < 0 || seat >= kMjSeats) return;
    for (int32_t i = 0; i < kMjSeats; ++i) {
        if (i == seat) continue;
        const int32_t pay = IsDealer(seat) || IsDealer(i) ? 4000 : 2000;
        t.pointDelta[i] += pay;
        t.pointDelta[seat] -= pay;
    }
    t.resultKind = 5;
    t.winnerSeat = seat;
    const MjSeatRound& r = t.seatRound[seat];
    // Outcome 4 is kept for a refused win on a discard by a furiten seat whose riichi state isn't
    // 5; any other false win shows 5.
    t.handOutcome[seat] = t.falseWin == 1 && r.furiten != 0 && r.riichiState != 5 ? 4 : 5;
    MjOpenResult(2);
}

void MjSettleExhaustiveDraw(int32_t kind) {
    MjTable& t = FlT();
    ResetResult();
    int32_t penalised = -1;
    int32_t seat = t.dealerSeat;
    for (int32_t i = 0; i < kMjSeats; ++i, seat = NextSeatOf(seat)) {
        const int32_t r = t.seatRound[seat].riichiState;
        // State 5 counts as an offence by itself, while 3 and 4 do so only if the hand turns out
        // not to be ready. Only the first offender from the dealer on pays, even if there are
        // more.
        const bool bad = r == 5 || ((r == 3 || r == 4) && !MjIsReady(seat, &t.seatTiles[seat]));
        if (bad && penalised < 0) penalised = seat;
    }
    if (penalised >= 0) {
        for (int32_t i = 0; i < kMjSeats; ++i) {
            if (i == penalised) continue;
            const int32_t pay = IsDealer(penalised) || IsDealer(i) ? 4000 : 2000;
            t.pointDelta[i] += pay;
            t.pointDelta[penalised] -= pay;
        }
        t.handOutcome[penalised] = 3;
        // The hand is replayed like an abort, while drawPenalty makes MjOpenResult show the result
        // screen all the same.
        t.abortive = 1;
        t.drawPenalty = 1;
    } else {
        int32_t ready = 0;
        bool isReady[4] = {};
        int32_t s = t.firstDealerSeat;
        for (int32_t i = 0; i < kMjSeats; ++i, s = NextSeatOf(s)) {
            isReady[s] = MjIsReady(s, &t.seatTiles[s]);
            t.handOutcome[s] = isReady[s] ? 1 : 2;
            ready += isReady[s] ? 1 : 0;
        }
        // Shares 3000 points: one ready seat gets 3000 and the others lose 1000, two get and lose
        // 1500, three get 1000 and the last loses 3000. With none or four nothing moves, which
        // also keeps both divisors above zero.
        if (ready >= 1 && ready <= 3)
            for (int32_t i = 0; i < kMjSeats; ++i) t.pointDelta[i] = isReady[i] ? 3000 / ready : -(3000 / (4 - ready));
        t.dealerReady = isReady[t.dealerSeat & 3] ? 1 : 0;
    }
    t.resultKind = 3;
    t.limitOrAbort = kind;
    // Four riichi declarations replay the hand even when nobody was penalised.
    if (kind == 8) t.abortive = 1;
    MjOpenResult(0);
}

// Moves no points and leaves the riichi sticks on the table, from where MjFinishHand carries them
// over.
void MjSettleAbortiveDraw(int32_t kind, int32_t) {
    MjTable& t = FlT();
    ResetResult();
    t.limitOrAbort = kind;
    t.resultKind = 3;
    t.abortive = 1;
    MjOpenResult(0);
}

// ---- result
void MjOpenResult(int32_t resultClass) {
    MjTable& t = FlT();
    if (t.phase == kMjPhaseIdle) return;
    ForEachPlayer(SetTurnAction, kMjTurnResult);
    t.step = kMjStepWaitHand;
    t.phase = kMjPhaseResult;
    t.resultClass = resultClass;
    t.resultSeat = kMjNoSeat;
    t.endRequested = 0;
    const int32_t length = SettingLength();
    // A dealer who wins the last hand would normally play on. With a length of 8 this applies from
    // round index 7, the first that both closes a set of four and reaches the length.
    if (DealerWonTheHand() && t.abortive == 0 && (t.roundIndex + 1) % 4 == 0 && t.roundIndex + 1 >= length) {
        bool mayEnd = true;
        const MjPlayer* dealer = MjSeatPlayer(t.dealerSeat);
        // The change is added by hand because the comparison needs the points as they will stand
        // after this hand.
        const int32_t dealerPoints = dealer != nullptr ? dealer->points + t.pointDelta[t.dealerSeat] : 0;
        for (int32_t s = 0; s < kMjSeats; ++s) {
            const MjPlayer* p = MjSeatPlayer(s);
            if (p == nullptr) continue;
            const int32_t after = p->points + t.pointDelta[s];
            // The dealer must lead outright: a seat level with the dealer rules out the choice, as
            // does any seat below zero.
            if (after < 0 || (s != t.dealerSeat && after >= dealerPoints)) mayEnd = false;
        }
        if (mayEnd) t.resultSeat = t.dealerSeat;
    }
    // An abortive draw without a penalty is announced by its own task, which opens the screen when its hands
    // are shown.
    if (t.abortive == 0 || t.drawPenalty != 0) MjShowHandResult(resultClass);
}

// Moves each shown score one step towards the real one per call, so it has to be called repeatedly
// until they agree.
void MjCountScores() {
    MjTable& t = FlT();
    if (t.phase <= kMjPhasePrepare) return;
    bool moved = false;
    for (MjPlayer* p : t.players) {
        if (p == nullptr) continue;
        if (p->shownPoints == kMjPointsNotShown) {
            p->shownPoints = p->points;
        } else if (p->shownPoints != p->points) {
            moved = true;
            const int32_t gap = p->points - p->shownPoints;
            const int32_t size = gap < 0 ? -gap : gap;
            // The step shrinks with the gap, so the count lands exactly on the target: 17300 takes
            // one step of 5000, twelve of 1000 and three of 100.
            const int32_t stepSize = size > 14999 ? 5000 : size >= 1000 ? 1000 : size >= 100 ? 100 : size;
            p->shownPoints += gap < 0 ? -stepSize : stepSize;
        }
        p->actionState = kMjActionIdle;
    }
    if (moved && (t.phase == kMjPhaseResult || t.phase == kMjPhaseMatchOver)) MjPlaySE(kMjCueCount);
    // Repeated on each call for the seats that haven't acknowledged yet; resultSeat tells the one
    // seat that may choose to end the match.
    if (t.phase == kMjPhaseResult && t.preparing == 0)
        for (MjPlayer* p : t.players)
            if (p != nullptr && (t.resultAckPending >> p->seat & 1) != 0)
                MjOps(p).OnResultShown(p, p->seat == t.resultSeat ? 1 : 0);
}

void MjAcknowledgeResult(int32_t seat, int32_t endRequest) {
    MjTable& t = FlT();
    if (t.phase == kMjPhaseIdle || seat < 0 || seat >= kMjSeats) return;
    // A second acknowledgement from the same seat is ignored and can't add an end request either.
    if ((t.resultAckPending >> seat & 1) == 0) return;
    t.resultAckPending &= ~(1 << seat);
    if (endRequest != 0) t.endRequested = 1;
    if (MjPlayer* p = MjSeatPlayer(seat)) MjOps(p).OnResultAcknowledged(p);
    MjTryFinishHand();
}

void MjTryFinishHand() {
    MjTable& t = FlT();
    if (t.resultAckPending != 0 || t.preparing != 0) return;
    const bool draw = t.resultClass == 0;
    // On a draw the dealer stays if ready. While option bit 0x40 is clear, the dealer also stays
    // on a draw from round index 4 on, ready or not.
    const bool dealerStays = (draw && (t.dealerReady != 0 || ((t.rules.options & kRuleDealerStaysOnDraw) == 0 && t.roundIndex > 3))) ||
                             DealerWonTheHand();
    const bool replay = t.abortive != 0 || t.resultKind == 5;
    MjFinishHand(dealerStays, replay, draw, t.endRequested != 0);
}

// Works out what follows a finished hand. A replay keeps dealer and round; otherwise the deal
// moves on unless the dealer stays. Points of exactly 0 still let the match go on, only a negative
// score ends it.
void MjFinishHand(bool dealerStays, bool replay, bool wasDraw, bool endRequested) {
    MjTable& t = FlT();
    if (t.step != kMjStepWaitHand && t.step != kMjStepDrawing && t.step != kMjStepDiscard) return;
    if (t.finishGuard != 0) return;
    t.finishGuard = 1;
    t.roundIndex = t.roundNumber - 1;
    bool over = false;
    for (const MjPlayer* p : t.players)
        if (p != nullptr && p->points < 0) over = true;
    t.handsPlayed += 1;
    if (t.handsPlayed >= t.maxHands) over = true;
    if (!replay) {
        // A draw adds a counter even when the deal passes on; only a win by another seat clears
        // them.
        t.counterSticks = dealerStays || wasDraw ? t.counterSticks + 1 : 0;
        if (endRequested) over = true;
        // A match already over keeps the round it ended in.
        if (!dealerStays && !over) {
            const int32_t next = t.roundIndex + 1;
            // The match can end only where a set of four rounds closes. With a length of 8, index
            // 3 goes on to 4 and index 7 ends it.
            if (next % 4 == 0 && next >= SettingLength()) {
                over = true;
            } else {
                t.dealerSeat = NextSeatOf(t.dealerSeat);
                t.roundIndex = next;
            }
        }
    } else if ((t.rules.options & kRuleCountersOnReplay) != 0 && t.resultKind != 5 && t.drawPenalty == 0) {
        // Under this option only an abort without a penalty adds a counter; a false win or a
        // penalised draw leaves the number as it was.
        t.counterSticks += 1;
    }
    for (int32_t& o : t.handOutcome) o = 0;
    for (int32_t s = 0; s < kMjSeats; ++s)
        if (const MjPlayer* p = MjSeatPlayer(s)) t.savedPoints[s][0] = p->points;
    t.carriedSticks = t.riichiSticks;
    t.carriedCounters = t.counterSticks;
    // MjStartHand takes its round from this number, so it must be brought up to date before the
    // start command is handled.
    t.roundNumber = int16_t(t.roundIndex + 1);
    if (over) {
        EndMatchTasks();
        t.phase = kMjPhaseMatchOver;
        if (t.tasks[kMjSlotFinalResult] == nullptr && MjTableTaskParent() != nullptr)
            t.tasks[kMjSlotFinalResult] = MjCreateFinalResultTask(MjTableTaskParent());
        return;
    }
    CreateRoundTasks();
    // The start command is accepted only in this step and would otherwise be dropped, leaving the
    // table idle.
    t.step = kMjStepWaitHand;
    MjPushCommand(kMjCommandStartHand, 0, 0);
}

// Ranks the seats and writes to bonus what each gets on top of its points; the points themselves
// stay unchanged.
void MjFinalStandings(int32_t (&bonus)[4]) {
    MjTable& t = FlT();
    int32_t tieBreak[4] = {};
    int32_t s = t.firstDealerSeat & 3;
    for (int32_t v = 3; v >= 0; --v, s = NextSeatOf(s)) tieBreak[s] = v;
    int64_t value[4];
    for (int32_t i = 0; i < kMjSeats; ++i) {
        const MjPlayer* p = MjSeatPlayer(i);
        // Points are scaled by 10 so that the tie-break of 0 to 3 can never outweigh a real
        // difference. At 25000 each, the first dealer has 250003 and the next seat 250002. The
        // 64-bit type leaves room for the scaling.
        value[i] = tieBreak[i] + 10 * int64_t(p != nullptr ? p->points : 0);
        bonus[i] = 0;
    }
    for (int32_t i = 0; i < kMjSeats; ++i) {
        int32_t rank = 1;
        for (int32_t j = 0; j < kMjSeats; ++j) rank += value[j] > value[i] ? 1 : 0;
        t.seatInfo[i].finalRank = rank;
    }
    for (int32_t i = 0; i < kMjSeats; ++i) {
        if (t.seatInfo[i].finalRank != 1) continue;
        // Riichi sticks nobody won go to the first place. They are cleared at once, so a second
        // call doesn't hand them out again.
        bonus[i] += 1000 * t.riichiSticks;
        t.riichiSticks = 0;
        break;
    }
    if ((t.rules.options & kRulePlacementBonus) != 0 && t.bonusApplied == 0) {
        // The placement bonus is given once per match; MjStartMatch allows it again.
        t.bonusApplied = 1;
        for (int32_t i = 0; i < kMjSeats; ++i) bonus[i] += kFinalPlacementBonus[t.seatInfo[i].finalRank - 1];
    }
    // Includes the bonus, so a seat can fall below zero here alone: 12000 points in fourth place
    // become -3000 with the placement option on.
    const auto finalPoints = [&](int32_t seat) {
        const MjPlayer* p = MjSeatPlayer(seat);
        return int64_t(p != nullptr ? p->points : 0) + bonus[seat];
    };
    const int32_t human = t.humanSeat & 3;
    // Set only if the human seat itself has not gone below zero while another seat has.
    if (MjSeatPlayer(human) != nullptr && finalPoints(human) >= 0)
        for (int32_t i = 0; i < kMjSeats; ++i)
            if (i != human && MjSeatPlayer(i) != nullptr && finalPoints(i) < 0) t.knockedOut = 1;
}

// The side effects belong to the change of phase: setting the phase the table is already in does
// nothing, and code that writes the phase field directly skips them.
void MjSetPhase(int32_t phase) {
    MjTable& t = FlT();
    if (t.phase == phase) return;
    t.phase = phase;
    switch (phase) {
        case kMjPhaseNone: t.step = 0; break;
        case kMjPhaseIdle: MjDeletePlayers(); break;
        case kMjPhasePrepare:
        case kMjPhaseHand: t.wallLeft = 0; break;
        default: break;
    }
}

bool MjIsRankingMatch() {
    const CMission* mission = GetCurrentMission();
    return mission != nullptr && mission->m_kind == kMjRankingMissionType;
}
