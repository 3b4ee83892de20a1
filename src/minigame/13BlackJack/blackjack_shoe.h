// Every card of the blackjack table: four decks and a cut card in a shuffled order, the next card to deal, and
// the dealing run that sends the dealt cards out of the shoe one after another. The charms reorder the undealt
// cards through StackRank.
#pragma once

#include <cstdint>

#include "src/minigame/13BlackJack/blackjack_card.h"
#include "src/mission/mt_random.h"

class IStagePartMesh;

namespace mng_blackjack {

constexpr uint32_t kBJDeckCards = 52;
constexpr uint32_t kBJShortDeckCards = 40;
constexpr uint32_t kBJShoeDealCue = 0x1450012;
// The stage ids of the card meshes: rank r of suit s is kBJSuitMeshBase[s] + 1 + r.
constexpr int32_t kBJSuitMeshBase[4] = {400, 200, 100, 300};
constexpr int32_t kBJCutCardMeshId = 1;

// The gameplay generator, or one shared fallback where the program has none (tools and tests).
CMtRandom& BJRandom();

class CBJShoe {
public:
    ~CBJShoe() { Release(); }

    int32_t Allocate(uint8_t deckCount);
    // Course 0 full decks; 1 without two to four, 2 without seven to nine, 3 without jack to king. Shuffles.
    void Fill(int32_t course);
    void Shuffle();
    CCard* Deal();
    void Update();
    void SkipAnimation();
    int32_t AllAtRest() const;
    void Gather();
    void Restack();
    int32_t HasRank(int32_t r) const;
    // Moves the first undealt card of rank a (or the next lower rank; from an ace the search goes on from the
    // king) to the next deal position. -1 does nothing.
    int32_t StackRank(int32_t a);
    uint32_t CardsLeft() const { return count - next; }
    void Release();

    uint32_t next = 0;
    CCard* cards = nullptr;
    uint32_t cardCapacity = 0;
    CCard** order = nullptr;
    uint32_t count = 0;
    uint8_t decks = 0;
    BJVec4 shoePosition{0.383f, 0.03f, -0.22f, 0.0f};
    uint32_t dealingIndex = 0;
    uint32_t dealing = 0;
    uint32_t filled = 0;
    // Face meshes by card number (suit x 13 + rank) and the cut card's, looked up once by their stage ids.
    int32_t faceMeshIds[kBJDeckCards] = {};
    int32_t cutMeshId = kBJCutCardMeshId;
    IStagePartMesh* faceMeshes[kBJDeckCards] = {};
    IStagePartMesh* cutMesh = nullptr;

private:
    // The place in the shoe row of the card at order index j.
    BJVec4 RowPlace(const CCard& card, uint32_t j) const;
};

}  // namespace mng_blackjack
