/*
 * Keeps the cards as a fixed pool of objects and a separate array of pointers that gives their
 * order, so shuffling and stacking swap pointers and leave the objects where they are. Allocate
 * comes first, then Fill, which numbers the cards for a course and shuffles them. Deal only
 * advances next and marks the card as waiting; Update, run each frame, sends the waiting cards out
 * one at a time, with dealingIndex following behind next. Release frees both arrays, after which
 * Allocate can run again.
 */
#include "src/minigame/13BlackJack/blackjack_shoe.h"

#include <cmath>
#include <new>

#include "src/minigame/13BlackJack/blackjack_entity.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mng_blackjack {

namespace {
constexpr float kBJShoeRowStep = -0.0005f;
const BJVec4& kBJDiscardPile = kDeckStackPoint;

// The facing with y dropped, scaled to unit length (zero stays zero).
BJVec4 BJFlatFacing(const CCard& card) {
    BJVec4 f = card.Facing();
    f.y = 0.0f;
    const float len = std::sqrt(f.x * f.x + f.z * f.z);
    if (len > 0.0f) f = f * (1.0f / len);
    return f;
}

// Ranks each short course leaves out.
bool BJCourseSkipsRank(int32_t course, int32_t rank) {
    switch (course) {
    case 1: return rank >= 1 && rank <= 3;
    case 2: return rank >= 6 && rank <= 8;
    case 3: return rank >= 10 && rank <= 12;
    default: return false;
    }
}
}  // namespace

CMtRandom& BJRandom() {
    static CMtRandom fallback;
    return g_pMtRandom != nullptr ? *g_pMtRandom : fallback;
}

// Sizes the pool for full decks plus the cut card: four decks make 4 * 52 + 1 = 209 objects. A
// shoe that still holds its arrays is refused with 0.
int32_t CBJShoe::Allocate(uint8_t deckCount) {
    if (cards != nullptr || order != nullptr || deckCount == 0) return 0;
    decks = deckCount;
    count = uint32_t(deckCount) * kBJDeckCards + 1;
    cards = new (std::nothrow) CCard[count];
    if (cards == nullptr) return 0;
    cardCapacity = count;
    cards[count - 1].MakeCutCard();
    for (uint32_t n = 0; n < kBJDeckCards; ++n) {
        // Card 15 is suit 1, rank 2, so its mesh id is 200 + 1 + 2 = 203.
        faceMeshIds[n] = kBJSuitMeshBase[n / 13] + 1 + int32_t(n % 13);
        faceMeshes[n] = FindBJStageMesh(faceMeshIds[n]);
    }
    cutMesh = FindBJStageMesh(cutMeshId);
    order = new (std::nothrow) CCard*[count];
    if (order == nullptr) return 0;
    for (uint32_t i = 0; i < count; ++i) order[i] = &cards[i];
    return 1;
}

// The step is negative, so a higher index lies further back against the card's facing: index 10 is
// 0.005 behind the front.
BJVec4 CBJShoe::RowPlace(const CCard& card, uint32_t j) const {
    return shoePosition + BJFlatFacing(card) * (float(j) * kBJShoeRowStep);
}

void CBJShoe::Fill(int32_t course) {
    if (cards == nullptr || order == nullptr) return;
    filled = 1;
    const bool shortCourse = course >= 1 && course <= 3;
    const uint32_t perDeck = shortCourse ? kBJShortDeckCards : kBJDeckCards;
    // A short course uses fewer objects than were allocated: four decks give 4 * 40 + 1 = 161.
    count = uint32_t(decks) * perDeck + 1;
    uint32_t slot = 0;
    for (uint32_t d = 0; d < decks; ++d) {
        for (int32_t n = 0; n < int32_t(kBJDeckCards); ++n) {
            // Three ranks in four suits drop 12 of 52 cards. That has to agree with
            // kBJShortDeckCards, or the cut card's slot would not follow the last card.
            if (BJCourseSkipsRank(shortCourse ? course : 0, n % 13)) continue;
            CCard& card = cards[slot];
            card.SetNumber(n);
            // A shoe filled again gives every card a new entity; the old one goes first.
            card.DestroyEntity();
            card.CreateEntity(faceMeshes[n], faceMeshIds[n]);
            order[slot] = &card;
            ++slot;
        }
    }
    // The cut card is the object in the last slot; the objects past it stay out of the shoe.
    CCard& cut = cards[count - 1];
    // In an earlier fill of another size this object may have been an ordinary card, so its number
    // and suit are wiped.
    cut.number = -1;
    cut.suit = -1;
    cut.MakeCutCard();
    cut.DestroyEntity();
    cut.CreateEntity(cutMesh, cutMeshId);
    order[count - 1] = &cut;
    // The objects past the short shoe's cut card stay out of it, and show nothing.
    for (uint32_t i = count; i < cardCapacity; ++i) {
        cards[i].rank = -1;
        cards[i].DestroyEntity();
    }
    cut.position = RowPlace(cut, count - 1);
    Shuffle();
}

void CBJShoe::Shuffle() {
    if (order == nullptr || count < 2) return;
    CMtRandom& random = BJRandom();
    next = 0;
    dealingIndex = 0;
    const uint32_t r1 = random.Next(), r2 = random.Next();
    // Between 300 and 899 swaps.
    const uint32_t swaps = (r1 * r2) % 600 + 300;
    for (uint32_t s = 0; s < swaps; ++s) {
        uint32_t i = 0, j = 0;
        // Drawn again until the two places differ, so each swap moves something; the guard for
        // fewer than two cards keeps this from looping forever.
        do {
            const uint32_t a = random.Next(), b = random.Next();
            i = (a * b) % count;
            const uint32_t c = random.Next(), d = random.Next();
            j = (c * d) % count;
        } while (i == j);
        CCard* t = order[i];
        order[i] = order[j];
        order[j] = t;
    }
    uint32_t cutAt = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if (order[k]->rank == kCardRankCut) {
            cutAt = k;
            break;
        }
    }
    const uint32_t h = (count - 1) / 2;
    // Fewer than nine cards leave no eighth to spread the cut over: it goes to the middle.
    const uint32_t spread = h / 4;
    const uint32_t r7 = random.Next(), r8 = random.Next();
    // With 209 cards h is 104 and spread 26, so the cut card lands at index 104 to 129, in the
    // second half of the shoe.
    const uint32_t target = h + (spread != 0 ? (r7 * r8) % spread : 0);
    CCard* t = order[cutAt];
    order[cutAt] = order[target];
    order[target] = t;
    dealing = 0;
    // Comes after the last swap, because a card's place in the row depends on its final index.
    for (uint32_t j = 0; j < count; ++j) {
        CCard& card = *order[j];
        card.Reset();
        card.pitch = 0.0f;
        card.yaw = 50.0f;
        card.roll = 45.0f;
        card.position = RowPlace(card, j);
        card.visible = 0;
        card.onTop = 0;
    }
}

// Hands out the next card without moving it; Update starts the motion. The cut card comes out like
// the others, so the caller has to look for it, and an empty shoe gives null.
CCard* CBJShoe::Deal() {
    if (order == nullptr || next >= count) return nullptr;
    CCard* card = order[next++];
    card->state = kCardWaiting;
    card->visible = 1;
    card->onTop = 0;
    return card;
}

void CBJShoe::Update() {
    if (filled == 0 || order == nullptr) return;
    // Shows the next two undealt cards at the mouth of the shoe; Shuffle has hidden them.
    for (uint32_t k = next; k < next + 2 && k < count; ++k) {
        order[k]->visible = 1;
        order[k]->onTop = 0;
    }
    if (dealingIndex < next) {
        CCard* card = order[dealingIndex];
        // One card travels at a time: the next has to wait until this one is at rest.
        if (dealing != 0) {
            if (card->IsState(kCardAtRest)) {
                ++dealingIndex;
                dealing = 0;
            }
        } else if (card->IsState(kCardWaiting)) {
            // Moves the row up first, so the card sets off from the front place.
            Restack();
            card->Start();
            card->onTop = 1;
            dealing = 1;
            snd_cue::Play(kBJShoeDealCue, nullptr, 0, 18);
        } else {
            // Settled or never dealt through the run: the run moves on.
            ++dealingIndex;
        }
    }
    for (uint32_t k = 0; k < count; ++k) {
        order[k]->UpdateMotion();
        order[k]->ComputeMatrix(1.0f);
    }
}

// Puts the cards still under way straight to their ends and closes the run, so Update finds
// nothing left to start.
void CBJShoe::SkipAnimation() {
    if (order == nullptr) return;
    for (uint32_t k = dealingIndex; k < next && k < count; ++k)
        if (!order[k]->IsState(kCardAtRest)) order[k]->Settle();
    dealingIndex = next;
    dealing = 0;
}

// A shoe that is not filled counts as at rest, so nobody waits on it.
int32_t CBJShoe::AllAtRest() const {
    if (filled == 0 || order == nullptr) return 1;
    if (dealing != 0) return 0;
    for (uint32_t k = 0; k < next && k < count; ++k)
        if (!order[k]->IsState(kCardAtRest)) return 0;
    return 1;
}

// Piles up the dealt cards, each 0.0001 above the one before; undealt cards and next stay as they
// are.
void CBJShoe::Gather() {
    if (order == nullptr) return;
    for (uint32_t i = 0; i < next && i < count; ++i) {
        CCard& card = *order[i];
        card.Reset();
        card.position = kBJDiscardPile + BJVec4{0.0f, float(i) * 0.0001f, 0.0f, 0.0f};
        card.visible = 1;
        card.onTop = 0;
    }
}

void CBJShoe::Restack() {
    if (order == nullptr) return;
    // Counts from dealingIndex and not from next, since cards that are dealt but still waiting are
    // in the row too.
    for (uint32_t k = dealingIndex; k < count; ++k) order[k]->position = RowPlace(*order[k], k - dealingIndex);
}

int32_t CBJShoe::HasRank(int32_t r) const {
    if (order == nullptr) return 0;
    for (uint32_t k = next; k < count; ++k)
        if (order[k]->rank == r) return 1;
    return 0;
}

int32_t CBJShoe::StackRank(int32_t a) {
    if (a < 0 || order == nullptr || next >= count) return 0;
    auto find = [&](int32_t rank) -> int32_t {
        for (uint32_t k = next; k < count; ++k)
            if (order[k]->rank == rank) return int32_t(k);
        return -1;
    };
    int32_t found = -1;
    // Tries the wanted rank and then each lower one: with no ten left, rank 9 gives way to 8, and
    // so on down to the ace.
    for (int32_t c = a; c >= 0 && found < 0; --c) found = find(c);
    if (found < 0 && a == 0)
        for (int32_t c = kCardRankKing; c >= 1 && found < 0; --c) found = find(c);
    if (found < 0) return 0;
    uint32_t to = next;
    // A cut card due next keeps its place, and the wanted card goes right behind it.
    if (order[to]->rank == kCardRankCut && to + 1 < count) ++to;
    CCard* t = order[to];
    order[to] = order[uint32_t(found)];
    order[uint32_t(found)] = t;
    return 1;
}

void CBJShoe::Release() {
    delete[] order;
    order = nullptr;
    delete[] cards;
    cards = nullptr;
    cardCapacity = 0;
    filled = 0;
}

}  // namespace mng_blackjack
