/*
 * Decides what a computer seat does with its tiles: the discard or declaration on its turn, the
 * answer to another seat's discard, and the tile it would like to get next. A turn first picks an
 * aim target by asking the strategies in priority order, then decomposes the hand with that
 * target's weights, and the chosen strategy reads the resulting tags to name a hand index.
 * Decomposing overwrites one shared analysis in the table, so a discard must be chosen from the
 * latest reading of the same hand. Choices among equal tiles draw from the shared random
 * generator, so the order and number of collections affect later draws.
 */
#include "src/minigame/17Mahjong/mj_com.h"

#include <algorithm>

#include "src/minigame/17Mahjong/mj_claims.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/wanderer/random15.h"

// Indexed by aim target. Targets 1 to 13 are the strategies, row 14 is the defence and equals row
// 0, which Decompose also uses for a target outside the table.
const MjGroupWeights kMjTargetWeights[15] = {
    {1, 1, 1, 1, 1, 1},     {16, 15, 6, 6, 4, 5},   {15, 16, 6, 6, 4, 5},   {4, 16, 10, 1, 1, 1},
    {1, 2, 10, 0, 0, 0},    {16, 16, 4, 6, 3, 5},   {-1, 10, 4, -1, -1, -1}, {6, 16, 7, 5, 3, 4},
    {15, 16, 4, 6, 3, 5},   {16, 15, 4, 6, 3, 5},   {16, 16, 4, 6, 3, 5},   {16, 15, 4, 6, 3, 5},
    {16, 15, 4, 6, 3, 5},   {16, 16, 4, 6, 3, 5},   {1, 1, 1, 1, 1, 1},
};

namespace {
using mng_mahjong::MjCom;

// The order matters because callers take slices: entries 0-3 are the winds, 4-6 the dragons, 0-6
// all honours, and the rest the terminals. The winds' positions also equal their tile numbers,
// which MjComYakuhai compares with the round and seat winds.
constexpr int32_t kOrphanKinds[13] = {27, 28, 29, 30, 31, 32, 33, 0, 8, 18, 26, 9, 17};
// These flags all lie far above bit 4, so MjProposeWantedTile can tell them from the compact
// five-bit form by testing for a value below 32.
constexpr uint32_t kWishSingle = 0x80000000u, kWishPair = 0x10000000u, kWishEdge = 0x20000000u,
                   kWishGap = 0x8000000u, kWishTwoSided = 0x40000000u;
// Size of the index lists that collections write. MjCollectByTag looks at no more than this many
// hand tiles, so its output always fits.
constexpr int32_t kMaxList = 14;

MjTable& CoT() { return g_MjTable; }
// Masking to the low byte lets a raw list entry be passed as well as a plain tile id.
const MjTile& Tile(int32_t id) { return g_MjTable.tiles[id & 0xFF]; }
int32_t CoHandTile(const MjSeatTiles* h, int32_t i) { return h->hand.entries[i] & 0xFF; }
int32_t KindIndex(int32_t id) { return MjKindOf(id & 0xFF); }

MjHandAnalysis& CoA() { return g_MjTable.analysis; }
const MjKindCensus& Census(int32_t suit) { return g_MjTable.analysis.census[suit]; }
// Reads the census left by the last decomposition, so the count belongs to whichever hand was
// analysed last. A kind's four copies have consecutive ids, so kind * 4 is its first copy: kind 31
// starts at id 124.
int32_t CensusOfKind(int32_t kind) {
    const int32_t id = kind * 4;
    return Census(Tile(id).suit).counts[Tile(id).number];
}
int32_t HeldInHand(const MjSeatTiles* h, int32_t kind) {
    int32_t n = 0;
    for (int32_t i = 0; i < h->hand.count; ++i) n += KindIndex(CoHandTile(h, i)) == kind ? 1 : 0;
    return n;
}
int32_t HeldWithMelds(const MjSeatTiles* h, int32_t kind) {
    int32_t n = HeldInHand(h, kind);
    for (int32_t i = 0; i < h->melds.count; ++i) n += KindIndex(h->melds.entries[i]) == kind ? 1 : 0;
    return n;
}
int32_t Unseen(int32_t seat, int32_t kind) { return MjUnseenCopies(seat, Tile(kind * 4).suit, Tile(kind * 4).number); }
// Tests whether a triplet can still be made. A pair with one unseen copy gives 2 + 1 = 3 and
// passes; if both other copies are already visible, 2 + 0 fails.
bool Reachable(int32_t seat, const MjSeatTiles* h, int32_t kind) { return HeldWithMelds(h, kind) + Unseen(seat, kind) >= 3; }

// Replaces the shared analysis and the tags that MjTagOf returns, so it must run on the same hand
// before a strategy collects its lists.
void Decompose(MjPlayer* p, MjSeatTiles* h, int32_t target) {
    MjDecomposeHand(p->seat, h, kMjTargetWeights[target >= 0 && target < 15 ? target : 0]);
}

// Lists with a threshold: the first entry when the list holds at least k.
int32_t Pick(MjPlayer* p, int32_t tag, int32_t k, int32_t mask = 0, int32_t value = 0, int32_t mode = 0) {
    // The threshold counts tiles, not groups: a k of 4 on the pair tag asks for two pairs. The
    // first entry is a random one, or the lowest danger score at CPU level 2. Because the
    // collection draws random numbers even when the threshold fails, a failed Pick still moves the
    // generator on.
    int32_t list[kMaxList];
    const int32_t n = MjCollectByTag(p, tag, list, mask, value, mode);
    return n >= k && n > 0 ? list[0] : -1;
}
// Scans from the right and draws nothing from the generator, unlike Pick. It has no threshold
// either, so callers that must keep some groups test the amount separately.
int32_t MjLastHandIndexOfTag(const MjSeatTiles* h, int32_t tag) {
    for (int32_t i = h->hand.count - 1; i >= 0; --i)
        if (MjTagOf(i) == tag) return i;
    return -1;
}
int32_t MjLastHandIndexOfAttr(const MjSeatTiles* h, bool (*pred)(int32_t id)) {
    for (int32_t i = h->hand.count - 1; i >= 0; --i)
        if (pred(CoHandTile(h, i))) return i;
    return -1;
}
int32_t MjLastHandIndexOfKind(const MjSeatTiles* h, int32_t kind) {
    for (int32_t i = h->hand.count - 1; i >= 0; --i)
        if (KindIndex(CoHandTile(h, i)) == kind) return i;
    return -1;
}
bool IsDragon(int32_t id) { return Tile(id).suit == 4; }
bool IsWind(int32_t id) { return Tile(id).suit == 3; }
bool IsHonour(int32_t id) { return Tile(id).suit >= 3; }
bool NotDragon(int32_t id) { return !IsDragon(id); }
bool NotWind(int32_t id) { return !IsWind(id); }
bool NotHonour(int32_t id) { return !IsHonour(id); }
bool IsSimple(int32_t id) { return (Tile(id).attr & kMjAttrSimple) != 0; }
// Index 0 is a valid discard, so only a negative result means that nothing was found.
bool OrNot(int32_t r) { return r >= 0; }

// The first list that holds enough entries; later lists are not collected (each collection draws from the
// shared generator).
int32_t FirstOf() { return -1; }
// The argument order is the discard priority. Each lambda runs only if the earlier ones returned a
// negative value, so reordering them changes both the choice and the random sequence.
template <typename F, typename... Rest>
int32_t FirstOf(F first, Rest... rest) {
    const int32_t r = first();
    return r >= 0 ? r : FirstOf(rest...);
}

// States 1 and 2 do not count as riichi here, although MjCpuOnTurn already restricts a seat to its
// last tile from state 2 on.
bool InRiichiState(int32_t r) { return r >= 3 && r <= 5; }

// The big honour hands: each member reachable and held twice or more.
bool HonourSetAim(MjPlayer* p, MjSeatTiles* h, const int32_t* kinds, int32_t n) {
    // One failing member rejects the whole aim. For the dragons this means three kinds, each at
    // least a pair, and each with enough held and unseen copies for a triplet.
    for (int32_t i = 0; i < n; ++i)
        if (!Reachable(p->seat, h, kinds[i]) || HeldWithMelds(h, kinds[i]) < 2) return false;
    return true;
}

int32_t HonourSetDiscard(MjPlayer* p, MjSeatTiles* h, int32_t attr, bool (*notMember)(int32_t), const int32_t* kinds,
                         int32_t n) {
    // Mask attr with value 0 in mode 1 keeps only tiles without the set's attribute, so an
    // isolated member of the set is not thrown here.
    int32_t r = Pick(p, kMjTagIsolated, 1, attr, 0, 1);
    if (OrNot(r)) return r;
    // The first round breaks up only what the hand has in plenty, the second goes lower. With k =
    // 2 a partial tag needs 4 tiles, sequences need 2 and pairs outside the set need 6 tiles; with
    // k = 1 these fall to 2, 1 and 4. One outside pair is therefore kept by this step.
    for (int32_t k = 2; k >= 1; --k) {
        // For the three partial tags Pick serves only as the threshold test; the tile thrown is
        // the rightmost one with that tag, not the one Pick found.
        r = FirstOf([&] { return Pick(p, kMjTagGap, 2 * k) >= 0 ? MjLastHandIndexOfTag(h, kMjTagGap) : -1; }, [&] { return Pick(p, kMjTagEdge, 2 * k) >= 0 ? MjLastHandIndexOfTag(h, kMjTagEdge) : -1; }, [&] { return Pick(p, kMjTagTwoSided, 2 * k) >= 0 ? MjLastHandIndexOfTag(h, kMjTagTwoSided) : -1; }, [&] { return CoA().sequenceCount >= k ? MjLastHandIndexOfTag(h, kMjTagSeqLow) : -1; }, [&] { return Pick(p, kMjTagPair, 2 * k + 2, attr, 0, 1); }, [&] { return Pick(p, kMjTagTriplet, 3 * k, attr, 0, 1); });
        if (OrNot(r)) return r;
    }
    // Past this point no group rule applied, so any tile outside the set goes, whatever its tag.
    r = MjLastHandIndexOfAttr(h, notMember);
    if (OrNot(r)) return r;
    // With only members left, a kind with four copies can lose one and still be a triplet. The
    // hand lookup is needed because the census may count copies that lie in melds. Index 0 is the
    // last resort.
    for (int32_t i = 0; i < n; ++i)
        if (CensusOfKind(kinds[i]) >= 4 && MjLastHandIndexOfKind(h, kinds[i]) >= 0) return MjLastHandIndexOfKind(h, kinds[i]);
    return 0;
}

// Loose tiles go first, then surplus partials, then the lower thresholds. Two-sided partials are
// touched last and only while at least 4 tiles carry the tag, so a single one survives. A triplet
// is opened only when the reading has no pair, since that leaves a pair behind.
int32_t TenariDiscard(MjPlayer* p) {
    const int32_t r = FirstOf([&] { return Pick(p, kMjTagIsolated, 1); }, [&] { return Pick(p, kMjTagEdge, 4); }, [&] { return Pick(p, kMjTagGap, 4); }, [&] { return Pick(p, kMjTagPair, 6); }, [&] { return CoA().pairCount == 0 ? Pick(p, kMjTagTriplet, 3) : -1; }, [&] { return Pick(p, kMjTagTwoSided, 6); }, [&] { return Pick(p, kMjTagEdge, 2); }, [&] { return Pick(p, kMjTagGap, 2); }, [&] { return Pick(p, kMjTagPair, 4); }, [&] { return Pick(p, kMjTagTwoSided, 4); });
    return r >= 0 ? r : 0;
}

// Melds count with the concealed tiles, and a kan adds four.
int32_t SuitTotal(const MjSeatTiles* h, int32_t suit) {
    int32_t n = 0;
    for (int32_t i = 0; i < h->hand.count; ++i) n += Tile(CoHandTile(h, i)).suit == suit ? 1 : 0;
    for (int32_t i = 0; i < h->melds.count; ++i) n += Tile(h->melds.entries[i]).suit == suit ? 1 : 0;
    return n;
}

// Suit 1 must beat both others outright, and ties then favour suit 0 over suit 2. Totals of 4, 5
// and 5 give suit 2, because suit 1 does not exceed suit 2; totals of 5, 5 and 4 give suit 0.
int32_t FlushSuit(const MjSeatTiles* h) {
    const int32_t c = SuitTotal(h, 0), b = SuitTotal(h, 1), ci = SuitTotal(h, 2);
    if (b > c && b > ci) return 1;
    return ci > c ? 2 : 0;
}

// Relies on the three suit attributes being adjacent bits in suit order, starting with
// kMjAttrCharacters.
int32_t SuitAttr(int32_t suit) { return kMjAttrCharacters << suit; }

bool HasChiMeld(const MjSeatTiles* h) {
    for (int32_t i = 0; i < h->melds.count; ++i)
        if (Tile(h->melds.entries[i]).meldKind == 2) return true;
    return false;
}

// Kinds held twice (or exactly twice) counting the called and declared melds with the hand, as the honour
// targets count them.
int32_t KindsHeldTwice(const MjSeatTiles* h, bool exactly) {
    // With exactly set, a kind held three or four times does not count. Holdings of 2, 2 and 3
    // give 2 in that mode and 3 otherwise.
    int32_t n = 0;
    for (int32_t k = 0; k < 34; ++k) {
        const int32_t c = HeldWithMelds(h, k);
        n += exactly ? c == 2 : c >= 2;
    }
    return n;
}

// Counts every seat, the caller's own included.
int32_t RiichiSeats() {
    int32_t n = 0;
    for (int32_t s = 0; s < kMjSeats; ++s) n += InRiichiState(CoT().seatRound[s].riichiState) ? 1 : 0;
    return n;
}

// Builds a trial hand in the shared scratch seat, leaving the live lists untouched. The tile is
// pushed last, and MjCpuOnDiscard relies on that to recognise it by index. The next call
// overwrites the same scratch lists, so the pointer must not be kept across calls.
MjSeatTiles* WithTile(int32_t seat, int32_t tile) {
    MjSeatTiles* scratch = &CoT().seatTiles[kMjScratchSeat];
    MjListCopy(&scratch->hand, &CoT().seatTiles[seat].hand);
    MjListCopy(&scratch->melds, &CoT().seatTiles[seat].melds);
    scratch->discards.count = 0;
    MjListPush(&scratch->hand, tile & 0xFF);
    return scratch;
}

void Answer(MjPlayer* p, int32_t answer, int32_t option = 0) { MjOps(p).SendClaimAnswer(p, answer, option); }

// Compares the group count without and with the tile: a tile that makes a pair into a triplet,
// with the rest unchanged, raises it by one. The shared analysis afterwards describes the trial
// hand, not the live one, so the live hand must be decomposed again before its tags are used.
bool RaisesGroups(int32_t seat, int32_t tile) {
    const int32_t before = MjCountCompleteGroups(seat, &CoT().seatTiles[seat]);
    return MjCountCompleteGroups(seat, WithTile(seat, tile)) > before;
}

int32_t CpuLevelOf(MjPlayer* p) { return MjCpuLevel(p); }
}  // namespace

namespace mng_mahjong {
MjCom* MjStrategyFor(int32_t target) {
    // A registered evaluator with the same target takes precedence over the built-in objects
    // below.
    for (MjCom* s : g_MjVisit.evaluators)
        if (s != nullptr && s->Target() == target) return s;
    // These objects live for the whole program and are shared by all seats. The planner strategies
    // store their plan in members, which is why their methods plan again before using it.
    static MjComDaisangen daisangen;
    static MjComDaisushi daisushi;
    static MjComTsuiso tsuiso;
    static MjComKokushi kokushi;
    static MjComChinitsu chinitsu;
    static MjComChitoitsu chitoitsu;
    static MjComToitoi toitoi;
    static MjComYakuhai yakuhai;
    static MjComPinfu pinfu;
    static MjComTanyao tanyao;
    static MjComSanshoku sanshoku;
    static MjComIttsu ittsu;
    static MjComTenari tenari;
    // Slot 0 is empty because targets start at 1. A target outside 1 to 13, such as the defence's
    // 14, returns null.
    static MjCom* const kOwn[14] = {nullptr, &daisangen, &daisushi, &tsuiso, &kokushi, &chinitsu, &chitoitsu,
                                    &toitoi, &yakuhai,   &pinfu,    &tanyao, &sanshoku, &ittsu,   &tenari};
    return target >= 1 && target <= 13 ? kOwn[target] : nullptr;
}

bool MjComDaisangen::CanAim(MjPlayer* p, MjSeatTiles* h) { return HonourSetAim(p, h, kOrphanKinds + 4, 3); }
int32_t MjComDaisangen::ChooseDiscard(MjPlayer* p, MjSeatTiles* h) {
    return HonourSetDiscard(p, h, kMjAttrDragon, NotDragon, kOrphanKinds + 4, 3);
}
bool MjComDaisushi::CanAim(MjPlayer* p, MjSeatTiles* h) { return HonourSetAim(p, h, kOrphanKinds, 4); }
int32_t MjComDaisushi::ChooseDiscard(MjPlayer* p, MjSeatTiles* h) {
    return HonourSetDiscard(p, h, kMjAttrWind, NotWind, kOrphanKinds, 4);
}

// Needs four of the seven honour kinds at least as pairs, melds included. Unlike the dragon and
// wind aims it does not ask whether the missing copies are still unseen.
bool MjComTsuiso::CanAim(MjPlayer*, MjSeatTiles* h) {
    int32_t n = 0;
    for (int32_t i = 0; i < 7; ++i) n += HeldWithMelds(h, kOrphanKinds[i]) >= 2 ? 1 : 0;
    return n >= 4;
}
int32_t MjComTsuiso::ChooseDiscard(MjPlayer* p, MjSeatTiles* h) {
    // Suited material goes in order of least use: loose tiles, partials, pairs, sequences, then
    // whatever is left. The partial steps have no threshold, so even a single partial is broken
    // up.
    int32_t r = FirstOf([&] { return Pick(p, kMjTagIsolated, 1, kMjAttrHonour, 0, 1); }, [&] { return MjLastHandIndexOfTag(h, kMjTagGap); }, [&] { return MjLastHandIndexOfTag(h, kMjTagEdge); }, [&] { return MjLastHandIndexOfTag(h, kMjTagTwoSided); }, [&] { return Pick(p, kMjTagPair, 1, kMjAttrHonour, 0, 1); }, [&] { return CoA().sequenceCount > 0 ? MjLastHandIndexOfTag(h, kMjTagSeqLow) : -1; }, [&] { return MjLastHandIndexOfAttr(h, NotHonour); });
    if (OrNot(r)) return r;
    // Only honours remain here, so the spare fourth copy of a dragon goes, and then that of a
    // wind.
    for (int32_t i = 4; i < 7; ++i)
        if (CensusOfKind(kOrphanKinds[i]) >= 4 && MjLastHandIndexOfKind(h, kOrphanKinds[i]) >= 0) return MjLastHandIndexOfKind(h, kOrphanKinds[i]);
    for (int32_t i = 0; i < 4; ++i)
        if (CensusOfKind(kOrphanKinds[i]) >= 4 && MjLastHandIndexOfKind(h, kOrphanKinds[i]) >= 0) return MjLastHandIndexOfKind(h, kOrphanKinds[i]);
    return 0;
}

// Counts distinct kinds, not tiles, and looks at the concealed hand alone. A missing kind with no
// unseen copy rejects the aim even if ten others are held, because the hand could never be
// finished.
bool MjComKokushi::CanAim(MjPlayer* p, MjSeatTiles* h) {
    if (CoT().seatRound[p->seat].riichiState != 0) return false;
    int32_t held = 0;
    for (int32_t k : kOrphanKinds) {
        if (HeldInHand(h, k) > 0) ++held;
        else if (Unseen(p->seat, k) == 0) return false;
    }
    return held >= 10;
}
int32_t MjComKokushi::ChooseDiscard(MjPlayer* p, MjSeatTiles* h) {
    // Any simple tile goes first. Afterwards only terminals and honours remain, and duplicates are
    // taken from triplets before pairs; equal mask and value in mode 1 mean the attribute must be
    // present.
    const int32_t r = FirstOf([&] { return MjLastHandIndexOfAttr(h, IsSimple); }, [&] { return Pick(p, kMjTagTriplet, 1, kMjAttrOutside, kMjAttrOutside, 1); }, [&] { return Pick(p, kMjTagPair, 2, kMjAttrOutside, kMjAttrOutside, 1); });
    return r >= 0 ? r : 0;
}

// Nine tiles of one suit are enough, with melds included.
bool MjComChinitsu::CanAim(MjPlayer*, MjSeatTiles* h) {
    return SuitTotal(h, 0) >= 9 || SuitTotal(h, 1) >= 9 || SuitTotal(h, 2) >= 9;
}
int32_t MjComChinitsu::ChooseDiscard(MjPlayer* p, MjSeatTiles* h) {
    const int32_t suit = SuitAttr(FlushSuit(h));
    const int32_t off = kMjAttrSuited;
    // Off-suit suited tiles: suited and not of the flush suit.
    auto offSuit = [&](int32_t tag, int32_t k) {
        int32_t list[kMaxList];
        // The mask covers both the flush suit's bit and the general suited bit, and the value is
        // the suited bit alone. A tile passes only if it is suited while the flush bit is clear,
        // so honours and flush tiles both fail.
        const int32_t n = MjCollectByTag(p, tag, list, suit | off, off, 1);
        return n >= k && n > 0 ? list[0] : -1;
    };
    // Off-suit partials go before isolated honours, and off-suit triplets after them. Loose tiles
    // of the flush suit itself come last.
    int32_t r = FirstOf([&] { return offSuit(kMjTagIsolated, 1); }, [&] { return offSuit(kMjTagEdge, 1); }, [&] { return offSuit(kMjTagGap, 1); }, [&] { return offSuit(kMjTagTwoSided, 1); }, [&] { return offSuit(kMjTagPair, 2); }, [&] { return Pick(p, kMjTagIsolated, 1, kMjAttrHonour, kMjAttrHonour, 1); }, [&] { return offSuit(kMjTagTriplet, 1); }, [&] { return offSuit(kMjTagPair, 1); }, [&] { return Pick(p, kMjTagIsolated, 1, suit, suit, 1); });
    if (OrNot(r)) return r;
    // From here the flush suit is trimmed, surplus first. Pairs and two-sided partials need 6
    // tiles and then 4, so one of each is left alone, whereas edge and gap partials go down to the
    // last one.
    for (int32_t k = 2; k >= 1; --k) {
        r = FirstOf([&] { return Pick(p, kMjTagEdge, 2 * k, suit, suit, 1); }, [&] { return Pick(p, kMjTagGap, 2 * k, suit, suit, 1); }, [&] { return Pick(p, kMjTagPair, 2 * (k + 1), kMjAttrHonour, kMjAttrHonour, 1); }, [&] { return Pick(p, kMjTagPair, 2 * (k + 1), suit, suit, 1); }, [&] { return Pick(p, kMjTagTwoSided, 2 * (k + 1), suit, suit, 1); });
        if (OrNot(r)) return r;
    }
    return 0;
}

// A kind must be held exactly twice, so triplets add nothing toward the five pairs. Any riichi
// state other than 0 rules the aim out.
bool MjComChitoitsu::CanAim(MjPlayer* p, MjSeatTiles* h) {
    return CoT().seatRound[p->seat].riichiState == 0 && KindsHeldTwice(h, true) >= 5;
}
int32_t MjComChitoitsu::ChooseDiscard(MjPlayer* p, MjSeatTiles* h) {
    int32_t list[kMaxList];
    const int32_t n = MjCollectByTag(p, kMjTagIsolated, list);
    // Throws the first isolated tile that carries no dora value. If all of them are dora the first
    // is thrown anyway, and without an isolated tile the result is index 0.
    for (int32_t i = 0; i < n; ++i)
        if (Tile(CoHandTile(h, list[i])).doraValue == 0) return list[i];
    return n > 0 ? list[0] : 0;
}

// One chi meld rules the aim out, since a sequence can't become a triplet. Here triplets and kans
// count as well as pairs.
bool MjComToitoi::CanAim(MjPlayer*, MjSeatTiles* h) { return !HasChiMeld(h) && KindsHeldTwice(h, false) >= 4; }
int32_t MjComToitoi::ChooseDiscard(MjPlayer* p, MjSeatTiles*) {
    // Everything that belongs to a sequence goes at once, with a threshold of one tile. Pairs are
    // opened only when ten tiles are tagged as such, that is five pairs.
    const int32_t r = FirstOf([&] { return Pick(p, kMjTagIsolated, 1); }, [&] { return Pick(p, kMjTagEdge, 1); }, [&] { return Pick(p, kMjTagGap, 1); }, [&] { return Pick(p, kMjTagTwoSided, 1); }, [&] { return Pick(p, kMjTagSeqLow, 1); }, [&] { return Pick(p, kMjTagPair, 10); });
    return r >= 0 ? r : 0;
}

bool MjComYakuhai::CanAim(MjPlayer* p, MjSeatTiles* h) {
    int32_t i = 0;
    bool any = false;
    // Sixteen hands make a cycle of four rounds with four hands each: roundIndex 5 gives round 1,
    // and 20 wraps to 4 and also gives round 1.
    const int32_t round = (CoT().roundIndex % 16) / 4, seatWind = MjSeatWindOf(p->seat);
    for (int32_t n = 0; n < 7; ++n) {
        const int32_t kind = kOrphanKinds[n];
        if (HeldWithMelds(h, kind) < 2 || !Reachable(p->seat, h, kind)) continue;
        any = true;
        // A wind scores one for the round and one for the seat, so a double wind gives 2. A wind
        // that is neither adds nothing but still sets any.
        if (n < 4) i += (n == round ? 1 : 0) + (n == seatWind ? 1 : 0);
        else i += 1;
    }
    if (!any) return false;
    if (seatWind == round) i += 1;
    for (int32_t k = 0; k < h->hand.count; ++k)
        if (Tile(CoHandTile(h, k)).doraValue > 0) {
            i += 1;
            break;
        }
    // The total must reach 2. A pair of dragons alone gives 1 and is refused with 60 tiles in the
    // wall; one dora in the hand, or a wall of 40 or fewer, brings it to 2. Several dora still add
    // only one.
    return i + (CoT().wallLeft <= 40 ? 1 : 0) > 1;
}
int32_t MjComYakuhai::ChooseDiscard(MjPlayer* p, MjSeatTiles* h) {
    int32_t r = Pick(p, kMjTagIsolated, 1);
    if (OrNot(r)) return r;
    for (int32_t k = 2; k >= 1; --k) {
        int32_t pairs = -1, count = 0;
        // Scanning from the right makes pairs the highest matching index. This count draws no
        // random numbers, and its threshold of 6 is the same in both rounds.
        for (int32_t i = h->hand.count - 1; i >= 0; --i) {
            if (MjTagOf(i) != kMjTagPair) continue;
            const int32_t id = CoHandTile(h, i);
            if (!IsWind(id) || MjIsValueTile(p->seat, id)) {
                if (count++ == 0) pairs = i;
            }
        }
        r = FirstOf([&] { return Pick(p, kMjTagEdge, 2 * k); }, [&] { return Pick(p, kMjTagGap, 2 * k); }, [&] { return count >= 6 ? pairs : -1; }, [&] { return Pick(p, kMjTagTwoSided, 2 * (k + 1)); });
        if (OrNot(r)) return r;
    }
    return 0;
}

// The group list these two read is never filled during play: they are never chosen.
bool MjComPinfu::CanAim(MjPlayer*, MjSeatTiles*) { return false; }
int32_t MjComPinfu::ChooseDiscard(MjPlayer* p, MjSeatTiles*) {
    const int32_t r = FirstOf([&] { return Pick(p, kMjTagIsolated, 1); }, [&] { return Pick(p, kMjTagEdge, 4); }, [&] { return Pick(p, kMjTagGap, 4); }, [&] { return Pick(p, kMjTagPair, 4); }, [&] { return Pick(p, kMjTagEdge, 2); }, [&] { return Pick(p, kMjTagGap, 2); }, [&] { return Pick(p, kMjTagTwoSided, 10); });
    return r >= 0 ? r : 0;
}
bool MjComTanyao::CanAim(MjPlayer*, MjSeatTiles*) { return false; }
int32_t MjComTanyao::ChooseDiscard(MjPlayer* p, MjSeatTiles*) {
    // Mode 1 with value 0 picks tiles whose simple bit is clear, so loose terminals and honours go
    // before any simple tile.
    const int32_t r = FirstOf([&] { return Pick(p, kMjTagIsolated, 1, kMjAttrSimple, 0, 1); }, [&] { return Pick(p, kMjTagEdge, 2); }, [&] { return Pick(p, kMjTagPair, 1, kMjAttrSimple, 0, 1); }, [&] { return Pick(p, kMjTagIsolated, 1); }, [&] { return Pick(p, kMjTagGap, 2); }, [&] { return Pick(p, kMjTagPair, 4); }, [&] { return Pick(p, kMjTagTwoSided, 1); });
    return r >= 0 ? r : 0;
}

// Accepts any hand. MjChooseAimTarget falls back to this target without asking.
bool MjComTenari::CanAim(MjPlayer*, MjSeatTiles*) { return true; }
int32_t MjComTenari::ChooseDiscard(MjPlayer* p, MjSeatTiles*) { return TenariDiscard(p); }

bool MjComPlanner::Wanted(int32_t tile) const {
    const MjTile& t = Tile(tile);
    // Number 0 sits in the top bit and number 8 in bit 23. The range tests come first because they
    // guard both the array index and the shift.
    return t.suit < 5 && t.number < 9 && ((wanted[t.suit] >> (31 - t.number)) & 1u) != 0;
}

int32_t MjComPlanner::MjWantedFirstUnneeded(const MjSeatTiles* h, const int32_t* list, int32_t count) const {
    // A tile is expendable if the plan does not want it, or if the census has two or more copies,
    // since the plan needs each kind once. The result is the hand index stored in the list, not
    // the position in the list.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = CoHandTile(h, list[i]);
        const MjTile& t = Tile(id);
        if (!Wanted(id) || (t.suit < 5 && census[t.suit].counts[t.number] >= 2)) return list[i];
    }
    return -1;
}

// Both plans consist of nine kinds, so this asks for at most two missing ones. Plan returns 0 when
// a needed kind can't be obtained any more.
bool MjComPlanner::CanAim(MjPlayer* p, MjSeatTiles* h) { return Plan(p, h) >= 7; }

int32_t MjComPlanner::ChooseDiscard(MjPlayer* p, MjSeatTiles* h) {
    // Another seat may have used the same object since CanAim, so the plan is rebuilt for this
    // hand. Plan doesn't decompose, so the caller's tags stay valid.
    Plan(p, h);
    struct Row {
        int32_t tag, k;
    };
    static constexpr Row kRows[] = {{kMjTagIsolated, 1}, {kMjTagEdge, 4}, {kMjTagGap, 4},       {kMjTagPair, 4},
                                    {kMjTagEdge, 2},     {kMjTagGap, 2},  {kMjTagTwoSided, 10}};
    for (const Row& row : kRows) {
        int32_t list[kMaxList];
        const int32_t n = MjCollectByTag(p, row.tag, list);
        if (n < row.k || n == 0) continue;
        // For partials and pairs only the first half of the shuffled list is examined, rounded up:
        // of 4 edge tiles, 2 are looked at. Isolated tiles are all examined.
        const int32_t examined = row.tag == kMjTagIsolated ? n : (n + 1) / 2;
        const int32_t unneeded = MjWantedFirstUnneeded(h, list, examined);
        if (unneeded >= 0) return unneeded;
    }
    // Every examined tile was needed by the plan, so the same rows are tried again without regard
    // to it. This pass can give up a wanted tile.
    for (const Row& row : kRows) {
        const int32_t r = Pick(p, row.tag, row.k);
        if (OrNot(r)) return r;
    }
    return 0;
}

void MjComPlanner::DecideCall(MjPlayer* p, int32_t bits, int32_t tile) {
    Plan(p, &CoT().seatTiles[p->seat]);
    // Only a chi on a wanted tile is considered. Wanted also proves the suit and number in range
    // for the census lookups that follow.
    if ((bits & kMjOfferChi) == 0 || !Wanted(tile)) return Answer(p, kMjAnswerPass);
    const MjTile& t = Tile(tile);
    // If the plan already has this kind, the call must at least add a complete group to be worth
    // opening the hand.
    if (census[t.suit].counts[t.number] > 0 && !RaisesGroups(p->seat, tile)) return Answer(p, kMjAnswerPass);
    const int32_t u = MjUnseenCopies(p->seat, t.suit, t.number);
    // While the tile may still be drawn, the seat waits: with one unseen copy as long as more than
    // 40 wall tiles remain, with two or more as long as more than 20 remain. With no unseen copy
    // it doesn't wait at all.
    if (u > 0 && CoT().wallLeft > (u == 1 ? 40 : 20)) return Answer(p, kMjAnswerPass);
    const MjSeatTiles& h = CoT().seatTiles[p->seat];
    // The answer carries the option's position in chiOptions, and the first option that fits the
    // plan wins.
    for (int32_t k = 0; k < p->chiCount; ++k)
        if (CompletesWanted(CoHandTile(&h, p->chiOptions[k][0]), CoHandTile(&h, p->chiOptions[k][1]), tile))
            return Answer(p, kMjAnswerChi, k);
    Answer(p, kMjAnswerPass);
}

namespace {
// The census of the lists (concealed tiles and melds, counted as a reading counts them) with the open groups
// the plan cannot use taken out. Counted directly: decomposing here would replace the reading the discard lists
// are collected from.
void PlanCensus(const MjSeatTiles* h, MjKindCensus (&out)[5], int32_t keepChiStart, int32_t keepMask) {
    for (MjKindCensus& c : out) c = MjKindCensus{};
    auto count = [&](int32_t id) {
        const MjTile& t = Tile(id);
        if (t.suit < 0 || t.suit >= 5 || t.number < 0 || t.number >= 9) return;
        out[t.suit].counts[t.number] += 1;
        out[t.suit].total += 1;
    };
    for (int32_t i = 0; i < std::min(h->hand.count, kMaxList); ++i) count(CoHandTile(h, i));
    for (int32_t i = 0; i < h->melds.count; ++i) count(h->melds.entries[i]);
    const MjTileList& m = h->melds;
    // Walks the melds group by group, which relies on each group's tiles lying next to each other:
    // four entries for meld kinds 3 and 4, three otherwise.
    for (int32_t i = 0; i < m.count;) {
        const MjTile& t = Tile(m.entries[i]);
        const int32_t size = t.meldKind == 3 || t.meldKind == 4 ? 4 : 3;
        int32_t low = t.number;
        // The lowest number is searched for because the first entry of a chi need not be its
        // lowest tile.
        for (int32_t q = 1; q < size && i + q < m.count; ++q) low = std::min(low, Tile(m.entries[i + q]).number);
        // A chi stays counted only if its lowest number is allowed. With starts 0, 3 and 6, a chi
        // on 3-4-5 is kept, while one on 1-2-3 is taken out because its tiles are fixed in a run
        // the plan can't use.
        const bool keep = t.meldKind == 2 && ((keepMask >> low) & 1) != 0 && (keepChiStart < 0 || low == keepChiStart);
        if ((t.meldKind == 1 || t.meldKind == 2) && !keep)
            for (int32_t q = 0; q < 3 && i + q < m.count; ++q) {
                const MjTile& x = Tile(m.entries[i + q]);
                if (x.suit < 5 && out[x.suit].counts[x.number] > 0) out[x.suit].counts[x.number] -= 1;
            }
        i += size;
    }
}
}  // namespace

int32_t MjComIttsu::Plan(MjPlayer* p, const MjSeatTiles* h) {
    // Only chis starting at 0, 3 or 6 split the nine numbers into the three runs this plan needs.
    PlanCensus(h, census, -1, (1 << 0) | (1 << 3) | (1 << 6));
    int32_t best = 0;
    planSuit = 0;
    for (int32_t suit = 0; suit < 3; ++suit) {
        int32_t score = 0;
        // Scores one for each number held, duplicates ignored. A number neither held nor unseen
        // makes the suit impossible, so its whole score drops to 0.
        for (int32_t n = 0; n < 9; ++n) {
            if (census[suit].counts[n] > 0) ++score;
            else if (MjUnseenCopies(p->seat, suit, n) == 0) {
                score = 0;
                break;
            }
        }
        // On equal scores the later suit wins.
        if (score >= best) {
            best = score;
            planSuit = suit;
        }
    }
    // The masks of all suits are cleared first, otherwise a suit from the previous plan would
    // still count as wanted.
    for (uint32_t& w : wanted) w = 0;
    wanted[planSuit] = 0xFF800000u;  // numbers 0-8
    return best;
}

bool MjComIttsu::CompletesWanted(int32_t a, int32_t b, int32_t tile) const {
    const MjTile& x = Tile(a);
    const MjTile& y = Tile(b);
    const MjTile& t = Tile(tile);
    if (x.suit != planSuit || y.suit != planSuit || t.suit != planSuit) return false;
    const int32_t low = std::min({x.number, y.number, t.number});
    // Numbers 3, 4 and 5 pass: 3 % 3 is 0 and the sum 12 equals 3 * 3 + 3. A run on 4, 5 and 6
    // fails, as 4 % 3 is 1.
    return low % 3 == 0 && x.number + y.number + t.number == 3 * low + 3;
}

int32_t MjComSanshoku::Plan(MjPlayer* p, const MjSeatTiles* h) {
    int32_t best = 0;
    planStart = 0;
    for (int32_t start = 0; start <= 6; ++start) {
        MjKindCensus c[5];
        // The census is taken anew for each start, because which chi melds stay counted depends on
        // it.
        PlanCensus(h, c, start, 1 << start);
        int32_t score = 0;
        // A score of -1 marks a dead start and also ends the loop over the suits. It is turned
        // into 0 afterwards, so it can't be returned.
        for (int32_t suit = 0; suit < 3 && score >= 0; ++suit)
            for (int32_t n = start; n < start + 3; ++n) {
                if (c[suit].counts[n] > 0) ++score;
                else if (MjUnseenCopies(p->seat, suit, n) == 0) {
                    score = -1;
                    break;
                }
            }
        if (score < 0) score = 0;
        // Ties go to the higher start. Since best begins at 0, the first start always passes, so
        // the member census is always filled.
        if (score >= best) {
            best = score;
            planStart = start;
            for (int32_t s = 0; s < 5; ++s) census[s] = c[s];
        }
    }
    for (uint32_t& w : wanted) w = 0;
    for (int32_t suit = 0; suit < 3; ++suit)
        for (int32_t n = planStart; n < planStart + 3; ++n) wanted[suit] |= 1u << (31 - n);
    return best;
}

// The offered tile is not tested because DecideCall has already found it wanted. The plan wants
// just three consecutive numbers, so a chi made wholly of wanted tiles is the planned run.
bool MjComSanshoku::CompletesWanted(int32_t a, int32_t b, int32_t) const { return Wanted(a) && Wanted(b); }
}  // namespace mng_mahjong

// ---- helpers
int32_t MjDangerScore(int32_t seat, int32_t id) {
    const MjTile& t = Tile(id);
    int32_t d = 0;
    if (t.suit == 3) {
        // Lower scores are discarded earlier. A wind that is neither round nor seat wind gives -2,
        // one that is both gives -1 + 1 = 0, and a dragon or terminal gives -1. The dora value is
        // added on top, so a dragon worth 1 dora ends at 0, level with a plain simple tile.
        d = t.number == (CoT().roundIndex % 16) / 4 ? -1 : -2;
        if (t.number == MjSeatWindOf(seat)) d += 1;
    } else if (t.suit == 4) {
        d = -1;
    } else if ((t.attr & kMjAttrTerminal) != 0) {
        d = -1;
    }
    return d + t.doraValue;
}

int32_t MjCollectByTag(MjPlayer* p, int32_t tag, int32_t* out, int32_t mask, int32_t value, int32_t mode) {
    // An evaluation hand, when set, replaces the seat's live tiles. The tags come from the last
    // decomposition, so they must describe this same hand or the indexes won't match.
    const MjSeatTiles* h = g_MjEval.hand != nullptr ? g_MjEval.hand : &CoT().seatTiles[p->seat];
    int32_t pool[kMaxList];
    int32_t n = 0;
    for (int32_t i = std::min(h->hand.count, kMaxList) - 1; i >= 0; --i) {
        if (MjTagOf(i) != tag) continue;
        const int32_t attr = Tile(CoHandTile(h, i)).attr & mask;
        // Mode 1 demands that the masked attributes equal the value, mode 2 that they differ; any
        // other mode ignores them.
        if (mode == 1 && attr != value) continue;
        if (mode == 2 && attr == value) continue;
        pool[n++] = i;
    }
    for (int32_t j = 0; j < n; ++j) {
        const int32_t r = Random15();
        const int32_t left = n - j;
        // Shuffles by drawing without replacement, one random number per entry, even for a single
        // entry. With 3 left and r = 9, 9 / 2 % 3 gives 1: pool[1] is taken, pool[2] fills its
        // slot, and the next draw is from two.
        const int32_t k = (r / 2) % left;
        out[j] = pool[k];
        pool[k] = pool[left - 1];
    }
    // Level 2 sorts after the shuffle instead of skipping it, so the generator advances equally at
    // all levels.
    if (CpuLevelOf(p) == 2 && n >= 2) MjOrderByDanger(p, h, out, n);
    return n;
}

void MjOrderByDanger(const MjPlayer* p, const MjSeatTiles* h, int32_t* indexes, int32_t n) {
    // The stable sort keeps tiles of equal danger in their shuffled order, so ties stay random.
    std::stable_sort(indexes, indexes + n, [&](int32_t a, int32_t b) {
        return MjDangerScore(p->seat, CoHandTile(h, a)) < MjDangerScore(p->seat, CoHandTile(h, b));
    });
}

int32_t MjCountCompleteGroups(int32_t seat, MjSeatTiles* lists) {
    // This replaces the shared analysis with a standard reading of the given lists. Callers that
    // need an earlier reading have to decompose again. Pairs and partials don't count as complete.
    MjDecomposeStandard(seat, lists);
    const MjHandAnalysis& a = CoA();
    return a.sequenceCount + a.tripletCount + a.openTripletCount + a.chiCount + a.closedKongCount + a.openKongCount;
}

bool MjIsValueTile(int32_t seat, int32_t id) {
    const MjTile& t = Tile(id);
    if (t.suit == 4) return true;
    return t.suit == 3 && (t.number == (CoT().roundIndex % 16) / 4 || t.number == MjSeatWindOf(seat));
}

bool MjIsTileVisible(int32_t seat, int32_t id) {
    const MjTile& t = Tile(id);
    if (t.place == kMjInHand && t.owner == seat) return true;
    if (t.place == kMjInMeld || t.place == kMjDiscarded) return true;
    // Only the dora indicators turned up so far are visible, and they occupy the even slots: with
    // doraShown at 2, slots 0 and 2 are compared. Other seats' concealed tiles and the rest of the
    // wall fall through to false.
    if (t.place == kMjInDeadWall)
        for (int32_t k = 0; k < CoT().doraShown && 2 * k < kMjDeadWallSize; ++k)
            if (CoT().deadWall[2 * k] == id) return true;
    return false;
}

int32_t MjUnseenCopies(int32_t seat, int32_t suit, int32_t number) {
    const int32_t first = MjKindToTileId(suit, number);
    // An invalid kind reports 0 unseen copies, which callers treat as unobtainable.
    if (first < 0 || first + 3 >= kMjTileCount) return 0;
    int32_t seen = 0;
    // The four copies have consecutive ids. With one in the seat's own hand and one discarded, 2
    // are unseen.
    for (int32_t c = 0; c < 4; ++c) seen += MjIsTileVisible(seat, first + c) ? 1 : 0;
    return 4 - seen;
}

void MjChooseAimTarget(MjPlayer* p, MjSeatTiles* h) {
    using namespace mng_mahjong;
    struct Step {
        int32_t target, policy;
    };
    // Pairs of target and call policy, in order of priority rather than by number: 11 and 12 are
    // tried before 5, for example. The first enabled strategy whose CanAim accepts wins, and the
    // later ones are not asked.
    static constexpr Step kOrder[] = {{1, 0}, {2, 0}, {3, 0}, {4, 3}, {11, 1}, {12, 1}, {5, 1},
                                      {6, 3}, {7, 1}, {8, 0}, {9, 3}, {10, -1}};
    for (const Step& s : kOrder) {
        if (p->cpuSwitches[s.target - 1] == 0) continue;
        MjCom* strategy = MjStrategyFor(s.target);
        if (strategy == nullptr || !strategy->CanAim(p, h)) continue;
        p->aimTarget = s.target;
        // A policy of -1 depends on the seat: the dealer, seat wind 0, gets policy 1, which calls
        // earlier, and the others get 2. MjCpuOnDiscard interprets the numbers.
        p->callPolicy = s.policy >= 0 ? s.policy : (MjSeatWindOf(p->seat) == 0 ? 1 : 2);
        return;
    }
    p->aimTarget = 13;
    p->callPolicy = 3;
}

// Weighs the hand's progress against the riichi seats and returns true when the balance is 0 or
// less. Apart from targets 4 and 6 the progress comes from the shared analysis, so the hand must
// have been decomposed just before. Without a riichi it never defends.
bool MjCpuShouldDefend(MjPlayer* p) {
    if (p->defendAllowed() == 0) return false;
    const int32_t r = RiichiSeats();
    if (r == 0) return false;
    const MjSeatTiles* h = &CoT().seatTiles[p->seat];
    int32_t e = 0;
    switch (p->aimTarget) {
        case 4: {
            int32_t n = 0;
            bool dead = false;
            for (int32_t k : kOrphanKinds) {
                if (HeldInHand(h, k) > 0) ++n;
                else if (Unseen(p->seat, k) == 0) dead = true;
            }
            // One orphan kind that can't be obtained any more makes the progress worthless,
            // however many are held.
            if (dead) n = 0;
            e = n == 11 ? 10 : n == 12 ? 20 : 0;
            break;
        }
        case 6: {
            const int32_t pairs = KindsHeldTwice(h, true);
            e = pairs == 5 ? 5 : pairs == 6 ? 10 : 0;
            break;
        }
        default: {
            const MjHandAnalysis& a = CoA();
            const int32_t g = a.sequenceCount + a.tripletCount + a.openTripletCount + a.chiCount + a.closedKongCount +
                              a.openKongCount;
            e = g == 2 ? 5 : g == 3 || g == 4 ? 10 : 0;
            if (p->aimTarget >= 1 && p->aimTarget <= 3) e += 10;
            if (p->aimTarget == 5) e += 5;
        }
    }
    // Example: two complete groups give 5 and one riichi takes 5 off. A seat in first place is at
    // 0 and defends; a seat in third place gets 5 more and plays on.
    e -= 5 * r;
    int32_t place = 1;
    // Only strictly higher points push the seat down, so tied seats share the better place. The
    // lower places add to the balance and make the seat bolder.
    for (const MjPlayer* o : CoT().players)
        if (o != nullptr && o->points > p->points) ++place;
    if (place == 3) e += 5;
    if (place == 4) e += 10;
    return e <= 0;
}

int32_t MjSafestDiscard(MjPlayer* p, const MjSeatTiles* hand) {
    int32_t seats[4];
    int32_t n = 0;
    for (int32_t s = 0; s < kMjSeats; ++s)
        if (s != p->seat && InRiichiState(CoT().seatRound[s].riichiState)) seats[n++] = s;
    // The seats with the most points come first, which sets the order of the second search below.
    // A missing player counts as 0 points.
    std::stable_sort(seats, seats + n, [](int32_t a, int32_t b) {
        const MjPlayer* x = MjSeatPlayer(a);
        const MjPlayer* y = MjSeatPlayer(b);
        return (x != nullptr ? x->points : 0) > (y != nullptr ? y->points : 0);
    });
    if (n == 0) return -1;
    // The hand being judged: the seat's own, or a copy with an offered tile added.
    const MjSeatTiles& h = *hand;
    // A kind lying in a seat's own discards can't be won on by that seat, because the furiten rule
    // bars it from ron.
    auto safeAgainst = [&](int32_t id, int32_t s) {
        const MjTileList& pond = CoT().seatTiles[s].discards;
        for (int32_t i = 0; i < pond.count; ++i)
            if (MjSameKind(pond.entries[i] & 0xFF, id)) return true;
        return false;
    };
    // First looks for a tile whose kind lies in the discards of all riichi seats.
    for (int32_t i = 0; i < h.hand.count; ++i) {
        bool all = true;
        for (int32_t k = 0; k < n && all; ++k) all = safeAgainst(CoHandTile(&h, i), seats[k]);
        if (all) return i;
    }
    // No tile covers all of them, so one that covers a single seat is accepted, trying the seats
    // in points order. The result is -1 if even that fails.
    for (int32_t k = 0; k < n; ++k)
        for (int32_t i = 0; i < h.hand.count; ++i)
            if (safeAgainst(CoHandTile(&h, i), seats[k])) return i;
    return -1;
}

int32_t MjChooseDiscard(MjPlayer* p, MjSeatTiles* h) {
    MjChooseAimTarget(p, h);
    // Must come before MjCpuShouldDefend, which reads the groups, and before ChooseDiscard, which
    // reads the tags.
    Decompose(p, h, p->aimTarget);
    if (MjCpuShouldDefend(p)) {
        // Storing 14 also skips the strategy branch below. The second decomposition uses the
        // defence weights, and the fallback discard then reads its tags.
        p->aimTarget = 14;
        Decompose(p, h, 14);
    }
    if (p->aimTarget >= 1 && p->aimTarget <= 13) {
        int32_t c = mng_mahjong::MjStrategyFor(p->aimTarget)->ChooseDiscard(p, h);
        // An index outside the hand is replaced by 0.
        return c >= 0 && c < h->hand.count ? c : 0;
    }
    if (p->aimTarget == 14) {
        const int32_t safe = MjSafestDiscard(p, h);
        if (safe >= 0) return safe;
        // Nothing is safe: play on toward a ready hand, on the defence's own reading of the hand.
        return mng_mahjong::MjStrategyFor(13)->ChooseDiscard(p, h);
    }
    return 0;
}

void MjCpuOnTurn(MjPlayer* p, bool playSound) {
    const MjSeatOps& ops = MjOps(p);
    MjSeatTiles& h = CoT().seatTiles[p->seat];
    // A win by draw is not tested right after a call, since the seat then holds a claimed tile and
    // has drawn none.
    if ((p->flags & kMjPlayerJustCalled) == 0 && MjCanWinByDraw(p->seat, false)) return ops.DeclareSelfDraw(p);
    if (MjFindKanOptions(p)) {
        // Option numbers run through the closed kans first, so the first added kan has the number
        // closedKanCount. With 2 closed options it is option 2.
        if (p->addedKanCount > 0) return ops.DeclareKan(p, p->closedKanCount);
        // A closed kan is declared only for honours; four of a suited kind stay in the hand, where
        // they may also serve sequences.
        for (int32_t k = 0; k < p->closedKanCount; ++k)
            if (IsHonour(CoHandTile(&h, p->closedKanOptions[k][0]))) return ops.DeclareKan(p, k);
    }
    // From this state on the hand may no longer change, so the last tile, the one just drawn, is
    // thrown.
    if (CoT().seatRound[p->seat].riichiState > 1) return ops.SendDiscard(p, h.hand.count - 1);
    const int32_t c = MjChooseDiscard(p, &h);
    bool riichi = false;
    if (p->riichiAllowed() != 0 && CoT().wallLeft > 12 && CoT().seatRound[p->seat].riichiState == 0 &&
        MjCanDeclareRiichi(p) && c < h.hand.count) {
        // The readiness test needs the hand without the discard, so the tile is removed for a
        // moment. The copy must be put back before SendDiscard, because c is an index into the
        // full hand.
        const MjSeatTiles saved = h;
        MjListRemoveAt(&h.hand, c);
        riichi = MjIsReady(p->seat, &h) && !MjIsFuritenByOwnDiscards(p->seat);
        h = saved;
        // The declaration is recorded before the discard is sent, so that the discard goes out
        // with riichi already set.
        if (riichi) MjSetRiichiDeclared(p);
    }
    ops.SendDiscard(p, c);
    // The ordinary discard cue is left out when riichi was declared.
    if (!riichi && playSound) MjPlayAtSeat(kMjCueDiscard, p->seat);
}

void MjCpuOnDiscard(MjPlayer* p, int32_t bits, int32_t tile) {
    const int32_t seat = p->seat;
    // A possible win is answered before anything else, ahead of aim and call policy.
    if ((bits & kMjOfferRon) != 0 && MjCanWinOnDiscard(seat, tile, false, false)) return Answer(p, kMjAnswerRon);
    MjSeatTiles* h = &CoT().seatTiles[seat];
    MjChooseAimTarget(p, h);
    // The two planner targets judge the offer by their plan and skip the policy below.
    if (p->aimTarget == 11 || p->aimTarget == 12) return mng_mahjong::MjStrategyFor(p->aimTarget)->DecideCall(p, bits, tile);
    const MjTile& t = Tile(tile);
    bool willing = false;
    const int32_t g = MjCountCompleteGroups(seat, h);
    // Policy 0 is always willing. Policy 1 waits until 40 or fewer wall tiles remain, or 20 once
    // three groups are complete. Policy 2 calls only below three groups and with 20 or fewer tiles
    // left. Policy 3 stays closed.
    switch (p->callPolicy) {
        case 0: willing = true; break;
        case 1: willing = g < 3 ? CoT().wallLeft <= 40 : CoT().wallLeft <= 20; break;
        case 2: willing = g < 3 && CoT().wallLeft <= 20; break;
        default: willing = false; break;
    }
    // With no unseen copy left, the claim is the only way to get this kind, so the wall limits are
    // overridden. The neverCall switch is tested afterwards and therefore still wins.
    if (p->callPolicy != 3 && MjUnseenCopies(seat, t.suit, t.number) == 0) willing = true;
    if (p->neverCall() != 0) willing = false;
    if (!willing || !RaisesGroups(seat, tile)) return Answer(p, kMjAnswerPass);
    const bool pon = (bits & kMjOfferPon) != 0;
    auto standard = [&]() {
        MjSeatTiles* with = WithTile(seat, tile);
        // If the best discard from the enlarged hand is the offered tile itself, at the last
        // index, the claim gains nothing. MjChooseDiscard also rewrites aimTarget and the shared
        // analysis for the trial hand.
        if (MjChooseDiscard(p, with) == with->hand.count - 1) return Answer(p, kMjAnswerPass);
        // Chi is preferred when both chi and pon are offered, and it takes the first option.
        if ((bits & kMjOfferChi) != 0) return Answer(p, kMjAnswerChi, 0);
        if (pon) return Answer(p, kMjAnswerPon);
        Answer(p, kMjAnswerPass);
    };
    // Looks at the live melds, not at the trial hand.
    auto hasMeldWith = [&](bool (*pred)(int32_t)) {
        for (int32_t i = 0; i < h->melds.count; ++i)
            if (pred(h->melds.entries[i] & 0xFF)) return true;
        return false;
    };
    // By now the tile is known to complete a group; the target decides whether that group fits.
    // Targets 4, 6, 9 and 13 refuse all calls.
    switch (p->aimTarget) {
        case 1:
            if (pon && IsDragon(tile)) return Answer(p, kMjAnswerPon);
            if (hasMeldWith(IsDragon)) return Answer(p, kMjAnswerPass);
            return standard();
        case 2: return Answer(p, pon && IsWind(tile) ? kMjAnswerPon : kMjAnswerPass);
        case 3: return Answer(p, pon && IsHonour(tile) ? kMjAnswerPon : kMjAnswerPass);
        case 4:
        case 6:
        case 9:
        case 13: return Answer(p, kMjAnswerPass);
        case 5:
            if (pon && IsHonour(tile)) return Answer(p, kMjAnswerPon);
            // Only a tile of the suit that already has nine tiles, melds included, goes on to the
            // general test.
            if (t.suit > 2 || SuitTotal(h, t.suit) < 9) return Answer(p, kMjAnswerPass);
            return standard();
        case 7:
            if ((bits & kMjOfferKan) != 0) return Answer(p, kMjAnswerKan);
            return Answer(p, pon ? kMjAnswerPon : kMjAnswerPass);
        case 8: {
            if (!pon && (bits & kMjOfferChi) == 0) return Answer(p, kMjAnswerPass);
            // A value tile is called at once. Other tiles are considered only if a value meld is
            // already open, because an open hand needs that meld for its yaku.
            if (pon && MjIsValueTile(seat, tile)) return Answer(p, kMjAnswerPon);
            bool valueMeld = false;
            for (int32_t i = 0; i < h->melds.count; ++i) valueMeld = valueMeld || MjIsValueTile(seat, h->melds.entries[i] & 0xFF);
            return valueMeld ? standard() : Answer(p, kMjAnswerPass);
        }
        case 10:
            if ((CoT().rules.options & kMjRuleOpenTanyao) == 0 || IsSimple(tile)) return standard();
            return Answer(p, kMjAnswerPass);
        default: return standard();
    }
}

bool MjProposeWantedTile(MjPlayer* p, MjSeatTiles* h, int32_t* suit, int32_t* number, uint32_t wish) {
    *suit = kMjNoPreferenceSuit;
    *number = kMjNoPreferenceNumber;
    // The profiles' five-bit form: singles, pairs, edge, gap and two-sided partials.
    if (wish < 32) {
        static constexpr uint32_t kBits[5] = {kWishSingle, kWishPair, kWishEdge, kWishGap, kWishTwoSided};
        uint32_t high = 0;
        // Translates each small bit to its large flag: a wish of 5 has bits 0 and 2 set and asks
        // for singles and edge partials.
        for (int32_t b = 0; b < 5; ++b)
            if ((wish >> b & 1u) != 0) high |= kBits[b];
        wish = high;
    }
    // The groups listed below come from this reading, which replaces the shared analysis.
    MjDecomposeStandard(p->seat, h);
    MjGroup groups[kMjMaxGroups];
    int32_t count = 0;
    MjListGroups(p->seat, groups, &count);
    int32_t kinds[2 * kMjMaxGroups][2];
    int32_t n = 0;
    auto add = [&](int32_t s, int32_t num) {
        // Numbers outside 0 to 8 and entries beyond the array are dropped silently.
        if (num >= 0 && num <= 8 && n < 2 * kMjMaxGroups) {
            kinds[n][0] = s;
            kinds[n][1] = num;
            ++n;
        }
    };
    for (int32_t i = 0; i < count; ++i) {
        const MjGroup& g = groups[i];
        // Groups already called or declared can't be improved by a draw in this way, so only
        // concealed ones count.
        if (g.fromMelds != 0) continue;
        const MjTile& a = Tile(g.tiles[0]);
        if (g.size == 1 && (wish & kWishSingle) != 0) add(a.suit, a.number);
        if (g.size != 2) continue;
        const MjTile& b = Tile(g.tiles[1]);
        // An edge partial has one completing tile: 0-1 asks for 2 and 7-8 asks for 6. A gap such
        // as 3-5 asks for 4.
        if (b.number == a.number && (wish & kWishPair) != 0) add(a.suit, a.number);
        else if (b.number == a.number + 1 && a.number == 0 && (wish & kWishEdge) != 0) add(a.suit, 2);
        else if (b.number == a.number + 1 && a.number == 7 && (wish & kWishEdge) != 0) add(a.suit, 6);
        else if (b.number == a.number + 2 && (wish & kWishGap) != 0) add(a.suit, a.number + 1);
    }
    // Two-sided partials are considered only if the other wishes found nothing. A partial on 3-4
    // adds both 2 and 5.
    if (n == 0 && (wish & kWishTwoSided) != 0)
        for (int32_t i = 0; i < count; ++i) {
            const MjGroup& g = groups[i];
            if (g.fromMelds != 0 || g.size != 2) continue;
            const MjTile& a = Tile(g.tiles[0]);
            const MjTile& b = Tile(g.tiles[1]);
            if (a.suit > 2 || b.number != a.number + 1 || a.number == 0 || a.number == 7) continue;
            add(a.suit, a.number - 1);
            add(a.suit, a.number + 2);
        }
    if (n == 0) return false;
    // All entries have the same chance, so a kind added twice is twice as likely. Without entries
    // the function returned earlier, drawing nothing and leaving both outputs at no preference.
    const int32_t pick = (Random15() / 2) % n;
    *suit = kinds[pick][0];
    *number = kinds[pick][1];
    return true;
}
