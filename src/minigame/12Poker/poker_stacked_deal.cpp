// The stacked deal: for every hand rank above the hand's last evaluation, a plan of the ranks (and suit) the
// cards still to come would need, then the strongest reachable plan moved to the front of the undealt deck.
#include "src/minigame/12Poker/poker_card.h"
#include "src/minigame/12Poker/poker_hand.h"

namespace mng_poker {

namespace {

// Ranks in scan order: ace first, then king down to two.
constexpr int32_t kScanOrder[kRankCount] = {0, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
constexpr int32_t kPlanSlots = 3;

// Reads only the first count entries of suits, capped at four, so a rank with no cards is held in
// no suit.
bool HeldInSuit(const PokerRankRecord& r, int32_t suit) {
    for (int32_t s = 0; s < r.count && s < 4; ++s)
        if (r.suits[s] == suit) return true;
    return false;
}

}  // namespace

// Takes the first rank in scan order that is held exactly have times and still has need copies in
// the deck, so a higher rank wins over a lower one. -1 means none; 0 is the ace, so callers must
// compare with -1 and not with 0.
int32_t CHand::FindPlanRank(int32_t have, int32_t need, PokerDeck* deck) const {
    for (int32_t r : kScanOrder)
        if (table[r].count == have && deck->CountRank(r) >= need) return r;
    return -1;
}

// Walks from the king down to the low ace and records the span of ranks in which toCome new cards
// could still complete a straight. windowTop is its highest rank, where 0 stands for an ace used
// high and -1 for no window; windowLength counts ranks downwards. With 9, 8, 7 and 6 held, nothing
// else near them and one card to come, the span is 10 down to 5: top 10, length 6.
void CHand::FindStraightWindow() {
    const int32_t k = toCome;
    const int32_t need = 5 - k;
    const int32_t aces = table[kAce].count;
    int32_t sum = 0, len = 0, gaps = k, top = 12;
    bool started = false, found = false, ended = false;
    // An ace is counted first as the rank above the king, so top starts at 13; the loop meets it
    // again at rank 0 as the low end.
    if (aces > 0) {
        len = 1;
        sum = aces;
        started = true;
        top = 13;
    }
    int32_t run = len;
    for (int32_t n = 12; n >= 0 && !ended; --n) {
        const int32_t c = table[n].count;
        if (c >= 1) {
            sum += c;
            ++len;
            ++run;
            if (!started) {
                started = true;
                top = n;
            }
            // Held ranks plus the gaps still allowed make five, so a straight fits. The unused
            // gaps go above the top card: 9 to 6 with one gap moves the top to 10, and anything
            // beyond the king becomes the high ace, 0.
            if (len + gaps == 5) {
                found = true;
                len += gaps;
                top = top + gaps > 12 ? 0 : top + gaps;
            }
            // Enough ranks in a row are held, so all k missing cards may also go below them; that
            // is how 9 to 6 gains rank 5 as well.
            if (run == need) gaps = k;
            continue;
        }
        if (!started) continue;
        if (--gaps >= 0) {
            ++len;
            run = 0;
            continue;
        }
        if (aces > 0) sum -= aces;
        const int32_t rest = int32_t(count) - sum;
        if (found) {
            // Ranks n+1 and n+2 exist only below the king.
            if (rest >= 2 && n >= 2 && n + 2 <= 12 && table[n + 1].count == 1 && table[n + 2].count == 1) len += 3;
            ended = true;
        } else if (n >= 1 && table[n - 1].count > 0 && sum - table[n - 1].count >= need) {
            top = n + 1;
            len = 1;
            gaps = k;
            run = 0;
        } else if (rest < need) {
            // Too few cards lie below this rank to supply the 5 - k held cards of a lower
            // straight, so the scan can stop.
            found = false;
            ended = true;
        } else {
            started = false;
            gaps = k;
            len = 0;
            run = 0;
        }
    }
    if (found) {
        windowTop = top;
        windowLength = len;
    } else {
        windowTop = -1;
        windowLength = 0;
    }
}

// Returns 1 once a plan has been applied and 0 when the deck is left as it was. The plans are all
// worked out before any card is placed, then tried from the strongest rank down.
int32_t CHand::StackDeck(uint8_t cardsToCome, PokerDeck* deck) {
    ResetPlans();
    toCome = cardsToCome;
    // A plan holds at most three cards: the flop, or one card for the turn and the river.
    if (deck == nullptr || deck->order == nullptr || cardsToCome < 1 || cardsToCome > kPlanSlots) return 0;
    // The straight planners read windowTop and windowLength, so this scan has to come first; it in
    // turn needs toCome to be set.
    FindStraightWindow();
    bool reachable[kHandRankCount] = {};
    for (int32_t t = int32_t(rank) + 1; t < kHandRankCount; ++t) {
        if ((t == STRAIGHT_FLUSH || t == ROYAL_STRAIGHT_FLUSH) && windowLength == 0) continue;
        reachable[t] = (this->*planOperations[t])(deck) == 1;
    }
    for (int32_t t = kHandRankCount - 1; t > int32_t(rank); --t) {
        if (!reachable[t]) continue;
        // These four are tested against the deck once more before a card moves; one that fails
        // gives way to the next lower reachable rank.
        const bool checked = t == STRAIGHT || t == FLUSH || t == STRAIGHT_FLUSH || t == ROYAL_STRAIGHT_FLUSH;
        if ((checked ? ApplyCheckedPlan(t, deck) : ApplyPlan(t, deck)) == 1) return 1;
    }
    return 0;
}

// Makes no deck check of its own: the planners for pairs, threes, full houses and fours have
// already counted the copies they ask for. Suit -1 leaves the suit open.
int32_t CHand::ApplyPlan(int32_t t, PokerDeck* deck) {
    const PokerStackPlan& p = plans[t];
    for (int32_t i = 0; i < p.count && i < kPlanSlots; ++i) deck->PlaceCard(p.ranks[i], -1, i);
    return 1;
}

// Confirms every card before placing the first, so a plan that fails leaves the deck unchanged for
// the next one.
int32_t CHand::ApplyCheckedPlan(int32_t t, PokerDeck* deck) {
    const PokerStackPlan& p = plans[t];
    const int32_t n = p.count < kPlanSlots ? p.count : kPlanSlots;
    if (t == FLUSH) {
        // PlanFlush does not look at the deck, so a suit that has run short is caught here: two
        // cards planned with one of the suit left gives 0.
        if (deck->CountSuit(p.suit) < p.count) return 0;
        for (int32_t i = 0; i < n; ++i) deck->PlaceCard(-1, p.suit, i);
        return 1;
    }
    for (int32_t i = 0; i < n; ++i) {
        // One copy per rank is enough, because a straight plan names no rank twice.
        const int32_t left = p.suit == -1 ? deck->CountRank(p.ranks[i]) : deck->CountCard(p.ranks[i], p.suit);
        if (left < 1) return 0;
    }
    for (int32_t i = 0; i < n; ++i) deck->PlaceCard(p.ranks[i], p.suit, i);
    return 1;
}

int32_t CHand::PlanNothing(PokerDeck*) { return 1; }

int32_t CHand::PlanPair(PokerDeck* deck) {
    PokerStackPlan& p = plans[PAIR];
    p.have = 1;
    p.count = 1;
    p.ranks[0] = FindPlanRank(1, 1, deck);
    return p.ranks[0] != -1 ? 1 : 0;
}

int32_t CHand::PlanTwoPairs(PokerDeck* deck) {
    PokerStackPlan& p = plans[PAIR2];
    const bool pair = (matchFlags & kMatchPair) != 0;
    if (pair) {
        p.have = 1;
        p.count = 1;
        p.ranks[0] = FindPlanRank(1, 1, deck);
        return p.ranks[0] != -1 ? 1 : 0;
    }
    // With no pair held, two different single ranks must each be matched, which takes two cards.
    if (toCome <= 1) return 0;
    p.have = 1;
    p.count = 2;
    int32_t found = 0;
    for (int32_t r : kScanOrder) {
        if (table[r].count != 1 || deck->CountRank(r) < 1) continue;
        // Counting goes on after the second match while only two are stored, so the final test can
        // tell exactly two from more.
        if (found < 2) p.ranks[found] = r;
        ++found;
    }
    return found == 2 ? 1 : 0;
}

// A pair needs one more copy, a single rank needs two. When a pair is held but the deck has no
// copy left, the result is 0; the two-card way from a single rank is not tried.
int32_t CHand::PlanThreeCard(PokerDeck* deck) {
    PokerStackPlan& p = plans[THREE_CARD];
    if ((matchFlags & kMatchPair) != 0) {
        p.have = 2;
        p.count = 1;
    } else if (toCome > 1) {
        p.have = 1;
        p.count = 2;
    } else {
        return 0;
    }
    const int32_t r = FindPlanRank(p.have, p.count, deck);
    if (r == -1) return 0;
    for (int32_t i = 0; i < p.count; ++i) p.ranks[i] = r;
    return 1;
}

// Finds the highest five ranks in a row inside the window that are each held or still in the deck,
// then lists the ones to deal. For a window of 10 down to 5 with 9, 8, 7 and 6 held, a 10 in the
// deck gives start 10 and the plan 10. With no 10 left but a 5, the run starts at 9 and the plan
// is 5.
int32_t CHand::PlanStraight(PokerDeck* deck) {
    PokerStackPlan& p = plans[STRAIGHT];
    if (windowTop == -1) return 0;
    // The high ace counts as 13 here so that the run goes down without a break, and rankOf turns
    // it back into the table index. An ace-high window of length 5 spans 13 to 9.
    const int32_t high = windowTop == 0 ? 13 : windowTop;
    const int32_t low = windowTop == 0 ? 14 - windowLength : windowTop + 1 - windowLength;
    const auto rankOf = [](int32_t i) { return i == 13 ? kAce : i; };
    int32_t runLength = 0, start = -1;
    for (int32_t i = high; i >= low && i >= 0 && runLength < 5; --i) {
        const int32_t r = rankOf(i);
        if (table[r].count > 0 || deck->CountRank(r) > 0) {
            if (runLength == 0) start = i;
            ++runLength;
        } else {
            runLength = 0;
        }
    }
    if (runLength < 5) return 0;
    p.count = 0;
    for (int32_t i = start; i >= low && i >= 0 && p.count < toCome; --i) {
        const int32_t r = rankOf(i);
        if (table[r].count == 0) p.ranks[p.count++] = r;
    }
    // Suit -1 makes ApplyCheckedPlan accept any suit for each rank.
    p.suit = -1;
    return 1;
}

// A suit qualifies when 5 - toCome of its cards are held, for example four with one to come; every
// card to come is then planned in that suit.
int32_t CHand::PlanFlush(PokerDeck*) {
    PokerStackPlan& p = plans[FLUSH];
    const int32_t need = 5 - toCome;
    int32_t bySuit[4] = {};
    int32_t suit = -1;
    for (int32_t r = 0; r < kRankCount; ++r) {
        for (int32_t s = 0; s < table[r].count && s < 4; ++s) {
            const int32_t cardSuit = table[r].suits[s];
            // A suit outside 0 to 3 would index past bySuit.
            if (cardSuit < 0 || cardSuit > 3) continue;
            if (++bySuit[cardSuit] >= need) suit = cardSuit;
        }
    }
    if (suit == -1) return 0;
    p.count = toCome;
    p.suit = suit;
    return 1;
}

int32_t CHand::PlanFullHouse(PokerDeck* deck) {
    PokerStackPlan& p = plans[FULL_HOUSE];
    // With one card left there are two ways: two pairs, where one of them gets a third card, or
    // three of a kind, where a single rank gets paired.
    if (toCome == 1) {
        if ((matchFlags & kMatchTwoPairs) != 0) {
            p.have = 2;
        } else if ((matchFlags & kMatchThree) != 0) {
            p.have = 1;
        } else {
            return 0;
        }
        p.count = 1;
        p.ranks[0] = FindPlanRank(p.have, 1, deck);
        return p.ranks[0] != -1 ? 1 : 0;
    }
    p.count = 3;
    p.have = 2;
    int32_t taken = 0;
    const auto take = [&](int32_t r, int32_t copies) {
        for (int32_t c = 0; c < copies && taken < 3; ++c) p.ranks[taken++] = r;
    };
    if ((matchFlags & kMatchPair) != 0) {
        int32_t pairRank = -1;
        for (int32_t r : kScanOrder)
            if (table[r].count == 2) {
                pairRank = r;
                break;
            }
        const bool grows = pairRank != -1 && deck->CountRank(pairRank) >= 1;
        // When the pair can get a third card, two of another rank are enough: a pair of aces takes
        // one ace and two kings. When it cannot, another rank has to supply all three, hence the
        // higher threshold.
        int32_t threshold = grows ? 2 : 3;
        for (int32_t r : kScanOrder) {
            if (taken >= 3) break;
            if (r == pairRank) {
                if (grows) take(r, 1);
                continue;
            }
            const int32_t left = deck->CountRank(r);
            if (left >= threshold) {
                take(r, 3 - taken < left ? 3 - taken : left);
                // No rank has five copies, so this keeps a second side rank out of the plan.
                threshold = 5;
            }
        }
    } else {
        for (int32_t r : kScanOrder) {
            if (taken >= 3) break;
            const int32_t left = deck->CountRank(r);
            if (table[r].count == 0 || left < 1) continue;
            take(r, 3 - taken < left ? 3 - taken : left);
        }
    }
    return taken == 3 ? 1 : 0;
}

int32_t CHand::PlanFourCard(PokerDeck* deck) {
    PokerStackPlan& p = plans[FOUR_CARD];
    if (toCome == 1) {
        if ((matchFlags & kMatchThree) == 0) return 0;
        p.have = 3;
        p.count = 1;
    } else if ((matchFlags & kMatchPair) != 0) {
        p.have = 2;
        p.count = 2;
    } else {
        p.have = 1;
        p.count = 3;
    }
    // p.count is both the number of cards to place and the copies the deck must still have: a pair
    // is usable only while both other cards of its rank are undealt.
    const int32_t r = FindPlanRank(p.have, p.count, deck);
    if (r == -1) return 0;
    for (int32_t i = 0; i < p.count; ++i) p.ranks[i] = r;
    return 1;
}

int32_t CHand::PlanStraightFlush(PokerDeck* deck) {
    PokerStackPlan& p = plans[STRAIGHT_FLUSH];
    // An ace-high window of just five ranks can only hold the royal straight flush, which has its
    // own planner. A longer one is searched from the king down: length 6 gives ranks 12 to 8.
    if (windowTop == -1 || (windowTop == 0 && windowLength <= 5)) return 0;
    const int32_t hi = windowTop == 0 ? 12 : windowTop;
    int32_t lo = windowTop == 0 ? 14 - windowLength : windowTop - windowLength + 1;
    if (lo < 0) lo = 0;
    const int32_t need = 5 - toCome;
    int32_t suit = -1;
    for (int32_t s = 0; s < 4; ++s) {
        int32_t held = 0;
        for (int32_t r = lo; r <= hi; ++r) held += HeldInSuit(table[r], s) ? 1 : 0;
        if (held >= need) suit = s;
    }
    if (suit == -1) return 0;
    int32_t runLength = 0, start = -1;
    for (int32_t r = hi; r >= lo && runLength < 5; --r) {
        // A rank held only in other suits neither extends nor ends the run. The list below can
        // then name it as missing without the deck having been asked, so ApplyCheckedPlan has to
        // look for each card.
        if (HeldInSuit(table[r], suit) || (table[r].count == 0 && deck->CountCard(r, suit) > 0)) {
            if (runLength == 0) start = r;
            ++runLength;
        } else if (table[r].count == 0) {
            runLength = 0;
        }
    }
    if (runLength < 5 || start - 4 < 0) return 0;
    int32_t missing = 0;
    int32_t ranks[5] = {};
    for (int32_t r = start - 4; r <= start; ++r)
        if (!HeldInSuit(table[r], suit)) ranks[missing++] = r;
    // More missing cards than are still to come, or than a plan can hold, cannot be dealt.
    if (missing == 0 || missing > toCome || missing > kPlanSlots) return 0;
    for (int32_t i = 0; i < missing; ++i) p.ranks[i] = ranks[i];
    p.count = missing;
    p.suit = suit;
    return 1;
}

// At least 5 - toCome of the five ranks must be held in the suit, so the missing ones cannot
// outnumber the cards to come and need no separate test. A needed card that has left the deck ends
// the plan at once.
int32_t CHand::PlanRoyalStraightFlush(PokerDeck* deck) {
    PokerStackPlan& p = plans[ROYAL_STRAIGHT_FLUSH];
    if (windowTop != 0) return 0;
    constexpr int32_t kRoyal[5] = {kTen, 10, 11, kKing, kAce};
    const int32_t need = 5 - toCome;
    int32_t suit = -1;
    for (int32_t s = 0; s < 4; ++s) {
        int32_t held = 0;
        for (int32_t r : kRoyal) held += HeldInSuit(table[r], s) ? 1 : 0;
        if (held >= need) suit = s;
    }
    if (suit == -1) return 0;
    int32_t missing = 0;
    for (int32_t r : kRoyal) {
        if (HeldInSuit(table[r], suit)) continue;
        if (missing >= kPlanSlots || deck->CountCard(r, suit) < 1) return 0;
        p.ranks[missing++] = r;
    }
    p.count = missing;
    p.suit = suit;
    return 1;
}

}  // namespace mng_poker
