// The baccarat shoe: four decks of 52, 208 cards shuffled together. It builds the cards on the stage meshes
// of their faces, keeps the undrawn ones stacked inside the shoe on the table and deals the drawn ones out
// one at a time, each working through the marks the game queued on it.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_card.h"
#include "src/minigame/30Bakara/card_game/card_manager.h"
#include "src/minigame/30Bakara/shoe.h"
#include "src/minigame/30Bakara/table_marks.h"

namespace mng_bakara {

class CBakaraSoundManager;

constexpr int32_t kShoeCards = 208;
constexpr int32_t kShoeDecks = 4;
// Every undrawn card lies this much deeper into the shoe than the one before it.
constexpr float kShoeStackStep = -0.0005f;
// A dealt card drops this far as it leaves the shoe.
constexpr float kShoeDealDrop = 0.015f;
constexpr int32_t kSeCardDealt = 0;

// The stage-mesh id of deck position j's face: suits in the order 400, 200, 100, 300, ranks 1-13.
int32_t CardFaceMeshId(int32_t j);


class CBKCardManager : public CardGame::CCardManager<CBKCard, kShoeCards> {
public:
    CBKCardManager();
    ~CBKCardManager() override { Release(); }

    // The next card, now drawn (waiting to be dealt) and shown.
    CBKCard* Draw() override;
    // Looks the faces up, builds the 208 cards and the order; 0 (and no card) when the order has no room.
    int32_t Setup();
    // A shuffle starts the deal over as well: a deal position left behind would wait on a card that is
    // never drawn again.
    void Shuffle() {
        CCardManager::Shuffle();
        dealIndex = 0;
        dealing = 0;
    }
    // Every card back into the shoe in creation order, face down and idle; no shuffle.
    void Collect();
    void Update();
    // The world matrix of every shown card.
    void UpdateMatrices();
    void BuildMatrices() { UpdateMatrices(); }
    bool IsIdle() const;
    void Release();

    // Hands over the shoe object and the table's marks; the undrawn cards are stacked into the shoe.
    void SetTable(CShoe* shoeObject, CTableMarks* tableMarks) {
        shoe = shoeObject;
        marks = tableMarks;
        Restack();
    }
    // The first undrawn position.
    int32_t GetNextPosition() const { return int32_t(drawn); }
    CBKCard* Next() { return Draw(); }
    CBKCard* Card(int32_t i) const { return i >= 0 && i < kShoeCards ? cards[i] : nullptr; }
    // The table's place and open marks the game sends cards to; none while no mark set is handed over.
    const CMoveMark* PlaceMark(int32_t i) const { return marks != nullptr ? marks->GetPlaceMark(i) : nullptr; }
    const COpenMark* OpenMark(int32_t i) const { return marks != nullptr ? marks->GetOpenMark(i) : nullptr; }

    // Puts undrawn cards of these ranks at the next draw positions, in this order (a stacked deal).
    void StackNext(const int32_t* ranks, int32_t n) {
        for (int32_t k = 0; k < n; ++k)
            for (int32_t p = int32_t(drawn) + k; p < kShoeCards; ++p)
                if (At(p) != nullptr && At(p)->rank == ranks[k]) {
                    SwapPositions(int32_t(drawn) + k, p);
                    break;
                }
    }

    // The shoe object on the table and the table's marks, handed over by the resource holder once both exist.
    CShoe* shoe = nullptr;
    CTableMarks* marks = nullptr;
    CBakaraSoundManager* sound = nullptr;
    int32_t dealIndex = 0;
    int32_t dealing = 0;
    IStagePartMesh* faceMeshes[CardGame::kDeckCards] = {};
    int32_t faceIds[CardGame::kDeckCards] = {};
    int32_t collects = 0;

private:
    void Restack();
};

}  // namespace mng_bakara
