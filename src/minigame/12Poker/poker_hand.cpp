/*
 * Judges a set of up to seven cards and leaves the result in the set itself. Evaluate counts the
 * cards per rank into a table, takes the stronger of the match result and the straight or flush
 * result, then swaps the card pointers so that the scoring cards lead in comparison order. The
 * scoring, highlight and outs queries read that order, rank and table, so they hold only after
 * Evaluate has run on the present cards. Ranks run from 0 for the ace through 9 for the ten to 12
 * for the king, which is why the ace gets its own step in several places.
 */
#include "src/minigame/12Poker/poker_hand.h"

#include <initializer_list>

#include "src/minigame/12Poker/poker_card.h"

namespace mng_poker {

CHand::CHand() {
    ResetTable();
    ResetPlans();
    // Indexed by hand rank, so the entries must stay in the order of PokerHandRank.
    const PlanOperation operations[kHandRankCount] = {
        &CHand::PlanNothing,  &CHand::PlanPair,     &CHand::PlanTwoPairs,      &CHand::PlanThreeCard,
        &CHand::PlanStraight, &CHand::PlanFlush,    &CHand::PlanFullHouse,     &CHand::PlanFourCard,
        &CHand::PlanStraightFlush, &CHand::PlanRoyalStraightFlush,
    };
    for (int32_t i = 0; i < kHandRankCount; ++i) planOperations[i] = operations[i];
}

void CHand::ResetTable() {
    for (PokerRankRecord& r : table) r = PokerRankRecord{};
}

void CHand::ResetPlans() {
    for (PokerStackPlan& p : plans) p = PokerStackPlan{};
    windowTop = -1;
    windowLength = 0;
}

// A null card or an eighth card is refused with 0 and the set stays as it was. Adding does not
// judge: rank and table keep their earlier values until the next Evaluate.
int32_t CHand::AddCard(CCard* card) {
    if (card == nullptr || count >= kHandCapacity) return 0;
    cards[count++] = card;
    return 1;
}

// Only drops the pointers; the cards are not freed. The table and the straight record keep the
// last judgement until Evaluate resets them.
void CHand::Clear() {
    for (CCard*& c : cards) c = nullptr;
    count = 0;
    rank = BUTA;
}

void CHand::Swap(int32_t a, int32_t b) {
    if (a == b) return;
    CCard* kept = cards[a];
    cards[a] = cards[b];
    cards[b] = kept;
}

int32_t CHand::FindFrom(int32_t from, int32_t wantRank, int32_t wantSuit) const {
    for (int32_t i = from; i < count; ++i)
        if (cards[i]->rank == wantRank && (wantSuit == -1 || cards[i]->suit == wantSuit)) return i;
    return -1;
}

void CHand::Evaluate() {
    ResetTable();
    straight.start = straight.spare = straight.length = straight.flushSuit = 0;
    straight.flushCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const CCard* c = cards[i];
        // Only real card values are counted; the deck never hands out others.
        if (c->rank < 0 || c->rank >= kRankCount) continue;
        PokerRankRecord& r = table[c->rank];
        // The suit list has four slots, so the guard keeps a further card from being written past
        // it while count still rises. The loops over suits test k < 4 for the same reason.
        if (r.count < 4) r.suits[r.count] = c->suit;
        ++r.count;
    }
    matchFlags = 0;
    const int32_t a = CountMatches();
    // Straights and flushes need five cards. With fewer, the straight record stays zero and only
    // matches count.
    const int32_t b = count >= 5 ? FindStraightOrFlush() : 0;
    // The rank numbers ascend in strength, so the larger one wins: three sevens among cards that
    // also hold a flush give a = 3 and b = 5, hence FLUSH.
    rank = PokerHandRank(a > b ? a : b);
    OrderBestFive();
}

int32_t CHand::CountMatches() {
    int32_t pairs = 0, threes = 0, result = BUTA;
    for (const PokerRankRecord& r : table) {
        if (r.count == 2) ++pairs;
        if (r.count == 3) ++threes;
        if (r.count == 4) {
            matchFlags |= kMatchFour;
            result = FOUR_CARD;
        }
    }
    // Two threes also make a full house: 7 7 7 4 4 4 K gives threes = 2 and pairs = 0. The tests
    // on result, here and below, keep a weaker match from replacing a stronger one and leave a
    // single match flag set.
    if (((pairs > 0 && threes > 0) || threes >= 2) && result < FULL_HOUSE) {
        matchFlags |= kMatchFullHouse;
        result = FULL_HOUSE;
    }
    if (threes > 0 && result < THREE_CARD) {
        matchFlags |= kMatchThree;
        result = THREE_CARD;
    }
    if (pairs == 1 && result < PAIR) {
        matchFlags |= kMatchPair;
        result = PAIR;
    }
    // Seven cards can hold three pairs. OrderGroups then leads with the best two, and the third
    // competes as a kicker.
    if (pairs >= 2 && result < PAIR2) {
        matchFlags |= kMatchTwoPairs;
        result = PAIR2;
    }
    return result;
}

// Returns the best straight or flush rank, or BUTA, and fills the straight record. Ten to ace is
// tested apart because the ace sits at 0, so an upward scan never joins it to the king at 12.
int32_t CHand::FindStraightOrFlush() {
    int32_t suitCount[4] = {};
    bool flush = false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = cards[i]->suit;
        if (s < 0 || s > 3) continue;
        if (++suitCount[s] >= 5) {
            straight.flushSuit = uint8_t(s);
            flush = true;
        }
    }
    const auto present = [&](int32_t r) { return table[r].count > 0; };

    bool tenToAce = false;
    if (present(9) && present(10) && present(11) && present(12) && present(kAce)) {
        straight.start = kTen;
        straight.length = 5;
        tenToAce = true;
        // Counted per suit over just these five ranks, so a suit that reaches five holds the whole
        // run, provided no card occurs twice.
        int32_t royal[4] = {};
        for (int32_t r : {9, 10, 11, 12, 0})
            for (int32_t k = 0; k < table[r].count && k < 4; ++k)
                if (table[r].suits[k] >= 0 && ++royal[table[r].suits[k]] >= 5) return ROYAL_STRAIGHT_FLUSH;
    }

    int32_t start = -1, length = 0;
    // Looking at the first three neighbouring ranks is enough: a shorter run, a gap and then a
    // separate run of five would need at least 3 + 5 = 8 different ranks, and the set holds seven
    // cards.
    for (int32_t s = 0; s <= 8; ++s)
        if (present(s) && present(s + 1) && present(s + 2)) {
            start = s;
            break;
        }
    if (start >= 0) {
        const auto runs = [&](int32_t n) {
            for (int32_t r = start; r < start + n; ++r)
                if (!present(r)) return false;
            return true;
        };
        if (start <= 6 && runs(7))
            length = 7;
        else if (start <= 7 && runs(6))
            length = 6;
        else if (start <= 8 && runs(5))
            length = 5;
    }
    const bool ordinary = length > 0;

    bool straightFlush = false;
    if (ordinary) {
        // A straight and a flush together need not be a straight flush, so the run is followed
        // suit by suit. A rank missing in a suit sets that suit back to 0: one suit on ranks 4, 5,
        // 6, 8 and 9 with the 7 in another suit reaches 3, then 2.
        int32_t runOfSuit[4] = {};
        for (int32_t r = start; r < start + length && !straightFlush; ++r)
            for (int32_t s = 0; s < 4; ++s) {
                bool holds = false;
                for (int32_t k = 0; k < table[r].count && k < 4; ++k) holds |= table[r].suits[k] == s;
                runOfSuit[s] = holds ? runOfSuit[s] + 1 : 0;
                if (runOfSuit[s] >= 5) straightFlush = true;
            }
    }

    if (!ordinary && !tenToAce) return flush ? FLUSH : BUTA;
    if (straightFlush) {
        // Records the whole run of ranks, which may be longer than its suited part. With ranks 4
        // to 9 present but only 4 to 8 suited, OrderStraightOrFlush has to find the suited five
        // itself.
        straight.start = uint8_t(start);
        straight.length = uint8_t(length);
        return STRAIGHT_FLUSH;
    }
    if (flush) return FLUSH;
    // A ten-to-ace record stands, because it beats the run found from below: nine to ace would
    // give start 8 here and lose the ace as top card.
    if (!tenToAce) {
        straight.start = uint8_t(start);
        straight.length = uint8_t(length);
    }
    return STRAIGHT;
}

// The first switch must run before the second: SortKickers starts right behind the groups already
// moved to the front, and a flush needs the flushCount set in the first step.
void CHand::OrderBestFive() {
    switch (rank) {
    case PAIR:
    case PAIR2:
    case THREE_CARD:
    case FULL_HOUSE:
    case FOUR_CARD:
        OrderGroups();
        break;
    case STRAIGHT:
    case FLUSH:
    case STRAIGHT_FLUSH:
    case ROYAL_STRAIGHT_FLUSH:
        OrderStraightOrFlush();
        break;
    default:
        break;
    }
    switch (rank) {
    case BUTA:
        SortKickers(0, count);
        break;
    case PAIR:
        SortKickers(2, count);
        break;
    case PAIR2:
    case FOUR_CARD:
        SortKickers(4, count);
        break;
    case THREE_CARD:
        SortKickers(3, count);
        break;
    case FLUSH:
        SortKickers(0, straight.flushCount);
        break;
    default:
        break;
    }
}

// The ace is numbered 0 yet ranks highest, so it is moved first and the rest sorted downwards:
// ranks 4, 0, 12, 9 become 0, 12, 9, 4. An ace at or past end is ignored, which keeps one of
// another suit out of a flush.
void CHand::SortKickers(int32_t from, int32_t end) {
    if (end > count) end = count;
    int32_t k = from;
    if (k >= end) return;
    const int32_t ace = FindFrom(k, kAce, -1);
    if (ace >= 0 && ace < end) {
        Swap(k, ace);
        ++k;
    }
    for (int32_t i = k; i < end; ++i) {
        int32_t best = i;
        for (int32_t j = i + 1; j < end; ++j)
            if (cards[j]->rank > cards[best]->rank) best = j;
        Swap(i, best);
    }
}

void CHand::OrderGroups() {
    int32_t chosen[2] = {-1, -1};
    int32_t sizes[2] = {0, 0};
    int32_t chosenCount = 0;
    // A full house takes the three first, then the pair. The second pass accepts any rank held at
    // least twice, so another three can serve as the pair, while the cleared available flag bars
    // the first one. K K K 4 4 4 9 gives chosen {12, 3} and sizes {3, 2}.
    const int32_t passes = rank == FULL_HOUSE ? 2 : 1;
    for (int32_t pass = 0; pass < passes; ++pass) {
        int32_t size = 2;
        if (rank == THREE_CARD || (rank == FULL_HOUSE && pass == 0)) size = 3;
        if (rank == FOUR_CARD) size = 4;
        // How many ranks may have been chosen once this pass ends.
        const int32_t limit = (rank == PAIR2 || (rank == FULL_HOUSE && pass == 1)) ? 2 : (rank == FOUR_CARD ? 2 : 1);
        const auto take = [&](int32_t r) {
            if (chosenCount >= limit || table[r].count < size || table[r].available == 0) return;
            table[r].available = 0;
            chosen[chosenCount] = r;
            sizes[chosenCount] = size;
            ++chosenCount;
        };
        // Ace first, then king down to two, so the strongest ranks are taken before the limit is
        // reached.
        take(kAce);
        for (int32_t r = kKing; r >= 1; --r) take(r);
    }
    int32_t position = 0;
    for (int32_t g = 0; g < chosenCount; ++g)
        for (int32_t n = 0; n < sizes[g] && position < count; ++n, ++position) {
            if (cards[position]->rank == chosen[g]) continue;
            // Searches only behind this position, so places already filled are not disturbed.
            const int32_t f = FindFrom(position + 1, chosen[g], -1);
            if (f >= 0) Swap(position, f);
        }
}

void CHand::OrderStraightOrFlush() {
    const int32_t flushSuit = straight.flushSuit;
    const bool suited = rank == FLUSH || rank == STRAIGHT_FLUSH || rank == ROYAL_STRAIGHT_FLUSH;
    if (suited) {
        int32_t n = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (cards[i]->suit != flushSuit) {
                int32_t f = -1;
                for (int32_t j = i + 1; j < count && f < 0; ++j)
                    if (cards[j]->suit == flushSuit) f = j;
                if (f < 0) break;
                Swap(i, f);
            }
            ++n;
        }
        // Six or seven cards may share the suit; OrderBestFive sorts this many so that the highest
        // five lead.
        straight.flushCount = uint8_t(n);
        if (rank == FLUSH) return;
    }
    const auto place = [&](int32_t position, int32_t wantRank) {
        if (position >= count) return;
        int32_t f = -1;
        // The wanted rank may also be present in another suit, so a suited hand asks for the flush
        // suit first.
        if (suited) f = FindFrom(position, wantRank, flushSuit);
        if (f < 0) f = FindFrom(position, wantRank, -1);
        if (f >= 0) Swap(position, f);
    };
    if (rank == ROYAL_STRAIGHT_FLUSH || (rank == STRAIGHT && straight.start == kTen)) {
        const int32_t broadway[5] = {kAce, 12, 11, 10, 9};
        for (int32_t p = 0; p < 5; ++p) place(p, broadway[p]);
        return;
    }
    if (rank == STRAIGHT) {
        // Start 3 with length 6 covers ranks 3 to 8, so the targets run 8, 7, 6, 5, 4. A run from
        // the ace, start 0 and length 5, goes from 4 down to 0 and puts the ace last as its lowest
        // card.
        int32_t target = straight.start + straight.length - 1;
        for (int32_t p = 0; p < 5; ++p, --target) place(p, target);
        return;
    }
    // Straight flush: the highest five consecutive ranks that all hold a card of the flush suit.
    const auto holdsSuited = [&](int32_t r) {
        for (int32_t k = 0; k < table[r].count && k < 4; ++k)
            if (table[r].suits[k] == flushSuit) return true;
        return false;
    };
    for (int32_t top = kKing; top >= 4; --top) {
        bool all = true;
        for (int32_t r = top - 4; r <= top && all; ++r) all = holdsSuited(r);
        if (!all) continue;
        for (int32_t p = 0; p < 5; ++p) place(p, top - p);
        return;
    }
}

int32_t CHand::ScoringCount(int32_t handRank) {
    switch (handRank) {
    case PAIR:
        return 2;
    case PAIR2:
    case FOUR_CARD:
        return 4;
    case THREE_CARD:
        return 3;
    case STRAIGHT:
    case FLUSH:
    case FULL_HOUSE:
    case STRAIGHT_FLUSH:
    case ROYAL_STRAIGHT_FLUSH:
        return 5;
    default:
        return 0;
    }
}

int32_t CHand::IsScoringCard(const CCard* card) const {
    // ScoringCount gives 0 for BUTA, so no card scores without a combination. Cards are compared
    // by pointer, not by rank and suit.
    const int32_t n = ScoringCount(rank);
    for (int32_t i = 0; i < n && i < count; ++i)
        if (cards[i] == card) return 1;
    return 0;
}

void CHand::HighlightScoringCards() {
    const int32_t n = ScoringCount(rank);
    // Cards already highlighted are skipped, so a repeated call does not set them again.
    for (int32_t i = 0; i < n && i < count; ++i)
        if (cards[i]->highlight == 0) cards[i]->SetHighlight();
}

void CHand::SetCardsOverlay(int32_t faceUp) {
    for (int32_t i = 0; i < count; ++i) cards[i]->SetOverlay(faceUp);
}

void CHand::StartCardMotion(int32_t faceUp) {
    for (int32_t i = 0; i < count; ++i) {
        if (cards[i]->IsTurned(0) == 0) continue;
        cards[i]->PrepareMotion(faceUp != 0 ? kMotionKindLift : kMotionKindTurnOver);
        cards[i]->StartMotion();
    }
}

int32_t CHand::CountOuts(int32_t drawKind) const {
    int32_t singles = 0;
    // Ranks held exactly once. Three more cards of each exist, so a pair with three singles has 3
    // * 3 = 9 cards that make a second pair.
    for (const PokerRankRecord& r : table) singles += r.count == 1 ? 1 : 0;
    switch (drawKind) {
    case 1:
        return 3 * singles;
    case 2:
        return rank == PAIR ? 3 * singles : 0;
    case 3:
        return rank == PAIR2 ? 2 : 0;
    case 4: {
        int32_t presentCount = 0, gaps = 0;
        bool inRun = false;
        for (int32_t r = 0; r < kRankCount; ++r) {
            if (table[r].count > 0) {
                ++presentCount;
                inRun = true;
                if (presentCount >= 4 || (r == kKing && presentCount == 3)) return gaps == 0 ? 8 : 4;
            } else if (inRun) {
                // One missing rank inside the run is allowed, a second one starts the search
                // afresh. Ranks 4, 5, 6, 7 answer 8, while 4, 5, 7, 8 have one gap and answer 4.
                if (++gaps >= 2) {
                    presentCount = gaps = 0;
                    inRun = false;
                }
            }
        }
        return 0;
    }
    case 5: {
        int32_t suitCount[4] = {};
        for (int32_t i = 0; i < count; ++i)
            if (cards[i]->suit >= 0 && cards[i]->suit < 4) ++suitCount[cards[i]->suit];
        int32_t most = 0;
        for (int32_t s = 0; s < 4; ++s)
            if (suitCount[s] > most) most = suitCount[s];
        // A suit has thirteen cards, so four held leave 9.
        return 13 - most;
    }
    case 6:
        // Three of a kind fills up by pairing a single; two pairs do so with either of the two
        // cards left of each rank, 2 + 2 = 4.
        if (rank == THREE_CARD) return 3 * singles;
        return rank == PAIR2 ? 4 : 0;
    case 7:
        return rank == FOUR_CARD ? 1 : 0;
    default:
        return 0;
    }
}

}  // namespace mng_poker
