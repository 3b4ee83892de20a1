// The gamblers' seats, their side choice and stakes, their calls and comments, and the gambler file.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/cse/sprite_window.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/09chohan/chohan_game.h"
#include "src/minigame/09chohan/chohan_placement.h"
#include "src/motion/human_motion.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/random15.h"

namespace NameChohan {

namespace {

// Each call advances the generator that other code shares, so adding, dropping or reordering a
// draw changes the results that come after it.
int32_t GamblerDraw() { return Random15(); }
// Gives 0 to 99, so a test of the form "draw < p" passes about p times in a hundred, and never for
// p = 0.
int32_t GamblerPercent() { return Random15() % 100; }

// The gamblers' names by kind (the row of the gambler file).
constexpr const char* kGamblerNames[kGamblerKinds] = {"辰五郎", "松吉", "竹蔵", "梅次", "熊八",
                                                      "与平", "寅吉", "権太", "留三"};

// The table index is the seat index, and CreateGamblers stores the gambler in the same slot of
// gamblers, so both must keep the same order.
struct GamblerSeat {
    int32_t row;  // placement entry
    float dz;
    int32_t heading;
    int32_t motionSet;
};
constexpr int32_t kGamblerHeight = 170;
constexpr GamblerSeat kSeats[kGamblerCount] = {
    {kPlaceNearRow, -1.2f, 0xD500, 3218}, {kPlaceFarRow, -1.2f, 0x3000, 3216}, {kPlaceNearRow, -2.4f, 0xD500, 3215},
    {kPlaceNearRow, 1.2f, 0xB000, 3216},  {kPlaceFarRow, -2.4f, 0x2B00, 3217}, {kPlaceFarRow, 1.2f, 0x5000, 3218},
    {kPlaceNearRow, 2.4f, 0xAB00, 3217},
};

struct BalloonPath {
    float sx, sy, ex, ey;
};
// Indexed by the place in the betting order, not by seat: the third gambler to bet uses the third
// path wherever it sits.
constexpr BalloonPath kCallPaths[kGamblerCount] = {{1200, 540, 1000, 500}, {100, 240, 300, 300}, {1100, 140, 700, 200},
                                            {150, 500, 400, 450},   {1200, 540, 1100, 300}, {100, 240, 250, 420},
                                            {1100, 540, 1000, 400}};
// The frames must rise, since each gambler weighs the bets placed before its own, and the last
// must match the 65 that PlaceGamblerBets tests at its end.
constexpr int32_t kCallFrames[kGamblerCount] = {30, 35, 40, 45, 50, 60, 65};
constexpr BalloonPath kCommentPaths[3] = {{1200, 300, 1000, 220}, {100, 260, 200, 220}, {450, 320, 500, 260}};
constexpr int32_t kCommentFrames[3] = {10, 30, 40};

// The reaction variants: a motion and the one that follows it (0 none).
constexpr int32_t kWinnerReactions[3][2] = {{3694, 3211}, {3209, 0}, {3210, 0}};
constexpr int32_t kLoserReactions[3][2] = {{3213, 3211}, {3214, 0}, {3695, 0}};

// Passing the same element twice leaves it unchanged, which the random swaps below rely on when
// both draws agree.
void SwapEntries(int32_t& a, int32_t& b) {
    const int32_t t = a;
    a = b;
    b = t;
}

}  // namespace

GamblerOrders& GamblerOrder() {
    static GamblerOrders orders;
    return orders;
}

// The share runs from 50 to 99 per cent, rounded down to tens: r = 7 at stake 250 gives 57 * 250 /
// 100 = 142, then 140. The 64-bit product cannot overflow for a large stake. A result under ten
// rounds to 0 and becomes 1000.
int32_t GamblerStake(int32_t r, int32_t stake) {
    const int64_t v = (int64_t(r % 50 + 50) * stake / 100) / 10 * 10;
    return v == 0 ? 1000 : int32_t(v);
}

// ---- the file

CFileMinigameChohan::CFileMinigameChohan(const char* path, uint32_t heapCategory, uint32_t loadMode)
    : CFileCSV(path, heapCategory, loadMode) {}

// When no table can be prepared the pointer keeps its old value, null at first; Result then
// reports 0 and Text answers with empty strings.
void CFileMinigameChohan::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (void* prepared = PrepareTable()) table = prepared;
}

const char* CFileMinigameChohan::Text(uint32_t column, uint32_t row) const {
    if (table == nullptr) return "";
    const char* t = BinaryTableGetCell(table, column, row);
    return t != nullptr ? t : "";
}

// ---- one gambler

namespace {
// An index out of range falls back to the first seat, so the base class can be built from the
// table without a check in the constructor.
const GamblerSeat& SeatOf(int32_t seat) { return kSeats[seat >= 0 && seat < kGamblerCount ? seat : 0]; }
}  // namespace

// Sits at its seat's row, moved along it; every gambler is of the guests' height.
CMngChohanNPC::CMngChohanNPC(int32_t seat, int32_t kind, int32_t personality, int32_t motionSet, int32_t heading)
    : CBakutoHuman("GambleGuest", heading, SeatOf(seat).row, 0, motionSet, kGamblerHeight, SeatOf(seat).dz), seat(seat), personality(personality), kind(kind) {
    std::snprintf(name, sizeof name, "%s", kGamblerNames[kind >= 0 && kind < int32_t(kGamblerKinds) ? kind : 0]);
    // Alternating losses and wins give five wins in ten, which agrees with the starting value of
    // wins and puts the mood in the middle.
    for (int32_t i = 0; i < kHistorySize; ++i) history[i] = uint8_t(i & 1);
}

// The rules run from weakest to strongest: a later one overwrites the choice of an earlier one,
// and the personality decides only when none has applied. The result is therefore always cho or
// han. The number of draws used depends on the branches taken.
int32_t CMngChohanNPC::ChooseSide(const GamblerBetView& v, CMngChohanNPC* const* all) {
    choice = kUndecided;
    const int64_t diff = int64_t(v.totalCho) - int64_t(v.totalHan);
    // Leans to the smaller pot, more often the later the gambler bets: never at position 0, about
    // 90 per cent at position 6. The totals are unsigned, so they are widened before the
    // subtraction.
    if (std::llabs(diff) > 5000 && GamblerPercent() < 15 * v.position) choice = v.totalCho >= v.totalHan ? kHan : kCho;
    // With two or more on both sides, the gambler usually follows a side that has three, cho being
    // tested first. At two against two the draw is spent but the choice stays as it was.
    if (v.itemBonus && v.countCho >= 2 && v.countHan >= 2 && GamblerPercent() < 90) {
        if (v.countCho >= 3) choice = kCho;
        else if (v.countHan >= 3) choice = kHan;
    }
    // Five on one side: the rest take the other, so that neither pot is ever empty.
    if (v.countCho >= 5) choice = kHan;
    if (v.countHan >= 5) choice = kCho;
    if (choice == kUndecided) {
        // Sides are 0 and 1, so the exclusive or gives the opposite one. The personality sets how
        // often the bet matches the throw's parity as it stands now: about 49 per cent for 0, 69
        // for 1 and 29 for 2. Personality 3 takes the smaller pot, han on a tie, and others bet
        // against the parity.
        const int32_t other = v.parity ^ 1;
        switch (personality) {
        case 0: choice = GamblerPercent() > 50 ? v.parity : other; break;
        case 1: choice = GamblerPercent() > 30 ? v.parity : other; break;
        case 2: choice = GamblerPercent() > 70 ? v.parity : other; break;
        case 3: choice = v.totalCho < v.totalHan ? kCho : kHan; break;
        default: choice = other; break;
        }
    }
    // The per cent chance of a personality swap, raised by a long winning run for personality 1
    // and a long losing run for 2. At streak -5 the latter gives 10 - 10 + 35 = 35, plus 20 with
    // fewer than three wins in the history.
    int32_t base = 10;
    if (personality == 1) {
        base = streak >= 4 ? 7 * streak : 10;
        if (wins > 7) base += 20;
    } else if (personality == 2) {
        if (streak <= -4) base += -10 - 7 * streak;
        if (wins < 3) base += 20;
    }
    if (GamblerPercent() < base) {
        // The draw may hit this gambler's own seat, and then nothing changes. The swap comes after
        // the choice, so it affects this gambler from its next bet, but a partner yet to bet in
        // this throw already uses its new personality.
        const int32_t seatIndex = GamblerDraw() % 7;  // the seat (r % 7) + 1
        if (all != nullptr && all[seatIndex] != nullptr) SwapEntries(personality, all[seatIndex]->personality);
    }
    return choice;
}

// Compares with the choice left by ChooseSide, so it must run after the bet; an undecided gambler
// matches neither parity and counts as a loser.
void CMngChohanNPC::RecordResult(int32_t parity) {
    const bool won = parity == choice;
    wonLast = won ? 1 : 0;
    // The history is a ring: the newest result overwrites the oldest, and the wins are recounted
    // from all ten entries.
    history[historyIndex] = won ? 1 : 0;
    historyIndex = (historyIndex + 1) % kHistorySize;
    // A result that breaks a run sets the streak to 0, not to 1 or -1: from -3, a win gives 0 and
    // a second win gives 1.
    streak = won ? (streak < 0 ? 0 : streak + 1) : (streak > 0 ? 0 : streak - 1);
    wins = 0;
    for (uint8_t h : history) wins += h;
}

void CMngChohanNPC::React(int32_t first, int32_t then) {
    StartMotion(first);
    if (then != 0) QueueMotion(then);
    // Set, not multiplied: a gambler reacts at this speed every throw, and the step holds it for the
    // reaction until the next throw puts it back in its seat.
    speed = kReactionSpeed;
    if (m_motion != nullptr) m_motion->SetPlaySpeed(speed);
    ++reactions;
}

// The gambler's kind is the row of the file. The line holds a pointer to the text, not a copy.
GamblerLine CMngChohanNPC::GetLine(const CFileMinigameChohan* file, uint32_t column) const {
    GamblerLine line;
    line.cue = 0;  // no gambler's call has a sound
    line.text = file != nullptr ? file->Text(column, uint32_t(kind)) : "";
    return line;
}

// ---- the table's side

void CChohanGame::CreateGamblers() {
    int32_t kinds[kGamblerCount] = {1, 2, 8, 4, 5, 6, 7};
    // In about half the cases kind 0 replaces one of the others, but never the one in the first
    // seat.
    if (GamblerPercent() < 50) kinds[GamblerDraw() % 6 + 1] = 0;  // seat (r % 6) + 2
    int32_t personalities[kGamblerCount] = {0, 0, 1, 0, 2, 2, 3};
    for (int32_t n = 0; n < 6; ++n) {
        // Two separate statements fix which draw comes first; as arguments of one call their order
        // would be unspecified.
        const int32_t r1 = GamblerDraw();
        const int32_t r2 = GamblerDraw();
        SwapEntries(personalities[r2 % 6], personalities[r1 % 6]);
    }
    // The first six were shuffled among themselves, so personality 3 is still last here. It trades
    // with index 1 to 6, where 6 leaves it in place, and so never starts in the first seat.
    SwapEntries(personalities[6], personalities[GamblerDraw() % 6 + 1]);
    for (int32_t i = 0; i < kGamblerCount; ++i) {
        const GamblerSeat& s = kSeats[i];
        CMngChohanNPC* g = new CMngChohanNPC(i, kinds[i], personalities[i], s.motionSet, s.heading);
        g->SetFlags(g->GetFlags() | kEntityFlagActive);
        g->SetNameAndRegister("CMngChohanNPC");
        gamblers[i] = g;
    }
}

// Meant to be called every frame: a gambler bets in the one frame that passes its call frame. If a
// long frame passes several, the loop still takes them in order.
bool CChohanGame::PlaceGamblerBets() {
    GamblerOrders& order = GamblerOrder();
    for (int32_t i = 0; i < kGamblerCount; ++i) {
        if (!TimerPasses(kCallFrames[i])) continue;
        CMngChohanNPC* g = gamblers[order.betting[i] % kGamblerCount];
        if (g == nullptr) continue;
        // Filled anew for each gambler, so it includes the bets added earlier in this same loop.
        GamblerBetView view;
        view.position = i;
        view.countCho = bettorsCho;
        view.countHan = bettorsHan;
        view.totalCho = totalCho;
        view.totalHan = totalHan;
        view.parity = parity;
        view.itemBonus = itemBonusThrow != 0;
        const int32_t s = g->ChooseSide(view, gamblers);
        int32_t bet = GamblerStake(GamblerDraw(), stake);
        // Both pots are read before this bet is added to one of them.
        const uint32_t own = s == kCho ? totalCho : totalHan;
        const uint32_t other = s == kCho ? totalHan : totalCho;
        if (i == kGamblerCount - 1 && own < other) {
            // The last gambler's raise by a share of the difference comes to nothing; its draw keeps the
            // shared generator in step with the table's.
            const int64_t r = GamblerDraw();
            bet += int32_t(((r * int64_t(other - own)) % 5) / 10);
        }
        if (s == kCho) {
            ++bettorsCho;
            totalCho += uint32_t(bet);
        } else {
            ++bettorsHan;
            totalHan += uint32_t(bet);
        }
        g->lastStake = bet;
        // The wins shown are those before this throw, as its result is not yet recorded.
        if (betBoard != nullptr) betBoard->AddEntry(s, g->name, bet, g->wins);
        g->lastCall = g->GetLine(gamblerFile, s == kCho ? kLineCallCho : kLineCallHan);
        const BalloonPath& p = kCallPaths[i];
        if (balloons != nullptr) balloons->Add(p.sx, p.sy, p.ex, p.ey, g->lastCall.text, kBalloonColour, 30, 0);
        snd_cue::Play(g->lastCall.cue, nullptr, 0, 0);
        ++gamblerBetsPlaced;
    }
    // The last call is at frame 65, so by the time this is true the loop has handled it, even if
    // the timer jumped past 65.
    return timer > 65;
}

// Reads wonLast and choice, so the results must be recorded before the settlement's first frame.
// That frame shuffles the orders and starts the reactions; the comments follow as the timer runs.
void CChohanGame::UpdateGamblerComments() {
    GamblerOrders& order = GamblerOrder();
    if (entry) {
        // Swaps keep the order a permutation, so no gambler is repeated. The new order picks who
        // comments below and also serves the next round of bets.
        for (int32_t n = 0; n < 7; ++n) {
            const int32_t r1 = GamblerDraw();
            const int32_t r2 = GamblerDraw();
            SwapEntries(order.betting[r1 % 7], order.betting[r2 % 7]);
        }
        // A double-up's result cue is the settlement's own; no gambler bet on that throw.
        if (doubleUpCount == 0) {
            // Shuffling the row numbers gives the three reacting winners three different
            // reactions; the losers' rows work the same way.
            for (int32_t k = 0; k < 3; ++k) SwapEntries(order.winners[k], order.winners[GamblerDraw() % 3]);
            for (int32_t k = 0; k < 3; ++k) SwapEntries(order.losers[k], order.losers[GamblerDraw() % 3]);
            int32_t winners = 0, losers = 0;
            for (CMngChohanNPC* g : gamblers) {
                if (g == nullptr) continue;
                if (g->wonLast) {
                    // Gamblers are taken in seat order, and from the fourth winner on they are
                    // counted without a reaction, since there are three rows.
                    if (winners < 3) {
                        const int32_t* v = kWinnerReactions[order.winners[winners]];
                        g->React(v[0], v[1]);
                    }
                    ++winners;
                } else {
                    if (losers < 3) {
                        const int32_t* v = kLoserReactions[order.losers[losers]];
                        g->React(v[0], v[1]);
                    }
                    ++losers;
                }
            }
        }
    }
    for (int32_t i = 0; i < 3; ++i) {
        if (!TimerPasses(kCommentFrames[i])) continue;
        CMngChohanNPC* g = gamblers[order.betting[i] % kGamblerCount];
        if (g == nullptr) continue;
        uint32_t column;
        // In a double-up the table's own result picks the line, because the gamblers' choices are
        // left from an earlier throw.
        if (doubleUpCount > 0) column = won ? kLineDoubleUpWon : kLineDoubleUpLost;
        else column = g->choice == parity ? kLineWon : kLineLost;
        const GamblerLine line = g->GetLine(gamblerFile, column);
        const BalloonPath& p = kCommentPaths[i];
        if (balloons != nullptr) balloons->Add(p.sx, p.sy, p.ex, p.ey, line.text, kBalloonColour, 40, 0);
        snd_cue::Play(line.cue, nullptr, 0, 0);
        ++gamblerComments;
    }
}

}  // namespace NameChohan
