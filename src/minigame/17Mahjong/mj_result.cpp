/*
 * Seats the characters of a Mahjong match and runs the result screens that follow a hand and the
 * whole match. Both screens are tasks whose update steps through a state machine, with small child
 * tasks drawing the blinking score changes and the yaku lines. Point changes travel in stages:
 * they are copied into g_MjPendingDelta when a screen opens, added to each player's points on
 * confirmation, and cleared once shownPoints has caught up. The screens talk to the drawing code
 * through bits in g_MjTable.promptFlags. The hand screen's exit handler settles riichi sticks and
 * clears the yaku list, so the list must stay intact while the screen is up.
 */
#include "src/minigame/17Mahjong/mj_result.h"

#include <utility>

#include "src/cse/layout.h"
#include "src/minigame/17Mahjong/mj_claims.h"
#include "src/minigame/17Mahjong/mj_ranking.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_score.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_table_tasks.h"
#include "src/minigame/17Mahjong/mj_tile_draw.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/minigame/17Mahjong/mj_manual.h"
#include "src/minigame/17Mahjong/mj_hud.h"
#include "src/mission/mission_flags.h"
#include "src/effect/entity_module.h"
#include "src/effect/human_talk_emotion.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/wanderer/random15.h"


// Fills the four seat characters and puts the protagonist at seat 0 in all three cases: the ladder
// window of a ranking match, a fixed rival set chosen by flag, or a random draw. With who = 1 the
// protagonist is 30 and the fixed set is 30, 50, 51, 48.
void MjChooseOpponents() {
    constexpr int32_t kProtagonistsFlag = 1603;
    constexpr int32_t kRivalSets[4][4] = {{29, 49, 50, 51}, {30, 50, 51, 48}, {31, 51, 48, 49}, {32, 48, 49, 50}};
    const int32_t who = GetCurrentProtagonist() & 3;
    const int32_t protagonist = 29 + who;
    int32_t out[4];
    if (MjIsRankingMatch() && g_MjVisit.ranking != nullptr) {
        const int32_t w = g_MjVisit.ranking->WindowStart(0);
        int32_t pool[4];
        for (int32_t i = 0; i < 4; ++i) pool[i] = g_MjVisit.ranking->CharacterAt(w + i);
        // Draws without repeats: the entry taken is overwritten by the last one still in the pool,
        // then the range shrinks. If k is 1, pool[1] goes to seat 0 and pool[3] moves into its
        // place, leaving three candidates in pool[0] to pool[2].
        int32_t k = (Random15() >> 1) & 3;
        out[0] = pool[k];
        pool[k] = pool[3];
        k = ((Random15() >> 1) & 0x3FFF) % 3;
        out[1] = pool[k];
        pool[k] = pool[2];
        k = (Random15() >> 1) & 1;
        out[2] = pool[k];
        pool[k] = pool[1];
        // One candidate is left, so the value is not needed; the call still advances the
        // generator, which keeps the shuffle at four draws.
        Random15();
        out[3] = pool[0];
        int32_t at = -1;
        for (int32_t s = 0; s < 4; ++s)
            if (out[s] == protagonist) at = s;
        // A window without the protagonist still seats the player at seat 0.
        if (at < 0) out[0] = protagonist;
        else if (at != 0) std::swap(out[0], out[at]);
    } else if (CScenarioState::TestNamedFlag(kProtagonistsFlag, 1) != 0) {
        for (int32_t s = 0; s < 4; ++s) out[s] = kRivalSets[who][s];
    } else {
        // The candidates are 33 to 47, a range that excludes the protagonists 29 to 32, so no
        // character can sit twice. The range shrinks from 15 to 12 over the four draws.
        int32_t pool[15];
        for (int32_t i = 0; i < 15; ++i) pool[i] = 33 + i;
        int32_t left = 15;
        for (int32_t s = 0; s < 4; ++s, --left) {
            const int32_t x = Random15() >> 1;
            const int32_t k = (s == 0 ? (x & 0x3FFF) : x) % left;
            out[s] = pool[k];
            pool[k] = pool[left - 1];
        }
        // The first draw is thrown away here; the three opponents are the later ones.
        out[0] = protagonist;
    }
    for (int32_t s = 0; s < 4; ++s) g_MjTable.seatInfo[s].character = out[s];
}

namespace {
MjDeltaTask* DtTask(void* p) { return static_cast<MjDeltaTask*>(p); }
// The changes start visible, so they show at once and not after the first half blink.
void DeltaInit(void* p) {
    MjDeltaTask* d = DtTask(p);
    for (uint8_t& v : d->visible) v = 1;
}
// While a plate is still counting its change stays lit; otherwise it toggles on every 30th frame,
// so one lit at the start goes dark at frame 30 and returns at frame 60.
void DeltaUpdate(void* p) {
    MjDeltaTask* d = DtTask(p);
    d->frame += 1;
    for (int32_t s = 0; s < kMjSeats; ++s) {
        const MjPlayer* player = MjSeatPlayer(s);
        if (player == nullptr) continue;
        if (player->shownPoints != player->points) d->visible[s] = 1;
        else if (d->frame % 30 == 0) d->visible[s] ^= 1;
    }
}
void DeltaDraw(void* p) {
    MjDeltaTask* d = DtTask(p);
    mng_mahjong::CMj2D* hud = g_MjTable.hud;
    if (hud == nullptr) return;
    for (int32_t s = 0; s < kMjSeats; ++s) {
        const MjPlayer* player = MjSeatPlayer(s);
        // A seat whose pending change is zero draws nothing, so clearing g_MjPendingDelta also
        // empties this display.
        if (player == nullptr || d->visible[s] == 0 || g_MjPendingDelta[s] == 0) continue;
        // While the plate counts, what is still to come; before the count and once the plate has caught up
        // (blinking), the whole change.
        const bool counting = player->points != player->shownPoints;
        // Take a change of +3900 on 25000 points: before confirmation the two values match and
        // 3900 is drawn. After it points is 28900, and with the plate at 26000 the remaining 2900
        // is drawn.
        if (counting) d->counting = 1;
        hud->DrawScoreChange(counting ? player->points - player->shownPoints : g_MjPendingDelta[s], s);
    }
}
constexpr MjTaskOps kDeltaOps = {DeltaInit, DeltaUpdate, DeltaDraw, nullptr, nullptr, nullptr};
}  // namespace

void* MjStartDeltaTask(void* parent) {
    return parent != nullptr ? MjTaskCreateChild(parent, &kDeltaOps, sizeof(MjDeltaTask)) : nullptr;
}

namespace {
MjYakuLineTask* YlTask(void* p) { return static_cast<MjYakuLineTask*>(p); }
constexpr int32_t kYlPlainFrames = 30, kYlSlideFrames = 40, kYlShown = 9;
// The name and han are looked up on the first update, when the line number is already set, and
// then kept. A negative line number stands for a result without a yaku list.
void YakuLineUpdate(void* p) {
    MjYakuLineTask* l = YlTask(p);
    if (l->fixed == 0) {
        // The line takes its name once: a yaku of the winner's list, or the one line of a result without one.
        l->fixed = 1;
        if (l->line >= 0) {
            l->name = MjYakuListName(l->line);
            l->han = MjYakuListHan(l->line);
        } else {
            const MjHandResultTask* screen = MjOpenHandResultTask();
            l->name = MjResultSpecialLine(screen != nullptr ? screen->kind : 0);
            l->han = 0;
        }
    }
    // The frame count stops at its limit, which lets the draw code take a full count as the end of
    // the slide.
    if (l->frames < (l->sliding != 0 ? kYlSlideFrames : kYlPlainFrames)) l->frames += 1;
}
void YakuLineDraw(void* p) {
    const MjYakuLineTask* l = YlTask(p);
    const MjHandResultTask* screen = MjOpenHandResultTask();
    mng_mahjong::CMj2D* hud = g_MjTable.hud;
    // Bit 0x2 follows the panel's hand flag through HrMirrorPrompts, so the lines vanish while the
    // player holds the hide button.
    if (hud == nullptr || screen == nullptr || (g_MjTable.promptFlags & 0x2) == 0 || l->name == nullptr) return;
    const int32_t index = l->line < 0 ? 0 : l->line;
    const int32_t row = index - screen->scroll;
    if (row < 0 || row >= kYlShown) return;
    // The slide is passed as a fraction of its 40 frames, for example 0.25 at frame 10; from frame
    // 40 on the plain drawing takes over.
    if (l->sliding != 0 && l->frames < kYlSlideFrames) hud->DrawYakuNameSliding(l->name, row, float(l->frames) / float(kYlSlideFrames));
    else hud->DrawYakuName(row, l->name);
    if (l->han > 0) hud->DrawYakuLine(row, l->han);
}
constexpr MjTaskOps kYakuLineOps = {nullptr, YakuLineUpdate, YakuLineDraw, nullptr, nullptr, nullptr};
// Sets the line number and style after creation. The fields fixed and frames are not set here, so
// the update counts on them starting at zero. A null parent or a failed creation gives null.
void* YlStart(void* parent, int32_t line, bool sliding) {
    if (parent == nullptr) return nullptr;
    auto* l = YlTask(MjTaskCreateChild(parent, &kYakuLineOps, sizeof(MjYakuLineTask)));
    if (l == nullptr) return nullptr;
    l->line = line;
    l->sliding = sliding ? 1 : 0;
    return l;
}
}  // namespace

void* MjStartYakuLine(void* parent, int32_t line) { return YlStart(parent, line, false); }
void* MjStartYakuLineSliding(void* parent, int32_t line) { return YlStart(parent, line, true); }

namespace {
// The numbers are labels, not an order. A win goes through busy, sound, panel, lines, limit,
// totals, deltas, confirm, count, after-count and end; a result without a winner skips limit. A
// plain draw goes from busy to the three draw states, then count and end. The wait state sits
// between steps and moves on to nextState.
constexpr int32_t kResultWait = 1000, kResultBusy = 103, kResultOpen = 104, kResultSound = 0, kResultPanel = 1,
                  kResultLines = 20, kResultTotals = 22, kResultLimit = 50, kResultDeltas = 51, kResultConfirm = 2,
                  kResultCount = 3, kResultAfterCount = 4, kResultEnd = 5, kDrawOpen = 60, kDrawPanel = 61,
                  kDrawConfirm = 62;
constexpr int32_t kHrShownLines = 9, kHrMaxYakuLines = 21, kHrNoWinner = 4, kHrDoraRow = 52, kHrEndless = 1 << 20;
constexpr uint32_t kHrPadHide = 0x4, kHrPadUp = 0x10000000, kHrPadDown = 0x20000000;
constexpr uint32_t kHrCueResult = 0x00010000;

MjHandResultTask* HrRt(void* p) { return static_cast<MjHandResultTask*>(p); }

// A penalty names the seat that called the false win, but that seat won nothing: even a false ron while furiten,
// shown under the ron's kind, has no yaku list, totals or hand of its own to show.
bool HrHasWinner(const MjHandResultTask* r) {
    return r->kind <= 1 && g_MjTable.resultKind != 5 && g_MjTable.winnerSeat >= 0 && g_MjTable.winnerSeat < kMjSeats;
}
bool HrIsHumanSeat(int32_t seat) {
    const MjPlayer* p = MjSeatPlayer(seat);
    return p != nullptr && p->kind == kMjSeatHuman;
}
bool HrAnyHuman() {
    for (int32_t s = 0; s < kMjSeats; ++s)
        if (HrIsHumanSeat(s)) return true;
    return false;
}
// Parks the machine in the wait state. With frames = 1 one update is spent waiting, and the next
// state's code runs on the update after that.
void HrWaitThen(MjHandResultTask* r, int32_t frames, int32_t next) {
    r->timer = frames;
    r->nextState = next;
    r->state = kResultWait;
}
// The player's confirmation; a table without a human seat confirms by itself.
bool HrConfirmed() { return !HrAnyHuman() || MjPadTest(kMjPadConfirm) != 0; }

// Changes points but leaves shownPoints and the pending values alone, because the gap between the
// two point values is what the plates count through and the pending values are still being drawn.
// deltasAdded tells the caller whether there is anything to count.
void HrAddPendingDeltas(MjHandResultTask* r) {
    bool any = false;
    for (int32_t s = 0; s < kMjSeats; ++s) {
        int32_t& delta = g_MjPendingDelta[s];
        if (delta == 0) continue;
        any = true;
        if (MjPlayer* p = MjSeatPlayer(s)) p->points += delta;
    }
    r->deltasAdded = any ? 1 : 0;
}
// Only compares the two values; empty seats count as finished. HrJumpCount makes this true at once
// by copying points to shownPoints.
bool HrAllCounted() {
    for (const MjPlayer* p : g_MjTable.players)
        if (p != nullptr && p->shownPoints != p->points) return false;
    return true;
}
void HrJumpCount() {
    for (MjPlayer* p : g_MjTable.players)
        if (p != nullptr) p->shownPoints = p->points;
}
void HrClearPending() {
    for (int32_t& d : g_MjPendingDelta) d = 0;
}

// The hide button and the scroll of the yaku lines while the panel waits for the player.
void HrPanelInput(MjHandResultTask* r) {
    // Hiding lasts as long as the button is held, and scrolling is ignored meanwhile.
    if (MjPadHeld(kHrPadHide) != 0) {
        r->panelFlags |= kMjPanelHidden;
        return;
    }
    r->panelFlags &= ~kMjPanelHidden;
    // The last scroll position keeps the panel full: 12 lines give 3, and nine or fewer give 0,
    // which disables scrolling.
    const int32_t last = r->lineCount > kHrShownLines ? r->lineCount - kHrShownLines : 0;
    int32_t scroll = r->scroll;
    if (MjPadRepeat(kHrPadUp) != 0) scroll -= 1;
    else if (MjPadRepeat(kHrPadDown) != 0) scroll += 1;
    scroll = scroll < 0 ? 0 : scroll > last ? last : scroll;
    // Comparing after the clamp keeps the cursor sound silent when the player pushes against
    // either end of the list.
    if (scroll != r->scroll) MjPlaySE(kMjCueCursor);
    r->scroll = scroll;
}

// Translates the panel's own flags into the table-wide prompt bits. It runs at the start of the
// update, so a flag raised by a state shows up there one update later. The two sets number their
// bits differently: panel bit 0x8 drives prompt bit 0x1, while prompt bit 0x8 means the panel is
// not busy.
void HrMirrorPrompts(const MjHandResultTask* r) {
    uint32_t& f = g_MjTable.promptFlags;
    if ((r->panelFlags & kMjPanelHidden) != 0) {
        f = (f & ~0x3u) | 0x8u;
        return;
    }
    f = (r->panelFlags & kMjPanelBusy) == 0 ? (f | 0x8u) : (f & ~0x8u);
    f = (r->panelFlags & 0x8u) != 0 ? (f | 0x1u) : (f & ~0x1u);
    f = (r->panelFlags & kMjPanelHand) != 0 ? (f | 0x2u) : (f & ~0x2u);
}

// Leaves a human seat alone. Callers check the same condition to shorten the wait that follows,
// since nothing is laid open then.
void HrOpenHand(int32_t seat) {
    if (seat < 0 || seat >= kMjSeats || HrIsHumanSeat(seat)) return;
    MjLayoutSeat(seat, 4, 30, 0);
}

// Works out the text and numbers for the totals. It is reached only for results with a winner, so
// the winner's seat is valid here.
void HrResultLimitTotals(MjHandResultTask* r) {
    MjTable& t = g_MjTable;
    const int32_t rank = t.limitOrAbort;
    if (r->presentation == 1) {
        // Each 13 han is one yakuman: 26 han gives multiple 2 and its double yakuman name. The
        // voice call counts from zero and so gets 1.
        r->limitText = MjMultipleLimitName(MjHanCapped(false) / 13);
        MjSayMultipleLimit(t.winnerSeat, MjHanCapped(false) / 13 - 1);
    } else if (rank >= 1 && rank <= 5) {
        r->limitText = MjLimitName(rank);
        MjSayLimit(t.winnerSeat, rank);
    }
    if (r->presentation == 0) {
        r->han = MjHanCapped(false);
        // Fu is filled in only when no limit name applies, as a limit hand is not valued by its
        // fu.
        if (r->limitText == nullptr) r->fu = t.winFu;
    }
    int32_t riichiSeats = 0;
    for (int32_t s = 0; s < kMjSeats; ++s) riichiSeats += t.seatRound[s].riichiState > 2 ? 1 : 0;
    // Strips the sticks from the winner's change to leave the value of the hand. A change of 10300
    // with one shown stick, one riichi seat and two counters gives 10300 - 2000 - 600 = 7700.
    r->basePoints = r->winnerDelta - 1000 * (t.riichiSticksShown + riichiSeats) - 300 * t.counterSticks;
}

// Runs one state per update. A state that returns without changing r->state is entered again on
// the next update, which is how the screen waits for tiles, counting or the player.
void HandResultUpdate(void* p) {
    MjHandResultTask* r = HrRt(p);
    MjTable& t = g_MjTable;
    HrMirrorPrompts(r);
    // A delay of -1 means nothing is queued. Zero speaks on the next update, and the decrement
    // then brings it back to -1, so the call is made once.
    if (r->soundDelay >= 0 && r->soundDelay-- == 0) MjSayDoraCount(t.winnerSeat, r->soundArg);
    switch (r->state) {
        case kResultBusy: {
            // The ticket was taken at init; nothing is shown until its turn comes.
            if (!MjTicketIsServing(r->ticket)) return;
            r->panelFlags |= kMjPanelBusy;
            if (r->drawVariant != 0) {
                r->step = 0;
                r->frameCounter = 0;
                r->state = kDrawOpen;
                return;
            }
            const int32_t winner = t.winnerSeat;
            const bool seated = winner >= 0 && winner < kMjSeats;
            if (t.falseWin == 1 && t.lastTile >= 0 && t.lastTile < kMjTileCount) {
                // The tile of a false ron is shown greyed where it lies.
                MjSlotPose pose = g_MjDisplaySlots[t.lastTile];
                pose.r = pose.g = pose.bl = 0.9f;
                MjShowSlot(t.lastTile + kMjHighlightSlotBase, pose, 0);
                MjHideSlot(t.lastTile);
            }
            // The rows are laid afresh before the winner's opens; the hands an abortive draw has just opened
            // stay open.
            if (r->kind <= 2) {
                // When a kong was robbed only the ron winner's row is laid again. The value 255
                // for no ron winner fails the range test and leads to all four rows.
                if (t.robbingKong != 0 && r->ronWinner < kMjSeats) MjLayoutSeat(r->ronWinner, 0, 0, 0);
                else
                    for (int32_t s = 0; s < kMjSeats; ++s) MjLayoutSeat(s, 0, 0, 0);
            }
            // The blink of the tile the result is about: the false ron's tile, or the self-drawn one.
            const int32_t period = MjSecondsToFrames(0.25f);
            if (seated && t.falseWin == 1 && t.lastTile >= 0 && t.lastTile < kMjTileCount)
                // The greyed copy has just been laid where the tile lay: its blink starts with it hidden.
                r->blinkTasks[1] = MjStartBlinkTask(t.lastTile + kMjHighlightSlotBase, period, kHrEndless, 0, 0);
            else if (seated && (t.resultKind == 2 || (t.resultKind == 5 && t.falseWin == 2)) && t.seatTiles[winner].hand.count > 0)
                r->blinkTasks[1] = MjStartBlinkTask(MjListLast(&t.seatTiles[winner].hand), period, kHrEndless, 1, 0);
            // Stays true while the hands to open belong to human seats, which HrOpenHand leaves as
            // they are. It decides between a wait of one frame and one of two seconds to look at
            // the opened tiles.
            bool quick = true;
            // The seat of a false win opens its hand like a winner's.
            if (HrHasWinner(r) || r->kind == 2 || t.resultKind == 5) {
                HrOpenHand(t.winnerSeat);
                quick = HrIsHumanSeat(t.winnerSeat);
            }
            for (int32_t s = 0; s < kMjSeats; ++s) {
                if (t.handOutcome[s] < 3 || t.handOutcome[s] > 5) continue;
                HrOpenHand(s);
                quick = quick && HrIsHumanSeat(s);
                break;
            }
            // Kind 8 is the nine-terminals draw in the special line table; the seat whose turn it
            // is shows its hand.
            if (r->kind == 8) {
                HrOpenHand(t.activeSeat);
                quick = false;
            }
            r->panelFlags &= ~kMjPanelBusy;
            return HrWaitThen(r, quick ? 1 : MjSecondsToFrames(2.0f), kResultSound);
        }
        case kResultSound:
            // The hand flag reaches the prompt bits on the next update and lets the dora strips
            // and yaku lines draw.
            r->panelFlags |= kMjPanelBusy | kMjPanelHand;
            MjPlaySE(kHrCueResult);
            r->state = kResultPanel;
            return;
        case kResultPanel:
            r->panelFlags = (r->panelFlags & ~kMjPanelBusy) | kMjPanelShown | 0x4;
            r->frameCounter = 0;
            return HrWaitThen(r, MjSecondsToFrames(0.5f), kResultLines);
        case kResultLines: {
            // Without a winner a single line takes the place of the yaku list, and the limit state
            // is passed over because there are no han or fu to work out.
            if (!HrHasWinner(r)) {
                MjStartYakuLine(p, -1);
                r->linesShown = 1;  // the one line of the result kind
                r->state = kResultTotals;
                return;
            }
            // The first nine lines appear 90 updates apart, at counter 0, 90, 180 and so on. Later
            // ones lie below the visible rows and are added on successive updates without a pause.
            const bool due = r->linesShown >= kHrShownLines || r->frameCounter % 90 == 0;
            r->frameCounter += 1;
            if (due && r->linesShown < r->lineCount) {
                // The player's own win is read out line by line in the protagonist's voice.
                if (HrIsHumanSeat(t.winnerSeat) && r->linesShown < kHrShownLines) {
                    const int32_t row = MjYakuListRow(r->linesShown);
                    if (row == kHrDoraRow) {
                        // The dora row is announced by its number of dora instead of its name,
                        // through the delayed sound at the top of the update.
                        r->soundDelay = 0;
                        r->soundArg = MjYakuListHan(r->linesShown);
                    } else {
                        MjSayYaku(t.winnerSeat, row);
                    }
                }
                if (r->presentation == 1) MjStartYakuLineSliding(p, r->linesShown);
                else MjStartYakuLine(p, r->linesShown);
                r->linesShown += 1;
            }
            // The extra 90 frames give the last line the same time as the others. An empty list
            // passes this test at once, so the screen cannot get stuck here.
            if (r->linesShown >= r->lineCount) HrWaitThen(r, 90 + MjSecondsToFrames(0.5f), kResultLimit);
            return;
        }
        case kResultLimit:
            HrResultLimitTotals(r);
            r->state = kResultTotals;
            return;
        case kResultTotals:
            r->panelFlags |= kMjPanelTotals;
            r->state = kResultDeltas;
            return;
        case kResultDeltas:
            // The task is a child of this screen, and the handle is kept so that the count state
            // can end it earlier.
            r->deltaTask = MjStartDeltaTask(p);
            r->panelFlags |= kMjPanelBusy | kMjPanelGauge;
            r->state = kResultConfirm;
            return;
        case kResultConfirm:
        case kDrawConfirm:
            if (HrAnyHuman()) HrPanelInput(r);
            // A hidden panel cannot be confirmed, so a press made while looking at the table does
            // not skip the result.
            if ((r->panelFlags & kMjPanelHidden) != 0) return;
            if (!HrConfirmed()) {
                t.promptFlags |= 0x400;
                return;
            }
            r->panelFlags |= kMjPanelConfirmed;
            // From here on points holds the new totals while the plates still show the old ones.
            HrAddPendingDeltas(r);
            // A plain draw goes through the count state even if no points moved; it then finishes
            // there straight away.
            if (r->state == kDrawConfirm) return HrWaitThen(r, MjSecondsToFrames(0.5f), kResultCount);
            if (r->deltasAdded != 0) {
                // The shown flag was raised in the panel state, so the toggle takes the panel down
                // and uncovers the plates while they count.
                r->panelFlags = (r->panelFlags ^ kMjPanelShown) & ~kMjPanelHidden;
                r->state = kResultCount;
            } else {
                r->state = kResultEnd;
            }
            return;
        case kResultCount:
            // A press skips the rest of the count. A table without a human seat confirms by itself
            // and so jumps at once.
            if (HrConfirmed()) HrJumpCount();
            if (!HrAllCounted()) return;
            // The pending values may go only after the count, because the change display reads
            // them until then.
            HrClearPending();
            if (r->deltaTask != nullptr) MjTaskKill(r->deltaTask);
            r->deltaTask = nullptr;
            r->panelFlags |= kMjPanelCounted;
            // A plain draw ends after this wait, while the other results ask for one more
            // confirmation.
            return HrWaitThen(r, MjSecondsToFrames(0.5f), r->drawVariant != 0 ? kResultEnd : kResultAfterCount);
        case kResultAfterCount:
            if (!HrConfirmed()) return;
            return HrWaitThen(r, MjSecondsToFrames(0.5f), kResultEnd);
        case kDrawOpen:
            // One seat is handled every 60 updates, in seat order, starting with the first. A seat
            // that opens nothing still takes its turn, so the panel follows at counter 240.
            if (r->frameCounter++ % 60 != 0) return;
            if (r->step < kMjSeats) {
                const int32_t seat = t.seatOrder[r->step] & 3;
                if (t.handOutcome[seat] == 1) MjLayoutSeat(seat, 4, 30, 0);
                r->step += 1;
                return;
            }
            r->panelFlags &= ~kMjPanelBusy;
            return HrWaitThen(r, MjSecondsToFrames(0.5f), kDrawPanel);
        case kDrawPanel:
            r->panelFlags |= kMjPanelBusy | 0x8;
            r->deltaTask = MjStartDeltaTask(p);
            return HrWaitThen(r, MjSecondsToFrames(0.5f), kDrawConfirm);
        case kResultEnd: return MjTaskKill(p);
        case kResultWait:
            if (--r->timer > 0) return;
            r->state = r->nextState;
            return;
        default: return;
    }
}

// Takes a place in the ticket queue and remembers it, so that the exit handler gives it back once.
void HandResultInit(void* p) {
    MjHandResultTask* r = HrRt(p);
    r->ticket = MjTicketTake();
    r->holdsTicket = 1;
    r->scroll = 0;
    r->state = kResultBusy;
}

// Closes the hand: releases what the screen holds, settles the riichi sticks, sends the human
// seats their next request and resets the state of this result. The stick settlement reads
// resultKind and the riichi states, which must still be those of the finished hand.
void HandResultExit(void* p) {
    MjHandResultTask* r = HrRt(p);
    MjTable& t = g_MjTable;
    if (g_MjTable.resultScreen == r) g_MjTable.resultScreen = nullptr;
    // The blinks are started without a parent and run practically without end, so they have to be
    // stopped here by hand.
    for (void*& blink : r->blinkTasks) {
        if (blink != nullptr && !MjTaskIsKilled(blink)) MjTaskKill(blink);
        blink = nullptr;
    }
    if (r->holdsTicket != 0) MjTicketDone();
    r->holdsTicket = 0;
    // The draw panel goes with the draw's result screen, not into the next hand.
    if (r->drawVariant != 0 && t.hud != nullptr)
        if (CSEObj* panel = t.hud->LayoutObject(1, 6)) panel->SetHidden(1);
    const bool penalty = t.resultKind == 5 || t.drawPenalty != 0;
    if (penalty) {
        // A penalty voids the hand: riichi declarations are paid back.
        for (int32_t s = 0; s < kMjSeats; ++s) {
            const int32_t state = t.seatRound[s].riichiState;
            if (state < 3 || state > 5) continue;
            if (MjPlayer* player = MjSeatPlayer(s)) player->points += 1000;
        }
        // This hand's declarations have just been refunded, so the stick count falls back to the
        // number shown.
        t.riichiSticks = t.riichiSticksShown;
    } else if (t.resultKind == 1 || t.resultKind == 2 || t.resultKind == 4) {
        // These results hand the sticks to the winner, so none carry over. Other draws leave the
        // count as it is.
        t.riichiSticksShown = 0;
    }
    if (t.phase != kMjPhaseIdle) {
        const bool mayStop = t.resultSeat >= 0 && t.resultSeat < kMjSeats && HrIsHumanSeat(t.resultSeat);
        if (mayStop) t.askStopMatch = 1;
        // The other human seats get their request unless the match is over. The seat that is asked
        // whether to stop is left out, so it does not face two questions at once.
        if (t.phase != kMjPhaseMatchOver)
            for (int32_t s = 0; s < kMjSeats; ++s)
                if (HrIsHumanSeat(s) && !(mayStop && s == t.resultSeat)) MjHumanRequest(s, 10);
    }
    t.falseWin = 0;
    MjClearYaku();
    t.nineKindsAsked = 0;
    // An own-turn action menu left open over the result goes with it.
    void* menu = t.tasks[kMjSlotActionMenu];
    if (menu != nullptr && !MjTaskIsKilled(menu)) MjTaskKill(menu);
    // Clears bits 0x1, 0x2 and 0x8, the ones HrMirrorPrompts drives, so nothing of the panel stays
    // on screen.
    t.promptFlags &= ~0xBu;
}
// The panel's strips: the dora indicators and, when the win reveals them, the ura-dora ones.
void HandResultDraw(void* p) {
    const MjHandResultTask* r = HrRt(p);
    mng_mahjong::CMj2D* hud = g_MjTable.hud;
    if (hud == nullptr || (g_MjTable.promptFlags & 0x2) == 0 || (r->panelFlags & kMjPanelHand) == 0) return;
    hud->DrawDoraStrip(true);
    const int32_t winner = g_MjTable.winnerSeat;
    // Ura-dora are shown for a winner in riichi state 3 or 4. State 5 does not reveal them,
    // although the exit handler still refunds it in a penalty.
    const bool reveals = HrHasWinner(r) && winner >= 0 && winner < kMjSeats &&
                         (g_MjTable.seatRound[winner].riichiState == 3 || g_MjTable.seatRound[winner].riichiState == 4);
    if (reveals) hud->DrawUraDoraStrip(true);
    if ((r->panelFlags & kMjPanelGauge) != 0) hud->DrawHidePrompt();
    if ((r->panelFlags & kMjPanelTotals) != 0) hud->DrawTotals(r->han, r->fu, r->basePoints, r->limitText);
}
// The 3-D side of the strips: the indicator tiles themselves.
void HandResultDraw3D(void* p, int32_t) {
    const MjHandResultTask* r = HrRt(p);
    mng_mahjong::CMj2D* hud = g_MjTable.hud;
    if (hud == nullptr || (g_MjTable.promptFlags & 0x2) == 0 || (r->panelFlags & kMjPanelHand) == 0) return;
    hud->DrawDoraStrip(false);
    const int32_t winner = g_MjTable.winnerSeat;
    if (HrHasWinner(r) && winner >= 0 && winner < kMjSeats &&
        (g_MjTable.seatRound[winner].riichiState == 3 || g_MjTable.seatRound[winner].riichiState == 4))
        hud->DrawUraDoraStrip(false);
    if ((r->panelFlags & kMjPanelGauge) != 0) hud->DrawGauge(r->scroll, r->lineCount);
    if (HrHasWinner(r) && winner >= 0 && winner < kMjSeats && g_MjTable.resultKind != 5) hud->DrawHandOfSeat(winner);
}
constexpr MjTaskOps kHandResultOps = {HandResultInit, HandResultUpdate, HandResultDraw, HandResultExit, nullptr, HandResultDraw3D};

// Counts names up to the first null, with 21 as the upper limit.
int32_t HrCountYakuLines() {
    int32_t n = 0;
    while (n < kHrMaxYakuLines && MjYakuListName(n) != nullptr) ++n;
    return n;
}

// Indexed by result kind. Kind 0 has no entry because its lines come from the yaku list; the kind
// 1 entry, furiten, serves the false ron that is shown under the ron's kind.
constexpr const char* kHrSpecialLines[kMjResultKinds] = {
    nullptr, "フリテン", "チョンボ", "ノーテン立直", "四開槓", "四家立直", "三家和", "四風子連打", "九種九牌",
};
constexpr const char* kHrLimitNames[5] = {"満貫", "ハネ満", "倍満", "三倍満", "役満"};
constexpr const char* kHrMultipleLimitNames[7] = {"役満", "ダブル役満", "トリプル役満", "４倍役満", "５倍役満", "６倍役満", "７倍役満"};
}  // namespace

const char* MjResultSpecialLine(int32_t kind) { return kind >= 0 && kind < kMjResultKinds ? kHrSpecialLines[kind] : nullptr; }
const char* MjLimitName(int32_t rank) { return rank >= 1 && rank <= 5 ? kHrLimitNames[rank - 1] : nullptr; }
const char* MjMultipleLimitName(int32_t m) { return m >= 1 && m <= 7 ? kHrMultipleLimitNames[m - 1] : nullptr; }

// Reduces the table's result to a screen kind: 0 for a self-drawn win or the mangan at the draw, 1
// for a ron, 2 for a penalty and 3 for a draw. A false ron whose caller has outcome 4 also gives
// 1, which selects the furiten line.
int32_t MjHandResultKind() {
    const MjTable& t = g_MjTable;
    switch (t.resultKind) {
        case 1: return 1;
        case 2:
        case 4: return 0;
        case 5: return t.falseWin == 1 && t.winnerSeat >= 0 && t.winnerSeat < kMjSeats && t.handOutcome[t.winnerSeat] == 4 ? 1 : 2;
        default: return 3;
    }
}

MjHandResultTask* MjOpenHandResultTask() { return static_cast<MjHandResultTask*>(g_MjTable.resultScreen); }

// Creates the screen task and copies into it what it needs from the table. Returns null for a
// missing parent, an unknown kind or a failed creation, and the caller must then move the points
// itself.
MjHandResultTask* MjOpenHandResult(void* parent, int32_t kind) {
    if (parent == nullptr || kind < 0 || kind >= kMjResultKinds) return nullptr;
    MjTable& t = g_MjTable;
    auto* r = HrRt(MjTaskCreateChild(parent, &kHandResultOps, sizeof(MjHandResultTask)));
    if (r == nullptr) return nullptr;
    r->kind = kind;
    r->ronLoser = 255;
    r->ronWinner = 255;
    r->soundDelay = -1;
    if (t.resultKind == 4) {
        // The mangan at the draw shows one line: its own yaku at 5 han.
        MjClearYaku();
        MjAddYaku(56, 5);
    }
    if (t.resultKind == 1) {
        if (t.winningTile >= 0 && t.winningTile < kMjTileCount)
            r->blinkTasks[0] = MjStartBlinkTask(t.winningTile + kMjHighlightSlotBase, MjSecondsToFrames(0.25f), kHrEndless, 1, 0);
        // The signs of the point changes tell who paid and who won: -7700, 0, 7700, 0 makes seat 0
        // the loser and seat 2 the winner. If several seats share a sign, the last one is kept.
        for (int32_t s = 0; s < kMjSeats; ++s) {
            if (t.pointDelta[s] < 0) r->ronLoser = uint8_t(s);
            if (t.pointDelta[s] > 0) r->ronWinner = uint8_t(s);
        }
    }
    r->drawVariant = kind == 3 && t.resultKind == 3 && t.drawPenalty == 0 ? 1 : 0;
    // A plain exhaustive draw has its own panel in the second layout, up from the screen's first frame.
    if (r->drawVariant != 0 && t.hud != nullptr)
        if (CSEObj* panel = t.hud->LayoutObject(1, 6)) panel->SetHidden(0);
    const bool winner = kind <= 1 && t.resultKind != 5 && t.winnerSeat >= 0 && t.winnerSeat < kHrNoWinner;
    r->lineCount = winner ? HrCountYakuLines() : 1;
    // 255 matches neither style, so no han or limit is worked out. Style 1, with sliding lines and
    // multiple yakuman names, needs limit rank 5 and a first yaku of at least 13 han.
    if (kind == 2 || t.resultKind == 5) r->presentation = 255;
    else if (winner && t.limitOrAbort == 5 && MjYakuListHan(0) > 12) r->presentation = 1;
    // The screen works on this copy; the points themselves do not move until the player confirms.
    for (int32_t s = 0; s < kMjSeats; ++s) g_MjPendingDelta[s] = t.pointDelta[s];
    r->winnerDelta = t.winnerSeat >= 0 && t.winnerSeat < kMjSeats ? t.pointDelta[t.winnerSeat] : 0;
    for (MjPlayer* p : t.players) {
        if (p == nullptr) continue;
        MjCancelRiichiDeclaration(p);
        // Plates and points start level, so the count later covers exactly what the confirmation
        // adds.
        p->shownPoints = p->points;
    }
    // A penalty is shown as the line of its kind, never as a win.
    if (t.resultKind == 5) r->kind = MjHandResultKind();
    // Registers the screen so that the yaku lines can find its kind and scroll position, and so
    // that MjResultScreenFrame stands back while it is open.
    g_MjTable.resultScreen = r;
    return r;
}

void MjShowHandResult(int32_t) {
    MjTable& t = g_MjTable;
    // The screen hangs on the main task, and only if that is the table's current task parent.
    // Otherwise a null parent makes the open call fail and the points are applied below.
    if (MjOpenHandResult(MjTableTaskParent() == t.tasks[kMjSlotMain] ? t.tasks[kMjSlotMain] : nullptr, MjHandResultKind()) != nullptr)
        return;
    // Nothing on screen to wait for: the points move at once.
    for (int32_t s = 0; s < kMjSeats; ++s)
        if (MjPlayer* p = MjSeatPlayer(s)) p->points += t.pointDelta[s];
    // A human dealer who may end the match is asked whether to stop.
    const MjPlayer* dealer = MjSeatPlayer(t.resultSeat);
    if (dealer != nullptr && dealer->kind == kMjSeatHuman) t.askStopMatch = 1;
}

void MjResultScreenFrame() {
    if (g_MjTable.resultScreen != nullptr) return;
    const MjTable& t = g_MjTable;
    MjPlayer* p = MjSeatPlayer(t.humanSeat);
    // The acknowledgement mask has one bit per seat: for seat 2 a mask of 0x4 shifts down to 1. A
    // pending question about stopping the match comes first.
    if (p == nullptr || p->kind != kMjSeatHuman || (t.resultAckPending >> p->seat & 1) == 0 || t.askStopMatch != 0) return;
    if (MjPadTest(kMjPadConfirm) != 0) MjSendAcknowledgeOf(p, 0);
}

namespace {
// The match result: the final adjustments wait for the player, are counted onto the plates, then the match
// is recorded; in the ranking mission the ladder follows.
constexpr int32_t kMrBadges = 103, kMrPanel = 61, kMrConfirm = 62, kMrCount = 3, kMrRecorded = 50, kMrEnd = 5,
                  kMrWait = 1000;
MjMatchResultTask* MrTask(void* p) { return static_cast<MjMatchResultTask*>(p); }
void MrWaitThen(MjMatchResultTask* m, int32_t frames, int32_t next) {
    m->timer = frames;
    m->nextState = next;
    m->state = kMrWait;
}

// Prepares the final count. The ladder window is noted now, before the match is recorded, so the
// ranking view can open on the places the match was played for.
void MatchResultInit(void* p) {
    MjMatchResultTask* m = MrTask(p);
    m->windowStart = MjIsRankingMatch() && g_MjVisit.ranking != nullptr ? g_MjVisit.ranking->WindowStart(0) : 0;
    for (MjPlayer* player : g_MjTable.players)
        if (player != nullptr) player->shownPoints = player->points;
    // The final adjustments go into the same pending array the hand screen uses, so the same
    // change display and counting helpers work here. The ranks are read right after this call.
    MjFinalStandings(g_MjPendingDelta);
    for (int32_t s = 0; s < kMjSeats; ++s)
        if (g_MjTable.hud != nullptr && g_MjTable.seatInfo[s].finalRank == 1 && HrIsHumanSeat(s)) g_MjTable.hud->ShowWinnerFrame();
    m->state = kMrBadges;
}

void MatchResultUpdate(void* p) {
    MjMatchResultTask* m = MrTask(p);
    MjTable& t = g_MjTable;
    t.promptFlags |= 0x1;
    switch (m->state) {
        case kMrBadges:
            for (int32_t s = 0; s < kMjSeats; ++s) {
                // A rank outside 1 to 4 is treated as fourth, which keeps the banner index within
                // 0 to 3.
                const int32_t rank = t.seatInfo[s].finalRank >= 1 && t.seatInfo[s].finalRank <= 4 ? t.seatInfo[s].finalRank : 4;
                MjStartBanner(MjTaskWord(kMjTaskHudFlags, rank - 1), s);
            }
            t.promptFlags |= 0x8;
            m->deltaTask = MjStartDeltaTask(p);
            return MrWaitThen(m, MjSecondsToFrames(0.5f), kMrConfirm);
        case kMrConfirm:
            if (!HrConfirmed()) {
                t.promptFlags |= 0x400;
                return;
            }
            // The adjustments are added once, as the state moves on in the same update; the plates
            // then count up to the new totals.
            for (int32_t s = 0; s < kMjSeats; ++s)
                if (MjPlayer* player = MjSeatPlayer(s)) player->points += g_MjPendingDelta[s];
            return MrWaitThen(m, 1, kMrCount);
        case kMrCount: {
            if (HrConfirmed()) HrJumpCount();
            if (!HrAllCounted()) return;
            HrClearPending();
            // Taken after the count, so the recorded totals include the adjustments. An empty seat
            // is recorded with 0.
            int32_t finalPoints[kMjSeats] = {};
            for (int32_t s = 0; s < kMjSeats; ++s)
                if (const MjPlayer* player = MjSeatPlayer(s)) finalPoints[s] = player->points;
            MjRecordsMatchEnd(finalPoints);
            m->state = kMrRecorded;
            return;
        }
        case kMrRecorded:
            if (!HrConfirmed()) {
                t.promptFlags |= 0x400;
                return;
            }
            return MrWaitThen(m, MjSecondsToFrames(0.5f), kMrEnd);
        case kMrEnd:
            MjResetTalkEmotions();
            MjTaskKill(p);
            if (MjIsRankingMatch() && g_MjVisit.manual != nullptr) g_MjVisit.manual->OpenRanking(m->windowStart, kMjPadConfirm);
            return;
        case kMrWait:
            if (--m->timer > 0) return;
            m->state = m->nextState;
            return;
        default: return;
    }
}

// The slot is cleared only if it still holds this task, so a newer one registered there is not
// lost.
void MatchResultExit(void* p) {
    if (g_MjTable.tasks[kMjSlotFinalResult] == p) g_MjTable.tasks[kMjSlotFinalResult] = nullptr;
    g_MjTable.promptFlags &= ~0x9u;
}
void MatchResultDraw(void*) {
    if (g_MjTable.hud != nullptr && (g_MjTable.promptFlags & 0x1) != 0) g_MjTable.hud->DrawStandings();
}
constexpr MjTaskOps kMatchResultOps = {MatchResultInit, MatchResultUpdate, MatchResultDraw, MatchResultExit, nullptr, nullptr};
}  // namespace

void* MjCreateFinalResultTask(void* parent) {
    return parent != nullptr ? MjTaskCreateChild(parent, &kMatchResultOps, sizeof(MjMatchResultTask)) : nullptr;
}

// Sets the talk participants' faces back to emotion 0. The loop is bounded by the slot count as
// well as the participant count, and participants without an entity or emotion module are passed
// over.
void MjResetTalkEmotions() {
    CCCC* talk = GetCCCC();
    if (talk == nullptr) return;
    for (int32_t i = 0; i < talk->participantCount && i < kTalkParticipantSlots; ++i)
        if (Entity* person = FindTalkEntity(talk->participants[i].entityId))
            if (auto* emotion = FindEntityModule<HumanTalkEmotion>(person, kHumanTalkEmotionName)) emotion->SetEmotion(0);
}
