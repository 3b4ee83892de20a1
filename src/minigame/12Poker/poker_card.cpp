#include "src/minigame/12Poker/poker_card.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/gs/light_constants.h"
#include "engine/gs/matrix_stack_heap.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/12Poker/poker_entity.h"
#include "src/minigame/12Poker/poker_random.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_poker {

namespace {

constexpr float kArrivedDistance = 0.00001f;
constexpr float kOverlayLift = 0.0005f;
constexpr int32_t kHalfTurn = 0x8000;

int32_t To16(float degrees) { return int32_t(degrees * kDegreesTo16); }

float Distance3(const float a[4], const float b[4]) {
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The table's light set: the one whose first directional light the casino's light pass aims.
constexpr int32_t kTableLightSet = 1;

// Cards are lit from straight above at full strength, whatever the stage's light points at, in the colour
// the table's light keeps, and by the character point lights nearest to them where the drawing thread has
// character lighting on. The render state holds the colour already scaled by its strength, so the colour
// is taken from the light manager's record of that light; white without a light manager.
void LightCardFromAbove(const float position[4]) {
    CActLightManager* lights = GetLightManager();
    if (lights != nullptr && CActLightManager::LightingOnForCallingSlot()) lights->BindCharaLightsAt(position);
    vqd::SLightParam light{};
    light.kind = 0;
    const uint32_t colour = lights != nullptr ? lights->GetDirLightColor(kTableLightSet, 0) : 0xFFFFFFFFu;
    std::memcpy(light.colour, &colour, sizeof light.colour);
    light.intensity = 1.0f;
    light.position[1] = -1.0f;
    vqd::gs_set_dir_light(0, &light);
}

// A stack to build on: the drawing thread's, else one of our own (the update may run without a draw context).
class PokerMatrixScope {
public:
    PokerMatrixScope() {
        stack_ = vqd::gs_current_matrix_stack();
        if (stack_ != nullptr && stack_->push()) {
            pushed_ = true;
            stack_->load_identity();
            return;
        }
        local_.top = local_.base = storage_;
        local_.depth = 1;
        local_.capacity = 1;
        local_.load_identity();
        stack_ = &local_;
    }
    ~PokerMatrixScope() {
        if (pushed_) stack_->pop();
    }
    vqd::cmm_matrix_stack* operator->() { return stack_; }
    vqd::cmm_matrix_stack* get() { return stack_; }

private:
    vqd::cmm_matrix_stack* stack_ = nullptr;
    vqd::cmm_matrix_stack local_;
    float storage_[16] = {};
    bool pushed_ = false;
};

void ScaleAxes(vqd::cmm_matrix_stack* stack, float scale) {
    for (int i = 0; i < 12; ++i) stack->top[i] *= scale;
}

void DrawPokerMesh(IStagePartMesh* mesh, const float* top) {
    float world[4][4];
    for (int i = 0; i < 16; ++i) world[i / 4][i % 4] = top[i];
    StagePartsSetWorldMatrix(world);
    for (uint32_t p = 0; p < mesh->PartCount(); ++p) {
        mesh->ApplyPartMaterial(p);
        StagePartsDrawPartItems(mesh, p);
    }
}

}  // namespace

CMtRandom& PokerRandom() {
    // Tests and tools may run without the program's generator; they then share one of their own.
    static CMtRandom fallback;
    return g_pMtRandom != nullptr ? *g_pMtRandom : fallback;
}

CCard::~CCard() {
    DestroyWorldEntity(entity);
    entity = nullptr;
}

int32_t CCard::SetNumber(uint8_t cardId) {
    if (cardId >= kDeckCards) return 0;
    id = cardId;
    suit = cardId / 13;
    rank = cardId % 13;
    debugColour = kSuitDebugColour[suit];
    return 1;
}

int32_t CCard::Attach(IStagePartMesh* face, IStagePartMesh* overlayM, IStagePartMesh* highlightM, int32_t meshId) {
    if (face == nullptr) return 0;
    faceMesh = face;
    overlayMesh = overlayM;
    highlightMesh = highlightM;
    entity = new CPKEntityCard(meshId);
    entity->SetNameAndRegister("CPKEntityCard");
    ++g_EntityChangeCounter;
    return 1;
}

void CCard::ResetMotion() {
    std::memset(slideStep, 0, sizeof slideStep);
    std::memset(position, 0, sizeof position);
    std::memset(target, 0, sizeof target);
    dealt = overlay = faceUp = highlight = 0;
    turnAngle = turnSpeed = headingAngle = tiltAngle = tiltLimit = tiltSpeed = 0.0f;
    turned = 0;
    phase = kPhaseRest;
    motionFlags = 0;
    offsetOn = 0;
}

void CCard::PrepareMotion(int32_t kind) {
    if (kind == kMotionKindTurnOver) {
        std::memcpy(target, position, sizeof target);
        target[1] += 0.03f;
        motionFlags |= kMotionSlide | kMotionTurn;
        framesLeft = 10.0f;
    } else if (kind == kMotionKindLift) {
        std::memcpy(target, position, sizeof target);
        target[2] += 0.046f;
        offset[0] = offset[1] = offset[3] = 0.0f;
        offset[2] = 0.04f;
        position[2] -= 0.04f;
        motionFlags |= kMotionSlide | kMotionTilt;
        framesLeft = 15.0f;
        faceUp = 1;
        offsetOn = 1;
    }
}

uint32_t CCard::StartMotion() {
    if ((motionFlags & kMotionSlide) != 0 && framesLeft > 0.0f)
        for (int i = 0; i < 3; ++i) slideStep[i] = (target[i] - position[i]) / framesLeft;
    if ((motionFlags & kMotionTurn) != 0) {
        turnSpeed = -5.0f;
        turned = 1;
    }
    phase = kPhaseMoving;
    if ((motionFlags & kMotionTilt) != 0) {
        tiltSpeed = -2.0f;
        turned = 1;
    }
    return motionFlags;
}

void CCard::UpdateMotion() {
    if (phase != kPhaseMoving) return;
    if ((motionFlags & kMotionSlide) != 0 && framesLeft > 0.0f) {
        for (int i = 0; i < 3; ++i) position[i] += slideStep[i];
        framesLeft -= 1.0f;
        if (Distance3(position, target) <= kArrivedDistance) motionFlags &= ~kMotionSlide;
    }
    // A slide whose steps have run out has arrived, however far rounding left it.
    if ((motionFlags & kMotionSlide) != 0 && framesLeft <= 0.0f) {
        std::memcpy(position, target, 3 * sizeof(float));
        motionFlags &= ~kMotionSlide;
    }
    if ((motionFlags & kMotionTurn) != 0) {
        turnAngle += turnSpeed;
        if (std::fabs(turnAngle) >= 180.0f) {
            turnAngle = -180.0f;
            motionFlags &= ~kMotionTurn;
            std::memcpy(target, position, sizeof target);
            target[1] = 0.0f;
            motionFlags |= kMotionSlide;
            framesLeft = 10.0f;
            StartMotion();
        }
    }
    if ((motionFlags & kMotionTilt) != 0) {
        tiltAngle += tiltSpeed;
        if (std::fabs(tiltAngle) >= tiltLimit) {
            tiltAngle = -tiltLimit;
            motionFlags &= ~kMotionTilt;
        }
    }
    if ((motionFlags & (kMotionSlide | kMotionTilt | kMotionTurn)) == 0) phase = kPhaseRest;
}

void CCard::UpdateTransform(float scale) {
    PokerMatrixScope stack;
    stack->translate(position[0], position[1], position[2]);
    stack->rotate_y16(To16(headingAngle));
    stack->rotate_x16(To16(tiltAngle));
    vqd::MatrixStackRotateZ(stack.get(), To16(turnAngle));
    if (offsetOn != 0) stack->translate(offset[0], offset[1], offset[2]);
    vqd::MatrixStackRotateZ(stack.get(), kHalfTurn);
    if (faceUp != 0) stack->rotate_y16(kHalfTurn);
    ScaleAxes(stack.get(), scale);
    LightCardFromAbove(position);
    if (entity != nullptr) entity->SetFrame(stack->top, position, dealt);
}

void CCard::DrawOverlay(float scale) {
    if (overlay == 0 && highlight == 0) return;
    IStagePartMesh* mesh = overlay != 0 ? overlayMesh : highlightMesh;
    // A missing overlay model draws nothing.
    if (mesh == nullptr) return;
    // The card's face normal: (0, 1, 0) turned by its three angles.
    PokerMatrixScope normalStack;
    normalStack->rotate_y16(To16(headingAngle));
    normalStack->rotate_x16(To16(tiltAngle));
    vqd::MatrixStackRotateZ(normalStack.get(), To16(turnAngle));
    const float* up = normalStack->top + 4;
    const float lift = overlay != 0 ? (faceUp != 0 ? kOverlayLift : -kOverlayLift) : kOverlayLift;
    PokerMatrixScope stack;
    stack->translate(position[0] + up[0] * lift, position[1] + up[1] * lift, position[2] + up[2] * lift);
    stack->rotate_y16(To16(headingAngle));
    stack->rotate_x16(To16(tiltAngle));
    vqd::MatrixStackRotateZ(stack.get(), To16(turnAngle));
    if (offsetOn != 0) stack->translate(offset[0], offset[1], offset[2]);
    vqd::MatrixStackRotateZ(stack.get(), kHalfTurn);
    if (overlay != 0 && faceUp == 0) vqd::MatrixStackRotateZ(stack.get(), kHalfTurn);
    ScaleAxes(stack.get(), scale);
    LightCardFromAbove(position);
    DrawPokerMesh(mesh, stack->top);
}

int32_t CChip::AddToStack(uint32_t amount) {
    const uint64_t sum = uint64_t(stack) + amount;
    stack = sum > kChipCap ? kChipCap : uint32_t(sum);
    return 1;
}

int32_t CChip::Pay(uint32_t amount) {
    if (stack < amount) return 0;
    stack -= amount;
    return 1;
}

int32_t CChip::Bet(uint32_t amount) {
    if (stack < amount) return 0;
    stack -= amount;
    pile += amount;
    return 1;
}

uint32_t CChip::CollectPile() {
    const uint64_t sum = uint64_t(stack) + pile;
    stack = sum > kChipCap ? kChipCap : uint32_t(sum);
    return stack;
}

void CChip::SplitPile() {
    ones = fives = twentyFives = hundreds = 0;
    uint32_t a = pile;
    hundreds = a / 100;
    a %= 100;
    twentyFives = a / 25;
    a %= 25;
    fives = a / 5;
    ones = a % 5;
}

void CChip::ClearPile() {
    pile = spare = 0;
    ones = fives = twentyFives = hundreds = 0;
}

}  // namespace mng_poker

using mng_poker::CCard;
using mng_poker::kDeckCards;

int32_t PokerDeck::Create() {
    cards = new (std::nothrow) CCard[kDeckCards];
    if (cards == nullptr) return 0;
    LoadMeshes();
    order = new (std::nothrow) CCard*[kDeckCards];
    if (order == nullptr) return 0;
    CreateCards();
    return 1;
}

void PokerDeck::LoadMeshes() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(mng_poker::kPokerStageActionIdForMeshes));
    stage::CStageArea* area = stage != nullptr ? stage->streaming.currentArea : nullptr;
    for (int32_t id = 0; id < kDeckCards; ++id) {
        meshIds[id] = mng_poker::kFirstFaceMeshOfSuit[id / 13] + id % 13;
        faceMeshes[id] = FindStageMeshById(stage, uint16_t(meshIds[id]), area);
    }
    overlayMesh = FindStageMeshById(stage, mng_poker::kOverlayMeshId, area);
    highlightMesh = FindStageMeshById(stage, mng_poker::kHighlightMeshId, area);
}

void PokerDeck::CreateCards() {
    for (int32_t id = 0; id < kDeckCards; ++id) {
        cards[id].SetNumber(uint8_t(id));
        cards[id].Attach(faceMeshes[id], overlayMesh, highlightMesh, meshIds[id]);
        order[id] = &cards[id];
    }
    Shuffle();
}

void PokerDeck::Shuffle() {
    dealtCount = 0;
    if (order != nullptr) {
        CMtRandom& random = mng_poker::PokerRandom();
        const uint32_t r1 = random.Next(), r2 = random.Next();
        const uint32_t swaps = (r1 * r2) % 600 + 300;
        for (uint32_t n = 0; n < swaps; ++n) {
            uint32_t i, j;
            do {
                const uint32_t r3 = random.Next(), r4 = random.Next(), r5 = random.Next(), r6 = random.Next();
                i = (r3 * r4) % kDeckCards;
                j = (r5 * r6) % kDeckCards;
            } while (i == j);
            CCard* kept = order[i];
            order[i] = order[j];
            order[j] = kept;
        }
    }
    if (cards != nullptr)
        for (int32_t id = 0; id < kDeckCards; ++id) cards[id].ResetMotion();
}

CCard* PokerDeck::Deal() {
    // The flow never uses more than 16 positions between shuffles; past the deck there is nothing to deal.
    if (order == nullptr || dealtCount >= kDeckCards) return nullptr;
    CCard* card = order[dealtCount++];
    card->dealt = 1;
    return card;
}

int32_t PokerDeck::Burn() {
    if (dealtCount < kDeckCards) ++dealtCount;
    return 1;
}

CCard* PokerDeck::Peek(int32_t i) const {
    const int32_t at = int32_t(dealtCount) + i;
    if (order == nullptr || i < 0 || at >= kDeckCards) return nullptr;
    return order[at];
}

int32_t PokerDeck::CountRank(int32_t rank) const {
    int32_t n = 0;
    if (order == nullptr || dealtCount > 51) return 0;
    for (int32_t p = dealtCount; p < kDeckCards; ++p) n += order[p]->rank == rank ? 1 : 0;
    return n;
}

int32_t PokerDeck::CountCard(int32_t rank, int32_t suit) const {
    int32_t n = 0;
    if (order == nullptr || dealtCount > 51) return 0;
    for (int32_t p = dealtCount; p < kDeckCards; ++p) n += order[p]->rank == rank && order[p]->suit == suit ? 1 : 0;
    return n;
}

int32_t PokerDeck::CountSuit(int32_t suit) const {
    int32_t n = 0;
    if (order == nullptr || dealtCount > 51) return 0;
    for (int32_t p = dealtCount; p < kDeckCards; ++p) n += order[p]->suit == suit ? 1 : 0;
    return n;
}

int32_t PokerDeck::PlaceCard(int32_t rank, int32_t suit, int32_t slot) {
    const int32_t p = int32_t(dealtCount) + slot;
    if (order == nullptr || slot < 0 || p >= kDeckCards) return 0;
    const auto matches = [&](const CCard* c, int32_t r) {
        if (r == -1) return c->suit == suit;
        if (suit == -1) return c->rank == r;
        return c->rank == r && c->suit == suit;
    };
    if (rank < -1 || rank > 12) return 0;
    // With no card of the asked rank left, the next lower rank is tried down to the ace; only a search that
    // began at the ace goes on with the king and down. A search by suit alone has nothing lower to try.
    const int32_t tries = rank == -1 ? 1 : rank == 0 ? 13 : rank + 1;
    int32_t r = rank;
    for (int32_t t = 0; t < tries; ++t) {
        for (int32_t f = p; f < kDeckCards; ++f) {
            if (!matches(order[f], r)) continue;
            CCard* kept = order[p];
            order[p] = order[f];
            order[f] = kept;
            return 1;
        }
        r = r == 0 ? 12 : r - 1;
    }
    return 0;
}

void PokerDeck::UpdateCards() {
    if (cards == nullptr) return;
    for (int32_t id = 0; id < kDeckCards; ++id)
        if (cards[id].dealt != 0 && cards[id].phase == mng_poker::kPhaseMoving) cards[id].UpdateMotion();
    for (int32_t id = 0; id < kDeckCards; ++id) cards[id].UpdateTransform(mng_poker::kCardScale);
}

int32_t PokerDeck::AllDealtAtRest() const {
    if (cards == nullptr) return 1;
    for (int32_t id = 0; id < kDeckCards; ++id)
        if (cards[id].dealt != 0 && cards[id].phase != mng_poker::kPhaseRest) return 0;
    return 1;
}

void PokerDeck::DrawOverlays() {
    if (cards == nullptr) return;
    for (int32_t id = 0; id < kDeckCards; ++id) cards[id].DrawOverlay(mng_poker::kOverlayScale);
}

void PokerDeck::Release() {
    delete[] cards;
    cards = nullptr;
    delete[] order;
    order = nullptr;
    dealtCount = 0;
}

void PokerCardSlot::GetPosition(float out[4]) const {
    for (int i = 0; i < 3; ++i) out[i] = origin[i] + float(index) * step[i];
    out[3] = origin[3];
}
