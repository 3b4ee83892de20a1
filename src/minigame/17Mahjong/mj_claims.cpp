/*
 * Runs the claims on a discarded or kan tile, and the human seat's cursor and input. MjDiscard
 * lays a tile out, MjOfferClaims works out what the other seats may do with it, and MjAnswerClaim
 * collects the answers until claimPending is empty, then carries out the highest one or passes the
 * turn. Closed and added kans go through the same offer, so that the tile can be taken by ron
 * before MjAfterKan draws the replacement. The state is shared in g_MjTable. Chi and kan options
 * store hand indexes, so they hold good only while the hand keeps its order.
 */
#include "src/minigame/17Mahjong/mj_claims.h"

#include <cstdio>
#include <utility>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"

#include "src/minigame/17Mahjong/mj_hand.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_hud.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_tile_draw.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_table_tasks.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/minigame/17Mahjong/mj_wall.h"

namespace {
// Indexed by the answer just given: the offer bits that still count against it. A higher answer
// leaves fewer bits, and a pending seat whose offer has none of them is withdrawn without being
// waited for.
constexpr int32_t kAnswerMask[5] = {0xF, 0xF, 0x7, 0x3, 0x1};
constexpr uint32_t kClaimCursorCue = 0x00010001;

MjTable& ClT() { return g_MjTable; }
// The mask keeps the index within the four seats but does not reject a bad seat number: -1 reads
// seat 3. The scratch seat is reached through seatTiles directly.
MjSeatTiles& Tiles(int32_t seat) { return g_MjTable.seatTiles[seat & 3]; }
MjSeatRound& Round(int32_t seat) { return g_MjTable.seatRound[seat & 3]; }
// The low byte of a list entry is the tile id; the mask drops the higher bits.
int32_t TileAt(const MjTileList& l, int32_t i) { return l.entries[i] & 0xFF; }

// Follows the player's own nextSeat link and counts upwards, 3 wrapping to 0, when there is no
// player or the link is out of range.
int32_t NextOf(int32_t seat) {
    const MjPlayer* p = MjSeatPlayer(seat);
    return p != nullptr && p->nextSeat >= 0 && p->nextSeat < kMjSeats ? p->nextSeat : (seat + 1) & 3;
}

// The waits panel lists what a riichi being declared would wait on; it goes as soon as nothing is declared.
void HideRiichiWaits() {
    if (ClT().hud == nullptr) return;
    ClT().hud->waitCount = 0;
    ClT().hud->hasWaits = false;
}

void Withdraw(int32_t seat) {
    if (MjPlayer* p = MjSeatPlayer(seat)) MjOps(p).OnClaimWithdrawn(p);
}

// A seat that could have completed its hand and did not get the tile becomes furiten. The
// completes bit is also set for seats that were not offered ron, so this can reach a seat that was
// never asked.
void MarkFuriten(int32_t except1, int32_t except2) {
    for (int32_t s = 0; s < kMjSeats; ++s)
        if (s != except1 && s != except2 && (ClT().claimOffer[s] & kMjOfferCompletes) != 0) Round(s).furiten = 1;
}

// A tile id of the kind that the seat does not hold; -1 when every copy is in its hand or melds.
int32_t FreeCopyOf(int32_t seat, int32_t kind) {
    const MjSeatTiles& s = Tiles(seat);
    // Tile ids run four to a kind: kind 5 owns ids 20 to 23.
    for (int32_t c = 0; c < 4; ++c) {
        const int32_t id = kind * 4 + c;
        bool held = false;
        for (int32_t i = 0; i < s.hand.count && !held; ++i) held = TileAt(s.hand, i) == id;
        for (int32_t i = 0; i < s.melds.count && !held; ++i) held = TileAt(s.melds, i) == id;
        if (!held) return id;
    }
    return -1;
}
}  // namespace

// Distance from the dealer along the turn links, not by seat number: 0 is the dealer, 3 the seat
// just before it, and the remaining seat falls through to 2.
int32_t MjSeatWindOf(int32_t seat) {
    const int32_t dealer = ClT().dealerSeat;
    if (seat == dealer) return 0;
    if (seat == NextOf(dealer)) return 1;
    if (NextOf(seat) == dealer) return 3;
    return 2;
}

// Runs on each call and kan. State 3 is a riichi that has not yet been followed by the seat's next
// discard; it drops to 4 here, as it would at that discard. Clearing firstGoAround means that a
// later riichi can no longer count as double.
void MjIppatsuBreak() {
    for (int32_t s = 0; s < kMjSeats; ++s) {
        MjSeatRound& r = Round(s);
        if (r.riichiState == 2 || r.riichiState == 3) r.riichiState = 4;
        r.firstGoAround = 0;
    }
}

// Testing for exactly 4 is enough because MjAfterKan stops counting there.
bool MjKanAllowed() { return !((ClT().rules.options & kMjRuleNoFifthKan) != 0 && ClT().kanCount == 4); }

// Adds one free copy of each kind to the hand in turn and sets bit `kind` when the hand is then
// won. The hand should be one tile short, such as 13. A kind whose four copies the seat already
// holds is no wait. The count is restored after each trial but the slot behind the hand is
// overwritten, so a caller that hid a tile there has to write it back.
uint64_t MjWinningKinds(int32_t seat) {
    if (seat < 0 || seat >= kMjSeats) return 0;
    MjSeatTiles& s = Tiles(seat);
    uint64_t kinds = 0;
    for (int32_t kind = 0; kind < 34; ++kind) {
        const int32_t id = FreeCopyOf(seat, kind);
        if (id < 0 || MjListPush(&s.hand, id) < 0) continue;
        if (MjTestWinningHand(seat, &s, false, 0, false)) kinds |= uint64_t(1) << kind;
        s.hand.count -= 1;
    }
    return kinds;
}

// Compares the waits without the drawn tile, which has to be last in the hand, with the waits once
// the four option tiles form a meld: from 14 tiles, 13 in hand against 10 and a kan. It works on
// the live seat, so each exit after the first change puts the seat back.
bool MjClosedKanChangesWait(int32_t seat, const int32_t (&option)[4]) {
    MjSeatTiles& s = Tiles(seat);
    if (s.hand.count < 4) return false;
    const MjSeatTiles saved = s;
    s.hand.count -= 1;
    const uint64_t before = MjWinningKinds(seat);
    s = saved;
    // The tile records belong to the table and are not covered by `saved`, so they are kept and
    // restored separately.
    MjTile records[4];
    int32_t ids[4];
    for (int32_t q = 0; q < 4; ++q) {
        ids[q] = option[q] >= 0 && option[q] < s.hand.count ? TileAt(s.hand, option[q]) : -1;
        if (ids[q] < 0) {
            s = saved;
            return false;
        }
        records[q] = ClT().tiles[ids[q]];
    }
    // Removing from the back needs the option's indexes in ascending order; each removal then
    // leaves the remaining ones correct.
    for (int32_t q = 3; q >= 0; --q) MjListRemoveAt(&s.hand, option[q]);
    for (int32_t q = 0; q < 4; ++q) MjMeldPush(&s, ids[q], 3);
    const uint64_t after = MjWinningKinds(seat);
    s = saved;
    for (int32_t q = 0; q < 4; ++q) ClT().tiles[ids[q]] = records[q];
    return before != after;
}

// ---- discard and offer
void MjDiscard(int32_t seat, int32_t i) {
    MjTable& t = ClT();
    MjPlayer* p = MjSeatPlayer(seat);
    MjSeatTiles& s = Tiles(seat);
    // A seat may discard only with 3n+2 tiles in hand: 14 after a draw, or 11 after its first pon.
    // With 13 it has yet to draw, and the request is dropped.
    if (p == nullptr || t.phase != kMjPhaseHand || t.step != kMjStepDiscard || s.hand.count % 3 != 2) return;
    // A word naming a hand slot that no longer exists is dropped instead of throwing a stale entry.
    if (i < 0 || i >= s.hand.count) {
        ++g_MjRefusals;
        std::fprintf(stderr, "mahjong: discard of hand index %d refused: the hand holds %d tiles\n", i, s.hand.count);
        return;
    }
    p->flags &= ~kMjPlayerJustCalled;
    MjSeatRound& r = Round(seat);
    if (r.riichiState == 3) r.riichiState = 4;
    // State 2 is a riichi announced but not confirmed. It stays 2 through this discard, because
    // MjAnswerClaim confirms it only when nobody takes the tile by ron.
    const bool declaring = r.riichiState == 2;
    const int32_t tile = TileAt(s.hand, i);
    t.lastTile = tile;
    if (!MjHandToDiscards(&s, i, declaring)) return;
    t.tiles[tile].place = kMjDiscarded;
    MjStartDiscardTask(seat, tile);
    // The flag has to be copied before the next line clears it, or no riichi would count as
    // double.
    if (declaring) r.doubleRiichi = r.firstGoAround;
    r.firstGoAround = 0;
    r.firstDrawPending = 0;
    p->actionState = kMjActionIdle;
    // A hand index at or beyond the count noted for the turn is the drawn tile: with 13 noted,
    // index 13 is marked and index 12 is not. The new count and the sort come afterwards because
    // they lose that position.
    if (i >= p->handCountAtTurn) t.tiles[tile].tsumogiri = 1;
    p->handCountAtTurn = s.hand.count;
    MjListSort(&s.hand);
    p->cursor = -1;
    t.afterKanDraw = 0;
    HideRiichiWaits();  // the riichi tile is out: the declaration is over
    if (declaring && MjIsFuritenByOwnDiscards(seat)) r.furiten = 1;
    t.step = kMjStepDrawing;
    // Needs exactly one discard in front of each of the four seats, all of one kind in suit 3. The
    // hand then ends before the tile is offered to anyone.
    if (t.tiles[tile].suit == 3 && s.discards.count == 1) {
        int32_t same = 1;
        for (int32_t o = 0; o < kMjSeats; ++o)
            if (o != seat && Tiles(o).discards.count == 1 && MjSameKind(TileAt(Tiles(o).discards, 0), tile)) ++same;
        if (same == 4 && MjHandEndable()) return MjDeclareHandEnd(kMjEndFourWinds, seat, 4);
    }
    MjOfferClaims(seat, tile, false);
}

// Fills in the offers of all seats before prompting the first one, because an answer can arrive
// during the prompting loop and MjAnswerClaim then reads the other seats' offers.
void MjOfferClaims(int32_t discarder, int32_t tile, bool closedKan) {
    MjTable& t = ClT();
    // A kan tile, or a discard with no wall left, can be taken only by ron.
    const bool calls = t.robbingKong == 0 && t.wallLeft > 0;
    for (MjPlayer* p : t.players)
        if (p != nullptr) p->turnAction = p->seat == discarder ? kMjTurnDiscarder : kMjTurnClaim;
    for (int32_t s = 0; s < kMjSeats; ++s) {
        t.claimOffer[s] = 0;
        t.claimAnswer[s] = 0;
        t.claimOption[s] = 0;
        if (s == discarder) continue;
        int32_t offer = 0;
        // Under this rule furiten is not looked at and either form of the winning test gives ron.
        // Otherwise a furiten seat gets neither ron nor the completes bit, while a seat that
        // passes only the second test gets the bit without ron.
        if ((t.rules.options & kMjRuleRonIgnoresFuriten) != 0) {
            if (MjCanWinOnDiscard(s, tile, false, closedKan) || MjCanWinOnDiscard(s, tile, true, closedKan))
                offer = kMjOfferRon | kMjOfferCompletes;
        } else if (Round(s).furiten == 0) {
            if (MjCanWinOnDiscard(s, tile, false, closedKan)) offer = kMjOfferRon | kMjOfferCompletes;
            else if (MjCanWinOnDiscard(s, tile, true, closedKan)) offer = kMjOfferCompletes;
        }
        if (calls && Round(s).riichiState < 2) {
            const int32_t same = MjListCountKind(&Tiles(s).hand, tile);
            if (same == 2) offer |= kMjOfferPon;
            // Three matching tiles still allow a pon when a further kan is barred.
            if (same >= 3) offer |= MjKanAllowed() ? kMjOfferPon | kMjOfferKan : kMjOfferPon;
        }
        t.claimOffer[s] = offer;
    }
    if (calls && MjFindChiOptions(discarder, tile)) t.claimOffer[NextOf(discarder)] |= kMjOfferChi;
    t.discarderSeat = t.turnSeat;
    t.lastTile = tile;
    // The discarder's bit is set too, so the claim closes only after four answers.
    t.claimPending = 0xF;
    for (int32_t s = 0; s < kMjSeats; ++s) {
        MjPlayer* p = MjSeatPlayer(s);
        // A seat withdrawn by an earlier answer in this loop is not prompted any more.
        if (p == nullptr || (t.claimPending >> s & 1) == 0) continue;
        // The completes bit serves MarkFuriten alone and is kept from the player.
        MjPromptClaim(p, t.claimOffer[s] & ~kMjOfferCompletes, tile);
    }
}

// Lists the hand pairs that make a run with the tile, for the seat after the discarder. For a
// discarded 5, `at` finds 3, 4, 6 and 7, which gives the options 3-4, 4-6 and 6-7. chiCount is
// reset before the suit and riichi tests so that options from an earlier tile cannot be chosen.
bool MjFindChiOptions(int32_t discarder, int32_t tile) {
    MjTable& t = ClT();
    const MjTile& d = t.tiles[tile & 0xFF];
    const int32_t seat = NextOf(discarder);
    MjPlayer* p = MjSeatPlayer(seat);
    if (p == nullptr) return false;
    p->chiCount = 0;
    if (d.suit > 2 || Round(seat).riichiState >= 2) return false;
    const MjTileList& hand = Tiles(seat).hand;
    int32_t at[5] = {-1, -1, -1, -1, -1};  // numbers -2, -1, (0), +1, +2
    // Walking down from the end leaves the lowest index in `at` when the hand holds several equal
    // tiles.
    for (int32_t i = hand.count - 1; i >= 0; --i) {
        const MjTile& h = t.tiles[TileAt(hand, i)];
        const int32_t off = h.number - d.number;
        if (h.suit == d.suit && off >= -2 && off <= 2 && off != 0) at[off + 2] = i;
    }
    static constexpr int32_t kPairs[3][2] = {{0, 1}, {1, 3}, {3, 4}};
    for (const auto& pr : kPairs) {
        if (at[pr[0]] < 0 || at[pr[1]] < 0) continue;
        p->chiOptions[p->chiCount][0] = at[pr[0]];
        p->chiOptions[p->chiCount][1] = at[pr[1]];
        p->chiCount += 1;
    }
    return p->chiCount > 0;
}

// Takes one answer per seat; the one that clears the last pending bit settles the claim. A second
// answer from the same seat is dropped, and a value outside 0 to 4 counts as 0, a pass.
void MjAnswerClaim(int32_t seat, int32_t answer, int32_t option) {
    MjTable& t = ClT();
    if (t.phase != kMjPhaseHand || seat < 0 || seat >= kMjSeats || (t.claimPending >> seat & 1) == 0) return;
    if (answer < 0 || answer > 4) answer = 0;
    t.claimAnswer[seat] = answer;
    t.claimOption[seat] = option;
    t.claimPending &= ~(1 << seat);
    if (MjPlayer* p = MjSeatPlayer(seat)) p->turnAction = kMjTurnNone;
    if (t.claimPending != 0) {
        // claimPending is read again for each seat, so a seat that has answered in the meantime is
        // not withdrawn.
        for (int32_t s = 0; s < kMjSeats; ++s)
            if ((t.claimPending >> s & 1) != 0 && (t.claimOffer[s] & kAnswerMask[answer]) == 0) Withdraw(s);
        return;
    }
    if (t.claimPromptTask != nullptr) {
        MjTaskKill(t.claimPromptTask);
        t.claimPromptTask = nullptr;
    }
    const int32_t discarder = t.discarderSeat & 3;
    // Levels go from ron down to chi, and within a level the seats are tried in turn order after
    // the discarder. Of two seats answering ron, the nearer one gets the tile and the other
    // becomes furiten.
    for (int32_t level = kMjAnswerRon; level >= kMjAnswerChi; --level) {
        if (level == kMjAnswerKan) {
            // Nobody took the tile for ron: the discarder's riichi stands.
            MjPlayer* d = MjSeatPlayer(discarder);
            if (d != nullptr && MjConfirmRiichi(d)) {
                MjStartBanner(MjTaskWord(Round(discarder).doubleRiichi != 0 ? kMjBannerDoubleRiichi : kMjBannerRiichi),
                              discarder);
                // The riichi just confirmed may be the fourth. If so, the hand ends here, before a
                // waiting kan, pon or chi is carried out.
                bool all = true;
                for (int32_t s = 0; s < kMjSeats; ++s) all = all && Round(s).riichiState >= 3 && Round(s).riichiState <= 5;
                if (all && MjHandEndable()) return MjDeclareHandEnd(kMjEndFourRiichi, discarder, 4);
            }
        }
        int32_t s = NextOf(discarder);
        for (int32_t i = 0; i < 3; ++i, s = NextOf(s)) {
            if (s == discarder || t.claimAnswer[s] != level) continue;
            MarkFuriten(s, discarder);
            return MjExecuteClaim(s, level);
        }
    }
    // Nobody took the tile; naming the discarder twice leaves just that seat out.
    MarkFuriten(discarder, discarder);
    // After a kan the declarer goes on to its replacement draw and the turn does not pass. The
    // flag must be cleared, or MjOfferClaims would keep chi, pon and kan shut for the next
    // discard.
    if (t.robbingKong != 0) {
        t.robbingKong = 0;
        return MjAfterKan(discarder);
    }
    t.discarderSeat = kMjNoSeat;
    MjPushCommand(kMjCommandAdvanceTurn, 0, 0);
}

void MjExecuteClaim(int32_t seat, int32_t answer) {
    MjTable& t = ClT();
    MjPlayer* p = MjSeatPlayer(seat);
    if (p == nullptr) return;
    if (p->actionState != kMjActionIdle) MjListSort(&Tiles(seat).hand);
    p->actionState = kMjActionIdle;
    const int32_t discarder = t.discarderSeat & 3;
    switch (answer) {
        case kMjAnswerChi:
            p->flags |= kMjPlayerJustCalled;
            MjIppatsuBreak();
            return MjCallChi(discarder, t.lastTile, t.claimOption[seat]);
        case kMjAnswerPon:
            p->flags |= kMjPlayerJustCalled;
            MjIppatsuBreak();
            MjCallPonOrKan(seat, discarder, t.lastTile, 2);
            t.step = kMjStepDiscard;
            MjStartBanner(MjTaskWord(kMjBannerPon, 0, t.lastTile), seat);
            return MjBeginTurn(seat);
        // The discard has already been offered for ron at this point, so this kan goes straight to
        // MjAfterKan, without the second offer that closed and added kans make.
        case kMjAnswerKan:
            MjIppatsuBreak();
            MjCallPonOrKan(seat, discarder, t.lastTile, 3);
            MjStartBanner(MjTaskWord(kMjBannerKan, 0, t.lastTile), seat);
            t.rinshanPending = 1;
            return MjAfterKan(seat);
        case kMjAnswerRon:
            if (MjHandEndable()) MjDeclareHandEnd(kMjEndRon, seat, discarder);
            return;
        default: return;
    }
}

void MjCallChi(int32_t discarder, int32_t tile, int32_t option) {
    MjTable& t = ClT();
    const int32_t seat = NextOf(discarder);
    MjPlayer* p = MjSeatPlayer(seat);
    if (p == nullptr || option < 0 || option >= p->chiCount) return;
    MjSeatTiles& s = Tiles(seat);
    t.tiles[tile].owner = seat;
    t.tiles[tile].turned = 1;
    MjMeldPush(&s, tile, 2);
    int32_t a = p->chiOptions[option][0], b = p->chiOptions[option][1];
    // The larger index is removed first. With indexes 4 and 7, removing 4 first would shift the
    // second tile to 6.
    if (a < b) std::swap(a, b);
    for (int32_t i : {a, b}) {
        if (i < 0 || i >= s.hand.count) continue;
        MjMeldPush(&s, TileAt(s.hand, i), 2);
        MjListRemoveAt(&s.hand, i);
    }
    Round(seat).riichiState = 1;
    t.step = kMjStepDiscard;
    MjStartBanner(MjTaskWord(kMjBannerChi, 0, tile), seat);
    MjBeginTurn(seat);
}

void MjCallPonOrKan(int32_t claimant, int32_t discarder, int32_t tile, int32_t handTiles) {
    MjTable& t = ClT();
    MjSeatTiles& s = Tiles(claimant);
    // Meld kinds as used here: 1 pon, 2 chi, 3 closed kan, 4 open or added kan.
    const int32_t kind = handTiles == 3 ? 4 : 1;
    const int32_t start = s.melds.count;
    t.tiles[tile].owner = claimant;
    MjMeldPush(&s, tile, kind);
    // Chi, pon and open kan set state 1; a closed kan does not.
    Round(claimant).riichiState = 1;
    // Each outer round moves one matching tile and then restarts the scan, because the removal
    // shifts the hand.
    for (int32_t n = 0; n < handTiles; ++n)
        for (int32_t i = 0; i < s.hand.count; ++i)
            if (MjSameKind(TileAt(s.hand, i), tile)) {
                MjMeldPush(&s, TileAt(s.hand, i), kind);
                MjListRemoveAt(&s.hand, i);
                break;
            }
    const MjPlayer* d = MjSeatPlayer(discarder);
    const MjPlayer* c = MjSeatPlayer(claimant);
    int32_t at = start;  // the discarder sits just before the claimant
    if (d != nullptr && c != nullptr) {
        // The place of the called tile shows whom it came from. From the seat after the claimant
        // it goes last, from the seat opposite to the last but one: in a pon index 2 or 1, in a
        // kan index 3 or 2.
        if (c->nextSeat == discarder) at = start + handTiles;
        else if (d->nextSeat != claimant) at = start + handTiles - 1;
    }
    if (at != start && at < s.melds.count) {
        const int32_t moved = s.melds.entries[start];
        for (int32_t i = start; i < at; ++i) s.melds.entries[i] = s.melds.entries[i + 1];
        s.melds.entries[at] = moved;
    }
    t.tiles[tile].turned = 1;
}

void MjDeclareClosedKan(int32_t seat, int32_t option) {
    MjTable& t = ClT();
    MjPlayer* p = MjSeatPlayer(seat);
    if (p == nullptr || option < 0 || option >= p->closedKanCount) return;
    MjSeatTiles& s = Tiles(seat);
    // All four indexes are checked before anything is changed, so an outdated option leaves the
    // hand as it was.
    int32_t idx[4];
    for (int32_t q = 0; q < 4; ++q) {
        idx[q] = p->closedKanOptions[option][q];
        if (idx[q] < 0 || idx[q] >= s.hand.count) return;
    }
    const int32_t r = Round(seat).riichiState;
    if (r == 3 || r == 4) {
        // The waits are every kind the hand could win on, not only those of the kan's suit: taking three
        // tiles out of a pair and a run can end a wait that lay in another suit.
        // The wait before the draw: the drawn tile set aside. The test tries candidate tiles in its slot, so
        // the drawn tile is put back afterwards.
        const int32_t drawn = s.hand.entries[s.hand.count - 1];
        s.hand.count -= 1;
        const uint64_t before = MjWinningKinds(seat);
        s.hand.count += 1;
        s.hand.entries[s.hand.count - 1] = drawn;
        // State 5 marks a riichi whose waits were altered by its own kan.
        if (before != 0 && MjClosedKanChangesWait(seat, p->closedKanOptions[option])) Round(seat).riichiState = 5;
    }
    // Highest index first, so that the lower indexes stay valid.
    for (int32_t a = 0; a < 4; ++a)
        for (int32_t b = a + 1; b < 4; ++b)
            if (idx[b] > idx[a]) std::swap(idx[a], idx[b]);
    int32_t ids[4];
    for (int32_t q = 0; q < 4; ++q) {
        ids[q] = TileAt(s.hand, idx[q]);
        MjListRemoveAt(&s.hand, idx[q]);
    }
    for (int32_t q = 0; q < 4; ++q) {
        MjMeldPush(&s, ids[q], 3);
        t.tiles[ids[q]].turned = q == 0 || q == 3 ? 1 : 0;
    }
    MjStartBanner(MjTaskWord(kMjBannerKan, 0, ids[0]), seat);
    t.rinshanPending = 1;
    // Must be set before the offer: MjOfferClaims reads it to allow nothing but ron, and
    // MjAnswerClaim reads it to continue with MjAfterKan when nobody wins.
    t.robbingKong = kMjRobClosedKan;
    MjOfferClaims(seat, ids[0], true);
}

void MjDeclareAddedKan(int32_t seat, int32_t option) {
    MjTable& t = ClT();
    MjPlayer* p = MjSeatPlayer(seat);
    if (p == nullptr || option < 0 || option >= p->addedKanCount) return;
    MjSeatTiles& s = Tiles(seat);
    const int32_t hi = p->addedKanOptions[option][0], mi = p->addedKanOptions[option][1];
    if (hi < 0 || hi >= s.hand.count || mi < 0 || mi > s.melds.count) return;
    const int32_t tile = TileAt(s.hand, hi);
    // The insert comes before the removal from the hand, so a failed insert loses no tile.
    if (!MjMeldInsertAt(&s, mi, tile)) return;
    MjListRemoveAt(&s.hand, hi);
    t.tiles[tile].place = kMjInMeld;
    t.tiles[tile].meldKind = 4;
    // The added tile now sits at mi, so the tiles of the pon follow at mi + 1 to mi + 3.
    for (int32_t q = 1; q < 4 && mi + q < s.melds.count; ++q) t.tiles[TileAt(s.melds, mi + q)].meldKind = 4;
    // If the pon's first tile was the turned one, the mark passes to the new tile, which keeps it
    // at the front of the group.
    if (mi + 1 < s.melds.count && t.tiles[TileAt(s.melds, mi + 1)].turned != 0) {
        t.tiles[TileAt(s.melds, mi + 1)].turned = 0;
        t.tiles[tile].turned = 1;
    }
    MjStartBanner(MjTaskWord(kMjBannerAddedKan, option, tile), seat);
    t.rinshanPending = 1;
    t.robbingKong = kMjRobAddedKan;
    MjOfferClaims(seat, tile, false);
}

// Runs before the present kan is counted, so 3 earlier kans make this the fourth. That ends the
// hand when at least two seats have declared kans; one seat holding all four plays on, and a
// further kan stops the hand whoever declares it. The flag is set first so that this seat is among
// the declarers.
bool MjCheckFourKans(int32_t seat) {
    MjTable& t = ClT();
    if (MjPlayer* p = MjSeatPlayer(seat)) p->flags |= kMjPlayerDeclaredKan;
    const int32_t earlier = t.kanCount;
    if (earlier <= 2) return false;
    if (earlier == 3) {
        int32_t declarers = 0;
        for (const MjPlayer* p : t.players) declarers += p != nullptr && (p->flags & kMjPlayerDeclaredKan) != 0 ? 1 : 0;
        if (declarers <= 1) return false;
    }
    if (MjHandEndable()) MjDeclareHandEnd(kMjEndFourKans, seat, 4);
    return true;
}

void MjAfterKan(int32_t seat) {
    MjTable& t = ClT();
    MjPlayer* p = MjSeatPlayer(seat);
    if (p == nullptr || MjCheckFourKans(seat)) return;
    if (t.kanCount < 4) t.kanCount += 1;
    MjRevealKanDora();
    MjIppatsuBreak();
    t.afterKanDraw = 1;
    t.step = kMjStepDrawing;
    // Noted before the draw, so that the replacement tile is recognised as the drawn one: after a
    // first kan 10 tiles remain and the new tile gets index 10.
    p->handCountAtTurn = Tiles(seat).hand.count;
    p->actionState = kMjActionIdle;
    p->turnAction = kMjTurnKanDraw;
    MjOps(p).DrawTiles(p, 1);
}

// ---- cursor
int32_t MjCursorToOption(int32_t seat, int32_t i, bool exact) {
    const MjPlayer* p = MjSeatPlayer(seat);
    if (p == nullptr) return -1;
    if (p->uiState == kMjUiClaim && p->selectMode == 0) return -1;
    // The index after the drawn tile also stands for it: with 13 tiles noted for the turn, 14
    // becomes 13.
    if (i == p->handCountAtTurn + 1) i = p->handCountAtTurn;
    const MjTileList& hand = Tiles(seat).hand;
    if (i < 0 || i >= hand.count) return -1;
    const int32_t r = Round(seat).riichiState;
    // Once riichi is confirmed, the last tile, the drawn one, is the only one that can be picked.
    if (r >= 3 && r <= 5 && i != hand.count - 1) return -1;
    switch (p->selectMode) {
        case 0: return i;
        case 1:
            for (int32_t k = 0; k < p->chiCount; ++k)
                if (p->chiOptions[k][0] == i) return k;
            // An option is normally picked by its first tile. With 3-4, 4-6 and 6-7 on offer, no
            // option starts with the 7, so the last option also answers to its second tile.
            if (!exact && p->chiCount > 0 && p->chiOptions[p->chiCount - 1][1] == i) return p->chiCount - 1;
            return -1;
        case 2:
            for (int32_t k = 0; k < p->closedKanCount; ++k)
                for (int32_t q = 0; q < (exact ? 1 : 4); ++q)
                    if (p->closedKanOptions[k][q] == i) return k;
            // Added kans are numbered after the closed ones: with one closed option, the first
            // added kan is option 1.
            for (int32_t k = 0; k < p->addedKanCount; ++k)
                if (p->addedKanOptions[k][0] == i) return p->closedKanCount + k;
            return -1;
        default: return -1;
    }
}

// `how` is 0 for previous, 1 for next, 2 for confirm, 3 for cancel and 4 to start from the drawn
// tile. Bit 31 of `allowed` stands for hand index 0, bit 30 for index 1 and so on.
void MjMoveCursor(int32_t seat, int32_t how, uint32_t allowed) {
    MjTable& t = ClT();
    MjPlayer* p = MjSeatPlayer(seat);
    if (p == nullptr || p->kind != kMjSeatHuman) return;
    if (how == 3) {
        // Cancel steps back out of a chi or kan option choice. In the plain discard choice (mode 0) there is
        // nothing to back out to: no seat controller keeps a flag that would ask for it, so cancel does nothing.
        if (p->selectMode != 0) {
            // Backing out of an option choice returns to the choice that opened it.
            p->selectMode = 0;
            p->cursor = p->cursorOption = -1;
        }
        return;
    }
    if (t.phase != kMjPhaseHand) return;
    if (how == 2) {
        if (p->cursor < 0 || p->cursorOption < 0) return;
        // The choice is copied and cleared before it is sent, so a second confirm finds nothing
        // selected until the cursor is set again.
        const int32_t cursor = p->cursor, option = p->cursorOption;
        const int32_t mode = p->selectMode;
        p->cursor = p->cursorOption = -1;
        if (mode == 0) return MjOps(p).SendDiscard(p, cursor);
        if (mode == 1) return MjSendChiOption(p, option);
        return MjSendKanOption(p, option);
    }
    const int32_t n = Tiles(seat).hand.count;
    if (n <= 0) return;
    const int32_t dir = how == 1 ? 1 : -1;
    // Unset (or starting from the drawn tile), the cursor comes in from the hand's end.
    int32_t pos = how == 4 || p->cursor < 0 ? (dir > 0 ? -1 : n) : p->cursor;
    // Tries each tile at most once and wraps round: going down from 0 in a hand of 14 gives (0 - 1
    // + 14) % 14 = 13. When no tile qualifies, the cursor stays where it was.
    for (int32_t k = 0; k < n; ++k) {
        pos = (pos + dir + n) % n;
        const int32_t option = MjCursorToOption(seat, pos, false);
        if (option < 0 || pos > 31 || (allowed >> (31 - pos) & 1u) == 0) continue;
        p->cursor = pos;
        p->cursorOption = option;
        p->cursorTarget = pos;
        if (how == 4) MjPlaceDrawnTile(TileAt(Tiles(seat).hand, n - 1), seat, 2);
        MjStartRaiseTask(seat, pos, 10);
        return;
    }
}

void MjPointerSelect(int32_t seat, uint32_t allowed) {
    // One row of hand cells on the 1280 x 720 screen.
    constexpr int32_t kGridX = 612, kGridY = 334, kCellW = 36, kCellH = 51;
    MjPlayer* p = MjSeatPlayer(seat);
    const InputMouse* mouse = g_pInputMouse.load();
    if (p == nullptr || p->kind != kMjSeatHuman || mouse == nullptr || !IsKeyboardMouseActive()) return;
    const MousePoint at = mouse->Cursor();
    if (at.x < kGridX || at.y < kGridY || at.y >= kGridY + kCellH) return;
    // For example x = 720 gives (720 - 612) / 36 = 3. The right edge needs no test of its own
    // because the index is checked against the hand count.
    const int32_t i = (at.x - kGridX) / kCellW;
    // Leaving when the tile is unchanged keeps a resting pointer from restarting the raise task on
    // each frame.
    if (i >= Tiles(seat).hand.count || i > 31 || i == p->cursor) return;
    const int32_t option = MjCursorToOption(seat, i, false);
    if (option < 0 || (allowed >> (31 - i) & 1u) == 0) return;
    p->cursor = i;
    p->cursorOption = option;
    p->cursorTarget = i;
    MjStartRaiseTask(seat, i, 10);
}

void MjHumanRequest(int32_t seat, int32_t request) {
    MjTable& t = ClT();
    MjPlayer* p = MjSeatPlayer(seat);
    switch (request) {
        // The players are deleted here, so `p` must not be used afterwards and the case has to
        // return.
        case 11:
            t.step = kMjStepReset;
            MjDeletePlayers();
            t.phase = kMjPhaseIdle;
            return;
        case 8: return;
        case 7:
            if (p != nullptr) p->menuBits = 0x800;
            return MjStartMatch();
        default: break;
    }
    if (p == nullptr || p->kind != kMjSeatHuman) return;
    if (t.phase == kMjPhaseHand && p->selectMode == 0) return MjHumanChoose(p, request);
    if (t.phase == kMjPhaseResult) {
        if (request == 10) MjSendAcknowledgeOf(p, 0);
        if (request == 13) MjSendAcknowledgeOf(p, 1);
    }
}

namespace {
// The HUD marks the cursor tile and the other tiles of the chosen option; while riichi is being declared it
// shows what the hand would wait on without the cursor tile (judged as if the seat were not furiten).
void ShowCursorOnHud(int32_t seat, const MjPlayer* p, bool declaring) {
    MjTable& t = ClT();
    if (t.hud == nullptr) return;
    const MjSeatTiles& s = Tiles(seat);
    uint32_t bits = 0;
    auto mark = [&](int32_t i) {
        if (i >= 0 && i < s.hand.count && i < 32) bits |= 1u << (31 - i);
    };
    mark(p->cursor);
    const int32_t o = p->cursorOption;
    if (p->selectMode == 1 && o >= 0 && o < p->chiCount) {
        mark(p->chiOptions[o][0]);
        mark(p->chiOptions[o][1]);
    } else if (p->selectMode == 2 && o >= 0 && o < p->closedKanCount) {
        for (int32_t q = 0; q < 4; ++q) mark(p->closedKanOptions[o][q]);
    } else if (p->selectMode == 2 && o >= p->closedKanCount && o < p->closedKanCount + p->addedKanCount) {
        mark(p->addedKanOptions[o - p->closedKanCount][0]);
    }
    t.hud->highlightBits = bits;
    HideRiichiWaits();
    if (!declaring || p->cursor < 0 || p->cursor >= s.hand.count) return;
    // `s` refers to the live seat, so real copies are needed: the cursor tile is taken out of the
    // live hand for the calculation and then both records are put back.
    const MjSeatTiles savedTiles = s;
    const MjSeatRound savedRound = Round(seat);
    Round(seat).furiten = 0;
    MjListRemoveAt(&Tiles(seat).hand, p->cursor);
    t.hud->ComputeWaits(seat);
    Tiles(seat) = savedTiles;
    Round(seat) = savedRound;
}
}  // namespace

// Handles one frame of input for the active human seat: riichi candidates, then confirm or cancel,
// the menu button, the pointer, the repeating keys and last the HUD. An open menu or claim prompt,
// or busy tickets, ends the frame early.
void MjHumanSeatFrame(int32_t seat) {
    MjTable& t = ClT();
    MjPlayer* p = MjSeatPlayer(seat);
    if (p == nullptr || p->kind != kMjSeatHuman || t.activeSeat != seat || t.phase != kMjPhaseHand) return;
    // Frames that stop early below (an open menu, a claim prompt, animations) must not leave the panel of a
    // riichi taken back on the screen.
    if (Round(seat).riichiState != 2) HideRiichiWaits();
    if (p->selectMode == 0 && (p->uiState == kMjUiClaim || p->menuOpen != 0)) {
        p->menuChoice &= 3;
        return;
    }
    if (MjTicketsBusy()) return;
    MjSeatTiles& s = Tiles(seat);
    // Worked out once, while the value is -1: each tile in turn is left out of a copy on the
    // scratch seat, and its bit is set if the rest is ready. Indexes 0 and 13 give 0x80040000.
    // When no tile qualifies, riichi is taken off the menu.
    if ((p->menuBits & kMjMenuRiichi) != 0 && p->riichiCandidates == -1) {
        uint32_t bits = 0;
        MjSeatTiles* scratch = &t.seatTiles[kMjScratchSeat];
        for (int32_t i = 0; i < s.hand.count && i < 32; ++i) {
            MjListCopy(&scratch->hand, &s.hand);
            MjListCopy(&scratch->melds, &s.melds);
            MjListRemoveAt(&scratch->hand, i);
            if (MjIsReady(seat, scratch)) bits |= 1u << (31 - i);
        }
        p->riichiCandidates = int32_t(bits);
        if (bits == 0) p->menuBits &= ~kMjMenuRiichi;
    }
    const bool confirm = MjPadTest(kMjPadConfirm) != 0;
    const bool cancel = !confirm && MjPadTest(kMjPadCancel) != 0;
    if (confirm) {
        MjMoveCursor(seat, 2, ~0u);
    } else if (cancel && p->selectMode != 0) {
        // The press that backs out of an option choice is used up: the menu it returns to (the claim menu
        // still offering the tile) must not take it as well and pass.
        MjMoveCursor(seat, 3, ~0u);
        MjPadTake(kMjPadCancel);
        return;
    } else if (cancel) {
        MjMoveCursor(seat, 3, ~0u);
    }
    if (p->uiState != kMjUiClaim && p->selectMode == 0) {
        const bool menuButton = MjPadTest(kMjPadMenu) != 0;
        // While a riichi is announced, the menu button does not open the menu but sends the same
        // request as cancel.
        if (Round(seat).riichiState == 2) {
            if (cancel || menuButton) MjHumanRequest(seat, 4);
        } else if ((p->menuBits & 0x40000) != 0 || menuButton) {
            p->menuOpen = 1;
        }
    }
    MjPointerSelect(seat, ~0u);
    // A confirm may just have sent the tile and cleared the cursor, so the cursor is not moved
    // again in this frame.
    if (confirm || cancel || p->cursorLocked != 0 || p->menuOpen != 0) return;
    // The mask's bit 31 is hand index 0, so a set mask may read negative; -1 means not worked out yet.
    const bool declaring = Round(seat).riichiState == 2 && p->riichiCandidates != -1 && p->riichiCandidates != 0;
    const uint32_t allowed = declaring ? uint32_t(p->riichiCandidates) : ~0u;
    // Read after the pointer step, so the cue below sounds for key and forced moves but not for
    // the pointer's.
    const int32_t before = p->cursor;
    // During a declaration the cursor may rest only on a tile whose discard leaves the hand ready.
    // Clearing it first makes the search begin at index 0.
    if (declaring && (p->cursor < 0 || p->cursor > 31 || (allowed >> (31 - p->cursor) & 1u) == 0)) {
        p->cursor = -1;
        MjMoveCursor(seat, 1, allowed);
    }
    if (MjPadRepeat(kMjPadNext) != 0) MjMoveCursor(seat, 1, allowed);
    else if (MjPadRepeat(kMjPadPrevious) != 0) MjMoveCursor(seat, 0, allowed);
    if (p->cursor != before) MjPlaySE(kClaimCursorCue);
    ShowCursorOnHud(seat, p, declaring);
}
