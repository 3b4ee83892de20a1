/*
 * Splits a mahjong hand into groups and decides from that whether it is ready, wins, or is
 * furiten. MjDecomposeHand tallies and sorts the tiles, cuts them into runs, lets Search find the
 * best-scoring split of each run and has Assign write tags and counters. The results live in
 * g_MjTable.analysis and g_MjEval, which the next decomposition overwrites, so callers must read
 * them first. MjEnumerateReadings and MjApplyReading work on the last decomposed hand. Tests on a
 * discard go through a scratch seat, so the real hand keeps its tiles.
 */
#include "src/minigame/17Mahjong/mj_hand.h"

#include <algorithm>
#include <cstring>

#include "src/minigame/17Mahjong/mj_score.h"

// Its hand pointer refers to the caller's lists without copying them, so those lists must outlive
// later calls such as MjApplyReading.
MjEvalContext g_MjEval;

namespace {
// The bit order is the order of trial: the search takes the lowest set bit first, so sequences
// come before triplets and a lone tile comes last.
constexpr int32_t kSeq = 0x01, kTrip = 0x02, kPair = 0x04, kAdj = 0x08, kGap = 0x10, kAlone = 0x20;

MjHandAnalysis& A() { return g_MjTable.analysis; }

void AddTriplet(int32_t suit, int32_t number, int32_t open) {
    MjKindCensus& c = A().census[suit];
    // The count keeps rising past four although only four groups are stored, so readers must limit
    // it with min(count, 4), as MjCheckOutsideGroups does.
    if (c.tripletCount < 4) c.triplets[c.tripletCount] = {number, open};
    ++c.tripletCount;
}
void AddSequence(int32_t suit, int32_t number, int32_t open) {
    MjKindCensus& c = A().census[suit];
    if (c.sequenceCount < 4) c.sequences[c.sequenceCount] = {number, open};
    ++c.sequenceCount;
}

// Resets only the group counters. The per-suit group lists and tile counts in the census are
// cleared separately by the callers.
void ClearCounters() {
    MjHandAnalysis& a = A();
    a.isolatedCount = a.twoSidedCount = a.edgeCount = a.pairCount = a.gapCount = 0;
    a.sequenceCount = a.tripletCount = a.openTripletCount = a.chiCount = a.closedKongCount = a.openKongCount = 0;
}

// An empty mask also gives kAlone, so a tile with no candidate still gets a choice.
int32_t LowestChoice(int32_t mask) {
    for (int32_t bit = kSeq; bit <= kGap; bit <<= 1)
        if ((mask & bit) != 0) return bit;
    return kAlone;
}
// Walks upward from the current bit. Mask 0x24 gives 0x04 first, then 0x20, then 0 for exhausted.
int32_t NextChoice(int32_t mask, int32_t current) {
    for (int32_t bit = current << 1; bit <= kAlone; bit <<= 1)
        if ((mask & bit) != 0) return bit;
    return 0;
}

// The first free entry of [from, end) with this suit and number.
int32_t FindFree(int32_t from, int32_t end, int32_t number, uint32_t used) {
    // Only the number is compared, so the range must stay inside one suit. The run splitting
    // guarantees that, because a change of suit ends a run.
    const MjEvalEntry* e = g_MjEval.entries;
    for (int32_t k = from; k < end; ++k)
        if ((used & (1u << k)) == 0 && e[k].number == number) return k;
    return -1;
}

// Depth-first search over one run, with its own stack in place of recursion. Tiles are decided in
// sorted order, and a choice also uses up the partner tiles it needs, so only tiles still free get
// a frame.
struct Search {
    const MjGroupWeights* w;
    int32_t begin, end;
    // Indexed by the position in g_MjEval.entries, not by the offset from begin.
    int32_t masks[14];
    int32_t adjacent = 0, gaps = 0;
    bool pairScored = false;
    // One decided tile: its choice and the state before it was made.
    struct Frame {
        int32_t score;
        uint32_t used;
        int32_t entry;
        int32_t choice;
    };
    // A frame decides at least one tile, and a sorted hand holds at most 14, so the stack cannot
    // overflow.
    Frame stack[14];
    int32_t depth = 0;
    int32_t score = 0;
    uint32_t used = 0;

    // Applies a choice for entry e on top of the current state; false when it cannot be made.
    bool Apply(int32_t e, int32_t choice) {
        const int32_t n = g_MjEval.entries[e].number;
        // Set even if the choice then fails. The caller must have saved used and score in a frame
        // first, since Backtrack restores them from there.
        used |= 1u << e;
        switch (choice) {
            case kSeq: {
                const int32_t a = FindFree(e + 1, end, n + 1, used);
                if (a < 0) return false;
                // The search goes on behind the first partner, because entries are sorted and a
                // higher number cannot stand earlier.
                const int32_t b = FindFree(a + 1, end, n + 2, used | (1u << a));
                if (b < 0) return false;
                used |= (1u << a) | (1u << b);
                score += w->sequence;
                return true;
            }
            case kTrip: {
                const int32_t a = FindFree(e + 1, end, n, used);
                if (a < 0) return false;
                const int32_t b = FindFree(a + 1, end, n, used | (1u << a));
                if (b < 0) return false;
                used |= (1u << a) | (1u << b);
                score += w->triplet;
                return true;
            }
            case kPair: {
                const int32_t a = FindFree(e + 1, end, n, used);
                if (a < 0) return false;
                used |= 1u << a;
                // While pairScored is false a pair earns double its weight, which favours having
                // one pair for the head of the hand.
                score += pairScored ? w->pair : 2 * w->pair;
                pairScored = true;
                return true;
            }
            case kAdj: {
                const int32_t a = FindFree(e + 1, end, n + 1, used);
                if (a < 0) return false;
                if (++adjacent >= 2) return false;
                used |= 1u << a;
                // Numbers count from 0, so n 0 is the 1-2 shape and n 7 the 8-9 shape. Both wait
                // on a single number.
                score += (n == 0 || n == 7) ? w->edge : w->twoSided;
                return true;
            }
            case kGap: {
                const int32_t a = FindFree(e + 1, end, n + 2, used);
                if (a < 0) return false;
                if (gaps >= 2) return false;
                ++gaps;
                used |= 1u << a;
                score += w->gap;
                return true;
            }
            // A lone tile is accepted and adds nothing to the score.
            case kAlone:
                return true;
            default:
                return false;
        }
    }

    // Backs up to the deepest tile with an untried choice and makes it; false when none is left.
    bool Backtrack() {
        while (depth > 0) {
            Frame& f = stack[depth - 1];
            // If the new choice fails, the loop returns here with f.choice already advanced, so it
            // goes on to the following bit and drops the frame when none is left.
            const int32_t next = NextChoice(masks[f.entry], f.choice);
            if (next == 0) {
                --depth;
                continue;
            }
            // Both values go back to what they were before this tile was decided, which also frees
            // the partners taken by its last choice and by deeper frames.
            score = f.score;
            used = f.used;
            f.choice = next;
            if (Apply(f.entry, next)) return true;
        }
        return false;
    }

    int32_t FirstFree(int32_t from) const {
        for (int32_t k = from; k < end; ++k)
            if ((used & (1u << k)) == 0) return k;
        return end;
    }

    void Run(int32_t bound, int32_t* best) {
        int32_t bestScore = 0;
        // Gives best a usable value even if no split scores above 0.
        for (int32_t k = begin; k < end; ++k) best[k] = LowestChoice(masks[k]);
        bool ok = true;
        for (;;) {
            if (ok) {
                // Entries up to the last decided one are used already, so the scan can start right
                // behind it.
                const int32_t from = depth > 0 ? stack[depth - 1].entry + 1 : begin;
                const int32_t e = FirstFree(from);
                if (e < end) {
                    const int32_t choice = LowestChoice(masks[e]);
                    stack[depth++] = Frame{score, used, e, choice};
                    ok = Apply(e, choice);
                    continue;
                }
                // The strict comparison keeps the first of equally good splits, and the order of
                // the choice bits decides which one that is.
                if (score > bestScore) {
                    bestScore = score;
                    // Partner tiles have no frame and get a filler choice. Assign never reads it,
                    // because it skips tiles that a group has taken.
                    for (int32_t k = begin; k < end; ++k) best[k] = LowestChoice(masks[k]);
                    for (int32_t d = 0; d < depth; ++d) best[stack[d].entry] = stack[d].choice;
                    // Reaching the bound ends the search early, so splits of the same score that
                    // come later are not looked at.
                    if (bestScore >= bound) return;
                }
                pairScored = false;
            }
            if (!Backtrack()) return;
            ok = true;
        }
    }
};

// Repeats the partner lookup of Search in the same ascending order, so it takes the same tiles,
// and this time records them as tags, counters and census groups.
void Assign(int32_t begin, int32_t end, const int32_t* best) {
    MjHandAnalysis& a = A();
    int32_t* tags = a.readings[0];
    const MjEvalEntry* en = g_MjEval.entries;
    uint32_t used = 0;
    for (int32_t e = begin; e < end; ++e) {
        if ((used & (1u << e)) != 0) continue;
        const int32_t n = en[e].number;
        const int32_t suit = en[e].suit;
        switch (best[e]) {
            case kSeq: {
                const int32_t p = FindFree(e + 1, end, n + 1, used | (1u << e));
                const int32_t q = p < 0 ? -1 : FindFree(p + 1, end, n + 2, used | (1u << e) | (1u << p));
                // A tile whose partners are missing stays unused and is tagged isolated by the
                // last loop.
                if (q < 0) break;
                used |= (1u << e) | (1u << p) | (1u << q);
                ++a.sequenceCount;
                AddSequence(suit, n, 0);
                // Tags are stored by the tile's place in the unsorted hand, so MjTagOf can be
                // asked with a hand index.
                tags[en[e].handIndex] = kMjTagSeqLow;
                tags[en[p].handIndex] = kMjTagSeqMid;
                tags[en[q].handIndex] = kMjTagSeqHigh;
                break;
            }
            case kAdj: {
                const int32_t p = FindFree(e + 1, end, n + 1, used | (1u << e));
                if (p < 0) break;
                used |= (1u << e) | (1u << p);
                const bool edge = n == 0 || en[p].number == 8;
                ++(edge ? a.edgeCount : a.twoSidedCount);
                tags[en[e].handIndex] = tags[en[p].handIndex] = edge ? kMjTagEdge : kMjTagTwoSided;
                break;
            }
            case kGap: {
                const int32_t p = FindFree(e + 1, end, n + 2, used | (1u << e));
                if (p < 0) break;
                used |= (1u << e) | (1u << p);
                ++a.gapCount;
                tags[en[e].handIndex] = tags[en[p].handIndex] = kMjTagGap;
                break;
            }
            case kTrip:
            case kPair: {
                const int32_t p = FindFree(e + 1, end, n, used | (1u << e));
                if (p < 0) break;
                // If a third copy is not found, q stays -1 and the two tiles are counted as a
                // pair.
                const int32_t q =
                    best[e] == kTrip ? FindFree(p + 1, end, n, used | (1u << e) | (1u << p)) : -1;
                used |= (1u << e) | (1u << p);
                if (q >= 0) {
                    used |= 1u << q;
                    ++a.tripletCount;
                    AddTriplet(suit, n, 0);
                    tags[en[e].handIndex] = tags[en[p].handIndex] = tags[en[q].handIndex] = kMjTagTriplet;
                } else {
                    ++a.pairCount;
                    // With several pairs the last one found stays here. It is the head of the hand
                    // only when pairCount is 1.
                    g_MjEval.pairNumber = n;
                    g_MjEval.pairSuit = suit;
                    tags[en[e].handIndex] = tags[en[p].handIndex] = kMjTagPair;
                }
                break;
            }
            default:
                break;
        }
    }
    for (int32_t e = begin; e < end; ++e) {
        if ((used & (1u << e)) != 0) continue;
        tags[en[e].handIndex] = kMjTagIsolated;
        ++a.isolatedCount;
    }
}

// Candidate choices per entry from the census count of its kind.
void BuildMasks(int32_t begin, int32_t end, int32_t* masks) {
    // The row is the number of equal tiles, the column which copy this is. Of three equal suited
    // tiles, the first may open a triplet or stand alone (0x22), the second open a pair or stand
    // alone (0x24), the third only stand alone. A honour pair has 0x04 without 0x20, so it is not
    // split.
    static constexpr int32_t kSuited[5][4] = {
        {0, 0, 0, 0}, {0x20, 0, 0, 0}, {0x24, 0x20, 0, 0}, {0x22, 0x24, 0x20, 0}, {0x24, 0x22, 0x24, 0x20}};
    static constexpr int32_t kHonour[5][4] = {
        {0, 0, 0, 0}, {0x20, 0, 0, 0}, {0x04, 0, 0, 0}, {0x02, 0, 0, 0}, {0x24, 0x02, 0x04, 0}};
    const MjEvalEntry* en = g_MjEval.entries;
    int32_t copy = 0;
    for (int32_t e = begin; e < end; ++e) {
        copy = (e > begin && en[e - 1].number == en[e].number) ? copy + 1 : 0;
        const int32_t suit = en[e].suit;
        const int32_t n = en[e].number;
        // Read from the census, which at this point holds only the concealed hand. The clamp keeps
        // the row within the table.
        const int32_t count = std::clamp(A().census[suit].counts[n], 0, 4);
        const int32_t c = std::min(copy, 3);
        masks[e] = suit < 3 ? kSuited[count][c] : kHonour[count][c];
        if (suit < 3) {
            const bool next = n < 8 && A().census[suit].counts[n + 1] > 0;
            const bool skip = n < 7 && A().census[suit].counts[n + 2] > 0;
            if (next) masks[e] |= kAdj;
            if (skip) masks[e] |= kGap;
            // 0x19 joins kSeq, kAdj and kGap. A single suited 3 with a 4 and a 5 in the hand
            // starts at 0x20 and ends at 0x39, so it can open a sequence, either partial shape, or
            // stay alone.
            if (next && skip) masks[e] |= 0x19;
        }
    }
}

void SortEntries() {
    MjEvalContext& x = g_MjEval;
    const MjTileList& h = x.hand->hand;
    const int32_t n = std::min(h.count, 14);
    int32_t idx[14];
    for (int32_t i = 0; i < n; ++i) idx[i] = i;
    // Selection sort over indices by the low byte, the tile id, leaving the hand list in its own
    // order. The run splitting needs tiles of a suit together with numbers ascending.
    for (int32_t i = 0; i + 1 < n; ++i) {
        int32_t best = i;
        for (int32_t k = i + 1; k < n; ++k)
            if ((h.entries[idx[k]] & 0xFF) < (h.entries[idx[best]] & 0xFF)) best = k;
        std::swap(idx[i], idx[best]);
    }
    for (int32_t i = 0; i < n; ++i) {
        const MjTile& t = MjTileOf(h.entries[idx[i]]);
        // The original index travels with the sorted entry, so that tags can be written back to
        // the right tile.
        x.entries[i] = {idx[i], t.suit, t.number};
    }
    x.handCount = n;
}

// With maxStep 2 a 1 and a 3 stay in one run, since they can form a gap shape, while a 1 and a 4
// are split. Honours form no sequences, so a change of number always ends their run.
bool IsSuitedRunBreak(const MjEvalEntry& a, const MjEvalEntry& b, int32_t maxStep) {
    if (a.suit != b.suit) return true;
    if (a.suit >= 3) return a.number != b.number;
    return b.number - a.number > maxStep;
}
}  // namespace

// The union and the count cover the concealed hand and the melds, so one simple tile in a meld is
// enough to rule out MjIsThirteenOrphansShape.
void MjTallyFlags() {
    MjEvalContext& x = g_MjEval;
    int32_t bits = 0, simples = 0;
    auto add = [&](const MjTileList& l) {
        for (int32_t i = 0; i < l.count; ++i) {
            const MjTile& t = MjTileOf(l.entries[i]);
            bits |= t.attr;
            if ((t.attr & kMjAttrSimple) != 0) ++simples;
        }
    };
    add(x.hand->hand);
    add(x.hand->melds);
    A().attrUnion = bits;
    x.simpleCount = simples;
}

// Adds to the census, so the counts must be zero on entry.
void MjTallyHand() {
    MjEvalContext& x = g_MjEval;
    int32_t distinct = 0, balance = 0;
    const MjTileList& h = x.hand->hand;
    for (int32_t i = 0; i < h.count && i < 14; ++i) {
        const MjTile& t = MjTileOf(h.entries[i]);
        const int32_t was = A().census[t.suit].counts[t.number]++;
        A().census[t.suit].total++;
        if (was == 0) ++distinct;
        // balance counts kinds held exactly twice: the second copy adds one and the third takes it
        // back. Seven distinct kinds with a balance above 5 mean six pairs and a single at 13
        // tiles, or seven pairs at 14, so the flag covers both the ready and the complete hand.
        if (was == 1) ++balance;
        if (was == 2) --balance;
    }
    x.sevenPairs = distinct == 7 && balance > 5 ? 1 : 0;
    A().sevenPairsShape = x.sevenPairs;
}

// Relies on the tiles of a meld lying next to each other; the kind of its first tile tells how
// many to step over.
void MjTallyMelds() {
    MjEvalContext& x = g_MjEval;
    MjHandAnalysis& a = A();
    const MjTileList& m = x.hand->melds;
    for (int32_t i = 0; i < m.count;) {
        const MjTile& t = MjTileOf(m.entries[i]);
        const int32_t size = (t.meldKind == 3 || t.meldKind == 4) ? 4 : 3;
        switch (t.meldKind) {
            case 1:
                ++a.openTripletCount;
                AddTriplet(t.suit, t.number, 1);
                break;
            case 2: {
                int32_t sum = 0;
                for (int32_t k = 0; k < 3 && i + k < m.count; ++k) sum += MjTileOf(m.entries[i + k]).number;
                ++a.chiCount;
                // The mean of three consecutive numbers is the middle one, so the order of the
                // tiles does not matter: 5, 3 and 4 add up to 12, and 12 / 3 - 1 gives the low
                // number 3.
                AddSequence(t.suit, sum / 3 - 1, 1);
                break;
            }
            case 3:
                ++a.closedKongCount;
                // Entered as not open, so a closed kong stands among the census triplets like a
                // concealed one.
                AddTriplet(t.suit, t.number, 0);
                break;
            case 4:
                ++a.openKongCount;
                AddTriplet(t.suit, t.number, 1);
                break;
            default:
                break;
        }
        i += size;
    }
}

// Sets kMjAttrNoOutsideGroup when a suited group or the pair has no terminal. It reads the
// finished group lists, so it must run after the melds are tallied. A sequence contains a terminal
// only if its low number is 0 or 6; one starting at 5 is 6-7-8 and sets the bit. Honour groups are
// not looked at.
void MjCheckOutsideGroups() {
    MjHandAnalysis& a = A();
    a.attrUnion &= ~kMjAttrNoOutsideGroup;
    bool inner = false;
    for (int32_t s = 0; s < 3; ++s) {
        const MjKindCensus& c = a.census[s];
        for (int32_t k = 0; k < std::min(c.tripletCount, 4); ++k)
            if (c.triplets[k].number != 0 && c.triplets[k].number != 8) inner = true;
        for (int32_t k = 0; k < std::min(c.sequenceCount, 4); ++k)
            if (c.sequences[k].number != 0 && c.sequences[k].number != 6) inner = true;
    }
    // pairCount is tested first because pairSuit and pairNumber are 0 without a pair, which would
    // look like a real tile.
    if (a.pairCount > 0 && g_MjEval.pairSuit < 3 && g_MjEval.pairNumber != 0 && g_MjEval.pairNumber != 8) inner = true;
    if (inner) a.attrUnion |= kMjAttrNoOutsideGroup;
}

// The order of the steps matters: the census is cleared and filled before the masks are built from
// it, entries are sorted before they are cut into runs, and melds join only after the search. The
// lists are kept by pointer.
void MjDecomposeHand(int32_t seat, MjSeatTiles* lists, const MjGroupWeights& w) {
    MjEvalContext& x = g_MjEval;
    MjHandAnalysis& a = A();
    const int32_t best3 = std::max(w.sequence, w.triplet);
    const int32_t best2 = std::max({2 * w.pair, w.gap, w.twoSided, w.edge});
    x.seat = seat;
    x.hand = lists;
    ClearCounters();
    a.readingCount = 1;
    a.currentReading = 0;
    std::memset(a.readings, 0, sizeof(a.readings));
    // The clamp covers the index into seatRound only; x.seat keeps the value passed in.
    const int32_t s = std::clamp(seat, 0, 4);
    x.closed = g_MjTable.seatRound[s].riichiState != 1 ? 1 : 0;
    x.seatWind = g_MjTable.seatRound[s].seatWind;
    x.meldTileCount = lists->melds.count;
    x.pairNumber = x.pairSuit = 0;
    for (MjKindCensus& c : a.census) {
        std::memset(c.counts, 0, sizeof(c.counts));
        c.total = c.tripletCount = c.sequenceCount = 0;
    }
    MjTallyFlags();
    MjTallyHand();
    SortEntries();
    int32_t best[14] = {};
    for (int32_t begin = 0; begin < x.handCount;) {
        // Runs are independent, since no group can join tiles from two of them, so each can be
        // solved alone. The step limit of 2 keeps gap shapes whole.
        int32_t end = begin + 1;
        while (end < x.handCount && !IsSuitedRunBreak(x.entries[end - 1], x.entries[end], 2)) ++end;
        const int32_t len = end - begin;
        // The score at which Run stops. For 5 tiles it is the larger of one best group plus one
        // best two-tile shape, and two such shapes; for 8 tiles, of two groups plus a shape, and
        // four shapes.
        const int32_t bound = std::max(best3 * (len / 3) + (len % 3 == 2 ? best2 : 0), best2 * (len / 2));
        Search search;
        search.w = &w;
        search.begin = begin;
        search.end = end;
        BuildMasks(begin, end, search.masks);
        search.Run(bound, best);
        Assign(begin, end, best);
        begin = end;
    }
    for (int32_t i = 0; i < lists->melds.count; ++i) {
        const MjTile& t = MjTileOf(lists->melds.entries[i]);
        // Meld tiles enter the counts only now. Earlier they would have let BuildMasks offer
        // groups with tiles that are not in the concealed hand.
        a.census[t.suit].counts[t.number]++;
        a.census[t.suit].total++;
    }
    MjTallyMelds();
    // Pairs such as 11 22 33 44 55 66 77 also read as four sequences and a pair, and then count as
    // a standard hand. sevenPairsShape keeps the result from MjTallyHand.
    if (x.sevenPairs != 0 && a.sequenceCount == 4) x.sevenPairs = 0;
    MjCheckOutsideGroups();
}

void MjDecomposeStandard(int32_t seat, MjSeatTiles* lists) { MjDecomposeHand(seat, lists, kMjStandardWeights); }

int32_t MjTagOf(int32_t handIndex) {
    const MjHandAnalysis& a = A();
    // An index outside the hand reads as an isolated tile, so callers need no check of their own.
    if (handIndex < 0 || handIndex >= 14) return kMjTagIsolated;
    return a.readings[std::clamp(a.currentReading, 0, 4)][handIndex];
}

// Adds up to four further readings of the hand's long run behind reading 0, which Assign wrote. It
// needs a preceding decomposition, because it works on its sorted entries and tags. Nothing
// compares the new readings with reading 0, so one of them can repeat it.
void MjEnumerateReadings() {
    MjEvalContext& x = g_MjEval;
    MjHandAnalysis& a = A();
    a.readingCount = 1;
    if (x.sevenPairs != 0) return;
    int32_t begin = 0, end = 0;
    bool found = false;
    for (int32_t b = 0; b < x.handCount && !found;) {
        int32_t e = b + 1;
        while (e < x.handCount && !IsSuitedRunBreak(x.entries[e - 1], x.entries[e], 1)) ++e;
        // Only a run of eight or more tiles is enumerated, and 14 tiles can hold no more than one.
        // It is always suited, because a honour run has at most four tiles.
        if (e - b > 7) {
            begin = b;
            end = e;
            found = true;
        }
        b = e;
    }
    if (!found) return;
    const int32_t len = end - begin;
    const bool needPair = len % 3 == 2;
    // A group is worth 10 and the pair 2. Eight tiles need 22, eleven 32 and fourteen 42. A run of
    // 10 or 13 tiles cannot be covered completely, so it adds no reading.
    const int32_t target = 10 * (len / 3) + (needPair ? 2 : 0);
    const int32_t last = x.entries[end - 1].number;
    int32_t masks[14] = {};
    for (int32_t e = begin; e < end;) {
        int32_t k = e;
        while (k < end && x.entries[k].number == x.entries[e].number) ++k;
        const int32_t n = k - e;
        // FindFree hands out the earliest free copy, so lower sequences use up the first copies
        // and a triplet or pair is left with the last ones. With four copies the triplet may
        // therefore start only at the second and the pair only at the third.
        if (n >= 3) masks[e + n - 3] = kTrip;
        if (needPair && n >= 2) masks[e + n - 2] |= kPair;
        // A sequence needs two higher numbers in the run, so the last two numbers cannot open one.
        for (int32_t i = e; i < k; ++i)
            if (x.entries[i].number <= last - 2) masks[i] |= kSeq;
        e = k;
    }
    int32_t templ[14];
    // The copy supplies the tags of tiles outside the run; those inside are overwritten when a
    // reading is stored.
    std::memcpy(templ, a.readings[0], sizeof(templ));
    // Depth-first over the run with fixed scores; each frame keeps the state before its choice.
    struct Frame {
        uint32_t used;
        int32_t score;
        bool pair;
        int32_t entry, choice;
        // Kept so that a finished reading can tag the partner tiles without searching for them
        // again.
        int32_t partners[2];
    };
    Frame st[14];
    int32_t depth = 0;
    uint32_t used = 0;
    int32_t score = 0;
    bool pair = false;
    auto apply = [&](Frame& f) -> bool {
        const int32_t e = f.entry;
        const int32_t n = x.entries[e].number;
        // Works on a local copy, so a choice that fails leaves used and score as they were.
        uint32_t u = used | (1u << e);
        f.partners[0] = f.partners[1] = -1;
        if (f.choice == kSeq) {
            const int32_t p = FindFree(e + 1, end, n + 1, u);
            const int32_t q = p < 0 ? -1 : FindFree(p + 1, end, n + 2, u | (1u << p));
            if (q < 0) return false;
            f.partners[0] = p;
            f.partners[1] = q;
            used = u | (1u << p) | (1u << q);
            score += 10;
        } else if (f.choice == kTrip) {
            const int32_t p = FindFree(e + 1, end, n, u);
            const int32_t q = p < 0 ? -1 : FindFree(p + 1, end, n, u | (1u << p));
            if (q < 0) return false;
            f.partners[0] = p;
            f.partners[1] = q;
            used = u | (1u << p) | (1u << q);
            score += 10;
        } else if (f.choice == kPair) {
            // The run may contain one pair at most, matching the single 2 in the target.
            if (pair) return false;
            const int32_t p = FindFree(e + 1, end, n, u);
            if (p < 0) return false;
            f.partners[0] = p;
            used = u | (1u << p);
            score += 2;
            pair = true;
        } else {
            return false;
        }
        return true;
    };
    // Returns the first allowed choice after cur, or the first of all when cur is 0; 0 means none
    // is left.
    auto next = [](int32_t mask, int32_t cur) {
        for (int32_t bit : {kSeq, kTrip, kPair}) {
            if (cur != 0) {
                if (bit == cur) cur = 0;
                continue;
            }
            if ((mask & bit) != 0) return bit;
        }
        return 0;
    };
    auto backtrack = [&]() -> bool {
        while (depth > 0) {
            Frame& f = st[depth - 1];
            used = f.used;
            score = f.score;
            pair = f.pair;
            for (int32_t c = next(masks[f.entry], f.choice); c != 0; c = next(masks[f.entry], c)) {
                f.choice = c;
                if (apply(f)) return true;
                used = f.used;
                score = f.score;
                pair = f.pair;
            }
            --depth;
        }
        return false;
    };
    for (;;) {
        int32_t e = depth > 0 ? st[depth - 1].entry + 1 : begin;
        while (e < end && (used & (1u << e)) != 0) ++e;
        // There is no choice for leaving a tile alone, so getting here means the whole run is in
        // groups. Tiles 11122233344 reach 32 as 123 123 123 44, as 11 123 234 234 and as 111 222
        // 333 44.
        if (e == end) {
            // Once five readings are stored, further ones are found but dropped, which keeps the
            // index within the table.
            if (score == target && a.readingCount < 5) {
                int32_t* r = a.readings[a.readingCount++];
                std::memcpy(r, templ, sizeof(templ));
                for (int32_t d = 0; d < depth; ++d) {
                    const Frame& f = st[d];
                    const int32_t tag = f.choice == kSeq ? kMjTagSeqLow : f.choice == kTrip ? kMjTagTriplet : kMjTagPair;
                    r[x.entries[f.entry].handIndex] = tag;
                    if (f.choice == kSeq) {
                        r[x.entries[f.partners[0]].handIndex] = kMjTagSeqMid;
                        r[x.entries[f.partners[1]].handIndex] = kMjTagSeqHigh;
                    } else {
                        for (int32_t p : f.partners)
                            if (p >= 0) r[x.entries[p].handIndex] = tag;
                    }
                }
            }
            if (!backtrack()) return;
            continue;
        }
        Frame& f = st[depth++];
        f = Frame{used, score, pair, e, 0, {-1, -1}};
        bool ok = false;
        for (int32_t c = next(masks[e], 0); c != 0; c = next(masks[e], c)) {
            f.choice = c;
            if (apply(f)) {
                ok = true;
                break;
            }
            used = f.used;
            score = f.score;
            pair = f.pair;
        }
        // This tile fits no group, so its frame is removed and an earlier decision has to change.
        if (!ok) {
            --depth;
            if (!backtrack()) return;
        }
    }
}

// Rebuilds the counters, group lists and pair from the stored tags of one reading, without a new
// search. The tile counts in the census stay as they are, and currentReading is not changed, so
// MjTagOf goes on using the reading selected there.
void MjApplyReading(int32_t n) {
    MjEvalContext& x = g_MjEval;
    MjHandAnalysis& a = A();
    ClearCounters();
    for (MjKindCensus& c : a.census) c.tripletCount = c.sequenceCount = 0;
    const int32_t r = std::clamp(n, 0, 4);
    int32_t sixes = 0, seqs = 0;
    bool pairSeen = false;
    for (int32_t i = 0; i < x.handCount; ++i) {
        const MjEvalEntry& e = x.entries[i];
        const int32_t tag = a.readings[r][e.handIndex];
        if (tag == kMjTagTriplet) {
            // Entries are sorted, so the tiles of a triplet follow one another and the first of
            // every three adds the group. Six tagged tiles add at 0 and 3 and give a tripletCount
            // of 2.
            if (sixes % 3 == 0) AddTriplet(e.suit, e.number, 0);
            ++sixes;
        } else if (tag == kMjTagSeqLow) {
            // Only the low tile adds the sequence; the middle and high tags are passed over.
            AddSequence(e.suit, e.number, 0);
            ++seqs;
        } else if (tag == kMjTagPair && !pairSeen) {
            pairSeen = true;
            x.pairNumber = e.number;
            x.pairSuit = e.suit;
        }
    }
    a.sequenceCount = seqs;
    a.pairCount = pairSeen ? 1 : 0;
    a.tripletCount = sixes / 3;
    // The group lists were emptied above, so the melds have to be entered again before the
    // outside-group test.
    if (x.hand->melds.count > 0) MjTallyMelds();
    MjCheckOutsideGroups();
}

bool MjIsThirteenOrphansShape() {
    const MjHandAnalysis& a = A();
    // At 13 tiles this is 13 singles, or 11 singles and a pair; at 14 tiles it is 12 singles and a
    // pair. One test therefore serves both the ready and the complete hand.
    return a.isolatedCount > 10 && g_MjEval.simpleCount == 0 && a.tripletCount == 0 && a.openTripletCount == 0 &&
           a.closedKongCount == 0 && a.openKongCount == 0;
}

// Expects the hand without the winning tile, and leaves its decomposition in the shared analysis.
bool MjIsReady(int32_t seat, MjSeatTiles* lists) {
    MjDecomposeStandard(seat, lists);
    const MjHandAnalysis& a = A();
    if (MjIsThirteenOrphansShape() || g_MjEval.sevenPairs != 0) return true;
    if (a.isolatedCount >= 2) return false;
    const int32_t loose = a.isolatedCount + a.pairCount;
    if (loose == 0) return false;
    // At most two unfinished parts may remain. Four groups and a single give 0, and three groups
    // with a pair and a two-sided shape give 1, both ready. Two groups with a pair and two shapes
    // give 2, which is not.
    return a.twoSidedCount + a.edgeCount + a.gapCount + loose - 1 < 2;
}

// The lists must already include the winning tile, since six pairs and a single would pass the
// seven-pairs test too. When a closed kong is robbed, only the thirteen orphans shape can win.
bool MjTestWinningHand(int32_t seat, MjSeatTiles* lists, bool onDiscard, int32_t minimumHan, bool closedKongRobbery) {
    MjDecomposeStandard(seat, lists);
    const MjHandAnalysis& a = A();
    // Comes before the count of loose shapes, which pairs would otherwise fail, and does not look
    // at minimumHan.
    if (g_MjEval.sevenPairs != 0) return !closedKongRobbery;
    if (a.twoSidedCount + a.edgeCount + a.gapCount > 0) return false;
    if (a.isolatedCount == 0 && a.pairCount == 1) {
        // The evaluation must precede MjHanCapped, whose result is compared with the minimum.
        MjEvaluateWin(onDiscard, minimumHan);
        return !closedKongRobbery && MjHanCapped(true) >= minimumHan;
    }
    return MjIsThirteenOrphansShape();
}

// Tests the seat's real hand, so the drawn tile must be in it already. Passing ignoreMinimum
// lowers the required han to 0.
bool MjCanWinByDraw(int32_t seat, bool ignoreMinimum) {
    if (seat < 0 || seat >= kMjSeats || g_MjTable.seatRound[seat].riichiState == 5) return false;
    return MjTestWinningHand(seat, &g_MjTable.seatTiles[seat], false, ignoreMinimum ? 0 : g_MjTable.minHan, false);
}

namespace {
// Builds the hand plus one tile in the scratch seat. There is only one, so the next call
// overwrites the lists that an earlier result, and g_MjEval.hand, point to. Only the id byte of
// the tile is taken.
MjSeatTiles* ScratchWith(int32_t seat, int32_t tile) {
    MjSeatTiles* scratch = &g_MjTable.seatTiles[kMjScratchSeat];
    MjListCopy(&scratch->hand, &g_MjTable.seatTiles[seat].hand);
    MjListCopy(&scratch->melds, &g_MjTable.seatTiles[seat].melds);
    scratch->discards.count = 0;
    MjListPush(&scratch->hand, tile & 0xFF);
    return scratch;
}

// Range and state checks that need no decomposition. A furiten seat, or one in state 5, passes
// only for a shape test under the rule that ignores furiten.
bool MayWinOnDiscard(int32_t seat, int32_t tileId, bool shapeOnly) {
    if (seat < 0 || seat >= kMjSeats || tileId < 0 || tileId >= kMjTileCount) return false;
    const MjSeatRound& round = g_MjTable.seatRound[seat];
    const bool clear = round.riichiState != 5 && round.furiten == 0;
    return clear || (shapeOnly && (g_MjTable.rules.options & kMjRuleRonIgnoresFuriten) != 0);
}

bool ReadyHandWinsOnDiscard(int32_t seat, int32_t tileId, bool shapeOnly, bool closedKongRobbery) {
    MjSeatRound& round = g_MjTable.seatRound[seat];
    const int32_t minimum = shapeOnly ? 0 : g_MjTable.minHan;
    // Tested before furiten, so a tile that does not complete the hand cannot set the flag.
    if (!MjTestWinningHand(seat, ScratchWith(seat, tileId), true, minimum, closedKongRobbery)) return false;
    // From state 2 upward the seat's own discards are not searched; the furiten flag was already
    // tested in MayWinOnDiscard.
    if (round.riichiState >= 2) return true;
    if (!shapeOnly && MjIsFuritenByOwnDiscards(seat)) {
        round.furiten = 1;
        return false;
    }
    // The furiten search has overwritten the scratch hand and the analysis with other tiles, so
    // the winning tile is decomposed again for whoever reads the result.
    MjTestWinningHand(seat, ScratchWith(seat, tileId), true, minimum, closedKongRobbery);
    return true;
}
}  // namespace

bool MjCanWinOnDiscard(int32_t seat, int32_t tileId, bool shapeOnly, bool closedKongRobbery) {
    if (!MayWinOnDiscard(seat, tileId, shapeOnly)) return false;
    // Decomposes the hand without the tile first, so a hand that is not ready is turned away
    // before the scratch copy is made.
    if (!MjIsReady(seat, &g_MjTable.seatTiles[seat])) return false;
    return ReadyHandWinsOnDiscard(seat, tileId, shapeOnly, closedKongRobbery);
}

// For callers that already know the hand is ready; it skips that decomposition and is otherwise
// the same as MjCanWinOnDiscard.
bool MjCanWinOnDiscardWhenReady(int32_t seat, int32_t tileId, bool shapeOnly, bool closedKongRobbery) {
    return MayWinOnDiscard(seat, tileId, shapeOnly) && ReadyHandWinsOnDiscard(seat, tileId, shapeOnly, closedKongRobbery);
}

// Adds each of the seat's discards to the hand in turn and asks whether it would complete it. The
// shape alone decides, without a minimum han. An empty river gives false. The scratch seat and the
// analysis are left holding the last tile tried, and setting the flag is up to the caller.
bool MjIsFuritenByOwnDiscards(int32_t seat) {
    if (seat < 0 || seat >= kMjSeats) return false;
    if (g_MjTable.seatRound[seat].furiten != 0) return true;
    const MjTileList& river = g_MjTable.seatTiles[seat].discards;
    for (int32_t i = 0; i < river.count; ++i) {
        MjDecomposeStandard(seat, ScratchWith(seat, river.entries[i] & 0xFF));
        const MjHandAnalysis& a = A();
        if (g_MjEval.sevenPairs != 0) return true;
        if (a.isolatedCount == 0 && a.twoSidedCount + a.edgeCount + a.gapCount == 0 && a.pairCount == 1) {
            MjEvaluateWin(true, 0);
            return true;
        }
        if (MjIsThirteenOrphansShape()) return true;
    }
    return false;
}

// Reads the last decomposition, so it must follow one for the seat in question.
bool MjIsThirteenUnrelated() {
    const MjHandAnalysis& a = A();
    const int32_t seat = std::clamp(g_MjEval.seat, 0, 4);
    if (g_MjTable.seatRound[seat].firstGoAround == 0 || a.isolatedCount != 12 || a.pairCount != 1) return false;
    for (int32_t s = 0; s < 3; ++s)
        for (int32_t n = 0; n < 9; ++n) {
            if (a.census[s].counts[n] == 0) continue;
            // Two suited tiles less than three apart spoil the hand: numbers 0, 3 and 6 pass
            // together, while 0 and 2 do not.
            if ((n + 1 < 9 && a.census[s].counts[n + 1] > 0) || (n + 2 < 9 && a.census[s].counts[n + 2] > 0))
                return false;
        }
    return true;
}

// An empty river returns true, so the caller has to know that the round has got far enough for the
// answer to matter.
bool MjAllDiscardsTerminalOrHonour(int32_t seat) {
    if (seat < 0 || seat >= kMjSeats) return false;
    const MjTileList& river = g_MjTable.seatTiles[seat].discards;
    for (int32_t i = 0; i < river.count; ++i) {
        const MjTile& t = MjTileOf(river.entries[i]);
        // One tile whose place is no longer kMjDiscarded is enough to fail, even if it is a
        // terminal or an honour.
        if (t.place != kMjDiscarded || (t.attr & kMjAttrOutside) == 0) return false;
    }
    return true;
}
