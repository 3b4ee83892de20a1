/*
 * Keeps the shoe in two tables: cards holds the cards in creation order and is what Release
 * deletes through, while order holds the same pointers in draw order. Positions below drawn have
 * left the shoe; Restack lays the rest in a row inside it. Draw only marks a card as waiting.
 * Update then deals the waiting cards in draw order, a new one starting only after the last has
 * gone idle.
 */
#include "src/minigame/30Bakara/bakara_card_manager.h"

#include <new>

#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/minigame/30Bakara/bakara_sound_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_bakara {

namespace {

constexpr int32_t kCardSuitMeshBase[4] = {400, 200, 100, 300};
constexpr int32_t kCardStageActionId = 7;
// sin 45°, cos 45°: a quarter turn about the vertical.
constexpr float kCardHalfQuarter = 0.70710678f;

IStagePartMesh* FindCardFaceMesh(int32_t id) {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kCardStageActionId));
    return FindStageMeshById(stage, uint16_t(id), stage != nullptr ? stage->streaming.currentArea : nullptr);
}

}  // namespace

// The suit is the quotient and the rank the remainder by 13: position 0 gives 400 + 0 + 1 = 401,
// position 14 gives 200 + 1 + 1 = 202 and position 51 gives 313. Outside 0-51 the result is -1.
int32_t CardFaceMeshId(int32_t j) {
    if (j < 0 || j >= CardGame::kDeckCards) return -1;
    return kCardSuitMeshBase[j / CardGame::kDeckRanks] + j % CardGame::kDeckRanks + 1;
}

CBKCardManager::CBKCardManager() = default;

CBKCard* CBKCardManager::Draw() {
    CBKCard* card = CCardManager::Draw();
    if (card != nullptr) {
        card->state = kCardDrawn;
        card->SetShown(1);
    }
    return card;
}

int32_t CBKCardManager::Setup() {
    for (int32_t j = 0; j < CardGame::kDeckCards; ++j) {
        faceIds[j] = CardFaceMeshId(j);
        faceMeshes[j] = FindCardFaceMesh(faceIds[j]);
    }
    if (!AllocateOrder()) return 0;
    int32_t i = 0;
    for (int32_t deck = 0; deck < kShoeDecks; ++deck)
        for (int32_t j = 0; j < CardGame::kDeckCards; ++j, ++i) {
            ++g_EntityChangeCounter;
            CBKCard* card = cards[i] != nullptr ? cards[i] : new (std::nothrow) CBKCard(faceIds[j]);
            if (card == nullptr) continue;
            // Only a new card is registered; on a repeated Setup the slot is already filled and
            // its card is just renumbered. The slot must be written after this test.
            if (cards[i] == nullptr) card->Register("mng_bakara::CBKCard");
            card->SetNumber(j);
            cards[i] = card;
        }
    // A card that could not be made leaves a hole the order must not show: the made cards are packed in.
    int32_t n = 0;
    for (CBKCard* card : cards)
        if (card != nullptr) order[n++] = card;
    // All or nothing: with one card short, the others are given back too.
    if (n != kShoeCards) {
        Release();
        return 0;
    }
    drawn = 0;
    Restack();
    return 1;
}

void CBKCardManager::Collect() {
    drawn = 0;
    dealIndex = 0;
    dealing = 0;
    if (order == nullptr) return;
    for (int32_t i = 0; i < kShoeCards; ++i) {
        // Refilling from the creation order undoes an earlier shuffle or position swap.
        order[i] = cards[i];
        if (cards[i] != nullptr) cards[i]->Reset();
    }
    Restack();
    ++collects;
}

void CBKCardManager::Restack() {
    if (order == nullptr) return;
    // Without a shoe object the cards stack at the origin, running back along -Z.
    const BkVec4 lean = shoe != nullptr ? shoe->CardLean() : kBkQuatIdentity;
    const BkVec4 exit = shoe != nullptr ? shoe->ExitPoint() : BkVec4{};
    const BkVec4 direction = shoe != nullptr ? shoe->ExitDirection() : BkVec4{0.0f, 0.0f, -1.0f, 0.0f};
    // Starts at the first undrawn card, so cards on the table keep their place. The step is
    // negative: the card at k = 10 gets d = -0.005 and lies that far back from the exit point,
    // against the exit direction.
    for (int32_t p = int32_t(drawn), k = 0; p < kShoeCards; ++p, ++k) {
        CBKCard* card = order[p];
        if (card == nullptr) continue;
        card->rotation = lean;
        const float d = float(k) * kShoeStackStep;
        card->position = {exit.x + d * direction.x, exit.y + d * direction.y, exit.z + d * direction.z,
                          exit.w + d * direction.w};
    }
}

void CBKCardManager::Update() {
    if (order == nullptr) return;
    for (uint32_t p = drawn; p < drawn + 2 && p < uint32_t(kShoeCards); ++p)
        if (order[p] != nullptr) order[p]->SetShown(1);
    CBKCard* card = dealIndex < kShoeCards ? order[dealIndex] : nullptr;
    if (card != nullptr) {
        if (dealing != 0) {
            if (card->state == kCardIdle) {
                dealing = 0;
                // The next waiting card starts on the following Update at the earliest.
                ++dealIndex;
            }
        } else if (card->state == kCardDrawn) {
            if (sound != nullptr) sound->PlaySe(kSeCardDealt);
            dealing = 1;
            card->state = kCardDealing;
            card->SetShadow(1);
            const BkVec4 shoeRotation = shoe != nullptr ? shoe->GetRotation() : kBkQuatIdentity;
            card->rotation = BkQuatMul(shoeRotation, {0.0f, kCardHalfQuarter, 0.0f, kCardHalfQuarter});
            card->position.y -= kShoeDealDrop;
        }
    }
    for (CBKCard* c : cards)
        if (c != nullptr) c->Update();
    // Laying the stack again on each Update closes the gap a draw has left and follows a shoe that
    // was moved.
    Restack();
}

void CBKCardManager::UpdateMatrices() {
    for (CBKCard* c : cards)
        if (c != nullptr && c->IsShown()) c->UpdateDrawMatrix();
}

// A card that has just finished still counts as busy until the next Update clears dealing.
bool CBKCardManager::IsIdle() const {
    if (order != nullptr)
        for (uint32_t p = 0; p < drawn; ++p)
            if (order[p] != nullptr && order[p]->state != kCardIdle) return false;
    return dealing == 0;
}

// Also runs from the destructor and from a failed Setup. The loop takes each slot by reference so
// that it can be nulled, and a second call finds no card to delete.
void CBKCardManager::Release() {
    for (CBKCard*& card : cards) {
        if (card == nullptr) continue;
        card->entity.ReleaseAttachments();
        card->Unregister();
        ++g_EntityChangeCounter;
        delete card;
        card = nullptr;
    }
    FreeOrder();
    drawn = 0;
    dealIndex = 0;
    dealing = 0;
}

}  // namespace mng_bakara
